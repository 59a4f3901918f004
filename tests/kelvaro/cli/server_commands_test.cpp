// kelvaroctl echo, ping, test-page and restart against real services: the DICOM toolkit's storage
// service (storescp, which answers verification requests) on a free port on 127.0.0.1, the ICMP
// echo on loopback, the LPR client against the LPD receiver of tests/support in a private network
// namespace, and a restart that really ends a process and runs a start script.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "tests/kelvaro/cli/cli_fixture.h"
#include "tests/support/lpd_peer.h"
#include "tests/support/net_namespace.h"
#include "tests/support/ports.h"
#include "tests/support/processes.h"

namespace {

using kvtest::Ctl;
using kvtest::CtlRun;
using kvtest::WithLine;

// storescp answering as DCMPRINTSRV on a port, while the object lives.
class StorageService {
 public:
  explicit StorageService(int port) {
    const std::string portText = std::to_string(port);
    std::vector<char*> argv = {const_cast<char*>("storescp"), const_cast<char*>("--aetitle"),
                               const_cast<char*>("DCMPRINTSRV"), const_cast<char*>("--ignore"),
                               const_cast<char*>(portText.c_str()), nullptr};
    started_ = posix_spawnp(&pid_, "storescp", nullptr, nullptr, argv.data(), environ) == 0;
  }
  ~StorageService() {
    if (!started_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

class ServerCommands : public kvtest::CtlTest {
 protected:
  // The fixture with the server on port and the first printer at address.
  void Configure(int port, const std::string& address = "192.168.1.20") {
    std::string text = WithLine(Original(), "Port = 104", "Port = " + std::to_string(port));
    text = WithLine(text, "PrinterAddress = 192.168.1.20", "PrinterAddress = " + address);
    kvtest::WriteFile(Path("config.cfg"), text);
  }
};

TEST_F(ServerCommands, EchoIsAnsweredByARunningService) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  StorageService service(port);
  ASSERT_TRUE(service.started()) << "storescp (dcmtk) is needed";
  CtlRun run = Ctl({"echo", "--timeout", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::regex_match(run.out, std::regex("The DICOM MORVIDA server answered\\. The verification request "
                                                   "\\(C-ECHO\\) to 'DCMPRINTSRV' on 127\\.0\\.0\\.1, port " +
                                                   std::to_string(port) + " was answered after \\d+\\.\\d seconds\\.\n")))
      << run.out;
  EXPECT_EQ(run.err, "");

  run = Ctl({"--json", "echo"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("{\"host\":\"127.0.0.1\",\"port\":" + std::to_string(port) +
                              ",\"aeTitle\":\"DCMPRINTSRV\",\"outcome\":\"answered\",",
                          0),
            0u)
      << run.out;
}

TEST_F(ServerCommands, EchoWithoutAServiceFailsWithOneLine) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  CtlRun run = Ctl({"echo", "--timeout=1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::regex_match(run.err, std::regex("kelvaroctl: The DICOM MORVIDA server did not answer\\. No answer to "
                                                   "a verification request \\(C-ECHO\\) to 'DCMPRINTSRV' on "
                                                   "127\\.0\\.0\\.1, port " + std::to_string(port) +
                                                   " within \\d+\\.\\d seconds \\(\\d+ attempts?\\)\\.\n")))
      << run.err;

  run = Ctl({"echo", "--timeout", "0"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaroctl: --timeout '0': a number of seconds from more than 0 to 3600\n");

  ASSERT_EQ(Ctl({"set", "Port=0"}).status, 0);
  run = Ctl({"echo"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kelvaroctl: The DICOM MORVIDA server was not checked: the port 0 is not a TCP port number (1 to 65535).\n");
}

TEST_F(ServerCommands, PingAPrinterEntryOrAHost) {
  kvtest::PrivateNetwork net;
  std::string why;
  net.Enter(why);  // without the right to, the machine's own loopback serves
  if (!kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
  Configure(104, "127.0.0.1");

  CtlRun run = Ctl({"ping", "LASER1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::regex_match(run.out, std::regex("SUCCESS! '127\\.0\\.0\\.1' successfully pinged\\. Response time was "
                                                   "\\d+ms\\.\n")))
      << run.out;

  run = Ctl({"ping", "127.0.0.1", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(std::regex_match(run.out, std::regex("\\{\"host\":\"127\\.0\\.0\\.1\",\"printer\":null,\"answered\":true,"
                                                   "\"roundTripMs\":\\d+,\"message\":\"SUCCESS!\\\\n\\\\n.*\"\\}\n")))
      << run.out;

  run = Ctl({"ping", "no-such-host.invalid"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaroctl: FAILED! Ping to 'no-such-host.invalid' failed.\n");
}

// Each test page runs in its own network namespace with the LPD receiver on 127.0.0.1:515.
class TestPageCommand : public ServerCommands {
 protected:
  void SetUp() override {
    ServerCommands::SetUp();
    std::string why;
    if (!net_.Enter(why) || !kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
    if (::system("command -v rlpr >/dev/null") != 0) GTEST_SKIP() << "the LPR client rlpr is not installed";
    peer_ = std::make_unique<kvtest::LpdPeer>(std::set<std::string>{"lp"});
    if (!peer_->Start(why)) GTEST_SKIP() << why;
    Configure(104, "127.0.0.1");
  }
  kvtest::PrivateNetwork net_;
  std::unique_ptr<kvtest::LpdPeer> peer_;
};

TEST_F(TestPageCommand, ThePageOfTheFilesFolderGoesToTheQueue) {
  const std::string page = kvtest::ReadFile(KV_TESTPAGE_PS);
  kvtest::WriteFile(Path("testpage.ps"), page);
  // Started from another folder: the configuration's folder is the server's.
  kvtest::TempCurrentDir elsewhere("kv-ctl-elsewhere-");
  CtlRun run = Ctl({"--config", Path("config.cfg"), "test-page", "LASER1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Printing succeed. Check output at the printer. Test page file: '" + Path("testpage.ps") + "'\n");
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  const std::vector<kvtest::LpdJob> jobs = peer_->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "lp");
  bool arrived = false;
  for (const kvtest::LpdFile& file : jobs[0].files) arrived = arrived || (!file.control && file.bytes == page);
  EXPECT_TRUE(arrived) << "the page arrives byte for byte";
  EXPECT_TRUE(std::filesystem::exists(Path("testprint.log")));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/testprint.log"));
}

TEST_F(TestPageCommand, ARefusedQueueOrAnUnknownEntryFails) {
  kvtest::WriteFile(Path("testpage.ps"), "%!PS\n");
  ASSERT_EQ(Ctl({"set", "printer.LASER1.PrinterQueue=other"}).status, 0);
  CtlRun run = Ctl({"test-page", "LASER1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::regex_match(run.err, std::regex("kelvaroctl: Printing failed\\. Sending the test page to "
                                                   "'127\\.0\\.0\\.1:other' using 'LPR' returned \\[\\d+\\]\\. Check "
                                                   "log file 'testprint\\.log'\\. Test page file: '.*/testpage\\.ps'\n")))
      << run.err;

  run = Ctl({"test-page", "NOPRINTER"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaroctl: there is no printer with the AE title 'NOPRINTER'\n");
}

// The restart of the save report: the running server ends, the start script starts the service,
// and the check waits for its answer.
class RestartCommand : public ServerCommands {
 protected:
  void TearDown() override {
    if (Exists("server.pid")) {
      const std::string pid = Bytes("server.pid");
      if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
    }
  }
  void WriteScript(const std::string& body) {
    kvtest::WriteFile(Path("MORVIDA.bat"), "#!/bin/sh\n" + body);
    std::filesystem::permissions(Path("MORVIDA.bat"), std::filesystem::perms::owner_all);
  }
};

TEST_F(RestartCommand, StopsTheServerStartsTheScriptAndWaitsForTheAnswer) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  WriteScript("echo $$ > server.pid\nexec storescp --aetitle DCMPRINTSRV --ignore " + std::to_string(port) +
              " >/dev/null 2>&1\n");
  kvtest::Child server(kvtest::CopySleep(dir_.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  kvtest::TempCurrentDir elsewhere("kv-ctl-elsewhere-");
  const CtlRun run = Ctl({"--config", Path("config.cfg"), "restart", "--timeout", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(server.EndedByKill());
  EXPECT_TRUE(std::regex_match(run.out, std::regex("Stopped tcpsrv\\.exe; started '" + Path("MORVIDA.bat") +
                                                   "'\\.\nThe DICOM MORVIDA server answered\\. .*\n")))
      << run.out;
}

TEST_F(RestartCommand, OnlyForConfigCfgAndOnlyWithAStartScript) {
  kvtest::Child server(kvtest::CopySleep(dir_.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  CtlRun run = Ctl({"restart"});  // no MORVIDA.bat here
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvaroctl: there is no start script '" + Path("MORVIDA.bat") + "'; the server was not stopped\n");
  EXPECT_TRUE(server.StillRunning());

  WriteScript("echo started > marker\n");
  kvtest::WriteFile(Path("other.cfg"), Original());
  run = Ctl({"--config", "other.cfg", "restart"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "kelvaroctl: restart is for config.cfg only: 'config.cfg' is the default filename used by the server "
            "start script, not 'other.cfg'\n");
  EXPECT_TRUE(server.StillRunning());
  EXPECT_FALSE(Exists("marker"));
}

}  // namespace
