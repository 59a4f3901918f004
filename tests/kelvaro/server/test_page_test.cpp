// The LPR test page with the real parts: the real echo test, the real
// LPR client (rlpr) and an LPD receiver of the test's own on 127.0.0.1:515, all in
// a private network namespace per test so that nothing leaves the machine and the
// tests do not meet each other or any other program on port 515. The cases that
// must show that neither the ping nor the client runs also use the seam
// SendTestPageWith with recording services.
#include "kelvaro/server/test_page.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/config/paper_sizes.h"
#include "kelvaro/server/ping.h"
#include "platform/run_program.h"
#include "tests/support/files.h"
#include "tests/support/find_program.h"
#include "tests/support/lpd_peer.h"
#include "tests/support/net_namespace.h"
#include "tests/support/temp_dir.h"

using kvtest::IcmpCounter;
using kvtest::LpdFile;
using kvtest::LpdJob;
using kvtest::LpdPeer;
using kvtest::PrivateNetwork;
using kvtest::ReadFile;
using kvtest::TempCurrentDir;
using kvtest::WriteFile;

namespace {

// What the Printer page shows for each test page: the message and whether it was a success
// (no icon) or a failure (the error icon).
struct Outcomes {
  struct Shown {
    std::string text;
    bool succeeded;
    eTestPageOutcome outcome;
  };
  std::vector<Shown> messages;
  // The result is turned into its text at once and appended, so a test that sends twice finds the
  // second run at index 1 and can check that each run gave exactly one message.
  void Add(const sTestPageResult& r) { messages.push_back({TestPageMessage(r), r.Succeeded(), r.Outcome}); }
};

}  // namespace

namespace {

// The messages name the page that was sent, testpage.ps of the current directory unless said.
std::string SucceedText(const std::string& page = std::filesystem::current_path().string() + "/testpage.ps") {
  return "Printing succeed.\n\nCheck output at the printer.\nTest page file: '" + page + "'";
}

std::string FailedText(const std::string& address, const std::string& queue, int code,
                       const std::string& page = std::filesystem::current_path().string() + "/testpage.ps") {
  return "Printing failed.\n\n Sending the test page to '" + address + ":" + queue + "' using 'LPR' returned [" +
         std::to_string(code) + "].\nCheck log file 'testprint.log'.\nTest page file: '" + page + "'";
}

std::string NotFoundText(const std::string& path, const std::string& installed = std::string()) {
  std::string text = "Printing failed.\n\nTest page file '" + path + "' not found.";
  if (!installed.empty()) text += "\nThe installed test page '" + installed + "' was not found either.";
  return text;
}

std::string NotReachableText(const std::string& address) {
  return "Printing failed.\n\nPrinter '" + address + "' not reachable.";
}

// Our shipped page, kelvaro/res/testpage.ps.
std::string ShippedTestPage() { return ReadFile(KV_TESTPAGE_PS); }

// The lines of a control file.
std::vector<std::string> ControlLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Returns the first control or data file of the job, or null if it has none of that kind. The
// pointer leads into the job, so callers keep their own job list alive while they use it.
const LpdFile* FindFile(const LpdJob& job, bool control) {
  for (const LpdFile& f : job.files) {
    if (f.control == control) return &f;
  }
  return nullptr;
}

// Each test: its own network namespace, current directory and LPD receiver.
class LprTest : public ::testing::Test {
 protected:
  bool Prepare(std::string& why, std::set<std::string> queues, const std::string& dirStem = "kv-lpr-") {
    if (!net_->Enter(why)) return false;
    if (!kvtest::CanOpenIcmpSocket(why)) return false;
    if (kvtest::FindProgram("rlpr").empty()) {
      why = "the LPR client rlpr is not installed (./test installs it: apt-get install rlpr)";
      return false;
    }
    dir_ = std::make_unique<TempCurrentDir>(dirStem);
    peer_ = std::make_unique<LpdPeer>(std::move(queues));
    return peer_->Start(why);
  }
  // The temporary folder of this test (TMPDIR while it runs).
  std::string TempFolder() const { return dir_->path() + "/tmp"; }
  std::string PagePath() const { return dir_->path() + "/testpage.ps"; }
  std::string LogPath() const { return dir_->path() + "/testprint.log"; }

