// The round-trip time's unit and arithmetic, with a counter of the test's own: this program
// defines the system timers itself (so the platform's clock is not linked in) and hands
// PingHost the counter readings of each case. The echo itself is real, on loopback in a
// private network namespace.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

#include "kelvaro/server/ping.h"
#include "platform/clock.h"
#include "tests/support/net_namespace.h"

namespace {

uint64_t fakeFrequency = 0;
std::deque<int64_t> fakeReadings;
int readingsTaken = 0;

}  // namespace

namespace platform {

bool CounterFrequency(uint64_t& ticksPerSecond) {
  ticksPerSecond = fakeFrequency;
  return true;
}

int64_t CounterNow() {
  ++readingsTaken;
  if (fakeReadings.empty()) return 0;
  const int64_t value = fakeReadings.front();
  fakeReadings.pop_front();
  return value;
}

uint32_t TickCountMs() { return 0; }

}  // namespace platform

namespace {

TEST(PingHost, RoundTripIsWholeMillisecondsOfTheCounter) {
  kvtest::PrivateNetwork net;
  std::string why;
  if (!net.Enter(why)) GTEST_SKIP() << why;
  if (!kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
  struct Case {
    uint64_t frequency;
    int64_t t0;
    int64_t t1;
    int expectedMs;
  };
  const Case cases[] = {
      {1000, 0, 7, 7},                                     // a millisecond counter
      {3000000, 1000000000000, 1000000000000 + 7499999, 2499},  // 2499.9997 ms: truncated
      {1000000000, 5, 5 + 999999, 0},                      // the same millisecond
      {10000000, 0, 3000000000, 300000},                   // 300 s: (t1 - t0) * 1000 needs 64 bits
      {2400000000, -2400000000, 2400000000, 2000},         // readings below zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " ticks per second");
    CurrentEchoSession() = EchoSession();  // the frequency is read at the first call
    fakeFrequency = c.frequency;
    fakeReadings = {c.t0, c.t1};
    readingsTaken = 0;
    PingResult result;
    result.RoundTripMs = -1;
    ASSERT_TRUE(PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize)) << "last error " << PingLastError();
    EXPECT_EQ(readingsTaken, 2) << "one reading before the send, one after the receive";
    EXPECT_EQ(result.RoundTripMs, c.expectedMs);
    EXPECT_EQ(CurrentEchoSession().counterFrequency, c.frequency);

    fakeReadings = {c.t0, c.t1};
    std::string message;
    ASSERT_TRUE(PingPrinter("127.0.0.1", message));
    EXPECT_EQ(message, "SUCCESS!\n\n'127.0.0.1' successfully pinged.\nResponse time was " +
                           std::to_string(c.expectedMs) + "ms.");
  }
}

}  // namespace
