// Replacing a file through the programs' one atomic replace, with this program's messages.
#include "lumetra/calibration/replace_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "platform/replace_file.h"

namespace lumetra {

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string& error,
                        const std::string& modelForNewFile) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  if (path.back() == '/') {
    error = path + ": is a directory";
    return false;
  }
  struct stat existing {};
  // stat follows links, so a link to a regular file passes. A path that does not exist fails the
  // stat and goes on, so that a new file can be made.
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  platform::sReplaceRequest request;
  request.Path = path;
  request.Bytes = bytes;
  request.ModelForNewFile = modelForNewFile;
  const platform::sReplaceResult result = platform::ReplaceFile(request);
  if (result.Ok) return true;
  const std::string cause = std::strerror(result.Error);
  // Asked first, because here the new content is already in place although the replace reports a
  // failure. The function still returns false, so a caller must not take false to mean that the
  // old content is intact.
  if (result.Changed) {
    error = path + ": written, but its folder cannot be written to disk (a power cut may undo it): " + cause;
  } else if (result.FailedStep == platform::eReplaceStep::Folder) {
    error = path + ": cannot create a file in its folder: " + cause;
  } else {
    error = path + ": cannot write: " + cause;
  }
  return false;
}

bool ReadFileContent(const std::string& path, std::string& bytes, std::string& error) {
  int cause = 0;
  if (platform::ReadRegularFile(path, bytes, cause, kMaxTextFileBytes)) return true;
  error = path + ": " + ReadFailureText(cause);
  return false;
}

// The folder error and the platform's two own codes get their own wording first; strerror
// describes whatever cause is left.
std::string ReadFailureText(int cause) {
  if (cause == EISDIR) return "is a folder, not a file";
  if (cause == platform::kNotARegularFile) return "is no file (a device, a pipe or a socket)";
  // The shift by 20 turns bytes into whole megabytes of 1048576 bytes, so 3145728 would show as 3.
  if (cause == platform::kTooLargeToRead) return "is too large to be read (more than " + std::to_string(kMaxTextFileBytes >> 20) + " MB)";
  return std::string("cannot be opened: ") + std::strerror(cause);
}

}  // namespace lumetra