  // Destroyed in reverse: the receiver stops, the directory goes, the thread
  // returns to the machine's namespace.
  std::unique_ptr<PrivateNetwork> net_ = std::make_unique<PrivateNetwork>();
  std::unique_ptr<TempCurrentDir> dir_;
  std::unique_ptr<LpdPeer> peer_;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on. The variable arguments let a braced list with
// commas through, since the preprocessor does not treat braces as grouping.
#define PREPARE(...)                                    \
  do {                                                  \
    std::string why_;                                   \
    if (!Prepare(why_, __VA_ARGS__)) GTEST_SKIP() << why_; \
  } while (0)

TEST_F(LprTest, JobArrivesInTheNamedQueueWithTheFileUnchanged) {
  PREPARE({"lp"});
  // The link the client is given is made in the temporary folder: this test's own while it runs.
  std::filesystem::create_directory(TempFolder());
  struct TempDirVariable {
    explicit TempDirVariable(const std::string& folder) {
      if (const char* old = getenv("TMPDIR")) previous = old;
      setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempDirVariable() {
      if (previous.empty()) {
        unsetenv("TMPDIR");
      } else {
        setenv("TMPDIR", previous.c_str(), 1);
      }
    }
    std::string previous;
  } tmpdir(TempFolder());
  const std::string page = ShippedTestPage();
  ASSERT_FALSE(page.empty()) << KV_TESTPAGE_PS;
  kvtest::WriteFile(PagePath(), page);

  Outcomes prompts;
  prompts.Add(SendTestPage("127.0.0.1", "lp"));

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, SucceedText());
  EXPECT_EQ(prompts.messages[0].succeeded, true);

  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  const std::vector<LpdJob> jobs = peer_->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "lp");
  EXPECT_TRUE(jobs[0].accepted);
  EXPECT_TRUE(jobs[0].complete);
  const LpdFile* data = FindFile(jobs[0], false);
  const LpdFile* control = FindFile(jobs[0], true);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(data->bytes, page) << "the page arrives byte for byte";
  // The control file prints the data file with the "l" command: as it is, control
  // characters included (the binary job). No banner page (no "L" line: one sheet a test),
  // and the job is named for what it is, not by a path of this machine: rlpr writes a job
  // name (J) only for a banner page, so the spooler takes the file's name (N).
  EXPECT_NE(control->bytes.find("\nl" + data->name + "\n"), std::string::npos) << control->bytes;
  EXPECT_NE(control->bytes.find("\nNKelvaro test page\n"), std::string::npos) << control->bytes;
  EXPECT_EQ(control->bytes.find(dir_->path()), std::string::npos) << "no path of this machine: " << control->bytes;
  for (const std::string& line : ControlLines(control->bytes)) {
    EXPECT_NE(line.front(), 'L') << "a banner page is asked for: " << line;
    if (line.front() == 'J') {
      EXPECT_EQ(line, "JKelvaro test page");
    }
  }
  // The link the client was given is gone, and its folder with it.
  EXPECT_TRUE(std::filesystem::is_empty(TempFolder())) << "left behind in " << TempFolder();

  // The client's output went to the log.
  const std::string log = ReadFile(LogPath());
  EXPECT_NE(log.find("rlpr"), std::string::npos) << log;
  EXPECT_NE(log.find("lp@127.0.0.1"), std::string::npos) << log;
}

// An LPD that takes the connection and never answers: the LPR client is ended after its time, and
// the message says so.
TEST_F(LprTest, AClientThatDoesNotEndIsStoppedAfterItsTime) {
  PREPARE({"lp"});
  peer_->StallQueue("stall");
  kvtest::WriteFile(PagePath(), "%!PS\n");
  const auto start = std::chrono::steady_clock::now();
  const sTestPageResult result = SendTestPageWith("127.0.0.1", "stall", RealTestPageServices(kPingTimeoutMs, 1000));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.Outcome, eTestPageOutcome::ClientTimedOut);
  EXPECT_LT(took, std::chrono::milliseconds(1000 + 1500)) << "the ping, a second, and the stop";
  EXPECT_EQ(TestPageMessage(result),
            "Printing failed.\n\nSending the test page to '127.0.0.1:stall' using 'LPR' did not end within 1 second; "
            "the LPR client was stopped.\nCheck log file 'testprint.log'.\nTest page file: '" + PagePath() + "'");
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  EXPECT_EQ(peer_->Jobs()[0].queue, "stall");
}

