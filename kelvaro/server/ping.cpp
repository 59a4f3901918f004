#include "kelvaro/server/ping.h"

#include <unistd.h>

#include <vector>

#include "kelvaro/server/icmp_echo.h"
#include "platform/clock.h"
#include "platform/icmp_socket.h"

namespace {

thread_local int lastError = 0;

constexpr size_t kReceiveBufferSize = 1024;

}  // namespace

int PingLastError() { return lastError; }
void SetPingLastError(int code) { lastError = code; }

EchoSession& CurrentEchoSession() {
  static EchoSession session;
  return session;
}

bool PingHost(const std::string& host, PingResult& result, int timeoutMs, int dataSize) {
  // 1. The message must hold at least the 8-byte echo header's worth of data.
  if (dataSize < 8) {
    SetPingLastError(kPingErrorNoBufferSpace);
    return false;
  }

  // 2. One-time start; a failed start is not retried.
  EchoSession& session = CurrentEchoSession();
  if (!session.initialised) {
    session.initialised = true;
    uint64_t frequency = 0;
    const bool started = platform::StartSocketLibrary();
    const bool counter = platform::CounterFrequency(frequency);
    session.counterFrequency = frequency;
    session.ready = started && counter && frequency != 0;
  }
  if (!session.ready) return false;

  // 3. The destination: a dotted address as it is, otherwise the first address of
  // the name's resolution.
  uint32_t destination = 0;
  if (!platform::ParseDottedIPv4(host, destination)) {
    int error = 0;
    if (!platform::ResolveHostIPv4(host, destination, error)) {
      SetPingLastError(error);
      return false;
    }
  }

  // 4. The socket; closed by its destructor on every path.
  platform::IcmpSocket socket;
  int error = 0;
  if (!socket.Open(error)) {
    SetPingLastError(error);
    return false;
  }

  // 5. The request. The datagram socket's kernel writes its own identifier into the
  // message, so the reply is checked against that one.
  const uint16_t identifier = socket.kind() == platform::IcmpSocket::Kind::Datagram
                                  ? socket.KernelIdentifier()
                                  : static_cast<uint16_t>(getpid() & 0xFFFF);
  if (!socket.IgnoreOwnRequests(identifier, error)) {
    SetPingLastError(error);
    return false;
  }
  const std::vector<uint8_t> request =
      BuildEchoRequest(identifier, platform::TickCountMs(), static_cast<size_t>(dataSize));

  // 6. Send.
  const int64_t t0 = platform::CounterNow();
  if (!socket.SendTo(request.data(), request.size(), destination, error)) {
    SetPingLastError(error);
    return false;
  }

  // 7. Wait for the reply.
  switch (socket.WaitReadable(timeoutMs, error)) {
    case platform::IcmpSocket::WaitResult::Failed:
      SetPingLastError(error);
      return false;
    case platform::IcmpSocket::WaitResult::TimedOut:
      SetPingLastError(kPingErrorTimedOut);
      return false;
    case platform::IcmpSocket::WaitResult::Readable:
      break;
  }

  // 8. Receive the first datagram.
  std::vector<uint8_t> reply(kReceiveBufferSize);
  size_t received = 0;
  uint32_t sender = 0;
  if (!socket.Receive(reply.data(), reply.size(), received, sender, error)) {
    SetPingLastError(error);
    return false;
  }
  const int64_t t1 = platform::CounterNow();

  // 9. Only this datagram counts.
  if (!IsMatchingEchoReply(reply.data(), received, identifier, socket.ReceivesIpHeader())) {
    SetPingLastError(kPingErrorUnexpected);
    return false;
  }

  // 10. The round trip in whole milliseconds, truncated.
  result.RoundTripMs = static_cast<int>((t1 - t0) * 1000 / static_cast<int64_t>(session.counterFrequency));
  result.ReplyAddress = sender;
  return true;
}

bool PingPrinter(const std::string& host, std::string& message, int timeoutMs, PingResult* answer) {
  PingResult result;
  const bool ok = PingHost(host, result, timeoutMs, kPingDataSize);
  if (answer) *answer = result;
  if (ok) {
    message = "SUCCESS!\n\n'" + host + "' successfully pinged.\nResponse time was " +
              std::to_string(result.RoundTripMs) + "ms.";
  } else {
    message = "FAILED!\n\nPing to '" + host + "' failed.";
  }
  return ok;
}
