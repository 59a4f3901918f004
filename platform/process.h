// Process services: a snapshot of the running processes from /proc, terminating a
// process through a pidfd, and the shell's "open" of a script.
#pragma once

#include <string>
#include <vector>

namespace platform {

// One running process as the snapshot saw it.
struct ProcessEntry {
  int pid = 0;
  std::string exeName;   // last component of /proc/PID/exe ("" when it cannot be read)
  std::string commName;  // content of /proc/PID/comm without its line feed ("" when unreadable)
};

// Case-insensitive comparison of ASCII letters; other bytes compare exactly.
bool NamesEqualNoCase(const std::string& a, const std::string& b);

// True when the process is known under name: the last component of its executable
// or its command name equals name, case-insensitively. A program run by a loader
// (such as Wine) shows the loader as its executable but its own name as command name.
bool ProcessNameMatches(const ProcessEntry& entry, const std::string& name);

// Reads the names of one process. False when the process does not exist (any more).
bool ReadProcessEntry(int pid, ProcessEntry& entry);

// Lists the running processes in ascending PID order. False when /proc cannot be read.
bool SnapshotProcesses(std::vector<ProcessEntry>& processes);

// The PID of the calling program.
int CurrentProcessId();

// A handle on one process that stays bound to that process even if its PID is
// reused later (a pidfd). Move-only; closes itself.
class ProcessHandle {
 public:
  enum class OpenResult { Opened, Gone, Failed };

  ProcessHandle() = default;
  ~ProcessHandle();
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  // Opens the process with the given PID. Gone: no such process (it ended after the
  // snapshot). Failed: it exists but cannot be opened (errno tells why).
  OpenResult Open(int pid);
  bool IsOpen() const { return fd_ >= 0; }

  // The PID of the process the handle refers to, read through the handle;
  // -1 when the process has ended.
  int Pid() const;

  // True when the process behind the handle is still running and still known under
  // name (checked through the handle's own PID, so a reused PID never matches).
  bool StillNamed(const std::string& name) const;

  // True once the process has ended (also while nobody has reaped it yet), or when the handle is
  // not open.
  bool HasEnded() const;

  // Forces the process to end (SIGKILL). Never kills the calling program.
  // True when the signal was delivered.
  bool Kill();

  // Sends sig to the process behind the handle (SIGTERM: asks it to end). Never signals the
  // calling program. True when the signal was delivered.
  bool Signal(int sig);

  // Waits up to timeoutMs for the process to end. True once it has ended.
  bool WaitForEnd(int timeoutMs) const;

  void Close();

 private:
  int fd_ = -1;
  int pid_ = 0;
};

// The working folder of a process (the target of /proc/PID/cwd, which needs the right to look into
// the process). False when it cannot be read.
bool ReadProcessFolder(int pid, std::string& folder);

// The shell's "open" on a script or program: starts file (relative names are taken
// from directory) detached, with directory as its working directory. An executable
// file is run directly; any other file is run with /bin/sh. Nothing waits for it and
// no zombie remains. False when the file does not exist or could not be started. startedPid (when
// given) receives the PID of the process that runs the file (it is not a child of the caller).
bool ShellOpen(const std::string& file, const std::string& directory, int* startedPid = nullptr);

// Why ShellOpen cannot start the file at path ("" when it can): "does not exist", "is not a file"
// (a directory, a device, ...), "can be neither run nor read" (the shell must read a file that is
// not executable).
std::string ShellOpenProblem(const std::string& path);

}  // namespace platform
