/*
 * Sends ICMP messages and receives the answers over either a raw socket or an unprivileged
 * datagram socket, and hides most of the difference between them. Open chooses the kind, and the
 * later calls depend on it: a raw socket may need IgnoreOwnRequests before the first send, while
 * on a datagram socket Receive also turns queued error reports back into ICMP messages. The usual
 * order is Open, SendTo, WaitReadable, Receive; without an open socket these last three fail with
 * EBADF. The free functions parse, resolve and print addresses in network byte order.
 */
#include "platform/icmp_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <linux/errqueue.h>
#include <linux/filter.h>
#include <linux/icmp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace platform {

bool StartSocketLibrary() { return true; }

bool ParseDottedIPv4(const std::string& text, uint32_t& address) {
  in_addr parsed{};
  // inet_pton returns 1 only for a complete dotted address; otherwise address is left as it was.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  address = parsed.s_addr;
  return true;
}

bool ResolveHostIPv4(const std::string& name, uint32_t& address, int& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* results = nullptr;
  const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &results);
  if (rc != 0) {
    // EAI_SYSTEM only says that the cause is in errno, so errno is passed on; every other code is
    // passed as it is.
    error = rc == EAI_SYSTEM ? errno : rc;
    // A failure must not carry the error value 0, which would read as success.
    if (error == 0) error = EAI_FAIL;
    return false;
  }
  bool found = false;
  for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr != nullptr &&
        entry->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
      sockaddr_in in{};
      // Copied out instead of read through a cast pointer, which avoids alignment and aliasing
      // trouble.
      std::memcpy(&in, entry->ai_addr, sizeof in);
      address = in.sin_addr.s_addr;
      found = true;
      break;
    }
  }
  freeaddrinfo(results);
  if (!found) error = EAI_NONAME;
  return found;
}

std::string FormatIPv4(uint32_t address) {
  in_addr in{};
  in.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

IcmpSocket::~IcmpSocket() { Close(); }

namespace {

int OpenRaw(int& error) {
  const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  return fd;
}

int OpenDatagram(int& error, uint16_t& identifier) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // Binding to port 0 makes the kernel choose a free identifier; it is the port.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = 0;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  // ICMP errors about our requests (unreachable, time exceeded) are queued for Receive.
  const int on = 1;
  // The conditions run in order and stop at the first failure, so errno belongs to the step that
  // failed; it is saved before close can change it.
  if (setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    error = errno;
    close(fd);
    return -1;
  }
  // The kernel stores the port's network-order bytes as the message's bytes 4-5.
  identifier = bound.sin_port;
  return fd;
}

}  // namespace

bool IcmpSocket::Open(int& error, Mode mode) {
  // Reopening drops the earlier socket, along with any filter attached to it.
  Close();
  if (mode != Mode::DatagramOnly) {
    fd_ = OpenRaw(error);
    if (fd_ >= 0) {
      kind_ = Kind::Raw;
      return true;
    }
    // In Auto mode only a refusal for lack of permission leads on to the datagram socket; any
    // other error would not be cured by it.
    if (mode == Mode::RawOnly || (error != EPERM && error != EACCES)) return false;
  }
  // Kept apart so that in Auto mode error still holds the raw socket's errno. It does so even when
  // the datagram socket opens, so the result, not error, tells success.
  int datagramError = 0;
  fd_ = OpenDatagram(datagramError, kernelIdentifier_);
  if (fd_ >= 0) {
    kind_ = Kind::Datagram;
    return true;
  }
  if (mode == Mode::DatagramOnly) error = datagramError;
  return false;
}

bool IcmpSocket::IgnoreOwnRequests(uint16_t identifier, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  if (kind_ != Kind::Raw) return true;  // the datagram socket never delivers requests
  // Bytes 4-5 of the ICMP message as the filter loads them: a 16-bit value, first byte high.
  uint8_t bytes[2];
  std::memcpy(bytes, &identifier, 2);
  // The filter loads 16-bit values in network order, so the identifier is rebuilt from its bytes
  // in memory: 12 34 gives 0x1234 on any machine.
  const uint32_t loaded = (static_cast<uint32_t>(bytes[0]) << 8) | bytes[1];
  // X = IP header length; drop an echo request (type 8) with our identifier, pass the rest.
  sock_filter code[] = {
      BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
      BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ICMP_ECHO, 0, 3),
      BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, loaded, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, 0),
      BPF_STMT(BPF_RET | BPF_K, 0xFFFF),
  };
  // The jump offsets count the instructions to skip. A type other than echo request skips three,
  // to the last return, and another identifier skips one, to the same return. Returning 0 drops
  // the datagram, and 0xFFFF keeps up to 65535 bytes of it. An instruction added in between needs
  // new offsets.
  sock_fprog program{};
  program.len = sizeof code / sizeof code[0];
  program.filter = code;
  if (setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) {
    error = errno;
    return false;
  }
  return true;
}

