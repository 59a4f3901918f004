// The ICMP echo test on the real network stack. Every test that sends
// runs in a private network namespace of its own (only lo, no routes), so that
// nothing leaves the machine, no other program's echo traffic reaches our socket,
// and the namespace's ICMP counters tell what was sent.
#include <arpa/inet.h>
#include <errno.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro/server/icmp_echo.h"
#include "kelvaro/server/ping.h"
#include "platform/clock.h"
#include "platform/icmp_socket.h"
#include "tests/support/net_namespace.h"

using kvtest::IcmpCounter;
using kvtest::PrivateNetwork;

namespace {

#define ENTER_PRIVATE_NETWORK(net)                     \
  do {                                                 \
    std::string why_;                                  \
    if (!(net).Enter(why_)) GTEST_SKIP() << why_;      \
  } while (0)

#define REQUIRE_ICMP_SOCKET()                                   \
  do {                                                          \
    std::string why_;                                           \
    if (!kvtest::CanOpenIcmpSocket(why_)) GTEST_SKIP() << why_; \
  } while (0)

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// A "small" round trip: loopback answers within microseconds, but a loaded machine
// (parallel tests under the sanitizers) may not schedule us for a while; anything
// far below the 5-second timeout shows the reply was not waited for.
constexpr int kSmallRoundTripMs = 1000;

const std::regex kSuccessText(R"(SUCCESS!\n\n'([^']*)' successfully pinged\.\nResponse time was (\d+)ms\.)");

uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

TEST(PingHost, LoopbackAddressAnswersWithSmallRoundTrip) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  REQUIRE_ICMP_SOCKET();
  const int64_t sentBefore = IcmpCounter("OutEchos");
  PingResult result;
  result.RoundTripMs = -1;
  ASSERT_TRUE(PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize)) << "last error " << PingLastError();
  EXPECT_EQ(result.ReplyAddress, Loopback());
  EXPECT_GE(result.RoundTripMs, 0);
  EXPECT_LT(result.RoundTripMs, kSmallRoundTripMs);
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore + 1) << "exactly one echo request";

  const EchoSession& session = CurrentEchoSession();
  EXPECT_TRUE(session.initialised);
  EXPECT_TRUE(session.ready);
  EXPECT_EQ(session.counterFrequency, 1000000000u);  // steady_clock ticks in nanoseconds
}

TEST(PingHost, SendsTheEchoRequestOfTheDataModel) {
  // A second raw socket without a filter sees every ICMP message of the namespace,
  // among them the request PingHost sends.
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  const int watcher = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (watcher < 0) GTEST_SKIP() << "a raw ICMP socket needs root or CAP_NET_RAW (" << std::strerror(errno) << ")";
  const uint32_t before = platform::TickCountMs();
  PingResult result;
  const bool ok = PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize);
  const uint32_t after = platform::TickCountMs();
  EXPECT_TRUE(ok) << "last error " << PingLastError();
  bool sawRequest = false;
  uint8_t buffer[1024];
  ssize_t n;
  while ((n = recv(watcher, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    const size_t header = (buffer[0] & 0x0F) * 4u;
    if (buffer[header] != 8) continue;  // the reply
    sawRequest = true;
    ASSERT_EQ(static_cast<size_t>(n), header + 44) << "32 data bytes + 12";
    const uint8_t* icmp = buffer + header;
    EXPECT_EQ(icmp[1], 0);
    EXPECT_EQ(InternetChecksum(icmp, 44), 0) << "a valid checksum";
    EXPECT_EQ(ReadIdentifier(icmp), static_cast<uint16_t>(getpid() & 0xFFFF));
    EXPECT_EQ(icmp[6], 0);
    EXPECT_EQ(icmp[7], 0);
    uint32_t timestamp;
    std::memcpy(&timestamp, icmp + 8, 4);
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);
    for (size_t i = 12; i < 44; ++i) EXPECT_EQ(icmp[i], 'E');
  }
  close(watcher);
  EXPECT_TRUE(sawRequest);
}

TEST(PingPrinter, LoopbackAddressGivesTheSuccessText) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  REQUIRE_ICMP_SOCKET();
  std::string message;
  ASSERT_TRUE(PingPrinter("127.0.0.1", message)) << message;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(message, m, kSuccessText)) << message;
  EXPECT_EQ(m[1].str(), "127.0.0.1");
  EXPECT_LT(std::stoi(m[2].str()), kSmallRoundTripMs);
  EXPECT_EQ(message, "SUCCESS!\n\n'127.0.0.1' successfully pinged.\nResponse time was " + m[2].str() + "ms.");
}

