// The socket services of the ICMP echo test: address parsing and name
// resolution, and an ICMP socket that sends one echo request and receives the
// reply with a timeout.
//
// The socket is a raw IPv4 ICMP socket (root or CAP_NET_RAW). It receives every
// ICMP message for the machine, among them the errors (unreachable, time exceeded)
// about our request; a filter keeps out only our own echo requests, which a Linux
// raw socket would otherwise receive when they are sent to a loopback address.
// Where a raw socket may not be opened, the unprivileged datagram ICMP socket
// (allowed by net.ipv4.ping_group_range) serves: the kernel then picks the
// identifier, writes it into every echo message sent, delivers only the replies
// carrying it, and delivers the ICMP message without the IP header. The errors
// about its requests are queued for it (IP_RECVERR) and received as ICMP
// messages too, so that both kinds see the same datagrams.
//
// IPv4 addresses are uint32_t in network byte order (as in sin_addr). Error codes
// are errno values; a negative code from ResolveHostIPv4 is a getaddrinfo code.
// All sockets are opened close-on-exec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The socket library's start-up: nothing to start on Linux, always true.
bool StartSocketLibrary();

// Parses a dotted IPv4 address "a.b.c.d". False for anything else.
bool ParseDottedIPv4(const std::string& text, uint32_t& address);

// Resolves a host name to the first IPv4 address the resolver reports.
// On failure error is the getaddrinfo code (negative), or errno for EAI_SYSTEM.
bool ResolveHostIPv4(const std::string& name, uint32_t& address, int& error);

// "a.b.c.d".
std::string FormatIPv4(uint32_t address);

class IcmpSocket {
 public:
  enum class Kind { Closed, Raw, Datagram };
  // Auto: raw, and the datagram socket when raw sockets are not allowed.
  enum class Mode { Auto, RawOnly, DatagramOnly };
  enum class WaitResult { Readable, TimedOut, Failed };

  IcmpSocket() = default;
  ~IcmpSocket();
  IcmpSocket(const IcmpSocket&) = delete;
  IcmpSocket& operator=(const IcmpSocket&) = delete;

  // Opens the socket. On failure error is the errno of the socket that was tried
  // first (the raw one in Auto mode).
  bool Open(int& error, Mode mode = Mode::Auto);
  Kind kind() const { return kind_; }
  // True for the raw socket: every received datagram starts with its IPv4 header.
  bool ReceivesIpHeader() const { return kind_ == Kind::Raw; }
  // Datagram socket only: the identifier the kernel writes into bytes 4-5 of every
  // echo message sent, read as a 16-bit value in machine order (as the echo
  // message's checks read it). 0 for the raw socket, which sends what it is given.
  uint16_t KernelIdentifier() const { return kernelIdentifier_; }

  // Raw socket: from now on, drops the echo requests that carry identifier (our own,
  // looped back); every other datagram still arrives. Nothing to do for the datagram
  // socket.
  bool IgnoreOwnRequests(uint16_t identifier, int& error);

  // Sends one ICMP message (no IP header) to address. All of it or false.
  bool SendTo(const uint8_t* message, size_t size, uint32_t address, int& error);
  // Waits at most timeoutMs milliseconds until a datagram can be received.
  WaitResult WaitReadable(int timeoutMs, int& error);
  // Receives one datagram into buffer; a longer one is cut at capacity. On the
  // datagram socket an ICMP error about our request arrives as that ICMP message:
  // its type and code, four zero bytes, then the request it quotes; from is the
  // address that reported it.
  bool Receive(uint8_t* buffer, size_t capacity, size_t& received, uint32_t& from, int& error);
  void Close();

 private:
  bool ReceiveErrorReport(uint8_t* buffer, size_t capacity, size_t& received, uint32_t& from);

  int fd_ = -1;
  Kind kind_ = Kind::Closed;
  uint16_t kernelIdentifier_ = 0;
};

}  // namespace platform
