// kelvaroctl echo, ping, test-page, print-test and restart against real services: the DICOM
// toolkit's storage service (storescp, which answers verification requests) and print service
// (dcmprscp) on free ports on 127.0.0.1, a relay of the tests' own that stalls, the ICMP echo on
// loopback, the LPR client against the LPD receiver of tests/support in a private network
// namespace, and a restart that really ends a process and runs a start script.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>

#include "kelvaro/cli/json.h"
#include "tests/kelvaro/cli/cli_fixture.h"
#include "tests/support/hostile_peer.h"
#include "tests/support/lpd_peer.h"
#include "tests/support/net_namespace.h"
#include "tests/support/png_file.h"
#include "tests/support/ports.h"
#include "tests/support/print_service.h"
#include "tests/support/processes.h"

namespace {

using kvtest::Ctl;
using kvtest::CtlRun;
using kvtest::WithLine;

// storescp answering as DCMPRINTSRV on a port, while the object lives.
class StorageService {
 public:
  // Spawns the service and returns only when the port listens or the wait for it gives up. Nothing
  // is thrown on failure, so a test asks started() before it relies on the service.
  explicit StorageService(int port) {
    const std::string portText = std::to_string(port);
    // posix_spawnp wants an array of char* closed by a null pointer, hence the casts on the
    // literals. The port's text is held in a named string because argv only points into it and it
    // has to last until the spawn.
    std::vector<char*> argv = {const_cast<char*>("storescp"), const_cast<char*>("--aetitle"),
                               const_cast<char*>("DCMPRINTSRV"), const_cast<char*>("--ignore"),
                               const_cast<char*>(portText.c_str()), nullptr};
    // posix_spawnp gives 0 on success and an error number otherwise, so only 0 counts as started.
    // The program is looked up in PATH.
    started_ = posix_spawnp(&pid_, "storescp", nullptr, nullptr, argv.data(), environ) == 0;
    // Listening before the test asks: a refused connection would end the check at once.
    if (started_) listening_ = kvtest::AwaitListening(port);
  }
  // The early return matters: pid_ may still be -1 then, and kill(-1, SIGKILL) would signal every
  // process this user may signal. After the kill, waitpid reaps the child so that no zombie stays
  // behind for the rest of the test run.
  ~StorageService() {
    if (!started_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return started_ && listening_; }

 private:
  // Meaningful only while started_ is true, as posix_spawnp fills it in on success.
  pid_t pid_ = -1;
  bool started_ = false;
  bool listening_ = false;
};

// Base of all the fixtures here. A test calls Configure with the port of the peer it wants
// kelvaroctl to meet and then runs the command through Ctl, which yields the exit status and both
// output streams.
class ServerCommands : public kvtest::CtlTest {
 protected:
  // The fixture with the server on port and the first printer at address.
  void Configure(int port, const std::string& address = "192.168.1.20") {
    // Each call starts again from Original(), so a second Configure in the same test replaces the
    // first one and also drops whatever a set command changed in between. The second replacement
    // works on the result of the first, so both values end up in the file.
    std::string text = WithLine(Original(), "Port = 104", "Port = " + std::to_string(port));
    text = WithLine(text, "PrinterAddress = 192.168.1.20", "PrinterAddress = " + address);
    kvtest::WriteFile(Path("config.cfg"), text);
  }
};

TEST_F(ServerCommands, EchoIsAnsweredByARunningService) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  // Lives to the end of the test, since both the plain and the JSON run below need an answer.
  StorageService service(port);
  ASSERT_TRUE(service.started()) << "storescp (dcmtk) is needed";
  CtlRun run = Ctl({"echo", "--timeout", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  // regex_match has to cover the whole output, so one extra line would fail the test. Only the
  // elapsed time is left open, as digits with one decimal.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("The DICOM MORVIDA server answered\\. The verification request "
                                                   "\\(C-ECHO\\) to 'DCMPRINTSRV' on 127\\.0\\.0\\.1, port " +
                                                   std::to_string(port) + " was answered after \\d+\\.\\d seconds\\.\n")))
      << run.out;
  EXPECT_EQ(run.err, "");