TEST(PingPrinter, LocalhostResolvesAndAnswers) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  REQUIRE_ICMP_SOCKET();
  PingResult result;
  ASSERT_TRUE(PingHost("localhost", result, kPingTimeoutMs, kPingDataSize)) << "last error " << PingLastError();
  EXPECT_EQ(result.ReplyAddress, Loopback());
  EXPECT_LT(result.RoundTripMs, kSmallRoundTripMs);

  std::string message;
  ASSERT_TRUE(PingPrinter("localhost", message)) << message;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(message, m, kSuccessText)) << message;
  EXPECT_EQ(m[1].str(), "localhost");  // the host as typed, not its address
  EXPECT_LT(std::stoi(m[2].str()), kSmallRoundTripMs);
}

// Why a name lookup made in the private namespace could still leave the machine: a
// service outside the namespace that the C library asks over a local socket (the name
// service cache daemon, or systemd-resolved through the "resolve" module of the hosts
// line). Empty when the lookup stays inside.
std::string LookupCanLeaveTheNamespace() {
  for (const char* socket : {"/var/run/nscd/socket", "/run/nscd/socket"}) {
    if (access(socket, F_OK) == 0) return std::string("the name service cache daemon answers at ") + socket;
  }
  std::ifstream nsswitch("/etc/nsswitch.conf");
  std::string line;
  while (std::getline(nsswitch, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "hosts:") continue;
    while (words >> word) {
      if (word == "resolve") return "the hosts line of /etc/nsswitch.conf asks systemd-resolved (\"resolve\")";
    }
  }
  return "";
}

TEST(PingPrinter, NameThatDoesNotResolveFailsAtOnce) {
  // In the private namespace there is no route to any name server: the resolver's
  // query cannot be sent and it gives up at once. No query leaves the machine.
  const std::string leak = LookupCanLeaveTheNamespace();
  if (!leak.empty()) GTEST_SKIP() << "the lookup could be forwarded outside the namespace: " << leak;
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  REQUIRE_ICMP_SOCKET();
  const int64_t sentBefore = IcmpCounter("OutEchos");
  const auto start = std::chrono::steady_clock::now();
  std::string message;
  SetPingLastError(0);
  EXPECT_FALSE(PingPrinter("kelvaro-test-no-such-host.invalid", message));
  EXPECT_LT(ElapsedMs(start), 2000) << "no waiting for an answer";
  EXPECT_EQ(message, "FAILED!\n\nPing to 'kelvaro-test-no-such-host.invalid' failed.");
  EXPECT_NE(PingLastError(), 0);
  EXPECT_NE(PingLastError(), kPingErrorTimedOut);
  EXPECT_NE(PingLastError(), kPingErrorUnexpected);
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore) << "nothing may be sent";
}

TEST(PingHost, DataSizeBelow8FailsWithoutSending) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  REQUIRE_ICMP_SOCKET();
  const int64_t sentBefore = IcmpCounter("OutEchos");
  ASSERT_GE(sentBefore, 0);
  PingResult result;
  SetPingLastError(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PingHost("127.0.0.1", result, 2000, 7));
  EXPECT_LT(ElapsedMs(start), 1000);
  EXPECT_EQ(PingLastError(), kPingErrorNoBufferSpace);
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore) << "nothing may be sent";

  // 8 is the smallest size that is sent.
  EXPECT_TRUE(PingHost("127.0.0.1", result, kPingTimeoutMs, 8)) << "last error " << PingLastError();
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore + 1);
}

