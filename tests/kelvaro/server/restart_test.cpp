#include <errno.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "kelvaro/server/restart.h"
#include "platform/process.h"
#include "tests/support/pid_namespace.h"
#include "tests/support/processes.h"
#include "tests/support/test_user.h"

namespace {

using kvtest::Child;
using kvtest::WorkDir;

// Own command name of the test program, set and restored around a test.
class OwnCommName {
 public:
  // Linux keeps at most 15 characters of a command name plus a terminating zero, so the zeroed
  // 17-byte buffer stays terminated whatever is read. A longer name would be cut without an error;
  // "tcpsrv.exe" has 10 characters and fits. The prctl calls act on the calling thread, so
  // constructor and destructor must run on the same one.
  explicit OwnCommName(const std::string& name) {
    char buffer[17] = {};
    prctl(PR_GET_NAME, buffer, 0, 0, 0);
    old_ = buffer;
    prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
  }
  ~OwnCommName() { prctl(PR_SET_NAME, old_.c_str(), 0, 0, 0); }

 private:
  std::string old_;
};

// True when this program has no child process left, not even a zombie.
bool NoChildrenLeft() {
  // With WNOHANG, waitpid returns 0 while children are still running and a PID when it has just
  // reaped a zombie; both count as children left. Only -1 with ECHILD means there are none.
  // Because the call can reap any child, it must not be used while a Child object still expects to
  // collect its own process.
  int status;
  return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// These stop every tcpsrv.exe on the machine: each runs in a PID namespace of its own.
TEST(TerminateProcessesByName, EndsEveryMatchAndNothingElse) {
  KV_RUN_IN_PRIVATE_PID_NAMESPACE();
  WorkDir dir;
  Child first(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child second(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child upper(kvtest::CopySleep(dir.path(), "TCPSRV.EXE"));
  Child longer(kvtest::CopySleep(dir.path(), "tcpsrv.exe.old"));
  Child prefixed(kvtest::CopySleep(dir.path(), "xtcpsrv.exe"));
  Child other(kvtest::CopySleep(dir.path(), "other.exe"));
  first.WaitUntilExecuted("tcpsrv.exe");
  second.WaitUntilExecuted("tcpsrv.exe");
  upper.WaitUntilExecuted("TCPSRV.EXE");
  longer.WaitUntilExecuted("tcpsrv.exe.old");
  prefixed.WaitUntilExecuted("xtcpsrv.exe");
  other.WaitUntilExecuted("other.exe");

  EXPECT_TRUE(TerminateProcessesByName("tcpsrv.exe", true));

  // Asked to end, which they do.
  EXPECT_TRUE(first.EndedBy(SIGTERM));
  EXPECT_TRUE(second.EndedBy(SIGTERM));
  EXPECT_TRUE(upper.EndedBy(SIGTERM)) << "names compare without regard to case";
  EXPECT_TRUE(longer.StillRunning());
  EXPECT_TRUE(prefixed.StillRunning());
  EXPECT_TRUE(other.StillRunning());
}

TEST(TerminateProcessesByName, StopsAfterTheFirstUnlessAll) {
  KV_RUN_IN_PRIVATE_PID_NAMESPACE();
  WorkDir dir;
  Child first(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child second(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  first.WaitUntilExecuted("tcpsrv.exe");
  second.WaitUntilExecuted("tcpsrv.exe");

  EXPECT_TRUE(TerminateProcessesByName("tcpsrv.exe", false));
  // The walk goes in PID order, so the earlier child is the one hit.
  Child& low = first.pid() < second.pid() ? first : second;
  Child& high = first.pid() < second.pid() ? second : first;
  EXPECT_TRUE(low.EndedBy(SIGTERM));
  EXPECT_TRUE(high.StillRunning());
}

TEST(TerminateProcessesByName, FalseWhenNothingMatches) {
  EXPECT_FALSE(TerminateProcessesByName("no-such-program-kv.exe", true));
  EXPECT_FALSE(TerminateProcessesByName("", true));
}

// A program run by a loader shows the loader as its executable and its own name as
// command name; the command name is enough. The test program itself carries the
// name too, and is never terminated: with all = false it is passed over, not taken
// as the one match that ends the walk.
TEST(TerminateProcessesByName, MatchesCommandNameButNeverItself) {
  KV_RUN_IN_PRIVATE_PID_NAMESPACE();
  Child loaded = Child::Named("tcpsrv.exe");
  loaded.WaitUntilExecuted("tcpsrv.exe");
  OwnCommName self("tcpsrv.exe");
  if (loaded.pid() < platform::CurrentProcessId()) {
    GTEST_SKIP() << "process numbers wrapped: the child comes first in the walk";
  }

  EXPECT_TRUE(TerminateProcessesByName("tcpsrv.exe", false));
  EXPECT_TRUE(loaded.EndedBy(SIGTERM));
}

TEST(ProcessHandle, NeverKillsItsOwnProcess) {
  // In a child process, so that a failure ends the child rather than the test program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::ProcessHandle handle;
    // The exit code carries the result to the parent: 2 when the handle did not open, 1 when Kill
    // claimed success, 0 when it refused. _exit leaves out the exit handlers and buffered output
    // that the fork copied from the test program.
    if (handle.Open(platform::CurrentProcessId()) != platform::ProcessHandle::OpenResult::Opened) _exit(2);
    _exit(handle.Kill() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the process killed itself (signal " << WTERMSIG(status) << ")";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "could not open a handle on itself";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "Kill answered true on its own process";
}

TEST(ProcessHandle, AnEndedProcessIsNeverHit) {
  WorkDir dir;
  Child child(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  child.WaitUntilExecuted("tcpsrv.exe");

  platform::ProcessHandle handle;
  ASSERT_EQ(handle.Open(child.pid()), platform::ProcessHandle::OpenResult::Opened);
  EXPECT_EQ(handle.Pid(), child.pid());
  EXPECT_TRUE(handle.StillNamed("tcpsrv.exe"));
  EXPECT_FALSE(handle.StillNamed("other.exe"));

  kill(child.pid(), SIGKILL);
  EXPECT_TRUE(child.EndedByKill());  // reaped: its PID is free for anyone now
  // The handle was opened while the process lived and has to notice its end by itself. A
  // remembered number could by now belong to an unrelated process, so it reports -1 and refuses to
  // kill.
  EXPECT_EQ(handle.Pid(), -1);
  EXPECT_FALSE(handle.StillNamed("tcpsrv.exe"));
  EXPECT_FALSE(handle.Kill());
}

TEST(ProcessHandle, OpeningAMissingProcessSaysGone) {
  Child child(std::filesystem::path("/bin/true"));
  // The result is dropped because /bin/true exits by itself and is not killed. Only the reaping
  // counts: a zombie would still occupy the PID.
  child.EndedByKill(std::chrono::seconds(5));  // waits for it to end and reaps it
  platform::ProcessHandle handle;
  EXPECT_EQ(handle.Open(child.pid()), platform::ProcessHandle::OpenResult::Gone);
  EXPECT_FALSE(handle.IsOpen());
}

TEST(ProcessSnapshot, ListsThisProgramWithItsNames) {
  std::vector<platform::ProcessEntry> processes;
  ASSERT_TRUE(platform::SnapshotProcesses(processes));
  bool found = false;
  for (const auto& p : processes) {
    if (p.pid == platform::CurrentProcessId()) {
      found = true;
      // The entry holds the bare file name without a directory, so this expectation ties the test
      // to a binary built as restart_tests.
      EXPECT_EQ(p.exeName, "restart_tests");
    }
  }
  EXPECT_TRUE(found);
}

TEST(ShellOpen, RunsTheScriptDetachedInItsDirectory) {
  struct Case {
    bool executable;
    const char* what;
  };
  for (Case c : {Case{false, "plain file, run by /bin/sh"}, Case{true, "executable, run directly"}}) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    std::filesystem::create_directory(dir / "server");
    // The script waits for the test's go-ahead, so ShellOpen can only return while
    // it still runs if nothing waits for it.
    {
      std::ofstream out(dir / "server" / "MORVIDA.bat");
      if (c.executable) out << "#!/bin/sh\n";
      // Both file names are relative, so the script sees go and leaves marker in the expected
      // place only if it was started with the server directory as its current directory.
      out << "while [ ! -e go ]; do sleep 0.02; done\necho done > marker\n";
    }
    if (c.executable) std::filesystem::permissions(dir / "server" / "MORVIDA.bat", std::filesystem::perms::owner_all);

    ASSERT_TRUE(platform::ShellOpen("MORVIDA.bat", (dir / "server").string()));
    EXPECT_TRUE(NoChildrenLeft()) << "the launcher must be reaped, the script adopted elsewhere";
    EXPECT_FALSE(std::filesystem::exists(dir / "server" / "marker"));
    std::ofstream(dir / "server" / "go").put('\n');
    EXPECT_TRUE(kvtest::Appears(dir / "server" / "marker"));
  }
}

TEST(ShellOpen, RelativeDirectoryAndNoInheritedFiles) {
  WorkDir dir;
  std::filesystem::create_directory(dir / "server");
  // A descriptor of this program without close-on-exec must not reach the script.
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  // A descriptor made by dup2 has close-on-exec cleared, so 57 would survive into the script
  // unless the launcher closes it.
  ASSERT_EQ(dup2(fd, 57), 57);
  close(fd);
  {
    std::ofstream out(dir / "server" / "MORVIDA.bat");
    // $$ is the PID of the shell running the script, so it inspects its own descriptors. The
    // answer is written to m.tmp and then renamed, so marker appears only with its line complete.
    out << "if [ -e /proc/$$/fd/57 ]; then echo open > m.tmp; else echo closed > m.tmp; fi\n"
           "mv m.tmp marker\n";
  }
  EXPECT_TRUE(platform::ShellOpen("MORVIDA.bat", "server"));
  // Closed only after the launch; closing it earlier would make the script report "closed"
  // whatever the launcher did.
  close(57);
  ASSERT_TRUE(kvtest::Appears(dir / "server" / "marker"));
  std::ifstream in(dir / "server" / "marker");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "closed");
}

TEST(ShellOpen, ExecutableScriptWithoutInterpreterLineGoesToTheShell) {
  WorkDir dir;
  {
    std::ofstream out(dir / "MORVIDA.bat");
    out << "echo done > marker\n";
  }
  std::filesystem::permissions(dir / "MORVIDA.bat", std::filesystem::perms::owner_all);
  // The file may be executed but has no #! line, so the kernel refuses it with ENOEXEC. The launch
  // succeeds only by handing it to a shell.
  EXPECT_TRUE(platform::ShellOpen("MORVIDA.bat", "."));
  EXPECT_TRUE(kvtest::Appears(dir / "marker"));
}

TEST(ShellOpen, MissingScriptStartsNothing) {
  WorkDir dir;
  EXPECT_FALSE(platform::ShellOpen("MORVIDA.bat", "."));
  // A directory with the script's name exists but cannot be run, so a check for mere existence
  // would not be enough.
  std::filesystem::create_directory(dir / "MORVIDA.bat");
  EXPECT_FALSE(platform::ShellOpen("MORVIDA.bat", "."));
  EXPECT_TRUE(NoChildrenLeft());
}

TEST(RestartServer, EndsBothServersAndRunsTheStartScript) {
  WorkDir dir;
  Child first(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child second(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child other(kvtest::CopySleep(dir.path(), "other.exe"));
  first.WaitUntilExecuted("tcpsrv.exe");
  second.WaitUntilExecuted("tcpsrv.exe");
  other.WaitUntilExecuted("other.exe");
  kvtest::WriteStartScript(dir.path(), "marker", false);

  const sRestartResult result = RestartServer();

  EXPECT_TRUE(result.Started);
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.ScriptPath, (dir / "MORVIDA.bat").string());
  EXPECT_TRUE(first.EndedBy(SIGTERM));
  EXPECT_TRUE(second.EndedBy(SIGTERM));
  EXPECT_TRUE(kvtest::Appears(dir / "marker"));
  EXPECT_TRUE(other.StillRunning());
}

TEST(RestartServer, WithoutARunningServerTheScriptStillRuns) {
  WorkDir dir;
  Child other(kvtest::CopySleep(dir.path(), "other.exe"));
  other.WaitUntilExecuted("other.exe");
  kvtest::WriteStartScript(dir.path(), "marker", true);

  const sRestartResult result = RestartServer();

  EXPECT_TRUE(result.Started);
  EXPECT_FALSE(result.Stopped);
  EXPECT_TRUE(kvtest::Appears(dir / "marker"));
  EXPECT_TRUE(other.StillRunning());
}

// A start script that cannot be started is found before anything is stopped: the servers keep
// running and the problem names the script.
TEST(RestartServer, AStartScriptThatCannotBeStartedStopsNothing) {
  struct Case {
    const char* what;
    void (*make)(const std::filesystem::path& script);
    const char* problem;
  };
  const Case cases[] = {
      {"missing", [](const std::filesystem::path&) {}, "does not exist"},
      {"a dangling link", [](const std::filesystem::path& s) { std::filesystem::create_symlink("gone.sh", s); },
       "does not exist"},
      {"a folder", [](const std::filesystem::path& s) { std::filesystem::create_directory(s); }, "is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
    server.WaitUntilExecuted("tcpsrv.exe");
    c.make(dir / "MORVIDA.bat");

    const sRestartResult result = RestartServer();

    EXPECT_FALSE(result.Started);
    EXPECT_FALSE(result.Stopped);
    EXPECT_EQ(result.Problem, "The start script '" + (dir / "MORVIDA.bat").string() + "' " + c.problem +
                                  ": the DICOM MORVIDA server was not stopped.");
    EXPECT_TRUE(server.StillRunning());
  }
}

// A script that is not executable is run by the shell, so it must be readable; one that can be
// neither run nor read is refused. Root reads every file: the check then runs as another user.
TEST(RestartServer, AScriptThatCanBeNeitherRunNorReadStopsNothing) {
  WorkDir dir;
  kvtest::WriteStartScript(dir.path(), "marker", false);
  std::filesystem::permissions(dir / "MORVIDA.bat", std::filesystem::perms::none);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  std::filesystem::create_directory(dir / "bin");
  std::filesystem::permissions(dir / "bin", std::filesystem::perms::all);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    int code = 1;
    {
      // A server of this user, which a restart would stop.
      Child server(kvtest::CopySleep(dir / "bin", "tcpsrv.exe"));
      server.WaitUntilExecuted("tcpsrv.exe");
      const sRestartResult result = RestartServer();
      const bool refused = !result.Started && !result.Stopped &&
                           result.Problem.find("' can be neither run nor read: the DICOM MORVIDA server was not "
                                               "stopped.") != std::string::npos;
      if (refused) code = server.StillRunning() ? 0 : 2;
    }  // the server ends with its Child
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 3) << "could not become another user";
  EXPECT_NE(WEXITSTATUS(status), 1) << "the script was not refused";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a server was stopped";
  EXPECT_FALSE(std::filesystem::exists(dir / "marker"));
}

// After a restart the server may still be starting while its start script runs or a server
// process runs; once neither does, it is not.
TEST(RestartServer, TheServerMayStillBeStartingWhileItsScriptOrAServerRuns) {
  WorkDir dir;
  {
    std::ofstream out(dir / "MORVIDA.bat");
    out << "while [ ! -e go ]; do sleep 0.02; done\n";
  }
  sRestartResult result = RestartServer();
  ASSERT_TRUE(result.Started) << result.Problem;
  EXPECT_TRUE(result.Problem.empty());
  EXPECT_TRUE(result.Script.IsOpen());
  EXPECT_TRUE(ServerMayStillBeStarting(result.Script)) << "the script runs";
  std::ofstream(dir / "go").put('\n');
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!result.Script.HasEnded() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(result.Script.HasEnded());
  EXPECT_FALSE(ServerMayStillBeStarting(result.Script));

  Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");
  EXPECT_TRUE(ServerMayStillBeStarting(result.Script)) << "a server process runs";
}

// ---------------------------------------------------------------------------
// The restart as a service manager does it

std::string ThisUser() {
  const passwd* user = ::getpwuid(::geteuid());
  return user ? user->pw_name : std::to_string(::geteuid());
}

// A start script anyone but root and the user running the restart could change is refused before
// anything is stopped, with why and how to fix it; it is not run.
TEST(RestartServer, AStartScriptOthersCouldChangeStopsNothing) {
  namespace fs = std::filesystem;
  kvtest::TestUser owner;  // another owner, when this run may make one
  const std::string me = ThisUser();
  struct Case {
    const char* what;
    bool needsOwner;
    // Makes the script (or its folder) unsafe; gives the expected problem.
    std::string (*make)(const fs::path& folder, const kvtest::TestUser& owner, const std::string& me);
  };
  const Case cases[] = {
      {"a script every user may write", false,
       [](const fs::path& folder, const kvtest::TestUser&, const std::string& me) {
         fs::permissions(folder / "MORVIDA.bat", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_all);
         return "The start script '" + (folder / "MORVIDA.bat").string() + "' may be written by every user, who could "
                "change what it runs as " + me + ". Only its owner may write it (chmod go-w '" +
                (folder / "MORVIDA.bat").string() + "'); the DICOM MORVIDA server was not stopped.";
       }},
      {"a script its group may write", false,
       [](const fs::path& folder, const kvtest::TestUser&, const std::string& me) {
         fs::permissions(folder / "MORVIDA.bat", fs::perms::owner_all | fs::perms::group_all);
         return "The start script '" + (folder / "MORVIDA.bat").string() + "' may be written by its group, who could "
                "change what it runs as " + me + ". Only its owner may write it (chmod go-w '" +
                (folder / "MORVIDA.bat").string() + "'); the DICOM MORVIDA server was not stopped.";
       }},
      {"a script of another owner", true,
       [](const fs::path& folder, const kvtest::TestUser& owner, const std::string& me) {
         EXPECT_EQ(::chown((folder / "MORVIDA.bat").c_str(), owner.Uid(), owner.Gid()), 0);
         return "The start script '" + (folder / "MORVIDA.bat").string() + "' belongs to the user " + owner.Name() +
                ", who could change what it runs as " + me + ". It must belong to root or to " + me + " (chown " + me +
                " '" + (folder / "MORVIDA.bat").string() + "'); the DICOM MORVIDA server was not stopped.";
       }},
      {"a folder its group may write", false,
       [](const fs::path& folder, const kvtest::TestUser&, const std::string& me) {
         fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all);
         return "The folder '" + folder.string() + "' of the start script may be written by its group, who could put "
                "another script in its place to run as " + me + ". Only its owner may write it (chmod go-w '" +
                folder.string() + "'); the DICOM MORVIDA server was not stopped.";
       }},
      {"a folder of another owner", true,
       [](const fs::path& folder, const kvtest::TestUser& owner, const std::string& me) {
         EXPECT_EQ(::chown(folder.c_str(), owner.Uid(), owner.Gid()), 0);
         return "The folder '" + folder.string() + "' of the start script belongs to the user " + owner.Name() +
                ", who could put another script in its place to run as " + me + ". It must belong to root or to " +
                me + "; the DICOM MORVIDA server was not stopped.";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsOwner && !owner.Made()) {
      std::printf("not tried: %s (%s)\n", c.what, owner.Why().c_str());
      continue;
    }
    WorkDir dir;
    Child server(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
    server.WaitUntilExecuted("tcpsrv.exe");
    kvtest::WriteStartScript(dir.path(), "marker", true);
    const fs::path folder = fs::canonical(dir.path());
    const std::string expected = c.make(folder, owner, me);

    const sRestartResult result = RestartServer();

    EXPECT_FALSE(result.Started);
    EXPECT_FALSE(result.Stopped);
    EXPECT_EQ(result.Problem, expected);
    EXPECT_TRUE(server.StillRunning());
    EXPECT_FALSE(fs::exists(dir / "marker"));
    ::chown(folder.c_str(), ::geteuid(), ::getegid());  // the folder back to this user, to be removed
  }
}

// Only the servers of the configuration's folder are stopped: one that ends when asked (SIGTERM),
// one that ignores it and is killed once the wait is over (SIGKILL); the server of another folder
// is named and left running. The report says which and how.
TEST(RestartServer, StopsThisFoldersServersAsAServiceManagerWould) {
  namespace fs = std::filesystem;
  WorkDir dir;
  fs::create_directory(dir / "elsewhere");
  Child polite(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child stubborn(kvtest::CopySleep(dir.path(), "tcpsrv.exe"), fs::path(), true);
  Child other(kvtest::CopySleep(dir.path(), "tcpsrv.exe"), dir / "elsewhere", false);
  for (Child* child : {&polite, &stubborn, &other}) child->WaitUntilExecuted("tcpsrv.exe");
  kvtest::WriteStartScript(dir.path(), "marker", true);

  sRestartOptions options;
  options.StopWaitMs = 300;
  const auto begin = std::chrono::steady_clock::now();
  const sRestartResult result = RestartServer(".", options);
  const auto waited = std::chrono::steady_clock::now() - begin;

  ASSERT_TRUE(result.Started) << result.Problem;
  EXPECT_TRUE(result.Stopped);
  EXPECT_TRUE(polite.EndedBy(SIGTERM));
  EXPECT_TRUE(stubborn.EndedByKill());
  EXPECT_TRUE(other.StillRunning());
  EXPECT_GE(waited, std::chrono::milliseconds(300)) << "the one that ignores SIGTERM is given the whole wait";
  EXPECT_TRUE(kvtest::Appears(dir / "marker"));

  std::map<int, eStopHow> how;
  for (const sStoppedServer& stopped : result.StoppedServers) how[stopped.Process.Pid] = stopped.How;
  EXPECT_EQ(how, (std::map<int, eStopHow>{{polite.pid(), eStopHow::Ended}, {stubborn.pid(), eStopHow::Killed}}));
  const std::string elsewhere = fs::canonical(dir / "elsewhere").string();
  bool leftNamed = false;
  for (const sServerProcess& left : result.LeftRunning) {
    if (left.Pid == other.pid()) leftNamed = left.Folder == elsewhere;
  }
  EXPECT_TRUE(leftNamed) << "the other folder's server is among those left running";

  const std::vector<std::string> lines = RestartReportLines(result, options.StopWaitMs);
  const auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("Stopped tcpsrv.exe (process " + std::to_string(polite.pid()) + "): it ended after SIGTERM."));
  EXPECT_TRUE(has("Stopped tcpsrv.exe (process " + std::to_string(stubborn.pid()) +
                  "): it did not end within 1 s of SIGTERM and was killed (SIGKILL)."));
  EXPECT_TRUE(has("Left running: tcpsrv.exe (process " + std::to_string(other.pid()) + ") in " + elsewhere +
                  ", the server of another folder (kelvaroctl restart --all stops it too)."));
}

// --all stops the servers of every folder, as a machine with one server expects.
TEST(RestartServer, AllStopsTheServersOfEveryFolder) {
  KV_RUN_IN_PRIVATE_PID_NAMESPACE();
  namespace fs = std::filesystem;
  WorkDir dir;
  fs::create_directory(dir / "elsewhere");
  Child own(kvtest::CopySleep(dir.path(), "tcpsrv.exe"));
  Child other(kvtest::CopySleep(dir.path(), "tcpsrv.exe"), dir / "elsewhere", false);
  own.WaitUntilExecuted("tcpsrv.exe");
  other.WaitUntilExecuted("tcpsrv.exe");
  kvtest::WriteStartScript(dir.path(), "marker", true);

  sRestartOptions options;
  options.All = true;
  const sRestartResult result = RestartServer(".", options);

  ASSERT_TRUE(result.Started) << result.Problem;
  EXPECT_TRUE(own.EndedBy(SIGTERM));
  EXPECT_TRUE(other.EndedBy(SIGTERM));
  EXPECT_TRUE(result.LeftRunning.empty());
  EXPECT_EQ(result.StoppedServers.size(), 2u);
}

}  // namespace
