/*
 * Turns an errno value and a path into a sentence for the user. The number is first reduced to a
 * cause, the cause selects a text with a "%1" placeholder, and the full path is put in its place.
 * DetailedFileErrorDescription sits in front of that chain and answers a few errors itself;
 * FileOpenFailureReport takes its answer, limits the length and adds the opening words. The
 * functions share no state, so each can be called alone.
 */
#include "platform/file_error.h"

#include "platform/file_io.h"

#include <cerrno>

#include "platform/path.h"

namespace platform {

FileErrorCause FileErrorCauseFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return FileErrorCause::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EISDIR:
      return FileErrorCause::BadPath;
    case EMFILE:
    case ENFILE:
      return FileErrorCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileErrorCause::AccessDenied;
    case ETXTBSY:
    case EBUSY:
      return FileErrorCause::SharingViolation;
    case ENOLCK:
    case EDEADLK:
      return FileErrorCause::LockingViolation;
    case ENOSPC:
    case EDQUOT:
      return FileErrorCause::DiskFull;
    case EIO:
      return FileErrorCause::HardwareError;
    // EFBIG, ESPIPE and EOVERFLOW end up here, so their specific texts exist only for callers that
    // go through DetailedFileErrorDescription.
    default:
      return FileErrorCause::Unknown;
  }
}

const char* FileErrorText(FileErrorCause cause) {
  switch (cause) {
    case FileErrorCause::NotFound:
      return "%1 was not found.";
    case FileErrorCause::BadPath:
      return "%1 contains an invalid path.";
    case FileErrorCause::TooManyOpenFiles:
      return "%1 could not be opened because there are too many open files.";
    case FileErrorCause::AccessDenied:
      return "Access to %1 was denied.";
    case FileErrorCause::SharingViolation:
      return "A sharing violation occurred while accessing %1.";
    case FileErrorCause::LockingViolation:
      return "A locking violation occurred while accessing %1.";
    case FileErrorCause::DirectoryFull:
      return "%1 could not be created because the directory is full.";
    case FileErrorCause::DiskFull:
      return "Disk full while accessing %1.";
    case FileErrorCause::HardwareError:
      return "A hardware I/O error was reported while accessing %1.";
    case FileErrorCause::Unknown:
      break;
  }
  // Reached for Unknown and for a value that matches no enumerator, so the caller never gets a
  // null pointer.
  return "An unknown error occurred while accessing %1.";
}

std::string FileErrorDescription(FileErrorCause cause, const std::string& path) {
  const std::string text = FileErrorText(cause);
  const std::string full = FullPath(path);
  std::string result;
  result.reserve(text.size() + full.size());
  // One pass over the template only: the inserted path is not scanned again, so a path such as
  // "/tmp/a%1b" appears unchanged in the result.
  for (std::string::size_type i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '1') {
      result += full;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string FileErrorDescriptionFromErrno(int error, const std::string& path) {
  return FileErrorDescription(FileErrorCauseFromErrno(error), path);
}

std::string FileSizeLimitDescription(const std::string& path) {
  return FullPath(path) + " would grow beyond the largest file this process may write (ulimit -f).";
}

std::string NotAFileDescription(const std::string& path) {
  return FullPath(path) + " is no file (a device, a pipe or a socket).";
}

std::string TooLargeToReadDescription(const std::string& path) {
  return FullPath(path) + " is too large to be read (larger than any file of its kind).";
}

std::string DetailedFileErrorDescription(int error, const std::string& path) {
  // These tests must come before the errno mapping, which would turn EISDIR into BadPath and EROFS
  // into AccessDenied and lose the precise reason.
  if (error == EISDIR) return FullPath(path) + " is a folder, not a file.";
  if (error == EROFS) return FullPath(path) + " is on a read-only file system.";
  if (error == EFBIG) return FileSizeLimitDescription(path);
  if (error == kNotARegularFile) return NotAFileDescription(path);
  if (error == kTooLargeToRead) return TooLargeToReadDescription(path);
  return FileErrorDescriptionFromErrno(error, path);
}

std::string FileFailureReport(std::string description) {
  // The limit counts bytes of the description alone; the prefix is added after the cut and comes
  // on top of it.
  constexpr std::size_t kMax = 254;
  if (description.size() > kMax) {
    std::size_t cut = kMax;
    // Do not leave half of a UTF-8 sequence of the path at the end.
    std::size_t start = cut;
    while (start > 0 && (static_cast<unsigned char>(description[start - 1]) & 0xC0) == 0x80) --start;
    // Here start - 1 is the index of the last byte kept that is not a continuation byte. If a
    // three-byte character begins at index 252, only two of its bytes fit below 254; 2 < 3, so cut
    // becomes 252 and the whole character goes. One that begins at 251 fits exactly and stays.
    if (start > 0) {
      const unsigned char lead = static_cast<unsigned char>(description[start - 1]);
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (lead >= 0xC0 && cut - (start - 1) < need) cut = start - 1;
    }
    description.resize(cut);
  }
  return "File could not be opened: " + description;
}

std::string FileOpenFailureReport(int error, const std::string& path) {
  return FileFailureReport(DetailedFileErrorDescription(error, path));
}

}  // namespace platform