// A host that does not answer: 127.0.0.1 in a namespace that ignores echo requests.
class SilentHost : public ::testing::Test {
 protected:
  void SetUp() override {
    outsideSetting_ = kvtest::ReadSysctl("net/ipv4/icmp_echo_ignore_all");
    std::string why;
    if (!net_->Enter(why)) GTEST_SKIP() << why;
    if (!kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
    ASSERT_TRUE(net_->SetSysctl("net/ipv4/icmp_echo_ignore_all", "1", why)) << why;
  }
  void TearDown() override {
    net_.reset();  // back in the machine's namespace
    // The machine's own setting is untouched.
    EXPECT_EQ(kvtest::ReadSysctl("net/ipv4/icmp_echo_ignore_all"), outsideSetting_);
  }
  std::unique_ptr<PrivateNetwork> net_ = std::make_unique<PrivateNetwork>();
  std::string outsideSetting_;
};

TEST_F(SilentHost, FailsAfterTheTimeoutNamingTheAddressAsTyped) {
  const int64_t sentBefore = IcmpCounter("OutEchos");
  std::string message;
  SetPingLastError(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PingPrinter("127.0.0.1", message, 400));
  const int64_t elapsed = ElapsedMs(start);
  EXPECT_GE(elapsed, 400);
  EXPECT_LT(elapsed, 400 + 2000);
  EXPECT_EQ(message, "FAILED!\n\nPing to '127.0.0.1' failed.");
  EXPECT_EQ(PingLastError(), kPingErrorTimedOut);
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore + 1) << "the request was sent";
  EXPECT_EQ(IcmpCounter("OutEchoReps"), 0) << "and not answered";
}

TEST_F(SilentHost, EveryCallerWaitsFiveSeconds) {
  EXPECT_EQ(kPingTimeoutMs, 5000);
  std::string message;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PingPrinter("127.0.0.1", message));  // the default timeout
  const int64_t elapsed = ElapsedMs(start);
  EXPECT_GE(elapsed, 5000);
  EXPECT_LT(elapsed, 5000 + 2000);
  EXPECT_EQ(message, "FAILED!\n\nPing to '127.0.0.1' failed.");
  EXPECT_EQ(PingLastError(), kPingErrorTimedOut);
}

TEST(PingHost, FailedFirstInitialisationIsNotRetried) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  REQUIRE_ICMP_SOCKET();
  EchoSession& session = CurrentEchoSession();
  const EchoSession saved = session;
  session.initialised = true;
  session.ready = false;
  const int64_t sentBefore = IcmpCounter("OutEchos");
  PingResult result;
  EXPECT_FALSE(PingHost("127.0.0.1", result, 1000, kPingDataSize));
  EXPECT_FALSE(PingHost("127.0.0.1", result, 1000, kPingDataSize));
  EXPECT_TRUE(session.initialised);
  EXPECT_FALSE(session.ready);
  EXPECT_EQ(IcmpCounter("OutEchos"), sentBefore);
  session = saved;
}

TEST(IcmpSocket, RawSocketKeepsOutOnlyItsOwnRequests) {
  // A Linux raw ICMP socket also receives the echo requests it sends to a loopback
  // address; the filter keeps out those with our identifier, so the first datagram read
  // is the reply. Any other datagram, even another program's request, still arrives.
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  platform::IcmpSocket socket;
  int error = 0;
  if (!socket.Open(error, platform::IcmpSocket::Mode::RawOnly)) {
    GTEST_SKIP() << "a raw ICMP socket needs root or CAP_NET_RAW (" << std::strerror(error) << ")";
  }
  ASSERT_EQ(socket.kind(), platform::IcmpSocket::Kind::Raw);
  const uint16_t ours = 0x1234;
  ASSERT_TRUE(socket.IgnoreOwnRequests(ours, error)) << std::strerror(error);
  auto next = [&]() {
    uint8_t buffer[1024];
    size_t received = 0;
    uint32_t from = 0;
    if (socket.WaitReadable(1000, error) != platform::IcmpSocket::WaitResult::Readable) {
      ADD_FAILURE() << "nothing arrived";
      return std::make_pair(uint8_t{255}, uint16_t{0});
    }
    EXPECT_TRUE(socket.Receive(buffer, sizeof buffer, received, from, error));
    EXPECT_GE(received, 28u);
    EXPECT_EQ(from, Loopback());
    const size_t header = (buffer[0] & 0x0F) * 4u;
    return std::make_pair(buffer[header], ReadIdentifier(buffer + header));
  };
  for (int i = 0; i < 2; ++i) {
    const std::vector<uint8_t> request = BuildEchoRequest(ours, 0, 8);
    ASSERT_TRUE(socket.SendTo(request.data(), request.size(), Loopback(), error)) << std::strerror(error);
    EXPECT_EQ(next(), std::make_pair(uint8_t{0}, ours)) << "an echo reply, never our own request";
  }
  const uint16_t other = 0x4321;
  const std::vector<uint8_t> request = BuildEchoRequest(other, 0, 8);
  ASSERT_TRUE(socket.SendTo(request.data(), request.size(), Loopback(), error)) << std::strerror(error);
  EXPECT_EQ(next(), std::make_pair(uint8_t{8}, other)) << "a request with another identifier passes";
  EXPECT_EQ(next(), std::make_pair(uint8_t{0}, other));
  EXPECT_EQ(socket.WaitReadable(100, error), platform::IcmpSocket::WaitResult::TimedOut);
}

