/*
 * Starts a program with posix_spawnp, waits for it with or without a time limit, and folds the
 * outcome into one int. RunProgram opens the log, describes the child's descriptors, folder and
 * signal state in a SpawnSetup, spawns, and passes the PID to WaitForChild, which reaps the child.
 * When time runs out, it signals the child and waits again on the same PID. EnvironmentWithout
 * filters the same global environ that a child gets by default, and its result can be passed as
 * the environment.
 */
#include "platform/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The pointers lead into the strings' own buffers, so the vector must outlive the result and stay
// unchanged. The closing null marks the end for posix_spawnp; an empty vector gives just that
// null.
std::vector<char*> PointerArray(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Owns the spawn attributes and file actions.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  // Set only after the matching init succeeded, so that the destructor never destroys an
  // uninitialised object on an early return.
  bool actionsReady = false;
  bool attributesReady = false;
  ~SpawnSetup() {
    if (actionsReady) posix_spawn_file_actions_destroy(&actions);
    if (attributesReady) posix_spawnattr_destroy(&attributes);
  }
};

// Waits for the child to end, at most timeoutMs (-1: without limit): kEnded with its status,
// kTimeUp, or kWaitFailed.
enum eWait { kEnded, kTimeUp, kWaitFailed };
// After kTimeUp the child is still not reaped, so the caller can wait for the same PID again.
eWait WaitForChild(pid_t pid, int timeoutMs, int& status) {
  if (timeoutMs < 0) {
    pid_t waited;
    do {
      waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == pid ? kEnded : kWaitFailed;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
#ifdef SYS_pidfd_open
  // A pidfd becomes readable when its process ends.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0u));
#else
  const int fd = -1;
#endif
  eWait result = kTimeUp;
  for (;;) {
    // Asked before the deadline is checked, so a child that has already ended is reported as
    // kEnded even with a timeoutMs of 0.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      result = done == pid ? kEnded : kWaitFailed;
      break;
    }
    // Rounded up: 0.4 ms left becomes 1 ms, where truncating to 0 would make the loop spin until
    // the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (fd >= 0) {
      pollfd entry{fd, POLLIN, 0};
      // The result is not needed: readiness, time-out and interruption all lead back to waitpid.
      poll(&entry, 1, static_cast<int>(left.count()));
    } else {
      // Without a pidfd the child is polled in slices of at most 10 ms; with 3 ms left, the sleep
      // is 3 ms.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
  }
  if (fd >= 0) close(fd);
  return result;
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& logPath,
               const std::vector<std::string>* environment, int timeoutMs, const std::string& workingDirectory) {
  if (argv.empty() || argv[0].empty()) return kCannotStart;

  // The log is opened here, not in the child: a log that cannot be opened must not
  // be confused with the program's own failure.
  const int logFd = open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (logFd < 0) return kCannotStart;

  SpawnSetup setup;
  bool ok = posix_spawn_file_actions_init(&setup.actions) == 0;
  setup.actionsReady = ok;
  ok = ok && posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
  ok = ok && posix_spawn_file_actions_adddup2(&setup.actions, logFd, STDOUT_FILENO) == 0;
  ok = ok && posix_spawn_file_actions_adddup2(&setup.actions, logFd, STDERR_FILENO) == 0;
  ok = ok && (workingDirectory.empty() ||
              posix_spawn_file_actions_addchdir_np(&setup.actions, workingDirectory.c_str()) == 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Every other descriptor stays with the caller, close-on-exec or not.
  ok = ok && posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) == 0;
#endif
  if (ok) {
    setup.attributesReady = posix_spawnattr_init(&setup.attributes) == 0;
    ok = setup.attributesReady;
  }
  if (ok) {
    // The child starts with default signal handling and no blocked signals.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ok = posix_spawnattr_setsigmask(&setup.attributes, &none) == 0 &&
         posix_spawnattr_setsigdefault(&setup.attributes, &all) == 0 &&
         posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  if (!ok) {
    close(logFd);
    return kCannotStart;
  }

  std::vector<char*> args = PointerArray(argv);
  std::vector<char*> env;
  if (environment != nullptr) env = PointerArray(*environment);
  // A null environment means the caller's own; an empty vector means no variables.
  char* const* envp = environment != nullptr ? env.data() : environ;

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), envp);
  close(logFd);
  if (rc != 0) return kCannotStart;

  int status = 0;
  const eWait waited = WaitForChild(pid, timeoutMs, status);
  if (waited == kWaitFailed) return kCannotStart;
  if (waited == kTimeUp) {
    // Our own child, not yet waited for: its PID cannot have been given to another process.
    kill(pid, SIGTERM);
    if (WaitForChild(pid, 1000, status) == kTimeUp) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught or ignored, so this waits without limit, and reaping leaves no
      // zombie.
      WaitForChild(pid, -1, status);
    }
    return kTimedOut;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kCannotStart;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* text = *entry;
    const char* equals = std::strchr(text, '=');
    // Whole names are compared: "PATH=/bin" yields "PATH", so dropping PATH keeps PATHEXT. An
    // entry without '=' counts as a name.
    const std::string name = equals != nullptr ? std::string(text, equals) : std::string(text);
    bool drop = false;
    for (const std::string& n : names) drop = drop || n == name;
    if (!drop) result.emplace_back(text);
  }
  return result;
}

}  // namespace platform
