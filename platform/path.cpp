/*
 * Splits, tests and normalises paths with string work and stat calls. The three tests turn down an
 * empty path before asking the system, and report a failed stat call as false whatever its cause.
 * FullPath takes only the current directory from the system, so the path it returns need not
 * exist.
 */
#include "platform/path.h"

#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

#include <vector>

namespace platform {

void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory.clear();
    name = path;
  } else {
    directory = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
  }
}

std::string RemoveExtension(const std::string& name) {
  const std::string::size_type dot = name.rfind('.');
  // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty string.
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool PathExists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFileOrLink(const std::string& path) {
  struct stat info;
  return !path.empty() && ::lstat(path.c_str(), &info) == 0 &&
         (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode));
}

namespace {

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    // ERANGE means the buffer was too small, so it doubles from 4096 up to 2097152 bytes; a
    // failure at that size, or another error, gives an empty string.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  std::string joined = path;
  if (path[0] != '/') {
    const std::string cwd = CurrentDirectory();
    // Without a current directory the path goes back as given, with "." and ".." unresolved.
    if (cwd.empty()) return path;
    joined = cwd + "/" + path;
  }
  // Noted now because the split drops empty parts: "/a//b/../c/" leaves "a" and "c", and the slash
  // is added again for "/a/c/".
  const bool trailingSlash = joined.size() > 1 && joined.back() == '/';
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= joined.size()) {
    std::string::size_type end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    if (part.empty() || part == ".") {
      // skip
    } else if (part == "..") {
      // At the root there is nothing to remove, so "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  if (result.empty()) return "/";
  if (trailingSlash) result += '/';
  return result;
}

}  // namespace platform