// Drops CAP_NET_RAW from the calling process (effective, permitted, inheritable).
bool DropNetRaw() {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned index = CAP_NET_RAW / 32;
  const uint32_t bit = 1u << (CAP_NET_RAW % 32);
  data[index].effective &= ~bit;
  data[index].permitted &= ~bit;
  data[index].inheritable &= ~bit;
  return syscall(SYS_capset, &header, data) == 0;
}

TEST(PingHost, DatagramSocketServesWithoutTheRawRight) {
  // A child process in its own namespace gives up CAP_NET_RAW and allows its groups
  // the datagram ICMP socket (net.ipv4.ping_group_range of that namespace only).
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    auto report = [&](int code, const std::string& text) {
      (void)!write(pipeFds[1], text.data(), text.size());
      _exit(code);
    };
    PrivateNetwork net;
    std::string why;
    if (!net.Enter(why)) report(77, why);
    if (!net.SetSysctl("net/ipv4/ping_group_range", "0\t2147483647", why)) report(77, why);
    if (!DropNetRaw()) report(77, std::string("cannot drop CAP_NET_RAW: ") + std::strerror(errno));
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (raw >= 0) report(1, "a raw socket could still be opened without CAP_NET_RAW");
    platform::IcmpSocket probe;
    int error = 0;
    if (!probe.Open(error)) report(1, std::string("no ICMP socket at all: ") + std::strerror(error));
    if (probe.kind() != platform::IcmpSocket::Kind::Datagram) report(1, "not the datagram socket");
    probe.Close();
    PingResult result;
    if (!PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize)) {
      report(1, "PingHost failed with " + std::to_string(PingLastError()));
    }
    if (result.ReplyAddress != Loopback() || result.RoundTripMs < 0 || result.RoundTripMs >= kSmallRoundTripMs) {
      report(1, "unexpected result " + std::to_string(result.RoundTripMs) + "ms");
    }
    std::string message;
    if (!PingPrinter("localhost", message)) report(1, message);
    report(0, message);
  }
  close(pipeFds[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << text;
  ASSERT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_TRUE(std::regex_match(text, kSuccessText)) << text;
}

// Runs body in a child process in a private namespace of its own, allowed the datagram
// ICMP socket and without CAP_NET_RAW. setup runs in the namespace before the right is
// dropped. body answers an exit code (0 passed, 77 skipped) and a text for the failure.
struct ChildOutcome {
  int code = -1;
  std::string text;
};
ChildOutcome RunWithoutRawRight(const std::function<bool(std::string&)>& setup,
                                const std::function<int(std::string&)>& body) {
  ChildOutcome outcome;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return outcome;
  const pid_t child = fork();
  if (child < 0) return outcome;
  if (child == 0) {
    close(pipeFds[0]);
    auto report = [&](int code, const std::string& text) {
      (void)!write(pipeFds[1], text.data(), text.size());
      _exit(code);
    };
    PrivateNetwork net;
    std::string why;
    if (!net.Enter(why)) report(77, why);
    if (!net.SetSysctl("net/ipv4/ping_group_range", "0\t2147483647", why)) report(77, why);
    if (!setup(why)) report(77, why);
    if (!DropNetRaw()) report(77, std::string("cannot drop CAP_NET_RAW: ") + std::strerror(errno));
    platform::IcmpSocket probe;
    int error = 0;
    if (!probe.Open(error) || probe.kind() != platform::IcmpSocket::Kind::Datagram) report(1, "not the datagram socket");
    probe.Close();
    std::string text;
    const int code = body(text);
    report(code, text);
  }
  close(pipeFds[1]);
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// 127.0.0.1 answers echo requests with an ICMP "host unreachable": the first datagram
// is not the reply, and the test ends at once with 59 instead of waiting for the timeout.
TEST(PingHost, IcmpErrorEndsThePingAtOnceOnTheRawSocket) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  platform::IcmpSocket probe;
  int error = 0;
  if (!probe.Open(error, platform::IcmpSocket::Mode::RawOnly)) {
    GTEST_SKIP() << "a raw ICMP socket needs root or CAP_NET_RAW (" << std::strerror(error) << ")";
  }
  probe.Close();
  std::string why;
  if (!kvtest::RejectLoopbackEchoRequests(why)) GTEST_SKIP() << why;
  const int64_t unreachableBefore = IcmpCounter("InDestUnreachs");
  PingResult result;
  SetPingLastError(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize));
  const int64_t elapsed = ElapsedMs(start);
  EXPECT_EQ(PingLastError(), kPingErrorUnexpected);
  EXPECT_LT(elapsed, 1000) << "no wait for the timeout";
  EXPECT_EQ(IcmpCounter("InDestUnreachs"), unreachableBefore + 1) << "the reject rule answered";
  std::string message;
  EXPECT_FALSE(PingPrinter("127.0.0.1", message));
  EXPECT_EQ(message, "FAILED!\n\nPing to '127.0.0.1' failed.");
}

