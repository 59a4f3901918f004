#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Thin wrappers over the system calls, so that older C libraries without the
// wrappers still build.
int SysPidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0u));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

int SysPidfdSendSignal(int fd, int sig) {
#ifdef SYS_pidfd_send_signal
  return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0u));
#else
  (void)fd;
  (void)sig;
  errno = ENOSYS;
  return -1;
#endif
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ProcPath(int pid, const char* leaf) {
  return "/proc/" + std::to_string(pid) + "/" + leaf;
}

// The last path component of /proc/PID/exe; a link to a deleted file carries
// " (deleted)" after the path, which is not part of the name.
bool ReadExeName(int pid, std::string& name) {
  std::string link = ProcPath(pid, "exe");
  std::vector<char> buffer(4096);
  ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size() - 1);
  if (n <= 0) return false;
  std::string target(buffer.data(), static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
  if (target.size() > deleted.size() &&
      target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0) {
    target.erase(target.size() - deleted.size());
  }
  size_t slash = target.find_last_of('/');
  name = slash == std::string::npos ? target : target.substr(slash + 1);
  return true;
}

bool ReadCommName(int pid, std::string& name) {
  std::ifstream in(ProcPath(pid, "comm"), std::ios::binary);
  if (!in) return false;
  std::string line;
  std::getline(in, line);
  if (in.bad()) return false;
  name = line;
  return true;
}

bool ParsePid(const char* text, int& pid) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value <= 0 || value > 0x7fffffff) return false;
  pid = static_cast<int>(value);
  return true;
}

// Closes every descriptor from first on except keep (async-signal-safe).
void CloseFilesFrom(int first, int keep, int lastFd) {
#ifdef SYS_close_range
  long r = 0;
  if (keep < first) {
    r = syscall(SYS_close_range, first, ~0u, 0);
  } else {
    if (keep > first) r = syscall(SYS_close_range, first, keep - 1, 0);
    if (r == 0) r = syscall(SYS_close_range, keep + 1, ~0u, 0);
  }
  if (r == 0) return;
#endif
  for (int fd = first; fd <= lastFd; ++fd) {
    if (fd != keep) close(fd);
  }
}

}  // namespace

bool NamesEqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool ProcessNameMatches(const ProcessEntry& entry, const std::string& name) {
  if (name.empty()) return false;
  return (!entry.exeName.empty() && NamesEqualNoCase(entry.exeName, name)) ||
         (!entry.commName.empty() && NamesEqualNoCase(entry.commName, name));
}

bool ReadProcessEntry(int pid, ProcessEntry& entry) {
  entry = ProcessEntry();
  entry.pid = pid;
  bool haveExe = ReadExeName(pid, entry.exeName);  // fails for other users' processes
  bool haveComm = ReadCommName(pid, entry.commName);
  return haveExe || haveComm;
}

bool SnapshotProcesses(std::vector<ProcessEntry>& processes) {
  processes.clear();
  DIR* dir = opendir("/proc");
  if (!dir) return false;
  std::vector<int> pids;
  while (dirent* item = readdir(dir)) {
    int pid = 0;
    if (ParsePid(item->d_name, pid)) pids.push_back(pid);
  }
  closedir(dir);
  std::sort(pids.begin(), pids.end());
  for (int pid : pids) {
    ProcessEntry entry;
    if (ReadProcessEntry(pid, entry)) processes.push_back(entry);
  }
  return true;
}

int CurrentProcessId() { return static_cast<int>(getpid()); }

ProcessHandle::~ProcessHandle() { Close(); }

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept : fd_(other.fd_), pid_(other.pid_) {
  other.fd_ = -1;
  other.pid_ = 0;
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    pid_ = other.pid_;
    other.fd_ = -1;
    other.pid_ = 0;
  }
  return *this;
}

ProcessHandle::OpenResult ProcessHandle::Open(int pid) {
  Close();
  if (pid <= 0) {
    errno = ESRCH;
    return OpenResult::Gone;
  }
  int fd = SysPidfdOpen(static_cast<pid_t>(pid));
  if (fd < 0) return errno == ESRCH ? OpenResult::Gone : OpenResult::Failed;
  // Keep the handle out of programs started later.
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  fd_ = fd;
  pid_ = pid;
  return OpenResult::Opened;
}

int ProcessHandle::Pid() const {
  if (fd_ < 0) return -1;
  // The kernel tells the PID behind a pidfd in its fdinfo ("Pid:\t<n>", -1 once the
  // process has ended). Older kernels lack the line: then ask whether it still lives.
  std::ifstream in("/proc/self/fdinfo/" + std::to_string(fd_));
  std::string line;
  while (in && std::getline(in, line)) {
    if (line.compare(0, 4, "Pid:") == 0) {
      long value = std::strtol(line.c_str() + 4, nullptr, 10);
      return value > 0 ? static_cast<int>(value) : -1;
    }
  }
  if (SysPidfdSendSignal(fd_, 0) != 0 && errno == ESRCH) return -1;
  return pid_;
}