  run = Ctl({"--json", "echo"});
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The rest of the object is left unchecked.
  EXPECT_EQ(run.out.rfind("{\"host\":\"127.0.0.1\",\"port\":" + std::to_string(port) +
                              ",\"aeTitle\":\"DCMPRINTSRV\",\"outcome\":\"answered\",",
                          0),
            0u)
      << run.out;
}

TEST_F(ServerCommands, EchoWithoutAServiceFailsWithOneLine) {
  // Nothing listening refuses at once: said at once, whatever the timeout.
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  // Ten minutes is far longer than a test should run, so a command that waited out its timeout
  // despite the refusal would be noticed. The option is also given here with an equals sign
  // instead of as two arguments.
  CtlRun run = Ctl({"echo", "--timeout=600"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaroctl: Nothing is listening on 127.0.0.1, port " + std::to_string(port) +
                         ". The connection for a verification request (C-ECHO) to 'DCMPRINTSRV' was refused: the "
                         "DICOM MORVIDA server is not running, or it listens on another port.\n");
  run = Ctl({"--json", "echo"});
  EXPECT_NE(run.out.find("\"outcome\":\"nothing listening\",\"elapsedMs\":"), std::string::npos) << run.out;

  // A connection that never comes about is waited for until the timeout.
  kvtest::NoConnectionPort silent;
  // The silent port has to stay in scope while the command runs, as its object provides the port
  // that never completes a connection.
  Configure(silent.port());
  run = Ctl({"echo", "--timeout=1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(std::regex_match(run.err, std::regex("kelvaroctl: The DICOM MORVIDA server did not answer\\. No answer to "
                                                   "a verification request \\(C-ECHO\\) to 'DCMPRINTSRV' on "
                                                   "127\\.0\\.0\\.1, port " + std::to_string(silent.port()) +
                                                   " within \\d+\\.\\d seconds \\(\\d+ attempts?\\); the last one: no "
                                                   "connection came about within 1 second\\.\n")))
      << run.err;

  // Zero is just outside the accepted range. A bad argument ends with status 2, while a check that
  // was made and failed ends with status 1.
  run = Ctl({"echo", "--timeout", "0"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaroctl: --timeout '0': a number of seconds from more than 0 to 3600\n");

  // The set command accepts port 0, so it is echo that has to refuse it. The value comes from the
  // configuration and not from the command line, and the status is therefore 1 and not 2.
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
  // Where no ICMP socket can be opened the test is skipped and not failed, with the reason in why.
  if (!kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
  // Port 104 is already the value in the original text, so only the address of LASER1 really
  // changes here.
  Configure(104, "127.0.0.1");

  CtlRun run = Ctl({"ping", "LASER1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::regex_match(run.out, std::regex("SUCCESS! '127\\.0\\.0\\.1' successfully pinged\\. Response time was "
                                                   "\\d+ms\\.\n")))
      << run.out;

  // The argument is taken as a host although LASER1 has this very address, which is why printer is
  // null in the answer.
  run = Ctl({"ping", "127.0.0.1", "--json"});
  EXPECT_EQ(run.status, 0);
  // Four backslashes in the source are two in the pattern, which match one real backslash. The
  // pattern thus expects the JSON escape \n twice after SUCCESS!, and not real line breaks, so the
  // object stays on one line.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("\\{\"host\":\"127\\.0\\.0\\.1\",\"printer\":null,\"answered\":true,"
                                                   "\"roundTripMs\":\\d+,\"message\":\"SUCCESS!\\\\n\\\\n.*\"\\}\n")))
      << run.out;

  // The top-level name invalid is reserved and never resolves, so this case does not depend on the
  // network the test runs in.
  run = Ctl({"ping", "no-such-host.invalid"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaroctl: FAILED! Ping to 'no-such-host.invalid' failed.\n");
}

// print-test against the DICOM toolkit's print service on loopback, as the server would answer.
TEST_F(ServerCommands, PrintTestListsTheStepsAndSucceedsOnlyWhenPrinted) {
  kvtest::PrintService service;
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  Configure(service.port());

  CtlRun run = Ctl({"print-test", "LASER1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Steps 1 and 8 are spelled out and the group of six lines stands for steps 2 to 7. With the
  // closing sentence that makes exactly nine lines, so a missing or additional step fails the
  // match.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("1\\. Association: done - KELVARO to 'LASER1' on 127\\.0\\.0\\.1, port " +
                                                   std::to_string(service.port()) + " accepted\n"
                                                   "(.*\n){6}"
                                                   "8\\. Release: done - the association was released\n"
                                                   "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port " +
                                                   std::to_string(service.port()) + " was printed\\.\n")))
      << run.out;
  const std::vector<kvtest::sStoredFilmBox> films = service.FilmBoxes();
  // Asserted and not merely expected, because the next lines index the first element.
  ASSERT_EQ(films.size(), 1u);
  EXPECT_EQ(films[0].FilmSizeID, "A4") << "the configured PageSize";
  EXPECT_EQ(films[0].FilmOrientation, "PORTRAIT");
  EXPECT_EQ(service.Images().size(), 1u);

  // A film size the service does not take: refused at the film box, the steps so far listed.
  ASSERT_EQ(Ctl({"paper", "add", "LEDGER", "--size", "Ledger"}).status, 0);
  // PageSize refers to the paper by the name just given to paper add, LEDGER, and not by its size,
  // Ledger. The paper is therefore added first.
  ASSERT_EQ(Ctl({"set", "PageSize=LEDGER"}).status, 0);
  run = Ctl({"print-test", "LASER1"});
  EXPECT_EQ(run.status, 1);
  // The leading line break ties the number to the start of a line, so the text cannot match in the
  // middle of another step.
  EXPECT_NE(run.out.find("\n4. N-CREATE Basic Film Box: REFUSED, status 0x0106"), std::string::npos) << run.out;
  // The listing ends with the refused step: no line for step 5 may follow.
  EXPECT_EQ(run.out.find("\n5. "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("kelvaroctl: The DICOM test print to 'LASER1' on 127.0.0.1, port " +
                         std::to_string(service.port()) + " was refused at step 4"),
            std::string::npos)
      << run.err;
  // The service keeps what it received over the whole test, so the one image is still that of the
  // first print.
  EXPECT_EQ(service.Images().size(), 1u) << "nothing more was printed";
}

// What print-test is told arrives as told: the medium, the magnification, the calling AE title and
// a picture of the engineer's own; what cannot be sent is refused before anything is.
TEST_F(ServerCommands, PrintTestSendsTheChosenMediumMagnificationCallingTitleAndPicture) {
  kvtest::PrintService service;
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  Configure(service.port());
  // A 16-bit gradient whose largest value is 59 * 1000 + 39 = 59039, which fits into 65535.
  // Neighbouring columns lie 1000 apart, so they still differ after the scaling to 12 bits.
  kvtest::WriteFile(Path("gray16.png"), kvtest::GrayPng(60, 40, 16, [](int x, int y) { return x * 1000 + y; }));

  // The medium is given in small letters and has to arrive in capitals, as the check of the
  // received value below shows.
  CtlRun run = Ctl({"print-test", "LASER1", "--medium", "clear film", "--magnification", "none", "--calling-aet",
                    "WARD5", "--picture", Path("gray16.png")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("1. Association: done - WARD5 to 'LASER1'"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("60 x 40 pixels, 12 bits, MONOCHROME2, picture '" + Path("gray16.png") + "'"),
            std::string::npos)
      << run.out;
  // The tags are those of Medium Type and, below, Magnification Type. Comparing whole vectors also
  // fails if a value arrived more than once or not at all.
  EXPECT_EQ(service.Received("(2000,0030)"), std::vector<std::string>{"CLEAR FILM"});
  EXPECT_EQ(service.Received("(2010,0060)"), std::vector<std::string>{"NONE"});
  ASSERT_EQ(service.Images().size(), 1u);
  EXPECT_EQ(service.Images()[0].BitsStored, 12);
  // Words[1] is the pixel at x = 1, y = 0 with the value 1000. Adding 32767, half the divisor,
  // rounds to the nearest: (4095000 + 32767) / 65535 gives 62.
  EXPECT_EQ(service.Images()[0].Words[1], (1000 * 4095 + 32767) / 65535) << "16 bits scaled to 12";

  kvtest::sPngSpec colour;
  colour.Width = 2;
  colour.ColourType = PNG_COLOR_TYPE_RGB;
  // Two RGB pixels: 1, 1, 1 has equal parts and counts as gray, while 9, 0, 0 does not. The
  // message therefore has to name pixel 1, 0 and not the first one.
  kvtest::WriteFile(Path("colour.png"), kvtest::PngBytes(colour, {1, 1, 1, 9, 0, 0}));
  // Only the width is over the limit, 5000 against 4958. The picture itself is readable and gray,
  // so it passes the argument checks and is refused later, with status 1.
  kvtest::WriteFile(Path("wide.png"), kvtest::GrayPng(5000, 2, 8, [](int, int) { return 0; }));
  // Each row holds the options added to a plain print-test and the message expected for them,
  // without the program's prefix and the final line break, which the loop adds.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--medium", "FILM"},
       "--medium 'FILM': one of PAPER, CLEAR FILM, BLUE FILM, MAMMO CLEAR FILM or MAMMO BLUE FILM"},
      {{"--magnification", "SMOOTH"}, "--magnification 'SMOOTH': one of REPLICATE, BILINEAR, CUBIC or NONE"},
      {{"--presentation-lut", "LIN OD"}, "--presentation-lut 'LIN OD': one of IDENTITY"},
      {{"--bits", "10"}, "--bits '10': 8 or 12"},
      {{"--illumination", "-1"}, "--illumination '-1': a whole number from 0 to 65535"},
      {{"--calling-aet", "A\\B"},
       "--calling-aet 'A\\B' contains a backslash, which DICOM does not allow in AE titles"},
      {{"--picture", Path("none.png")}, "--picture '" + Path("none.png") + "' cannot be read (No such file or directory)"},
      {{"--picture", Path("colour.png")},
       "--picture '" + Path("colour.png") + "' is a colour picture (pixel 1, 0 is not gray); the test print sends "
       "grayscale"},
  };
  for (const auto& c : refused) {
    // Names the option of the failing row, since the expectations in the loop are the same lines
    // for all of them.
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"print-test", "LASER1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    run = Ctl(args);
    EXPECT_EQ(run.status, 2);
    // Not even step 1 is listed, which shows that the options are checked before an association is
    // tried.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kelvaroctl: " + c.err + "\n");
  }
  // Too large for the film (A4 at 600 dpi: 4958 x 7016 pixels): not sent.
  run = Ctl({"print-test", "LASER1", "--picture", Path("wide.png")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvaroctl: The DICOM test print to 'LASER1' on 127.0.0.1, port " +
                         std::to_string(service.port()) + " was not sent: the picture '" + Path("wide.png") +
                         "' (5000 x 2 pixels) is too large for the film 'A4', which holds at most 4958 x 7016 pixels "
                         "at 600 dpi.\n");
  // Still the single image of the first run, after all the refusals above.
  EXPECT_EQ(service.Images().size(), 1u) << "nothing more was sent";
}

// kelvaroctl echo --timeout 2 against a server that has begun its answer and stalls: over within
// the time given (the rest of the answer is not awaited under the toolkit's own socket timeout).
TEST_F(ServerCommands, EchoAgainstAStalledAnswerEndsWithinItsTimeout) {
  kvtest::PrintService service;
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  // The relay stands in front of the real service, so the service has to be started first. The
  // configuration then names the relay's port and not that of the service.
  kvtest::HostilePeer stalling(kvtest::eHostile::StallAfterHeader, service.port());
  Configure(stalling.port());
  // A steady clock, so that a change of the system time during the run cannot distort the
  // measurement.
  const auto start = std::chrono::steady_clock::now();
  const CtlRun run = Ctl({"echo", "--timeout", "2"});
  // The two seconds of the timeout plus one second for starting and ending the process.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(run.status, 1);
  // A DICOM PDU begins with six bytes that carry its type and length. The message must show that
  // the answer had begun, which tells this case from a server that says nothing.
  EXPECT_NE(run.err.find("the answer stopped after its header (6 of its"), std::string::npos) << run.err;
}

TEST_F(ServerCommands, PrintTestOfAnUnknownPrinterOrToNoServer) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  // The printer is looked up before any connection is made, so the result is the argument error,
  // status 2, although nothing listens on the port.
  CtlRun run = Ctl({"print-test", "NOSUCH"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaroctl: there is no printer with the AE title 'NOSUCH'\n");

  run = Ctl({"print-test", "LASER1", "--timeout", "2"});
  EXPECT_EQ(run.status, 1);
  // Unlike echo, print-test writes its step list to standard output even when the first step
  // fails, and the summary goes to standard error.
  EXPECT_EQ(run.out.rfind("1. Association: NO ANSWER", 0), 0u) << run.out;
  EXPECT_EQ(run.err.rfind("kelvaroctl: The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(port), 0),
            0u)
      << run.err;
}

// Each test page runs in its own network namespace with the LPD receiver on 127.0.0.1:515.
class TestPageCommand : public ServerCommands {
 protected:
  // The order counts: the namespace is entered before the receiver starts, so that port 515 is
  // opened inside it. GTEST_SKIP returns from SetUp and the test body is then not run, so the
  // tests can rely on peer_ being set.
  void SetUp() override {
    ServerCommands::SetUp();
    std::string why;
    // The second check runs only if the first succeeded, so why holds the reason of the one that
    // failed.
    if (!net_.Enter(why) || !kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
    if (::system("command -v rlpr >/dev/null") != 0) GTEST_SKIP() << "the LPR client rlpr is not installed";
    // The receiver is given the single queue lp, so a job for another queue name can serve as the
    // refused case.
    peer_ = std::make_unique<kvtest::LpdPeer>(std::set<std::string>{"lp"});
    if (!peer_->Start(why)) GTEST_SKIP() << why;
    Configure(104, "127.0.0.1");
  }
  // Declared before peer_ because members are destroyed in reverse order: the receiver goes first,
  // while its network still exists.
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
  // The receiver works independently of the command, so its jobs are read only after it has seen
  // the connection.
  ASSERT_TRUE(peer_->WaitForConnections(1, 5000));
  const std::vector<kvtest::LpdJob> jobs = peer_->Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "lp");
  bool arrived = false;
  // An LPD job carries a control file besides the data, so control files are passed over and one
  // data file equal to the page is enough.
  for (const kvtest::LpdFile& file : jobs[0].files) arrived = arrived || (!file.control && file.bytes == page);
  EXPECT_TRUE(arrived) << "the page arrives byte for byte";
  // The log belongs beside the configuration, not in the folder the command was started from,
  // which the next line rules out.
  EXPECT_TRUE(std::filesystem::exists(Path("testprint.log")));
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() + "/testprint.log"));
}

TEST_F(TestPageCommand, ARefusedQueueOrAnUnknownEntryFails) {
  kvtest::WriteFile(Path("testpage.ps"), "%!PS\n");
  // The printer entry is addressed by its AE title. The address stays valid, so the refusal comes
  // from the queue alone.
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
  // The service started by the script outlives kelvaroctl and is not a child of the test, so it is
  // ended by the process id the script left in server.pid. In tests where no such script ran the
  // file is absent and nothing is killed. std::stoi stops at the line break after the number.
  void TearDown() override {
    if (Exists("server.pid")) {
      const std::string pid = Bytes("server.pid");
      if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
    }
  }
  void WriteScript(const std::string& body) {
    kvtest::WriteFile(Path("MORVIDA.bat"), "#!/bin/sh\n" + body);
    // The first line of the script makes it run under sh despite its name, which needs the execute
    // bit. Setting exactly the owner's rights also takes away a write permission for others that a
    // test added to an earlier script.
    std::filesystem::permissions(Path("MORVIDA.bat"), std::filesystem::perms::owner_all);
  }
};

TEST_F(RestartCommand, StopsTheServerStartsTheScriptAndWaitsForTheAnswer) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  // The shell writes its own process id and exec then replaces it with storescp under the same id,
  // so server.pid names the service itself. Its output is discarded so that it cannot mix with
  // that of the command.
  WriteScript("echo $$ > server.pid\nexec storescp --aetitle DCMPRINTSRV --ignore " + std::to_string(port) +
              " >/dev/null 2>&1\n");
  // Plays the running server: restart has to find it by the name tcpsrv.exe in the folder of the
  // configuration.
  kvtest::Child server(kvtest::CopySleep(dir_.path(), "tcpsrv.exe"));
  // Until the new program is executed, the child does not yet carry the name that restart looks
  // for.
  server.WaitUntilExecuted("tcpsrv.exe");

  kvtest::TempCurrentDir elsewhere("kv-ctl-elsewhere-");
  const CtlRun run = Ctl({"--config", Path("config.cfg"), "restart", "--timeout", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Ended by the polite signal; a server that had to be killed would show SIGKILL here.
  EXPECT_TRUE(server.EndedBy(SIGTERM));
  // The servers of other folders (other programs may run some here) are named and left running.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("Stopped tcpsrv\\.exe \\(process " + std::to_string(server.pid()) +
                                                   "\\): it ended after SIGTERM\\.\n(Left running: .*\n)*Started '" +
                                                   Path("MORVIDA.bat") +
                                                   "'\\.\nThe DICOM MORVIDA server answered\\. .*\n")))
      << run.out;
}

