/*
 * A thread serves one connection after another, answers requests and subcommands with single bytes
 * (0 accepts, 1 refuses) and keeps one job record for each connection. The records are shared with
 * the test's thread under the mutex and handed out as copies. The queue sets are read without a
 * lock, so they have to be complete before Start.
 */
#include "tests/support/lpd_peer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kvtest {

namespace {

// Limits each wait for data, not a whole transfer. Stop may have to sit it out when a client goes
// silent in the middle of a job.
constexpr int kIoTimeoutMs = 10000;

// Reads one byte, waiting at most kIoTimeoutMs. False on end of stream, error or timeout.
bool ReadByte(int fd, char& c) {
  pollfd entry{fd, POLLIN, 0};
  if (poll(&entry, 1, kIoTimeoutMs) <= 0) return false;
  ssize_t n;
  do {
    n = recv(fd, &c, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

// The newline is taken but not stored. False when the stream ends before one or the line grows
// past 4096 bytes; line then holds what was read.
bool ReadLine(int fd, std::string& line) {
  line.clear();
  char c;
  while (ReadByte(fd, c)) {
    if (c == '\n') return true;
    line.push_back(c);
    if (line.size() > 4096) return false;
  }
  return false;
}

// Asks for no more than is still missing, so bytes of the next subcommand stay in the socket: for
// 5001 bytes, at most 4096 and then the remaining 905.
bool ReadExactly(int fd, size_t count, std::string& bytes) {
  bytes.clear();
  bytes.reserve(count);
  char buffer[4096];
  while (bytes.size() < count) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, kIoTimeoutMs) <= 0) return false;
    const size_t want = std::min(sizeof buffer, count - bytes.size());
    const ssize_t n = recv(fd, buffer, want, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

void SendByte(int fd, char c) { (void)send(fd, &c, 1, MSG_NOSIGNAL); }

}  // namespace

LpdPeer::LpdPeer(std::set<std::string> acceptedQueues) : acceptedQueues_(std::move(acceptedQueues)) {}

LpdPeer::~LpdPeer() { Stop(); }

bool LpdPeer::Start(std::string& why) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    why = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  const int one = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(515);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because the calls that follow may change errno.
    const int error = errno;
    why = error == EADDRINUSE ? "port 515 on 127.0.0.1 is taken by another program"
                              : std::string("cannot bind 127.0.0.1:515 (") + std::strerror(error) +
                                    "): binding the LPD port needs root or CAP_NET_BIND_SERVICE";
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  if (listen(listenFd_, 8) != 0) {
    why = std::string("listen: ") + std::strerror(errno);
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  thread_ = std::thread([this] { Serve(); });
  return true;
}

// Can be called again, as the destructor does after an explicit Stop: a joined thread and a closed
// listener are passed over.
void LpdPeer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

std::vector<LpdJob> LpdPeer::Jobs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_;
}

// Counts records, not accepted sockets: a connection shows up when its handling ends, or for a
// stalled queue as soon as the request is read.
int LpdPeer::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(jobs_.size());
}

// Looks before it checks the deadline, so a timeout of 0 still tests once.
bool LpdPeer::WaitForConnections(int count, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Connections() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void LpdPeer::Serve() {
  while (!stop_) {
    pollfd entry{listenFd_, POLLIN, 0};
    if (poll(&entry, 1, 50) <= 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    HandleConnection(fd);
    // Reset instead of an orderly close: neither side keeps the connection in
    // TIME_WAIT, so the client's few privileged source ports never run out.
    const linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
  }
}

// Fills one job record; Serve closes fd afterwards.
void LpdPeer::HandleConnection(int fd) {
  LpdJob job;
  std::string line;
  const bool gotRequest = ReadLine(fd, line) && !line.empty() && line[0] == '\x02';
  if (gotRequest) {
    job.queue = line.substr(1);
    job.accepted = acceptedQueues_.count(job.queue) != 0;
  }
  if (gotRequest && stalledQueues_.count(job.queue) != 0) {
    // Held without an answer while the client waits.
    {
      // Recorded before the hold, so that a test can wait for this connection while its client is
      // still waiting. The lock is released first, or Jobs() would block for as long.
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(job);
    }
    char c;
    while (!stop_) {
      pollfd entry{fd, POLLIN, 0};
      if (poll(&entry, 1, 50) > 0 && recv(fd, &c, 1, 0) <= 0) break;
    }
    return;
  }
  if (!gotRequest || !job.accepted) {
    SendByte(fd, '\x01');  // refused
    char c;
    // Reads until the client closes or goes silent, because the reset in Serve could otherwise
    // discard the refusal before the client has read it.
    while (ReadByte(fd, c)) {
    }
  } else {
    SendByte(fd, '\0');
    // Subcommands until the client closes: 01 abort, 02 control file, 03 data file.
    bool allComplete = true;
    while (ReadLine(fd, line)) {
      if (line.empty()) break;
      if (line[0] == '\x01') {
        // An abort is only acknowledged; files already received stay in the record.
        SendByte(fd, '\0');
        continue;
      }
      if (line[0] != '\x02' && line[0] != '\x03') {
        SendByte(fd, '\x01');
        allComplete = false;
        break;
      }
      const size_t space = line.find(' ');
      if (space == std::string::npos) {
        SendByte(fd, '\x01');
        allComplete = false;
        break;
      }
      LpdFile file;
      file.control = line[0] == '\x02';
      file.name = line.substr(space + 1);
      // The size stands between the command byte and the space: "\x03" followed by "1024
      // dfA001host" gives 1024 and the name "dfA001host".
      const size_t count = std::strtoul(line.substr(1, space - 1).c_str(), nullptr, 10);
      SendByte(fd, '\0');
      std::string bytes;
      // One byte more than announced, for the closing zero: 1024 means reading 1025. A file that
      // is short or ends otherwise is not stored.
      if (!ReadExactly(fd, count + 1, bytes) || bytes.back() != '\0') {
        allComplete = false;
        break;
      }
      bytes.pop_back();
      file.bytes = std::move(bytes);
      job.files.push_back(std::move(file));
      SendByte(fd, '\0');
    }
    // A connection that sent no file does not count as complete, even if nothing went wrong.
    job.complete = allComplete && !job.files.empty();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(std::move(job));
}

}  // namespace kvtest
