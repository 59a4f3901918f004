// The echo and the test print against servers that misbehave: a relay of the test's own in front
// of the toolkit's print service (dcmprscp), on loopback, that stalls after a PDU header, stalls in
// the middle of a PDU, trickles, closes at once or at the print, aborts, or answers the echo with
// another status. Each ends within its limit plus a second, worded by what happened; a cancel ends
// the wait within a second.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>

#include "kelvaro/dicomcheck/server_check.h"
#include "kelvaro/dicomprint/test_print.h"
#include "tests/support/hostile_peer.h"
#include "tests/support/print_service.h"

namespace {

using namespace kelvaro;
using namespace kelvaro::dicomprint;
using kvtest::eHostile;
using Clock = std::chrono::steady_clock;

// EchoRequest turns this into whole seconds for the attempt timeout, so it must stay a multiple of
// 1000: 2000 gives 2, while 2500 would also give 2 and leave the two limits apart. The echo texts
// in kCases spell the 2 seconds out and have to change with it.
constexpr int kEchoLimitMs = 2000;   // kelvaroctl echo --timeout 2
constexpr int kPrintLimitMs = 1000;  // kelvaroctl print-test --timeout 1

// Measured on the steady clock, so that a change of the system time during a run can't lengthen or
// shorten the result.
int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The server check as kelvaroctl echo --timeout 2 makes it.
sServerCheckRequest EchoRequest(int port) {
  sServerCheckRequest request;
  request.Port = port;
  request.CalledAETitle = "LASER1";
  // The total and the attempt limit are the same 2 seconds, so a stalled first attempt uses up the
  // whole time; the expected texts rely on this with "(1 attempt)".
  request.TotalTimeoutMs = kEchoLimitMs;
  request.AttemptTimeoutSeconds = kEchoLimitMs / 1000;
  return request;
}

sTestPrintRequest PrintRequest(int port) {
  sConfiguration c;
  c.Port = port;
  c.MediumType = 1;
  c.Layout.PageSize = "14INX17IN";
  sPrinter laser;
  laser.PrinterAETitle = "LASER1";
  sTestPrintRequest request = TestPrintRequestFor(c, laser);
  // Kept apart from the configuration, so the cancel test can take the same request and replace
  // only this limit.
  request.AnswerTimeoutMs = kPrintLimitMs;
  return request;
}

struct sHostileCase {
  eHostile How;
  bool Echo;           // the echo; otherwise the test print
  // Matters only in the EchoStatus rows; the others carry 0, which is still handed to the peer.
  std::uint16_t EchoStatus;
  // PORT stands for the peer's port, known only at run time. Dots and parentheses of the message
  // need escaping, and since '.' doesn't match a line break, a row that shortens the text with
  // ".*" still writes its "\n\n" out.
  const char* Wording;  // a regular expression the whole message must match
};

// Builds the test's name from its row. GoogleTest needs these names to be unique, and the three
// EchoStatus rows differ only in their status, so it is appended in decimal: 0xB600 becomes 46592.
std::string Name(const sHostileCase& c) {
  std::string name = std::string(c.Echo ? "echo " : "print ") + kvtest::HostileName(c.How);
  if (c.How == eHostile::EchoStatus) name += " " + std::to_string(c.EchoStatus);
  for (char& ch : name) {
    // The cast is needed because std::isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

class HostilePeers : public ::testing::TestWithParam<sHostileCase> {
 protected:
  static void SetUpTestSuite() { OFLog::configure(OFLogger::FATAL_LOG_LEVEL); }
};

TEST_P(HostilePeers, EndsWithinItsLimitWithItsOwnWording) {
  const sHostileCase& c = GetParam();
  kvtest::PrintService service;
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  // The requests below go to the peer's port, not the service's. Declared after the service, the
  // peer is destroyed before the service it relays to.
  kvtest::HostilePeer peer(c.How, service.port(), c.EchoStatus);
  ASSERT_GT(peer.port(), 0);

  // Taken once both servers are up, so their start doesn't count against the limit.
  const Clock::time_point start = Clock::now();
  std::string message;
  if (c.Echo) {
    const sServerCheckRequest request = EchoRequest(peer.port());
    message = ServerCheckMessage(request, CheckDicomServer(request));
  } else {
    const sTestPrintRequest request = PrintRequest(peer.port());
    message = TestPrintSummary(request, RunTestPrint(request));
  }
  // Read before the texts are compared, so the regular expressions add nothing to the measured
  // time.
  const int took = MsSince(start);
  const int limit = c.Echo ? kEchoLimitMs : kPrintLimitMs;
  // An echo must end in under 3000 ms, a print in under 2000 ms, however many steps it got
  // through.
  EXPECT_LT(took, limit + 1000) << message;
  const std::string port = std::to_string(peer.port());
  // The port is digits only, so it can go into the pattern without escaping.
  const std::string expected = std::regex_replace(c.Wording, std::regex("PORT"), port);
  EXPECT_TRUE(std::regex_match(message, std::regex(expected))) << message << "\ndoes not match\n" << expected;
}

// Texts are matched whole; "\\d+" stands for byte counts that depend on the service's answer.
const sHostileCase kCases[] = {
    {eHostile::StallAfterHeader, true, 0,
     "The DICOM MORVIDA server did not answer\\.\n\nNo answer to a verification request \\(C-ECHO\\) to 'LASER1' "
     "on 127\\.0\\.0\\.1, port PORT within 2\\.\\d seconds \\(1 attempt\\); the last one: the answer stopped after "
     "its header \\(6 of its \\d+ bytes\\): no complete answer within 2 seconds\\."},
    {eHostile::StallMidPdu, true, 0,
     "The DICOM MORVIDA server did not answer\\.\n\nNo answer to a verification request \\(C-ECHO\\) to 'LASER1' "
     "on 127\\.0\\.0\\.1, port PORT within 2\\.\\d seconds \\(1 attempt\\); the last one: the answer stopped after "
     "\\d+ of its \\d+ bytes: no complete answer within 2 seconds\\."},
    {eHostile::Trickle, true, 0,
     "The DICOM MORVIDA server did not answer\\.\n\nNo answer to a verification request \\(C-ECHO\\) to 'LASER1' "
     "on 127\\.0\\.0\\.1, port PORT within 2\\.\\d seconds \\(1 attempt\\); the last one: the answer came too "
     "slowly: \\d bytes of its header within 2 seconds\\."},
    {eHostile::CloseAtOnce, true, 0,
     "The DICOM MORVIDA server closed the connection at step 1 of 3, the association request\\.\n\nThe connection "
     "to 'LASER1' on 127\\.0\\.0\\.1, port PORT was closed by the server without an answer\\."},
    {eHostile::EchoStatus, true, 0xB600,
     "The DICOM MORVIDA server answered with the warning status 0xB600\\.\n\nThe association was accepted, and the "
     "verification request \\(C-ECHO\\) to 'LASER1' on 127\\.0\\.0\\.1, port PORT was answered after \\d\\.\\d "
     "seconds with the warning status 0xB600 instead of success \\(0x0000\\)\\."},
    {eHostile::EchoStatus, true, 0xFF00,
     "The DICOM MORVIDA server answered with the pending status 0xFF00\\.\n\n.* with the pending status 0xFF00 "
     "instead of success \\(0x0000\\)\\."},
    {eHostile::EchoStatus, true, 0x0110,
     "The DICOM MORVIDA server answered with the failure status 0x0110\\.\n\n.*"},
    {eHostile::StallAfterHeader, false, 0,
     "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port PORT got no answer at step 1, Association: the "
     "answer stopped after its header \\(6 of its \\d+ bytes\\): no complete answer within 1 second\\."},
    {eHostile::StallMidPdu, false, 0,
     "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port PORT got no answer at step 1, Association: the "
     "answer stopped after \\d+ of its \\d+ bytes: no complete answer within 1 second\\."},
    {eHostile::Trickle, false, 0,
     "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port PORT got no answer at step 1, Association: the "
     "answer came too slowly: \\d bytes of its header within 1 second\\."},
    {eHostile::CloseAtOnce, false, 0,
     "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port PORT: the server closed the connection at step 1, "
     "Association\\."},
    {eHostile::CloseAtPrint, false, 0,
     "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port PORT: the server closed the connection at step 6, "
     "N-ACTION Print\\."},
    {eHostile::AbortAtFilmBox, false, 0,
     "The DICOM test print to 'LASER1' on 127\\.0\\.0\\.1, port PORT: the server aborted the association at step "
     "4, N-CREATE Basic Film Box \\(A-ABORT from the server itself \\(service user\\)\\)\\."},
};

// Each row of kCases becomes a test of its own. A second row with the same kind of request,
// misbehaviour and status would get a name already taken.
INSTANTIATE_TEST_SUITE_P(Table, HostilePeers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<sHostileCase>& info) { return Name(info.param); });

// A cancel while a stalled answer is awaited ends the wait within a second, with a long limit.
TEST(HostilePeerCancel, ACancelEndsTheWaitForAStalledAnswerWithinASecond) {
  // This test doesn't use the HostilePeers fixture, so it sets the log level itself.
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kvtest::PrintService service;
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  kvtest::HostilePeer peer(eHostile::StallMidPdu, service.port());
  constexpr int kCancelAfterMs = 300;

  sServerCheckRequest echo = EchoRequest(peer.port());
  // Both limits are raised far beyond the 1300 ms allowed below, so that only the cancel can end
  // the wait in time.
  echo.TotalTimeoutMs = 30000;
  echo.AttemptTimeoutSeconds = 30;
  Clock::time_point start = Clock::now();
  // The callback returns true to go on and false to cancel: true at 299 ms, false from 300 ms. It
  // holds start by reference.
  const sServerCheckResult checked = CheckDicomServer(echo, [&](int, int) { return MsSince(start) < kCancelAfterMs; });
  EXPECT_EQ(checked.Outcome, eServerCheckOutcome::Cancelled);
  EXPECT_LT(MsSince(start), kCancelAfterMs + 1000);

  sTestPrintRequest print = PrintRequest(peer.port());
  print.AnswerTimeoutMs = 30000;
  // Without this reset the print's callback would count from the echo's start, find the 300 ms
  // already over and cancel at its first call, before any answer had stalled.
  start = Clock::now();
  // Same convention as the echo's callback, though it is given the step instead of times; the step
  // is ignored here.
  const sTestPrintResult printed = RunTestPrint(print, [&](eTestPrintStep) { return MsSince(start) < kCancelAfterMs; });
  EXPECT_EQ(printed.Outcome, eTestPrintOutcome::Cancelled);
  EXPECT_LT(MsSince(start), kCancelAfterMs + 1000);
}

}  // namespace
