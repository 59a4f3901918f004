// The program runner of platform/: an argument vector reaches the program as single,
// unchanged arguments; standard output and standard error are appended to the log;
// the exit status is the result; 127 when the program cannot be started; a program that
// outlives its time is ended.
#include "platform/run_program.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

using kvtest::ReadFile;
using kvtest::TempCurrentDir;
using kvtest::WriteFile;

namespace {

// What kv_print_args writes for the given arguments.
std::string Printed(const std::vector<std::string>& args) {
  // The byte count before each argument makes its boundaries visible: an empty argument gives
  // "0:", and "line\nbreak" gives "10:" although its text spans two lines. The program's own name
  // is not in args, so it adds nothing to argc.
  std::string out = "argc=" + std::to_string(args.size()) + "\n";
  for (const std::string& a : args) out += std::to_string(a.size()) + ":" + a + "\n";
  return out;
}

// Each substitution would leave a file behind if a shell expanded it, so the test can look for the
// files afterwards. The text also ends in a single backslash, which would swallow a closing quote
// or separator.
const std::string kHostile = "a b\t'single' \"double\" ; $(touch pwned-dollar) `touch pwned-tick` | & > x < y * ? ~ #\\";

TEST(RunProgram, ArgumentsArriveSingleAndUnchanged) {
  TempCurrentDir dir("kv run 'dir' \"q\" ; $(x) `y` ");
  const std::string address = "127.0.0.1 ; $(touch pwned-address) `touch pwned-address2` 'x' \"y\"";
  const std::string queue = "queue with spaces 'single' \"double\" ; $(touch pwned-queue) `touch pwned-queue2`";
  const std::string path = dir.path() + "/test page ; $(touch pwned-path) `id` 'q' \"d\".ps";
  // The empty argument would vanish if the vector were joined and split again, and the newline
  // would break a line-based hand-over.
  const std::vector<std::string> args = {"-H", address, "-P", queue, "-l", path, kHostile, "", "line\nbreak", "-"};
  std::vector<std::string> argv = {KV_PRINT_ARGS};
  argv.insert(argv.end(), args.begin(), args.end());

  const std::string log = dir.path() + "/testprint.log";
  const int code = platform::RunProgram(argv, log);
  // The ten arguments make the status 10; the program path in argv[0] is not counted.
  EXPECT_EQ(code, static_cast<int>(args.size())) << "the program's exit status is the result";
  EXPECT_EQ(ReadFile(log), Printed(args) + "print_args: standard error\n");
  // No shell ever saw the arguments.
  for (const char* name : {"pwned", "pwned-dollar", "pwned-tick", "pwned-address", "pwned-address2",
                           "pwned-queue", "pwned-queue2", "pwned-path"}) {
    // A relative touch creates its file in the working directory of whatever runs it, so two
    // directories are searched.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.previous() + "/" + name)) << name;
  }
}

TEST(RunProgram, AppendsToTheLogAndCreatesIt) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  // Without this check, a log left from before would let the creation and permission checks below
  // pass for the wrong reason.
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(platform::RunProgram({KV_PRINT_ARGS, "first"}, log), 1);
  const std::string afterFirst = ReadFile(log);
  EXPECT_EQ(afterFirst, Printed({"first"}) + "print_args: standard error\n");
  // Exactly mode 0644 is expected; masking with perms::all (0777) leaves the set-id and sticky
  // bits out of the comparison.
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  EXPECT_EQ(platform::RunProgram({KV_PRINT_ARGS, "second", "run"}, log), 2);
  // The text of the first run must stand unchanged in front, so opening the log with truncation
  // would fail here.
  EXPECT_EQ(ReadFile(log), afterFirst + Printed({"second", "run"}) + "print_args: standard error\n");
}

TEST(RunProgram, LooksUpProgramsInPathAndReportsExitStatus) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  // A name without a slash is searched for in PATH. Neither this program nor the next writes
  // anything, so the log still holds only the shell's two lines when it is read.
  EXPECT_EQ(platform::RunProgram({"true"}, log), 0);
  EXPECT_EQ(platform::RunProgram({"false"}, log), 1);
  EXPECT_EQ(platform::RunProgram({"sh", "-c", "echo out; echo err >&2; exit 42"}, log), 42);
  EXPECT_EQ(ReadFile(log), "out\nerr\n");
  // $$ is the shell's own process id, so it ends by SIGTERM, signal 15, and the result is 143,
  // above the statuses used for ordinary exits here.
  EXPECT_EQ(platform::RunProgram({"sh", "-c", "kill -TERM $$"}, log), 128 + 15);
}

