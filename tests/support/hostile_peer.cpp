/*
 * A single thread takes clients one at a time on a loopback port the kernel picks, opens a
 * connection to the real service for each and relays both directions in one poll loop. Bytes are
 * gathered into whole PDUs first, so that one can be held back, cut or altered. Requests are
 * parsed for the command that triggers a break; stalling, trickling and the changed status act on
 * the answers. Only the stop flag and the connection count change while both threads run, and both
 * are atomic.
 */
#include "tests/support/hostile_peer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace kvtest {

namespace {

using Clock = std::chrono::steady_clock;

// The pause between two bytes: a 100-byte answer takes about 45 seconds, although the client is
// never without news for long.
constexpr auto kTrickleInterval = std::chrono::milliseconds(450);
constexpr const char* kFilmBoxClass = "1.2.840.10008.5.1.1.2";

// PDU and item lengths are big endian. The casts to unsigned char keep bytes from 0x80 up from
// being sign-extended; the caller makes sure that four bytes are there.
std::uint32_t Be32(const std::string& b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

// Goes from the last byte to the first, so the bytes 30 01 give 0x0130; bytes is at most 4.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return value;
}

// What the command set in a P-DATA-TF PDU says (commands are implicit VR little endian).
struct sCommand {
  // -1 matches no 16-bit command, so a PDU without one is simply passed on.
  int Field = -1;                            // (0000,0100)
  std::string Affected;                      // (0000,0002)
  std::size_t StatusAt = std::string::npos;  // where the value of (0000,0900) lies in the PDU
};

// Walks the items of one PDU and, inside them, the elements of the command set. Any other PDU type
// gives the defaults, and a length that does not fit ends the walk with what was found so far.
sCommand ParseCommand(const std::string& pdu) {
  sCommand command;
  if (pdu.size() < 6 || pdu[0] != 0x04) return command;
  std::size_t item = 6;
  while (item + 6 <= pdu.size()) {
    const std::size_t length = Be32(pdu, item);
    const std::size_t start = item + 4;
    // The length counts the context ID and the control byte, so less than 2 cannot be an item.
    if (length < 2 || start + length > pdu.size()) break;
    // Bit 0 of the control byte marks a command fragment; data set fragments are stepped over, as
    // their bytes could look like command elements.
    if (static_cast<unsigned char>(pdu[start + 1]) & 0x01) {
      std::size_t at = start + 2;
      const std::size_t end = start + length;
      while (at + 8 <= end) {
        const std::uint32_t group = Le(pdu, at, 2), element = Le(pdu, at + 2, 2), size = Le(pdu, at + 4, 4);
        const std::size_t value = at + 8;
        if (value + size > end) break;
        if (group == 0 && element == 0x0100 && size == 2) command.Field = static_cast<int>(Le(pdu, value, 2));
        if (group == 0 && element == 0x0002) {
          // UIDs of odd length are padded with a zero byte; without the trimming, the 21
          // characters of kFilmBoxClass would not equal the 22 sent.
          command.Affected = pdu.substr(value, size);
          while (!command.Affected.empty() && command.Affected.back() == '\0') command.Affected.pop_back();
        }
        if (group == 0 && element == 0x0900 && size == 2) command.StatusAt = value;
        at = value + size;
      }
    }
    item = start + length;
  }
  return command;
}

// Takes one whole PDU from the front of buffer into pdu; false while it is not all there.
bool TakePdu(std::string& buffer, std::string& pdu) {
  if (buffer.size() < 6) return false;
  // The length field leaves out the 6-byte header: a length of 4 means 10 bytes in all.
  const std::size_t size = 6 + std::size_t{Be32(buffer, 2)};
  if (buffer.size() < size) return false;
  pdu = buffer.substr(0, size);
  buffer.erase(0, size);
  return true;
}

// Repeats after partial sends. MSG_NOSIGNAL turns a closed connection into an error instead of a
// SIGPIPE that would end the test program; on an error the rest is dropped.
void SendAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}
void SendAll(int fd, const std::string& bytes) { SendAll(fd, bytes.data(), bytes.size()); }

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

const char* HostileName(eHostile how) {
  switch (how) {
    case eHostile::StallAfterHeader: return "stall after the PDU header";
    case eHostile::StallMidPdu: return "stall mid-PDU";
    case eHostile::Trickle: return "trickle";
    case eHostile::CloseAtOnce: return "close at once";
    case eHostile::CloseAtPrint: return "close at print";
    case eHostile::AbortAtFilmBox: return "abort at the film box";
    case eHostile::EchoStatus: return "non-success echo status";
  }
  return "";
}