TEST(PingHost, IcmpErrorEndsThePingAtOnceOnTheDatagramSocket) {
  const ChildOutcome outcome = RunWithoutRawRight(
      [](std::string& why) { return kvtest::RejectLoopbackEchoRequests(why); },
      [](std::string& text) {
        PingResult result;
        SetPingLastError(0);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize);
        const int64_t elapsed = ElapsedMs(start);
        text = "result " + std::to_string(ok) + ", last error " + std::to_string(PingLastError()) + ", " +
               std::to_string(elapsed) + " ms";
        return !ok && PingLastError() == kPingErrorUnexpected && elapsed < 1000 ? 0 : 1;
      });
  if (outcome.code == 77) GTEST_SKIP() << outcome.text;
  EXPECT_EQ(outcome.code, 0) << outcome.text;
}

// A host of the test's own: 127.0.0.1 in a namespace whose kernel ignores echo
// requests, answered instead by a thread with a raw socket that first sends another
// datagram (an echo reply with another identifier) and then the true reply.
TEST(PingHost, OnlyTheFirstDatagramIsExamined) {
  PrivateNetwork net;
  ENTER_PRIVATE_NETWORK(net);
  std::string why;
  ASSERT_TRUE(net.SetSysctl("net/ipv4/icmp_echo_ignore_all", "1", why)) << why;
  const int responder = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (responder < 0) GTEST_SKIP() << "a raw ICMP socket needs root or CAP_NET_RAW (" << std::strerror(errno) << ")";
  std::thread answer([responder] {
    uint8_t buffer[1024];
    for (int i = 0; i < 20; ++i) {
      pollfd entry{responder, POLLIN, 0};
      if (poll(&entry, 1, 5000) <= 0) break;
      const ssize_t n = recv(responder, buffer, sizeof buffer, 0);
      if (n < 28) continue;
      const size_t header = (buffer[0] & 0x0F) * 4u;
      if (buffer[header] != kIcmpEchoRequest) continue;
      std::vector<uint8_t> reply(buffer + header, buffer + n);
      reply[0] = kIcmpEchoReply;
      std::vector<uint8_t> other = reply;
      other[4] ^= 0xFF;  // another identifier
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      for (std::vector<uint8_t>* message : {&other, &reply}) {
        (*message)[2] = (*message)[3] = 0;
        const uint16_t checksum = InternetChecksum(message->data(), message->size());
        std::memcpy(message->data() + 2, &checksum, 2);
        sendto(responder, message->data(), message->size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      }
      return;
    }
  });
  PingResult result;
  SetPingLastError(0);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = PingHost("127.0.0.1", result, kPingTimeoutMs, kPingDataSize);
  const int64_t elapsed = ElapsedMs(start);
  answer.join();
  close(responder);
  EXPECT_FALSE(ok) << "the true reply came second and must not count";
  EXPECT_EQ(PingLastError(), kPingErrorUnexpected);
  EXPECT_LT(elapsed, 1000);
  EXPECT_GE(IcmpCounter("InEchoReps"), 2) << "both datagrams arrived";
}

}  // namespace
