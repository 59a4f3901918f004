// A small LPD receiver after RFC 1179 for the test page tests: it listens on
// 127.0.0.1:515 in a thread of the test, takes "receive a printer job" requests
// (command 02) for the queues it accepts, refuses every other queue, never answers a
// request for a queue it stalls, and records what arrived.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

struct LpdFile {
  bool control = false;  // control file (subcommand 02) or data file (03)
  std::string name;
  std::string bytes;
};

struct LpdJob {
  std::string queue;             // as the client sent it, byte for byte
  bool accepted = false;
  std::vector<LpdFile> files;
  bool complete = false;         // every announced file arrived with its terminating zero
};

class LpdPeer {
 public:
  explicit LpdPeer(std::set<std::string> acceptedQueues);
  ~LpdPeer();  // stops

  // Requests for queue get no answer: the connection is held until the client
  // closes it or the receiver stops. Call before Start.
  void StallQueue(const std::string& queue) { stalledQueues_.insert(queue); }

  // Binds 127.0.0.1:515 and starts serving. False with a reason when the port is
  // taken or may not be bound.
  bool Start(std::string& why);
  void Stop();

  // Every connection so far (also refused ones), in arrival order.
  std::vector<LpdJob> Jobs() const;
  int Connections() const;
  // Waits until count connections have been handled; false after timeoutMs.
  bool WaitForConnections(int count, int timeoutMs) const;

 private:
  void Serve();
  void HandleConnection(int fd);

  std::set<std::string> acceptedQueues_;
  std::set<std::string> stalledQueues_;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<LpdJob> jobs_;
};

}  // namespace kvtest