TEST_F(LprTest, EveryByteValueArrivesUnchanged) {
  PREPARE({"raw"});
  std::string page = "%!PS-Adobe-3.0\r\n";
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) page.push_back(static_cast<char>(b));
  }
  page += "\r\n\x04\x1b%-12345X\n\n\r\r";
  kvtest::WriteFile(PagePath(), page);
  Outcomes prompts;
  prompts.Add(SendTestPage("127.0.0.1", "raw"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, SucceedText());
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  const std::vector<LpdJob> jobs = peer_->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const LpdFile* data = FindFile(jobs[0], false);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->bytes, page);
}

TEST_F(LprTest, RejectedQueueGivesTheExitCodeAndTheLogAppends) {
  PREPARE({"lp"});
  kvtest::WriteFile(PagePath(), ShippedTestPage());
  Outcomes prompts;

  // First run: the receiver refuses the queue, the client ends with a nonzero code.
  prompts.Add(SendTestPage("127.0.0.1", "no-such-queue"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  const std::regex failed(
      R"(Printing failed\.\n\n Sending the test page to '127\.0\.0\.1:no-such-queue' using 'LPR' returned \[(-?\d+)\]\.\nCheck log file 'testprint\.log'\.\nTest page file: '.*/testpage\.ps')");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(prompts.messages[0].text, m, failed)) << prompts.messages[0].text;
  const int code = std::stoi(m[1].str());
  EXPECT_NE(code, 0);
  EXPECT_NE(code, 127) << "the client did start";
  EXPECT_EQ(prompts.messages[0].text, FailedText("127.0.0.1", "no-such-queue", code));
  EXPECT_EQ(prompts.messages[0].succeeded, false);
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  EXPECT_EQ(peer_->Jobs()[0].queue, "no-such-queue");
  EXPECT_FALSE(peer_->Jobs()[0].accepted);

  // The client's own words are in the log.
  const std::string firstLog = ReadFile(LogPath());
  EXPECT_NE(firstLog.find("rlpr"), std::string::npos) << firstLog;
  EXPECT_NE(firstLog.find("refused"), std::string::npos) << firstLog;

  // Second run: accepted; the log keeps the first run and grows.
  prompts.Add(SendTestPage("127.0.0.1", "lp"));
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, SucceedText());
  const std::string secondLog = ReadFile(LogPath());
  ASSERT_GT(secondLog.size(), firstLog.size());
  EXPECT_EQ(secondLog.substr(0, firstLog.size()), firstLog);
  EXPECT_NE(secondLog.find("lp@127.0.0.1", firstLog.size()), std::string::npos) << secondLog;
}

TEST_F(LprTest, QueueAndDirectoryWithShellPunctuationArriveUnchanged) {
  const std::string queue = "queue with spaces 'single' \"double\" ; $(touch pwned-q) `touch pwned-t` | & *";
  PREPARE({queue}, "kv lpr 'dir' \"q\" ; $(touch pwned-d) `touch pwned-b` ");
  const std::string page = ShippedTestPage();
  kvtest::WriteFile(PagePath(), page);
  Outcomes prompts;
  prompts.Add(SendTestPage("127.0.0.1", queue));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, SucceedText()) << ReadFile(LogPath());
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  const std::vector<LpdJob> jobs = peer_->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, queue);
  const LpdFile* data = FindFile(jobs[0], false);
  const LpdFile* control = FindFile(jobs[0], true);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(data->bytes, page);
  // The full path reached the client as one argument (the link it was given points to it).
  EXPECT_NE(control->bytes.find("\nNKelvaro test page\n"), std::string::npos) << control->bytes;
  for (const char* name : {"pwned-q", "pwned-t", "pwned-d", "pwned-b"}) {
    EXPECT_FALSE(std::filesystem::exists(dir_->path() + "/" + name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir_->previous() + "/" + name)) << name;
  }
}

