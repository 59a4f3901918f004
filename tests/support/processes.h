// Test helpers for the server restart: a scratch directory that becomes the working
// directory, copies of a harmless program under a chosen name, and waits with a limit.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kvtest {

namespace fs = std::filesystem;

// A fresh directory under the system's temp dir; the working directory while the
// object lives; removed with everything in it afterwards. Paths under it are
// filesystem paths, so they can be joined further.
class WorkDir : public kvtest::TempCurrentDir {
 public:
  WorkDir() : TempCurrentDir("kv-restart-") {}
  fs::path operator/(const std::string& name) const { return fs::path(path()) / name; }
};

// Copies /bin/sleep into dir under name (an executable whose own name is name);
// a copy already there is reused (it may be running).
inline fs::path CopySleep(const fs::path& dir, const std::string& name) {
  fs::path target = dir / name;
  fs::copy_file("/bin/sleep", target, fs::copy_options::skip_existing);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return target;
}

// A child process of the test that runs program with a long sleep. The destructor
// kills and reaps it if it is still there.
class Child {
 public:
  explicit Child(const fs::path& program) : Child(program, fs::path(), false) {}
  // The same in the working folder folder ("" the test's own), ignoring SIGTERM when told: a
  // server that does not end when asked.
  Child(const fs::path& program, const fs::path& folder, bool ignoreTerm) {
    pid_ = fork();
    if (pid_ == 0) {
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      if (ignoreTerm) signal(SIGTERM, SIG_IGN);  // kept across exec
      std::string p = program.string();
      execl(p.c_str(), p.c_str(), "60", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // A child that stays in this test program but calls itself name (its command
  // name), as a program run by a loader does.
  static Child Named(const std::string& name);

  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  Child(Child&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_), status_(other.status_) {
    other.pid_ = -1;
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // Waits up to timeout for the child to end; true when it ended by SIGKILL.
  bool EndedByKill(std::chrono::milliseconds timeout = std::chrono::seconds(5)) { return EndedBy(SIGKILL, timeout); }
  // Waits up to timeout for the child to end; true when it ended by the signal sig.
  bool EndedBy(int sig, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    if (!Wait(timeout)) return false;
    return WIFSIGNALED(status_) && WTERMSIG(status_) == sig;
  }
  // True when the child is still running after a short while.
  bool StillRunning(std::chrono::milliseconds grace = std::chrono::milliseconds(200)) {
    return !Wait(grace);
  }
  // Waits until /proc shows the exec'd program (the copy under its own name).
  void WaitUntilExecuted(const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
      std::string line;
      std::getline(comm, line);
      if (line == name.substr(0, 15)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  Child() = default;
  bool Wait(std::chrono::milliseconds timeout) {
    if (reaped_) return true;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      pid_t r = waitpid(pid_, &status_, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

inline Child Child::Named(const std::string& name) {
  Child child;
  child.pid_ = fork();
  if (child.pid_ == 0) {
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
    for (;;) pause();
  }
  return child;
}

// Writes a start script that leaves marker (a file name in the script's directory).
inline void WriteStartScript(const fs::path& dir, const std::string& marker, bool executable) {
  fs::path script = dir / "MORVIDA.bat";
  std::ofstream out(script);
  if (executable) out << "#!/bin/sh\n";
  out << "echo started > '" << marker << "'\n";
  out.close();
  fs::permissions(script, executable ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_write));
}

// Waits up to timeout for a file to appear.
inline bool Appears(const fs::path& file, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace kvtest
