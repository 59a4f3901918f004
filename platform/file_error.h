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
// "%1 is on a read-only file system.", a pipe, a device or a socket where a file must be a
// regular one (ESPIPE) "%1 is not a regular file (it is a pipe, a device or a socket).", a file
// larger than its reader takes (EFBIG) "%1 is too large to be read (larger than any file of its kind).".
std::string DetailedFileErrorDescription(int error, const std::string& path);

// "File could not be opened: " and description cut to at most 254 characters (never in the
// middle of a UTF-8 sequence).
std::string FileFailureReport(std::string description);

// The report of a file that could not be opened, created, read or written:
// FileFailureReport(DetailedFileErrorDescription(error, path)).
std::string FileOpenFailureReport(int error, const std::string& path);

}  // namespace platform