TEST_F(LprTest, ProxyAndPrinterVariablesCannotRedirectTheJob) {
  PREPARE({"lp"});
  kvtest::WriteFile(PagePath(), ShippedTestPage());
  // rlpr would send the job to a proxy (port 7290) or another printer named in these.
  setenv("RLPR_PROXYHOST", "127.0.0.2", 1);
  setenv("RLPR_PRINTHOST", "127.0.0.3", 1);
  setenv("PRINTER", "other@127.0.0.4", 1);
  setenv("LPDEST", "other@127.0.0.5", 1);
  Outcomes prompts;
  prompts.Add(SendTestPage("127.0.0.1", "lp"));
  for (const char* name : {"RLPR_PROXYHOST", "RLPR_PRINTHOST", "PRINTER", "LPDEST"}) unsetenv(name);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, SucceedText()) << ReadFile(LogPath());
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  EXPECT_EQ(peer_->Jobs()[0].queue, "lp");
}

TEST_F(LprTest, MissingTestPageRunsNeitherPingNorClient) {
  PREPARE({"lp"});
  const int64_t sentBefore = IcmpCounter("OutEchos");
  Outcomes prompts;
  prompts.Add(SendTestPage("127.0.0.1", "lp"));  // the real services
  ASSERT_EQ(prompts.messages.size(), 1u);
  // The test program has no installed copy beside it either.
  EXPECT_EQ(prompts.messages[0].text, NotFoundText(dir_->path() + "/testpage.ps", InstalledTestPagePath()));
  EXPECT_EQ(prompts.messages[0].succeeded, false);
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore) << "no echo request";
  EXPECT_FALSE(std::filesystem::exists(LogPath())) << "the client did not run";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(peer_->Connections(), 0);
}

TEST_F(LprTest, UnreachablePrinterDoesNotRunTheClient) {
  PREPARE({"lp"});
  std::string why;
  // 127.0.0.1 of this namespace stops answering echo requests; the LPD port still
  // listens there, so a client that ran would reach it.
  ASSERT_TRUE(net_->SetSysctl("net/ipv4/icmp_echo_ignore_all", "1", why)) << why;
  kvtest::WriteFile(PagePath(), ShippedTestPage());
  TestPageServices services = RealTestPageServices(300);  // the real ping, a short wait
  int runs = 0;
  // The original function is copied before the member is replaced. A wrapper that called
  // services.run itself would call itself without end.
  const auto realRun = services.run;
  // The wrapper counts and then still runs the real client, so an unwanted run would show up in
  // the count and could also reach the receiver.
  services.run = [&](const std::vector<std::string>& argv, const std::string& log) {
    ++runs;
    return realRun(argv, log);
  };
  const int64_t sentBefore = IcmpCounter("OutEchos");
  Outcomes prompts;
  const auto start = std::chrono::steady_clock::now();
  prompts.Add(SendTestPageWith("127.0.0.1", "lp", services));
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, NotReachableText("127.0.0.1"));
  EXPECT_EQ(prompts.messages[0].succeeded, false);
  // At least the full 300 ms must have passed, which shows that the answer came from the wait
  // running out and not from an immediate error. The conversion to milliseconds rounds down, so
  // 299.9 would count as 299 and fail.
  EXPECT_GE(elapsed, 300);
  // Exactly one more than before: the request really went out, and it was not repeated.
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore + 1) << "the echo request was sent";
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(peer_->Connections(), 0);
}

