// Replacing a file through a temporary file and a rename.
#include "lumetra/calibration/replace_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/file_io.h"

namespace lumetra {

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string& error) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  if (path.back() == '/') {
    error = path + ": is a directory";
    return false;
  }
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  mode_t mode = 0;
  if (exists) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "." + name + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = path + ": cannot create a file in its folder: " + std::strerror(errno);
    return false;
  }
  const std::string tempPath(temp.data());
  if (::fchmod(fd, mode) != 0) {
    const int saved = errno;
    ::close(fd);
    ::unlink(tempPath.c_str());
    error = path + ": cannot set the permissions: " + std::strerror(saved);
    return false;
  }
  if (const int saved = platform::WriteSyncClose(fd, bytes)) {
    ::unlink(tempPath.c_str());
    error = path + ": cannot write: " + std::strerror(saved);
    return false;
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(tempPath.c_str());
    error = path + ": cannot replace the file: " + std::strerror(saved);
    return false;
  }
  // The new name must survive a power cut as the data do.
  if (const int saved = platform::SyncFolderOf(path)) {
    error = path + ": written, but its folder cannot be written to disk (a power cut may undo it): " +
            std::strerror(saved);
    return false;
  }
  return true;
}

bool ReadFileContent(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened: " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  bytes = text.str();
  return true;
}

}  // namespace lumetra