bool IcmpSocket::SendTo(const uint8_t* message, size_t size, uint32_t address, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = 0;
  to.sin_addr.s_addr = address;
  ssize_t sent;
  do {
    sent = sendto(fd_, message, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    error = errno;
    return false;
  }
  if (static_cast<size_t>(sent) != size) {
    error = EMSGSIZE;
    return false;
  }
  return true;
}

IcmpSocket::WaitResult IcmpSocket::WaitReadable(int timeoutMs, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return WaitResult::Failed;
  }
  // poll would take a negative timeout as waiting forever; here it means one check without
  // waiting.
  if (timeoutMs < 0) timeoutMs = 0;
  // The deadline is fixed once, so waits cut short by signals do not add up to more than the time
  // asked for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    // Rounded up, so that the wait is never shorter than asked.
    const int waitMs = left.count() <= 0 ? 0 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    pollfd entry{};
    entry.fd = fd_;
    entry.events = POLLIN;
    const int rc = poll(&entry, 1, waitMs);
    if (rc > 0) {
      if (entry.revents & POLLNVAL) {
        error = EBADF;
        return WaitResult::Failed;
      }
      // POLLERR: a pending socket error; the receive reports it.
      return WaitResult::Readable;
    }
    if (rc == 0) {
      // poll may return slightly before the deadline; the loop then waits for the remainder.
      if (std::chrono::steady_clock::now() >= deadline) return WaitResult::TimedOut;
      continue;
    }
    if (errno == EINTR) continue;
    error = errno;
    return WaitResult::Failed;
  }
}

bool IcmpSocket::Receive(uint8_t* buffer, size_t capacity, size_t& received, uint32_t& from, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  ssize_t got;
  do {
    got = recvfrom(fd_, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sender), &length);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    error = errno;
    // The kernel announces an ICMP error as the errno of a receive, while its details wait in the
    // error queue. If a report is found there, the call succeeds although error has been set; if
    // not, the receive's own errno stands.
    if (kind_ == Kind::Datagram && ReceiveErrorReport(buffer, capacity, received, from)) return true;
    return false;
  }
  received = static_cast<size_t>(got);
  from = sender.sin_addr.s_addr;
  return true;
}

bool IcmpSocket::ReceiveErrorReport(uint8_t* buffer, size_t capacity, size_t& received, uint32_t& from) {
  // The queued report carries our request as data and the ICMP error's type and code in
  // its control message; the datagram is rebuilt as the ICMP message that arrived.
  constexpr size_t kErrorHeader = 8;
  // The rebuilt header needs eight bytes, and without this check the subtraction below would wrap.
  if (capacity < kErrorHeader) return false;
  uint8_t control[512];
  iovec data{};
  // The quoted request is received behind the space for the header, so nothing has to be moved
  // afterwards.
  data.iov_base = buffer + kErrorHeader;
  data.iov_len = capacity - kErrorHeader;
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    // MSG_DONTWAIT makes an empty queue an immediate failure instead of a possible wait.
    got = recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return false;
  for (cmsghdr* entry = CMSG_FIRSTHDR(&message); entry != nullptr; entry = CMSG_NXTHDR(&message, entry)) {
    if (entry->cmsg_level != SOL_IP || entry->cmsg_type != IP_RECVERR) continue;
    sock_extended_err report{};
    std::memcpy(&report, CMSG_DATA(entry), sizeof report);
    // The queue can also hold errors raised on this machine; those did not arrive as ICMP messages
    // and are passed over.
    if (report.ee_origin != SO_EE_ORIGIN_ICMP) continue;
    sockaddr_in offender{};
    // The reporting host's address directly follows the report structure in the control data.
    std::memcpy(&offender, reinterpret_cast<const uint8_t*>(CMSG_DATA(entry)) + sizeof report, sizeof offender);
    // Bytes 2 to 7, the checksum among them, stay zero, so a checksum test on a rebuilt message
    // would not pass.
    std::memset(buffer, 0, kErrorHeader);
    buffer[0] = report.ee_type;
    buffer[1] = report.ee_code;
    // A quoted request of 40 bytes gives a message of 48.
    received = kErrorHeader + static_cast<size_t>(got);
    from = offender.sin_addr.s_addr;
    return true;
  }
  return false;
}

// May be called repeatedly, as Open and the destructor do; resetting fd_ keeps a descriptor from
// being closed twice.
void IcmpSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  kind_ = Kind::Closed;
  kernelIdentifier_ = 0;
}

}  // namespace platform