// The seam: which services run, with what, and the texts for each outcome.
struct Recorder {
  int pings = 0;
  std::string pinged;
  // The defaults describe a reachable printer and a client that ends with 0, so a test changes
  // just the one answer it is about.
  bool pingAnswer = true;
  int runs = 0;
  std::vector<std::string> argv;
  std::string log;
  int exitCode = 0;
  // The lambdas hold a pointer to this recorder, so it must outlive the returned services and stay
  // where it is. The answers are read when a service is called, so they may still be changed after
  // this call, up to the send.
  TestPageServices Services() {
    TestPageServices s;
    s.ping = [this](const std::string& address) {
      ++pings;
      pinged = address;
      return pingAnswer;
    };
    s.run = [this](const std::vector<std::string>& a, const std::string& l) {
      ++runs;
      argv = a;
      log = l;
      return exitCode;
    };
    return s;
  }
};

TEST(SendTestPageSeam, MissingPageShowsTheFullPathAndRunsNothing) {
  TempCurrentDir dir;
  Recorder recorder;
  Outcomes prompts;
  // An address from the range reserved for documentation; the recording services contact nothing.
  prompts.Add(SendTestPageWith("192.0.2.1", "lp", recorder.Services()));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, NotFoundText(dir.path() + "/testpage.ps"));
  EXPECT_EQ(prompts.messages[0].succeeded, false);
  EXPECT_EQ(recorder.pings, 0);
  EXPECT_EQ(recorder.runs, 0);

  // A directory of that name is no page either.
  ASSERT_EQ(mkdir((dir.path() + "/testpage.ps").c_str(), 0755), 0);
  // The name now exists but is a directory, so a mere existence check would go on to the ping.
  prompts.Add(SendTestPageWith("192.0.2.1", "lp", recorder.Services()));
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, NotFoundText(dir.path() + "/testpage.ps"));
  // Neither counter can be negative, so a sum of zero means that both are zero.
  EXPECT_EQ(recorder.pings + recorder.runs, 0);
}

// Without a page in the current directory the installed copy goes out, and the message names it;
// the log stays in the current directory. The current directory's own page comes first.
TEST(SendTestPageSeam, InstalledPageServesWhenTheDirectoryHasNone) {
  TempCurrentDir dir;
  kvtest::TempDir share("kv-share-");
  const std::string installed = share.path() + "/testpage.ps";
  Recorder recorder;
  TestPageServices services = recorder.Services();
  services.installedPage = installed;
  Outcomes prompts;

  prompts.Add(SendTestPageWith("10.0.0.5", "lp", services));  // neither page exists
  EXPECT_EQ(prompts.messages.back().text, NotFoundText(dir.path() + "/testpage.ps", installed));
  EXPECT_EQ(recorder.pings + recorder.runs, 0);

  kvtest::WriteFile(installed, "%!PS installed\n");
  prompts.Add(SendTestPageWith("10.0.0.5", "lp", services));
  ASSERT_EQ(recorder.runs, 1);
  EXPECT_EQ(recorder.argv, (std::vector<std::string>{"rlpr", "-H", "10.0.0.5", "-P", "lp", "-l", "-h", "-J",
                                                      "Kelvaro test page", installed}));
  EXPECT_EQ(recorder.log, dir.path() + "/testprint.log");
  EXPECT_EQ(prompts.messages.back().text, SucceedText(installed));

  kvtest::WriteFile(dir.path() + "/testpage.ps", "%!PS own\n");
  recorder.exitCode = 2;
  prompts.Add(SendTestPageWith("10.0.0.5", "lp", services));
  EXPECT_EQ(recorder.argv.back(), dir.path() + "/testpage.ps");
  EXPECT_EQ(prompts.messages.back().text, FailedText("10.0.0.5", "lp", 2, dir.path() + "/testpage.ps"));
}

TEST(SendTestPageSeam, UnreachableShowsTheAddressAsTypedAndRunsNoClient) {
  TempCurrentDir dir;
  // The page has to exist, because the missing-file check comes before the ping and would
  // otherwise end the send.
  kvtest::WriteFile(dir.path() + "/testpage.ps", "%!PS\n");
  Recorder recorder;
  recorder.pingAnswer = false;
  Outcomes prompts;
  prompts.Add(SendTestPageWith("printer-7.example", "lp", recorder.Services()));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, NotReachableText("printer-7.example"));
  EXPECT_EQ(prompts.messages[0].succeeded, false);
  EXPECT_EQ(recorder.pings, 1);
  EXPECT_EQ(recorder.pinged, "printer-7.example");
  EXPECT_EQ(recorder.runs, 0);
}