// restart --json: one object naming the servers stopped and how, the script and the answer; a
// start script others may write is refused before anything is stopped, and the object says why.
TEST_F(RestartCommand, TheJsonAnswerNamesWhatWasStoppedAndHow) {
  const int port = kvtest::FreeLoopbackPort();
  Configure(port);
  kvtest::Child server(kvtest::CopySleep(dir_.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  WriteScript("echo started > marker\n");
  // The option add keeps the owner's rights, so the script stays executable and the write
  // permission for others is the only reason to refuse it.
  std::filesystem::permissions(Path("MORVIDA.bat"), std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  CtlRun run = Ctl({"restart", "--json"});
  EXPECT_EQ(run.status, 1);
  kelvaro::cli::Json answer = kelvaro::cli::Json::parse(run.out);
  EXPECT_EQ(answer["started"], false);
  EXPECT_EQ(answer["stopped"], kelvaro::cli::Json::array());
  // No check was made because nothing was started, so the field is null and not an outcome.
  EXPECT_EQ(answer["echo"], nullptr);
  ASSERT_EQ(answer["errors"].size(), 1u);
  const std::string refusal = answer["errors"][0];
  EXPECT_NE(refusal.find("may be written by every user"), std::string::npos) << refusal;
  // With --json the reason appears in both places, in the object and as the usual line on standard
  // error.
  EXPECT_EQ(run.err, "kelvaroctl: " + refusal + "\n");
  EXPECT_TRUE(server.StillRunning());
  // The script would have created this file, so its absence shows that it was not run.
  EXPECT_FALSE(Exists("marker"));

  WriteScript("echo $$ > server.pid\nexec storescp --aetitle DCMPRINTSRV --ignore " + std::to_string(port) +
              " >/dev/null 2>&1\n");
  run = Ctl({"restart", "--json", "--timeout", "20"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  answer = kelvaro::cli::Json::parse(run.out);
  EXPECT_EQ(answer["started"], true);
  EXPECT_EQ(answer["script"], Path("MORVIDA.bat"));
  // Compared as a parsed value, so spacing and the order of the keys do not matter, but the array
  // must hold exactly this one server.
  EXPECT_EQ(answer["stopped"], kelvaro::cli::Json::parse(R"([{"pid": )" + std::to_string(server.pid()) +
                                                         R"(, "folder": ")" + dir_.path() + R"(", "how": "ended"}])"));
  EXPECT_TRUE(answer["leftRunning"].is_array()) << "the servers of other folders, which other programs may run";
  EXPECT_EQ(answer["echo"]["outcome"], "answered");
  EXPECT_EQ(answer["errors"], kelvaro::cli::Json::array());
  EXPECT_TRUE(server.EndedBy(SIGTERM));
}

TEST_F(RestartCommand, OnlyForConfigCfgAndOnlyWithAStartScript) {
  kvtest::Child server(kvtest::CopySleep(dir_.path(), "tcpsrv.exe"));
  server.WaitUntilExecuted("tcpsrv.exe");

  CtlRun run = Ctl({"restart"});  // no MORVIDA.bat here
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kelvaroctl: The start script '" + Path("MORVIDA.bat") +
                         "' does not exist: the DICOM MORVIDA server was not stopped.\n");
  // The script is looked for before anything is stopped, so a missing one leaves the server
  // running.
  EXPECT_TRUE(server.StillRunning());

  WriteScript("echo started > marker\n");
  // A full copy of a valid configuration, so that only its name can be the reason for the refusal.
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