// Port 0 lets the kernel choose, and getsockname reads the choice back before the thread starts.
// If a step fails, port() stays 0 and no thread runs.
HostilePeer::HostilePeer(eHostile how, int servicePort, std::uint16_t echoStatus)
    : how_(how), servicePort_(servicePort), echoStatus_(echoStatus) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::listen(listener_, 4) == 0 && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
}

// The thread polls the listener, so it is joined before the descriptor is closed. Its waits last
// at most 50 ms, after which it looks at stop_ again.
HostilePeer::~HostilePeer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

void HostilePeer::Serve() {
  while (!stop_) {
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    ++connections_;
    Relay(client);
  }
}

// Owns client and closes it on every way out.
void HostilePeer::Relay(int client) {
  if (how_ == eHostile::CloseAtOnce) {
    ::close(client);
    return;
  }
  int service = ConnectLoopback(servicePort_);
  if (service < 0) {
    ::close(client);
    return;
  }
  std::string fromClient, fromService, trickle, pdu;
  bool stalled = false, done = false;
  Clock::time_point nextByte = Clock::now();
  char buffer[65536];
  while (!stop_ && !done) {
    int timeout = 50;
    if (!trickle.empty()) {
      // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and a busy loop
      // until the byte is due.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextByte - Clock::now()).count();
      timeout = static_cast<int>(std::max<long long>(0, std::min<long long>(timeout, wait)));
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {service, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;

    if (fds[0].revents) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      // Once stalled, the client is still read, so that its close is noticed, but the bytes are
      // dropped.
      if (!stalled) fromClient.append(buffer, static_cast<std::size_t>(n));
      while (!done && !stalled && TakePdu(fromClient, pdu)) {
        const sCommand command = ParseCommand(pdu);
        // 0x0130 is the N-ACTION request. It is not forwarded, so the service never starts the
        // print.
        if (how_ == eHostile::CloseAtPrint && command.Field == 0x0130) {
          done = true;
        } else if (how_ == eHostile::AbortAtFilmBox && command.Field == 0x0140 && command.Affected == kFilmBoxClass) {
          // A-ABORT from the service user (source 0, reason 0); then, as a server does, the
          // connection is held until the client closes it (what it still sends is dropped).
          SendAll(client, std::string("\x07\x00\x00\x00\x00\x04\x00\x00\x00\x00", 10));
          stalled = true;
          fromClient.clear();
        } else {
          SendAll(service, pdu);
        }
      }
    }
    if (!done && fds[1].revents) {
      const ssize_t n = ::recv(service, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (!stalled) fromService.append(buffer, static_cast<std::size_t>(n));
      while (!stalled && TakePdu(fromService, pdu)) {
        switch (how_) {
          case eHostile::StallAfterHeader:
          case eHostile::StallMidPdu:
            // Half of the body is sent: of a 106-byte PDU, 6 + 50 = 56 bytes.
            SendAll(client, pdu.data(), how_ == eHostile::StallAfterHeader ? 6 : 6 + (pdu.size() - 6) / 2);
            stalled = true;
            break;
          case eHostile::Trickle:
            trickle += pdu;
            break;
          case eHostile::EchoStatus: {
            const sCommand command = ParseCommand(pdu);
            if (command.Field == 0x8030 && command.StatusAt != std::string::npos) {
              // Little endian, low byte first: 0xB600 becomes 00 B6. Overwriting in place leaves
              // all lengths in the PDU valid.
              pdu[command.StatusAt] = static_cast<char>(echoStatus_ & 0xFF);
              pdu[command.StatusAt + 1] = static_cast<char>(echoStatus_ >> 8);
            }
            SendAll(client, pdu);
            break;
          }
          default:
            SendAll(client, pdu);
        }
      }
    }
    // Stalled: the client waits for the rest, and the service is no longer needed.
    if (stalled && service >= 0) {
      ::close(service);
      // poll skips negative descriptors and clears their revents, so the loop goes on with the
      // client alone.
      service = -1;
    }
    if (!trickle.empty() && Clock::now() >= nextByte) {
      SendAll(client, trickle.data(), 1);
      trickle.erase(0, 1);
      nextByte = Clock::now() + kTrickleInterval;
    }
  }
  if (service >= 0) ::close(service);
  ::close(client);
}

}  // namespace kvtest