TEST(SendTestPageSeam, ClientGetsOneArgumentPerValueAndTheLogInTheCurrentDirectory) {
  TempCurrentDir dir("kv seam ; $(x) `y` 'z' ");
  kvtest::WriteFile(dir.path() + "/testpage.ps", "%!PS\n");
  Recorder recorder;
  Outcomes prompts;
  const std::string address = "10.0.0.5";
  const std::string queue = "raw queue ; $(rm -rf x) `id` 'a' \"b\"";
  prompts.Add(SendTestPageWith(address, queue, recorder.Services()));
  EXPECT_EQ(recorder.pinged, address);
  ASSERT_EQ(recorder.runs, 1);
  const std::vector<std::string> expected = {"rlpr", "-H", address, "-P", queue, "-l", "-h", "-J",
                                             "Kelvaro test page", dir.path() + "/testpage.ps"};
  EXPECT_EQ(recorder.argv, expected);
  EXPECT_EQ(recorder.log, dir.path() + "/testprint.log");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, SucceedText());
  EXPECT_EQ(prompts.messages[0].succeeded, true);
}

TEST(SendTestPageSeam, NonzeroExitCodeIsShown) {
  TempCurrentDir dir;
  kvtest::WriteFile(dir.path() + "/testpage.ps", "%!PS\n");
  Recorder recorder;
  recorder.exitCode = 3;
  Outcomes prompts;
  prompts.Add(SendTestPageWith("10.0.0.5", "lp", recorder.Services()));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text,
            "Printing failed.\n\n Sending the test page to '10.0.0.5:lp' using 'LPR' returned [3].\n"
            "Check log file 'testprint.log'.\nTest page file: '" + dir.path() + "/testpage.ps'");
  EXPECT_EQ(prompts.messages[0].succeeded, false);
}

TEST(SendTestPageSeam, ClientThatCannotStartGivesANonzeroCode) {
  TempCurrentDir dir;
  kvtest::WriteFile(dir.path() + "/testpage.ps", "%!PS\n");
  Recorder recorder;
  TestPageServices services = recorder.Services();
  // The real runner, with no rlpr to be found.
  services.run = [](const std::vector<std::string>& argv, const std::string& log) { return RunLprClient(argv, log); };
  const std::string savedPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", dir.path().c_str(), 1);
  Outcomes prompts;
  prompts.Add(SendTestPageWith("10.0.0.5", "lp", services));
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(prompts.messages.size(), 1u);
  // The log has no word from a client that never ran: the message tells why.
  EXPECT_EQ(prompts.messages[0].text,
            "Printing failed.\n\n Sending the test page to '10.0.0.5:lp' using 'LPR' returned [127].\n"
            "The LPR client 'rlpr' could not be started: it is not installed, or 'testprint.log' cannot be "
            "written.\nCheck log file 'testprint.log'.\nTest page file: '" + dir.path() + "/testpage.ps'");
  EXPECT_EQ(prompts.messages[0].succeeded, false);
}

TEST(SendTestPageSeam, Windows1252TextsAreShownAsUtf8AndHandedOnAsStored) {
  TempCurrentDir dir;
  kvtest::WriteFile(dir.path() + "/testpage.ps", "%!PS\n");
  Recorder recorder;
  recorder.exitCode = 1;
  Outcomes prompts;
  const std::string queue = "caf\xe9 \x80";  // "café €" in Windows-1252
  prompts.Add(SendTestPageWith("host", queue, recorder.Services()));
  ASSERT_EQ(recorder.argv.size(), 10u);
  EXPECT_EQ(recorder.argv[4], queue);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, FailedText("host", "caf\xc3\xa9 \xe2\x82\xac", 1));
}

