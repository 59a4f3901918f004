// Running one test in a PID namespace of its own (unshare --pid --fork --mount-proc), where the
// only processes are the test's: a test that stops "every tcpsrv.exe on the machine" then cannot
// hit the processes of other tests running on the same machine at the same time. Needs root.
//
//   TEST(Restart, AllStopsEveryServer) {
//     KV_RUN_IN_PRIVATE_PID_NAMESPACE();
//     ...  // runs only inside the namespace
//   }
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kvtest {

constexpr const char* kInPrivatePidNamespace = "KV_IN_PRIVATE_PID_NAMESPACE";

// In the test's own run: runs the current test again, alone, in a new PID namespace and reports a
// failure there as a failure here; returns true (the caller returns; skip, when set, says why the
// test could not run). In that second run, inside the namespace: returns false (the caller goes
// on with the test).
inline bool RanInPrivatePidNamespace(std::string& skip) {
  if (std::getenv(kInPrivatePidNamespace) != nullptr) return false;
  if (::geteuid() != 0) {
    skip = "a private PID namespace (unshare --pid) needs root";
    return true;
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char self[4096];
  const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) {
    skip = "the test program's own path cannot be read";
    return true;
  }
  self[size] = '\0';
  // A shell as the namespace's first process reaps what the test leaves to it (the test is not
  // that process, so orphans do not become its children).
  std::vector<std::string> args = {"unshare", "--pid", "--fork", "--mount-proc", "sh", "-c", "\"$@\"; exit $?",
                                   "sh", self, filter};
  int out[2];
  if (::pipe(out) != 0) {
    skip = "no pipe";
    return true;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv(kInPrivatePidNamespace, "1", 1);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) output.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (output.find("[ RUN      ]") == std::string::npos) {
    skip = "unshare --pid --mount-proc is not permitted here: " + output;
    return true;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "in its own PID namespace the test failed:\n" << output;
  } else if (output.find("[  SKIPPED ]") != std::string::npos) {
    skip = "skipped in its own PID namespace:\n" + output;
  }
  return true;
}

}  // namespace kvtest

#define KV_RUN_IN_PRIVATE_PID_NAMESPACE()                                     \
  do {                                                                        \
    std::string kvSkipReason;                                                 \
    if (::kvtest::RanInPrivatePidNamespace(kvSkipReason)) {                   \
      if (!kvSkipReason.empty()) GTEST_SKIP() << kvSkipReason;                \
      return;                                                                 \
    }                                                                         \
  } while (0)
