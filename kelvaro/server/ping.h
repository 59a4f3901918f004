// The ICMP echo test: PingHost sends one echo request and waits for the
// matching reply; PingPrinter wraps it with the size and timeout every caller uses
// and builds the text shown to the user.
#pragma once

#include <cstdint>
#include <string>

// The last-error codes PingHost leaves for its caller (per thread, like errno).
constexpr int kPingErrorNoBufferSpace = 10055;  // dataSize below 8
constexpr int kPingErrorTimedOut = 10060;       // no datagram arrived in time
constexpr int kPingErrorUnexpected = 59;        // the datagram was not a matching echo reply

// The calling thread's last-error code of the echo test. Besides the three codes
// above it holds the errno left by a socket call that failed, or the (negative)
// getaddrinfo code of a failed name resolution. Callers do not show these codes.
int PingLastError();
void SetPingLastError(int code);

// The one-time initialisation of the echo test, shared by the whole process.
struct EchoSession {
  bool initialised = false;       // the initialisation has been attempted
  bool ready = false;             // outcome of that attempt
  uint64_t counterFrequency = 0;  // ticks per second of the high-resolution counter
};
// The process's session (created on first use; not locked: one thread uses it).
EchoSession& CurrentEchoSession();

struct PingResult {
  uint32_t ReplyAddress = 0;  // IPv4 address of the reply's sender, network byte order
  int RoundTripMs = 0;        // whole milliseconds
};

constexpr int kPingTimeoutMs = 5000;
constexpr int kPingDataSize = 32;

// Sends one ICMP echo request of dataSize + 12 bytes to host (a dotted IPv4 address
// or a host name) and waits at most timeoutMs for the reply. Only the first datagram
// that arrives is examined. True and result filled when it is the matching echo
// reply; otherwise false with PingLastError() set as described above.
bool PingHost(const std::string& host, PingResult& result, int timeoutMs, int dataSize);

// PingHost(host, result, timeoutMs, 32). message: "SUCCESS!\n\n'<host>' successfully
// pinged.\nResponse time was <ms>ms." or "FAILED!\n\nPing to '<host>' failed.", with
// host as typed (its bytes unchanged). Every caller uses the default timeout of
// 5000 ms; tests pass a shorter one. result, when given, receives PingHost's result.
bool PingPrinter(const std::string& host, std::string& message, int timeoutMs = kPingTimeoutMs,
                 PingResult* result = nullptr);