// The shipped page under Ghostscript on each sheet a configuration offers: A4, US Letter and
// DICOM's film sizes. It renders without a word from the interpreter, every mark lies on the
// sheet with room to spare, and its DSC comments tell the truth: the bounding box is the one
// measured on A4 and on Letter, one page is announced and made, and the file ends with %%EOF.
TEST(ShippedTestPage, RendersWithinEverySheetTheConfigurationOffers) {
  const std::string gs = kvtest::FindProgram("gs");
  if (gs.empty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const std::string page = ShippedTestPage();
  ASSERT_FALSE(page.empty()) << KV_TESTPAGE_PS;
  kvtest::TempDir dir("kv-testpage-gs-");

  std::vector<sStandardPaperSize> sheets = {*FindDicomFilmSize("A4"), {"Letter", 612, 792}};
  sheets.insert(sheets.end(), DicomFilmSizes, DicomFilmSizes + DicomFilmSizeCount);
  // The bbox device may print its box more than once (on the page's end and at its close).
  const std::regex bboxLine(R"((?:%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+)\n%%HiResBoundingBox: [-\d. ]+\n)+)");
  const std::regex declared(R"(\n%%BoundingBox: (\d+) (\d+) (\d+) (\d+)\n)");
  std::smatch promised;
  ASSERT_TRUE(std::regex_search(page, promised, declared));
  constexpr int kMargin = 18;  // what a printer's unprintable edge may take
  for (const sStandardPaperSize& sheet : sheets) {
    SCOPED_TRACE(std::string(sheet.Name) + " " + std::to_string(sheet.Width) + " x " + std::to_string(sheet.Height));
    const std::string size = "-dDEVICEWIDTHPOINTS=" + std::to_string(sheet.Width);
    const std::string height = "-dDEVICEHEIGHTPOINTS=" + std::to_string(sheet.Height);
    const std::string log = dir.path() + "/" + sheet.Name + ".log";
    ASSERT_EQ(platform::RunProgram({gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dFIXEDMEDIA", size, height,
                                    "-sDEVICE=bbox", KV_TESTPAGE_PS},
                                   log),
              0)
        << ReadFile(log);
    const std::string measured = ReadFile(log);
    std::smatch box;
    // The bbox device clips to the sheet: marks past an edge end the box at that edge.
    ASSERT_TRUE(std::regex_match(measured, box, bboxLine)) << "only the bounding box is printed:\n" << measured;
    EXPECT_GE(std::stoi(box[1]), kMargin) << measured;
    EXPECT_GE(std::stoi(box[2]), kMargin) << measured;
    EXPECT_LE(std::stoi(box[3]), sheet.Width - kMargin) << measured;
    EXPECT_LE(std::stoi(box[4]), sheet.Height - kMargin) << measured;
    if (sheet.Width == 595 || sheet.Width == 612) {
      EXPECT_EQ(measured.substr(0, measured.find('\n')),
                "%%BoundingBox: " + promised.str(1) + " " + promised.str(2) + " " + promised.str(3) + " " +
                    promised.str(4));
    }
    const std::string png = dir.path() + "/" + sheet.Name + ".png";
    const std::string pngLog = png + ".log";
    ASSERT_EQ(platform::RunProgram({gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-dFIXEDMEDIA", size, height,
                                    "-sDEVICE=png16m", "-r20", "-sOutputFile=" + png, KV_TESTPAGE_PS},
                                   pngLog),
              0)
        << ReadFile(pngLog);
    EXPECT_EQ(ReadFile(pngLog), "");
    EXPECT_TRUE(std::filesystem::exists(png));
  }
  EXPECT_NE(page.find("\n%%Pages: 1\n"), std::string::npos);
  EXPECT_NE(page.find("\n%%Page: 1 1\n"), std::string::npos);
  EXPECT_EQ(page.find("\n%%Page: ", page.find("\n%%Page: 1 1\n") + 1), std::string::npos) << "one page only";
  EXPECT_EQ(page.substr(page.size() - 6), "%%EOF\n");
}

}  // namespace
