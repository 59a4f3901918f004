// File-error causes and their descriptions (the texts of the file exceptions), and the report of
// a file that could not be opened.
// errno maps to a cause as platform.md lists; the description is the cause's text with "%1"
// replaced by the file's full path.
#pragma once

#include <string>

namespace platform {

enum class FileErrorCause {
  Unknown,           // any other cause
  NotFound,          // ENOENT
  BadPath,           // ENOTDIR, ENAMETOOLONG, EINVAL, ELOOP, EISDIR
  TooManyOpenFiles,  // EMFILE, ENFILE
  AccessDenied,      // EACCES, EPERM, EROFS
  SharingViolation,  // ETXTBSY, EBUSY
  LockingViolation,  // ENOLCK, EDEADLK
  DirectoryFull,     // no errno maps here; kept so the list of causes is complete
  DiskFull,          // ENOSPC, EDQUOT
  HardwareError,     // EIO
};

FileErrorCause FileErrorCauseFromErrno(int error);

// The cause's text with the "%1" placeholder, e.g. "%1 was not found."
const char* FileErrorText(FileErrorCause cause);

// The cause's text with "%1" replaced by FullPath(path).
std::string FileErrorDescription(FileErrorCause cause, const std::string& path);

// FileErrorDescription(FileErrorCauseFromErrno(error), path).
std::string FileErrorDescriptionFromErrno(int error, const std::string& path);

// FileErrorDescriptionFromErrno, naming the real cause where the causes above are too coarse: a
// folder given as the file (EISDIR) "%1 is a folder, not a file.", a read-only file system (EROFS)
// "%1 is on a read-only file system.", a file size limit (EFBIG) FileSizeLimitDescription, a name
// a reader refused as no regular file (kNotARegularFile, file_io.h) NotAFileDescription, a file a
// reader refused by its size (kTooLargeToRead, file_io.h) TooLargeToReadDescription.
std::string DetailedFileErrorDescription(int error, const std::string& path);

// "%1 would grow beyond the largest file this process may write (ulimit -f).".
std::string FileSizeLimitDescription(const std::string& path);

// "%1 is no file (a device, a pipe or a socket).": a name that stands for something that is
// neither a file nor a folder, which is not read or written as a file (a pipe would wait for a
// writer forever).
std::string NotAFileDescription(const std::string& path);

// "%1 is too large to be read (larger than any file of its kind).": a file refused by its size
// before it is read.
std::string TooLargeToReadDescription(const std::string& path);

// "File could not be opened: " and description cut to at most 254 characters (never in the
// middle of a UTF-8 sequence).
std::string FileFailureReport(std::string description);

// The report of a file that could not be opened, created, read or written:
// FileFailureReport(DetailedFileErrorDescription(error, path)).
std::string FileOpenFailureReport(int error, const std::string& path);

}  // namespace platform
