// The check that the print server answers, against a real verification service (the DICOM
// toolkit's service class, in this process) on a free port on 127.0.0.1.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/scp.h>
#include <dcmtk/oflog/oflog.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "kelvaro/dicomcheck/server_check.h"

namespace {

using kelvaro::CheckDicomServer;
using kelvaro::eServerCheckOutcome;
using kelvaro::sServerCheckRequest;
using kelvaro::sServerCheckResult;

// A port on 127.0.0.1 that nothing listens on (at the moment it is asked for).
int FreePort() {
  // Binding to port 0 lets the kernel pick a port, getsockname reads it back, and closing the
  // socket frees it for the service under test.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ADD_FAILURE() << "no free port";
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

// The toolkit's service class answering verification requests; with checkAETitles it rejects an
// association whose called AE title is not its own.
class VerificationService : public DcmSCP {
 public:
  VerificationService(int port, const std::string& aeTitle, bool checkAETitles)
      : aeTitle_(aeTitle), check_(checkAETitles) {
    setPort(static_cast<Uint16>(port));
    setAETitle(aeTitle.c_str());
    // Without blocking, listen wakes after each second without a connection and asks
    // stopAfterConnectionTimeout. A blocking wait would leave Stop hanging in join until someone
    // connected.
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_BigEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    // The client can only send its C-ECHO in a presentation context that the service accepted, so
    // this class has to be registered with common transfer syntaxes.
    addPresentationContext(UID_VerificationSOPClass, syntaxes);
  }
  // The thread uses this object's members and overrides, so it has to end before they are
  // destroyed.
  ~VerificationService() override { Stop(); }

  void Start(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    thread_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      // Stop may have been called during the delay; then listening never begins.
      if (!stop_) listen();
    });
  }
  void Stop() {
    // Set before the join, or the thread would never see a reason to return. The joinable test
    // lets a second call, or one without Start, pass without joining.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  std::atomic<int> echoes{0};

 protected:
  OFBool checkCalledAETitleAccepted(const OFString& calledAE) override {
    return !check_ || calledAE == OFString(aeTitle_.c_str());
  }
  OFCondition handleECHORequest(T_DIMSE_C_EchoRQ& request, const T_ASC_PresentationContextID id) override {
    // Counted before the answer goes out, so a client that has its answer already finds the new
    // count.
    ++echoes;
    return DcmSCP::handleECHORequest(request, id);
  }
  OFBool stopAfterConnectionTimeout() override { return stop_; }
  // While this is false the service goes on listening after an association, so later attempts are
  // served too.
  OFBool stopAfterCurrentAssociation() override { return stop_; }

 private:
  std::string aeTitle_;
  bool check_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The two fixed values shape the tests' timing: a new attempt follows about 100 ms after a
// failure, and one attempt may last 2 seconds.
sServerCheckRequest Request(int port, const std::string& aeTitle, int timeoutMs) {
  sServerCheckRequest request;
  request.Port = port;
  request.CalledAETitle = aeTitle;
  request.TotalTimeoutMs = timeoutMs;
  request.RetryIntervalMs = 100;
  request.AttemptTimeoutSeconds = 2;
  return request;
}

class ServerCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { OFLog::configure(OFLogger::FATAL_LOG_LEVEL); }
};

TEST_F(ServerCheck, RightAETitleIsAnswered) {
  const int port = FreePort();
  VerificationService service(port, "DCMPRINTSRV", true);
  service.Start();
  const auto request = Request(port, "DCMPRINTSRV", 10000);
  const sServerCheckResult result = CheckDicomServer(request);
  EXPECT_EQ(result.Outcome, eServerCheckOutcome::Answered) << result.Reason;
  EXPECT_EQ(service.echoes, 1);
  EXPECT_LT(result.ElapsedMs, 10000);
  // rfind with position 0 tests for a prefix: the text goes on with the measured time, which
  // differs from run to run.
  EXPECT_EQ(kelvaro::ServerCheckMessage(request, result).rfind(
                "The DICOM MORVIDA server answered.\n\nThe verification request (C-ECHO) to 'DCMPRINTSRV' on "
                "127.0.0.1, port " + std::to_string(port) + " was answered after ", 0),
            0u);
}

TEST_F(ServerCheck, WrongAETitleIsRejectedWithTheReason) {
  const int port = FreePort();
  VerificationService service(port, "DCMPRINTSRV", true);
  service.Start();
  const auto request = Request(port, "WRONGTITLE", 10000);
  const sServerCheckResult result = CheckDicomServer(request);
  EXPECT_EQ(result.Outcome, eServerCheckOutcome::Rejected);
  EXPECT_EQ(result.Reason, "called AE title not recognized (permanent)");
  // The rejection happens while the association is negotiated, before any C-ECHO could be sent.
  EXPECT_EQ(service.echoes, 0);
  EXPECT_EQ(kelvaro::ServerCheckMessage(request, result),
            "The DICOM MORVIDA server refused the connection.\n\nThe association with 'WRONGTITLE' on 127.0.0.1, "
            "port " + std::to_string(port) + " was rejected: called AE title not recognized (permanent).");
}

TEST_F(ServerCheck, AnyAETitleIsAnsweredWhenTheServiceDoesNotCheck) {
  const int port = FreePort();
  VerificationService service(port, "DCMPRINTSRV", false);
  service.Start();
  const sServerCheckResult result = CheckDicomServer(Request(port, "OTHER", 10000));
  EXPECT_EQ(result.Outcome, eServerCheckOutcome::Answered) << result.Reason;
}

// The restarted server needs a moment: the check keeps trying until it listens.
TEST_F(ServerCheck, ServiceThatStartsLateIsAnsweredAfterRetries) {
  const int port = FreePort();
  VerificationService service(port, "DCMPRINTSRV", true);
  // Retries come about every 100 ms, so several attempts are refused before the port opens at 800
  // ms. The callback returns true to go on.
  service.Start(std::chrono::milliseconds(800));
  int calls = 0;
  const sServerCheckResult result = CheckDicomServer(Request(port, "DCMPRINTSRV", 10000), [&](int, int) {
    ++calls;
    return true;
  });
  EXPECT_EQ(result.Outcome, eServerCheckOutcome::Answered) << result.Reason;
  EXPECT_GE(result.ElapsedMs, 800);
  EXPECT_GT(result.Attempts, 1);
  EXPECT_GE(calls, result.Attempts);
}

TEST_F(ServerCheck, NothingListeningIsNoAnswerWithinTheTimeout) {
  const int port = FreePort();
  const auto request = Request(port, "DCMPRINTSRV", 700);
  const auto start = std::chrono::steady_clock::now();
  const sServerCheckResult result = CheckDicomServer(request);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.Outcome, eServerCheckOutcome::NoAnswer);
  EXPECT_GT(result.Attempts, 1);
  // An attempt begun just before the 700 ms run out may still use its own 2 seconds, which gives
  // the limit of 2700 ms.
  EXPECT_LT(took, std::chrono::milliseconds(700 + 2000)) << "one more attempt at most";
  EXPECT_NE(kelvaro::ServerCheckMessage(request, result).find("did not answer"), std::string::npos);
}

TEST_F(ServerCheck, CancelAndInvalidPort) {
  const int port = FreePort();
  // The callback ends the check once 300 ms have passed, far below the total of 30000; the limit
  // of 3000 leaves room for an attempt in progress.
  const sServerCheckResult cancelled =
      CheckDicomServer(Request(port, "DCMPRINTSRV", 30000), [](int elapsedMs, int) { return elapsedMs < 300; });
  EXPECT_EQ(cancelled.Outcome, eServerCheckOutcome::Cancelled);
  EXPECT_LT(cancelled.ElapsedMs, 3000);

  // 0 and 65536 lie just outside the valid ports 1 to 65535. No attempts means the port is refused
  // before the network is touched.
  for (int bad : {0, -1, 65536}) {
    const sServerCheckResult result = CheckDicomServer(Request(bad, "DCMPRINTSRV", 30000));
    EXPECT_EQ(result.Outcome, eServerCheckOutcome::NotChecked);
    EXPECT_EQ(result.Attempts, 0);
  }
}

}  // namespace