bool ProcessHandle::StillNamed(const std::string& name) const {
  int pid = Pid();
  if (pid <= 0 || pid != pid_) return false;
  ProcessEntry entry;
  if (!ReadProcessEntry(pid, entry)) return false;
  // Read the PID once more: if the process ended while its names were read, the
  // names may belong to a newcomer under the same number.
  if (Pid() != pid) return false;
  return ProcessNameMatches(entry, name);
}

bool ProcessHandle::HasEnded() const {
  if (fd_ < 0) return true;
  // A pidfd becomes readable when its process exits.
  pollfd entry{fd_, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

bool ProcessHandle::Kill() {
  if (fd_ < 0 || pid_ == CurrentProcessId()) return false;
  // A pidfd signal reaches only the process the handle was opened for: if that one
  // has ended, the call fails with ESRCH even when its PID is in use again.
  return SysPidfdSendSignal(fd_, SIGKILL) == 0;
}

bool ProcessHandle::Signal(int sig) {
  if (fd_ < 0 || pid_ == CurrentProcessId()) return false;
  return SysPidfdSendSignal(fd_, sig) == 0;
}

bool ProcessHandle::WaitForEnd(int timeoutMs) const {
  if (fd_ < 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{fd_, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready > 0) return true;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || left.count() <= 0) return HasEnded();
  }
}

void ProcessHandle::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  pid_ = 0;
}

namespace {

// One read of up to size bytes (again when a signal interrupts it), then the descriptor is closed.
ssize_t ReadAndClose(int fd, void* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  close(fd);
  return got;
}

}  // namespace

bool ReadProcessFolder(int pid, std::string& folder) {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink(ProcPath(pid, "cwd").c_str(), buffer.data(), buffer.size() - 1);
  if (n <= 0) return false;
  folder.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

std::string ShellOpenProblem(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "does not exist";
  if (!S_ISREG(st.st_mode)) return "is not a file";
  if (access(path.c_str(), X_OK) != 0 && access(path.c_str(), R_OK) != 0) return "can be neither run nor read";
  return std::string();
}

bool ShellOpen(const std::string& file, const std::string& directory, int* startedPid) {
  if (file.empty()) return false;
  std::string dir = directory.empty() ? std::string(".") : directory;
  std::string path = file[0] == '/' ? file : dir + "/" + file;
  // The script is started after the change into dir: name it by its full path.
  if (path[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return false;
    path = std::string(cwd.data()) + "/" + path;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bool executable = access(path.c_str(), X_OK) == 0;

  // Everything the grandchild needs is prepared before fork: after it only
  // async-signal-safe calls are made.
  std::string shell = "/bin/sh";
  std::string shellName = "sh";
  char* directArgs[] = {const_cast<char*>(path.c_str()), nullptr};
  char* shellArgs[] = {const_cast<char*>(shellName.c_str()), const_cast<char*>(path.c_str()), nullptr};

  // The grandchild reports a failed exec through this pipe; a successful exec closes
  // it (close-on-exec), so the reader sees end of file. The intermediate child tells the
  // grandchild's PID through the second one.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  int started[2];
  if (pipe2(started, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  long openMax = sysconf(_SC_OPEN_MAX);
  int lastFd = openMax > 0 && openMax < 65536 ? static_cast<int>(openMax) - 1 : 65535;

  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    close(started[0]);
    close(started[1]);
    return false;
  }
  if (child == 0) {
    // Intermediate child: a new session, then the real child, then leave at once so
    // that the real child is adopted by init (or the nearest subreaper) and nobody
    // here has to wait for it.
    close(report[0]);
    close(started[0]);
    setsid();
    pid_t grandchild = fork();
    if (grandchild != 0) {
      if (grandchild > 0) {
        ssize_t told = write(started[1], &grandchild, sizeof grandchild);
        (void)told;
      }
      _exit(grandchild < 0 ? 1 : 0);
    }
    close(started[1]);

    // Keep the report pipe clear of the standard descriptors set up below.
    int reportFd = report[1];
    if (reportFd <= STDERR_FILENO) reportFd = fcntl(reportFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);

    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      if (devnull != STDIN_FILENO) close(devnull);
    }
    // The script gets standard input, output and error only: no window-system
    // connection or other file of the editor stays open in a long-running server.
    CloseFilesFrom(STDERR_FILENO + 1, reportFd, lastFd);
    int error = 0;
    if (chdir(dir.c_str()) != 0) {
      error = errno;
    } else {
      if (executable) {
        execv(path.c_str(), directArgs);
        // A file marked executable that the kernel cannot run (a script without
        // "#!") goes to the shell, as a shell would do.
        if (errno != ENOEXEC) error = errno;
      }
      if (error == 0) {
        execv(shell.c_str(), shellArgs);
        error = errno;
      }
    }
    ssize_t ignored = write(reportFd, &error, sizeof error);
    (void)ignored;
    _exit(127);
  }

  close(report[1]);
  close(started[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  pid_t grandchild = 0;
  const ssize_t gotPid = ReadAndClose(started[0], &grandchild, sizeof grandchild);
  int error = 0;
  const ssize_t got = ReadAndClose(report[0], &error, sizeof error);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (got != 0) return false;
  if (startedPid) *startedPid = gotPid == static_cast<ssize_t>(sizeof grandchild) ? static_cast<int>(grandchild) : 0;
  return true;
}

}  // namespace platform
