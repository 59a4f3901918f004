// The kelvaroctl program itself: exit statuses, what goes to standard output and to standard
// error, output that cannot be written, and the installed test page found beside the program.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "tests/support/files.h"
#include "tests/support/lpd_peer.h"
#include "tests/support/net_namespace.h"
#include "tests/support/temp_dir.h"

namespace {

// What one run left behind. The status stays -1 when the program could not be started or was ended
// by a signal, so it matches no exit status a test expects.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs kelvaroctl with args in the current folder; standard output goes to stdoutPath when given.
Outcome RunCtl(const std::vector<std::string>& args, const std::string& stdoutPath = std::string()) {
  kvtest::TempDir capture("kv-ctl-out-");
  const std::string outPath = stdoutPath.empty() ? capture / "out" : stdoutPath;
  const std::string errPath = capture / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty standard input: a run that tried to read would get end of file at once instead of
  // waiting on a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // line owns the strings and argv only points into them, so line must stay unchanged from the
  // loop below until the spawn is done.
  std::vector<std::string> line = {KV_KELVAROCTL};
  line.insert(line.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : line) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Outcome outcome;
  pid_t pid = -1;
  // posix_spawn returns the error number itself and does not search PATH. The child inherits the
  // current folder, which is how it comes to work in the fixture's.
  const int spawned = posix_spawn(&pid, KV_KELVAROCTL, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << KV_KELVAROCTL;
    return outcome;
  }
  // The child has to end before its files are read, or the captured text could be cut short.
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A caller that names its own file reads it itself. Reading back /dev/full would never end, as
  // it yields zero bytes without limit.
  if (stdoutPath.empty()) outcome.out = kvtest::ReadFile(outPath);
  outcome.err = kvtest::ReadFile(errPath);
  return outcome;
}

// Each test works on its own copy of server.cfg, in a temporary current folder, so runs need no
// --config to find config.cfg.
class Program : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::WriteFile(dir_ / "config.cfg", kvtest::ReadFile(kvtest::DataPath("server.cfg"))); }
  kvtest::TempCurrentDir dir_{"kv-ctl-program-"};
};

// All cases run one after another in the same folder, so none of them may change it; the two
// checks after the loop prove that for the refused set as well.
TEST_F(Program, StatusesAndStreams) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string outStart;  // the beginning of standard output
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: kelvaroctl [--config FILE] [--json] COMMAND [ARGUMENTS]\n", ""},
      {{"set", "--help"}, 0, "Usage: kelvaroctl [--config FILE] set KEY=VALUE... [--dry-run] [--wait SECONDS] [--json]\n", ""},
      {{"--version"}, 0, "kelvaroctl ", ""},
      {{}, 2, "", "kelvaroctl: no command given (kelvaroctl --help lists the commands)\n"},
      {{"--verbose", "check"}, 2, "", "kelvaroctl: unknown option '--verbose' (kelvaroctl --help lists the options)\n"},
      {{"frob"}, 2, "", "kelvaroctl: unknown command 'frob' (kelvaroctl --help lists the commands)\n"},
      // The fixture's graduation and bitmap files are not on this machine: warnings only, status 0.
      {{"check"}, 0, "config.cfg: warning: Printer 1 ('LASER1'): the gray graduation file '/srv/curves/gray.grd' does "
                     "not exist. (page \"Printer\")\n", ""},
      {{"get", "printer.COLOR.PrinterQueue"}, 0, "color\n", ""},
      {{"set", "Copies=0"}, 2, "", "kelvaroctl: Copies=0: Please enter an integer between 1 and 1000.\n"},
      {{"-c", "none.cfg", "check"}, 2, "", "kelvaroctl: File could not be opened: " + (dir_ / "none.cfg") +
                                           " was not found.\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunCtl(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(run.status, c.status) << what;
    // rfind from position 0 can match only at the very start, so 0 means "begins with". An empty
    // outStart matches any output, which is why the next check demands that there is none.
    EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << what << ": " << run.out;
    if (c.outStart.empty()) {
      EXPECT_EQ(run.out, "") << what;
    }
    EXPECT_EQ(run.err, c.err) << what;
  }
  EXPECT_EQ(kvtest::ReadFile(dir_ / "config.cfg"), kvtest::ReadFile(kvtest::DataPath("server.cfg")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "config.bak"));
}

TEST_F(Program, ShowWritesTheFileBytesAndAFullDiskIsAFailure) {
  const Outcome shown = RunCtl({"show"}, dir_ / "copy.cfg");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(kvtest::ReadFile(dir_ / "copy.cfg"), kvtest::ReadFile(dir_ / "config.cfg"));

  // /dev/full opens normally but fails every write with ENOSPC, so the program gets as far as
  // writing before it meets the error. That gives status 1, where the usage mistakes above give 2.
  const Outcome full = RunCtl({"show"}, "/dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "kelvaroctl: the output could not be written\n");
}

// Without testpage.ps in the server's folder the program sends the copy installed beside it
// (share/kelvaro/testpage.ps next to its folder; the build tree has one too).
TEST_F(Program, TheInstalledTestPageServesWhenTheFolderHasNone) {
  kvtest::PrivateNetwork net;
  std::string why;
  // The network is entered before the peer and the program start, so that both use the same
  // loopback address. The ICMP check runs only once that has worked.
  if (!net.Enter(why) || !kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
  if (::system("command -v rlpr >/dev/null") != 0) GTEST_SKIP() << "the LPR client rlpr is not installed";
  kvtest::LpdPeer peer({"lp"});
  if (!peer.Start(why)) GTEST_SKIP() << why;
  // The address is saved in config.cfg by a run of its own, and the test-page run then reads it
  // from there.
  ASSERT_EQ(RunCtl({"set", "printer.LASER1.PrinterAddress=127.0.0.1"}).status, 0);

  const std::string installed = std::string(KV_BUILD_SHARE) + "/testpage.ps";
  const Outcome run = RunCtl({"test-page", "LASER1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Printing succeed. Check output at the printer. Test page file: '" + installed + "'\n");
  ASSERT_TRUE(peer.WaitForConnections(1, 5000));
  const std::vector<kvtest::LpdJob> jobs = peer.Jobs();
  // Stops the test here when there is no job, since jobs[0] is used below.
  ASSERT_EQ(jobs.size(), 1u);
  std::string sent;
  // An LPD job carries a control file beside its data; only the data is compared. Without a data
  // file sent stays empty.
  for (const kvtest::LpdFile& file : jobs[0].files) {
    if (!file.control) sent = file.bytes;
  }
  EXPECT_EQ(sent, kvtest::ReadFile(installed)) << "the installed page arrives byte for byte";
}

}  // namespace
