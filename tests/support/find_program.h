// Finding a program of the system (a peer a test talks to) on the PATH.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace kvtest {

// The full path of the executable `name` in the first PATH folder that has one ("/usr/bin:/bin"
// without a PATH); "" when none does. Safe to call before a fork, not after.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

}  // namespace kvtest
