/*
 * Gives a test a network of its own and the means to inspect and change it. Enter moves the
 * calling thread into a new network namespace and brings up its loopback interface; SetSysctl
 * refuses to write before that, and the destructor takes the thread back. A namespace belongs to a
 * thread, so the counter and reject helpers act on the namespace of whichever thread calls them.
 */
#include "tests/support/net_namespace.h"

#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/icmp_socket.h"

namespace kvtest {

// setns affects only the calling thread, so the object has to be destroyed on the thread that
// called Enter.
PrivateNetwork::~PrivateNetwork() {
  if (originalFd_ >= 0) {
    if (entered_) setns(originalFd_, CLONE_NEWNET);
    close(originalFd_);
  }
}

bool PrivateNetwork::Enter(std::string& why) {
  // Opened before unshare, since afterwards this path names the new namespace and the way back
  // would be lost. /proc/self would give the main thread's namespace instead.
  originalFd_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (originalFd_ < 0) {
    why = std::string("cannot open /proc/thread-self/ns/net: ") + std::strerror(errno);
    return false;
  }
  if (unshare(CLONE_NEWNET) != 0) {
    why = std::string("cannot create a private network namespace (unshare(CLONE_NEWNET): ") +
          std::strerror(errno) + "); this test needs root or CAP_SYS_ADMIN";
    return false;
  }
  // Set before the loopback setup, so that the destructor switches back even if one of the next
  // steps fails.
  entered_ = true;
  // The socket carries no traffic; the interface ioctls just need one as a handle. In a new
  // namespace lo starts out down.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The present flags are read first so that IFF_UP is added without clearing the others.
  bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  if (!ok) why = std::string("cannot bring lo up in the private namespace: ") + std::strerror(errno);
  close(fd);
  return ok;
}

bool PrivateNetwork::SetSysctl(const std::string& name, const std::string& value, std::string& why) {
  if (!entered_) {
    why = "not inside a private network namespace";
    return false;
  }
  const std::string path = "/proc/sys/" + name;
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = value + "\n";
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!ok) why = "cannot write " + path + ": " + std::strerror(errno);
  close(fd);
  // The value is read back because a successful write alone does not show what the kernel stored.
  // It must be spelled as the kernel prints it.
  return ok && ReadSysctl(name) == value;
}

std::string ReadSysctl(const std::string& name) {
  std::ifstream in("/proc/sys/" + name);
  std::string line;
  std::getline(in, line);
  return line;
}

int64_t IcmpCounter(const std::string& name) {
  std::ifstream in("/proc/thread-self/net/snmp");
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    // Two lines carry this prefix, the names and then the values. The colon keeps "IcmpMsg:" lines
    // out.
    if (line.rfind("Icmp:", 0) == 0) lines.push_back(line);
  }
  if (lines.size() < 2) return -1;
  std::istringstream names(lines[0]);
  std::istringstream values(lines[1]);
  std::string n;
  std::string v;
  // Both lines are walked in step: "Icmp: InMsgs InErrors" over "Icmp: 7 0" gives 7 for InMsgs.
  while (names >> n && values >> v) {
    if (n == name) return std::stoll(v);
  }
  return -1;
}

bool RejectLoopbackEchoRequests(std::string& why) {
  const char* const rules =
      "add table ip kvtest; "
      "add chain ip kvtest input { type filter hook input priority 0; policy accept; }; "
      "add rule ip kvtest input ip daddr 127.0.0.1 icmp type echo-request "
      "reject with icmp type host-unreachable";
  // The child starts in the calling thread's namespace.
  const pid_t child = fork();
  if (child < 0) {
    why = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    execlp("nft", "nft", rules, static_cast<char*>(nullptr));
    // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, and 127 is read below as nft not being installed.
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  why = WIFEXITED(status) && WEXITSTATUS(status) == 127
            ? "nft is not installed (scripts/deps.sh test installs it)"
            : "nft could not add the reject rule (no nf_tables here?)";
  return false;
}

bool CanOpenIcmpSocket(std::string& why) {
  platform::IcmpSocket socket;
  int error = 0;
  // Really opening a socket covers both ways to be allowed one, which a check for root would not.
  if (socket.Open(error)) return true;
  why = std::string("no ICMP socket can be opened (") + std::strerror(error) +
        "): a raw socket needs root or CAP_NET_RAW, the datagram ICMP socket needs a group in "
        "net.ipv4.ping_group_range";
  return false;
}

}  // namespace kvtest
