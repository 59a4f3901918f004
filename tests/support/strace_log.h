// Reading the log strace writes (-o FILE): one traced call per line, in the order the process
// made them. With -y, file descriptors show the path they stand for ("fsync(3</tmp/x>) = 0"),
// so a test can tell the flush of a file from the flush of its folder.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace kvtest {

struct TracedCall {
  std::string name;  // "fsync"
  std::string text;  // the whole line: arguments and result
};

// The calls of the log, without the lines strace adds of its own ("+++ exited", "--- SIG").
inline std::vector<TracedCall> ReadStraceLog(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::vector<TracedCall> calls;
  for (std::string line; std::getline(in, line);) {
    const auto paren = line.find('(');
    if (paren == std::string::npos || line.rfind("+++", 0) == 0 || line.rfind("---", 0) == 0) continue;
    calls.push_back({line.substr(0, paren), line});
  }
  return calls;
}

// The index of the first call from `from` on that is one of names, succeeded (" = 0" or a
// descriptor) and whose line holds every one of parts; -1 when there is none.
inline int FindCall(const std::vector<TracedCall>& calls, int from, std::initializer_list<const char*> names,
                    std::initializer_list<std::string> parts) {
  for (int i = from < 0 ? 0 : from; i < static_cast<int>(calls.size()); ++i) {
    const TracedCall& c = calls[static_cast<size_t>(i)];
    bool named = false;
    for (const char* name : names) named = named || c.name == name;
    if (!named || c.text.find(") = -1") != std::string::npos) continue;
    bool all = true;
    for (const std::string& part : parts) all = all && c.text.find(part) != std::string::npos;
    if (all) return i;
  }
  return -1;
}

// The first call from from on that is one of names on a file a save writes: a file without a name
// in folder ("<FOLDER/#INODE>(deleted)" under strace -y) where the file system has them, otherwise
// its temporary file (a path that starts with temporary).
inline int FindNewFileCall(const std::vector<TracedCall>& calls, int from, std::initializer_list<const char*> names,
                           const std::string& folder, const std::string& temporary) {
  const int unnamed = FindCall(calls, from, names, {"<" + folder + "/#"});
  return unnamed >= 0 ? unnamed : FindCall(calls, from, names, {"<" + temporary});
}

}  // namespace kvtest