TEST(RunProgram, StandardInputIsEmpty) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  EXPECT_EQ(platform::RunProgram({"cat"}, log), 0);  // would hang on a terminal otherwise
  // cat copies its input to its output, so an empty log together with status 0 means it met end of
  // file at once.
  EXPECT_EQ(ReadFile(log), "");
}

TEST(RunProgram, InheritsNoOtherDescriptor) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  // tr turns each newline into a space, so every descriptor number in the log is followed by
  // exactly one space.
  EXPECT_EQ(platform::RunProgram({"sh", "-c", "ls /proc/self/fd | sort -n | tr '\\n' ' '"}, log), 0);
  // 0, 1, 2, and the descriptor ls uses to read the directory.
  const std::string fds = ReadFile(log);
  EXPECT_EQ(fds.rfind("0 1 2 ", 0), 0u) << fds;
  // "0 1 2 3 " has four spaces and passes; one more inherited descriptor would make a fifth.
  EXPECT_LE(std::count(fds.begin(), fds.end(), ' '), 4) << fds;
}

TEST(RunProgram, EnvironmentCanBeReplaced) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  // The test stops here if the variable cannot be set, because the first echo relies on it.
  ASSERT_EQ(setenv("KV_RUN_PROGRAM_TEST", "visible", 1), 0);
  EXPECT_EQ(platform::RunProgram({"sh", "-c", "echo \"[$KV_RUN_PROGRAM_TEST]\""}, log), 0);
  const std::vector<std::string> env = platform::EnvironmentWithout({"KV_RUN_PROGRAM_TEST"});
  // The same echo now prints empty brackets, since the shell gets the given list in place of this
  // process's environment, where the variable is still set.
  EXPECT_EQ(platform::RunProgram({"/bin/sh", "-c", "echo \"[$KV_RUN_PROGRAM_TEST]\""}, log, &env), 0);
  // The variable is removed again so that later tests in this process do not pass it on.
  unsetenv("KV_RUN_PROGRAM_TEST");
  EXPECT_EQ(ReadFile(log), "[visible]\n[]\n");
}

TEST(RunProgram, ProgramThatCannotStartGives127) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  EXPECT_EQ(platform::RunProgram({"kv-no-such-program-anywhere"}, log), platform::kCannotStart);
  EXPECT_EQ(platform::RunProgram({dir.path() + "/missing"}, log), 127);
  // The script would end with 0 if it ran, so a result of 127 shows that it did not.
  kvtest::WriteFile(dir.path() + "/not-executable", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(platform::RunProgram({dir.path() + "/not-executable"}, log), 127);
  EXPECT_EQ(platform::RunProgram({}, log), 127);
  // With no arguments the program itself would give 0, so 127 here comes from the log whose
  // directory does not exist.
  EXPECT_EQ(platform::RunProgram({KV_PRINT_ARGS}, dir.path() + "/no/such/dir/run.log"), 127);
}

// A time limit: a program that ends in time gives its status; one that does not is asked to end,
// killed a second later if it will not, and kTimedOut is given.
TEST(RunProgram, AProgramThatOutlivesItsTimeIsEnded) {
  TempCurrentDir dir;
  const std::string log = dir.path() + "/run.log";
  EXPECT_EQ(platform::RunProgram({"sh", "-c", "exit 3"}, log, nullptr, 5000), 3);

  const struct {
    const char* what;
    std::vector<std::string> argv;
    // The upper bound is the 200 ms limit plus 800 ms of slack, 1000 ms in all; the second case
    // adds the one-second grace period, giving 2000 ms. An ignored signal stays ignored across
    // exec, so that sleep does not react to SIGTERM.
    int atMostMs;
  } cases[] = {
      {"ends on SIGTERM", {"sleep", "30"}, 200 + 800},
      {"ignores SIGTERM", {"sh", "-c", "trap '' TERM; exec sleep 30"}, 200 + 1000 + 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The steady clock does not jump when the system time is changed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::RunProgram(c.argv, log, nullptr, 200), platform::kTimedOut);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // Ending the program before its limit is as wrong as ending it late.
    EXPECT_GE(took.count(), 200);
    EXPECT_LT(took.count(), c.atMostMs);
  }
}

}  // namespace
