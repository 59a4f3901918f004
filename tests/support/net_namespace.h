// Test helpers for the network tests: a private network namespace for the calling
// thread, sysctls inside it, and the ICMP counters of the namespace.
#pragma once

#include <cstdint>
#include <string>

namespace kvtest {

// Moves the calling thread (and every thread and child it starts afterwards) into a
// new network namespace with only the loopback interface, up, and no routes beyond
// it: nothing sent there can leave the machine, and nothing else on the machine
// sees it. The destructor returns the thread to the namespace it came from.
class PrivateNetwork {
 public:
  PrivateNetwork() = default;
  ~PrivateNetwork();
  PrivateNetwork(const PrivateNetwork&) = delete;
  PrivateNetwork& operator=(const PrivateNetwork&) = delete;

  // False with a reason when the namespace cannot be made (needs CAP_SYS_ADMIN).
  bool Enter(std::string& why);
  bool entered() const { return entered_; }

  // Writes a sysctl of the private namespace, e.g. ("net/ipv4/icmp_echo_ignore_all",
  // "1"). Refused unless Enter succeeded, so the machine's own settings are never
  // changed.
  bool SetSysctl(const std::string& name, const std::string& value, std::string& why);

 private:
  int originalFd_ = -1;
  bool entered_ = false;
};

// Reads a sysctl as the calling thread sees it ("" when unreadable).
std::string ReadSysctl(const std::string& name);

// The named counter of the "Icmp:" lines of the calling thread's namespace
// (/proc/thread-self/net/snmp), e.g. "OutEchos"; -1 when unreadable.
int64_t IcmpCounter(const std::string& name);

// Adds a firewall rule to the calling thread's namespace (which must be a private
// one) that answers echo requests to 127.0.0.1 with an ICMP "host unreachable"
// (nft). False with a reason when nft is missing or refused.
bool RejectLoopbackEchoRequests(std::string& why);

// True when this process may open a raw ICMP socket or, failing that, the
// datagram ICMP socket; why says which right is missing otherwise.
bool CanOpenIcmpSocket(std::string& why);

}  // namespace kvtest
