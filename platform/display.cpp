/*
 * Decides from the environment whether a window could be opened, and words the advice for when it
 * could not. A Qt platform that needs no display server settles the question first, then a Wayland
 * socket, then a trial connection to the X server. The Wayland test only looks at the file system,
 * while the X test really connects, with a time limit for each attempt. The hint text takes the
 * reason and the start command from its caller and checks nothing itself.
 */
#include "platform/display.h"

#include <limits.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Connects without blocking for more than timeoutMs; true when the peer accepted.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (connect(fd, address, length) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd p{fd, POLLOUT, 0};
  // poll also wakes when the connection failed, so a ready descriptor proves nothing yet; SO_ERROR
  // below tells success from refusal. A result of 0 means the time ran out.
  if (poll(&p, 1, timeoutMs) != 1) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool XServerAnswers(const std::string& display) {
  // [host]:number[.screen]
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  // atoi stops at the '.', so "localhost:10.0" gives 10 and, further down, TCP port 6010.
  const int number = std::atoi(display.c_str() + colon + 1);
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the terminating NUL too, hence >= rather than >.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ConnectWithin(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, 2000);
    close(fd);
    // The host "unix" asks for the socket alone, so its answer is final; an empty host goes on to
    // TCP when the socket fails.
    if (ok || !host.empty()) return ok;
    // ":N" may also be reached over TCP on the local host.
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const std::string port = std::to_string(6000 + number);
  if (getaddrinfo(host.empty() || host == "unix" ? "localhost" : host.c_str(), port.c_str(), &hints, &list) != 0)
    return false;
  bool ok = false;
  // A name can resolve to several addresses; they are tried in turn until one accepts, each with
  // its own 2 seconds.
  for (addrinfo* a = list; a && !ok; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    ok = ConnectWithin(fd, a->ai_addr, a->ai_addrlen, 2000);
    close(fd);
  }
  freeaddrinfo(list);
  return ok;
}

}  // namespace

bool DisplayAvailable(std::string& reason) {
  const std::string platform = Env("QT_QPA_PLATFORM");
  // Options after a colon are cut off: "vnc:size=800x600" gives "vnc", which needs no server and
  // returns true below.
  const std::string kind = platform.substr(0, platform.find(':'));
  if (!kind.empty() && kind != "xcb" && kind != "wayland") return true;

  const std::string wayland = Env("WAYLAND_DISPLAY");
  if (!wayland.empty() && kind != "xcb") {
    std::string path = wayland;
    // A bare name such as "wayland-0" is relative to XDG_RUNTIME_DIR; an absolute path is used as
    // it stands.
    if (path[0] != '/') path = Env("XDG_RUNTIME_DIR") + "/" + wayland;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return true;
    // Only an explicit choice of Wayland ends here; with no platform chosen, a missing socket
    // still leaves the X display to try.
    if (kind == "wayland") {
      reason = "The Wayland display '" + wayland + "' does not answer.";
      return false;
    }
  }
  const std::string x = Env("DISPLAY");
  if (!x.empty()) {
    if (XServerAnswers(x)) return true;
    reason = "The display '" + x + "' does not answer.";
    return false;
  }
  if (reason.empty()) reason = "No display found (DISPLAY and WAYLAND_DISPLAY are empty).";
  return false;
}

std::string NoDisplayHint(const std::string& program, const std::string& reason, const std::string& command,
                          const std::string& withoutDisplay) {
  char host[HOST_NAME_MAX + 1] = {};
  // The buffer is zeroed and its last byte is kept out of the call, so even a truncated name stays
  // terminated.
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "THIS-MACHINE");
  std::string text = reason + "\n" + program +
                     " needs a display. Run it on a desktop, or from one over SSH with X11 forwarding:\n"
                     "  ssh -X " + host + " " + command + "\n"
                     "or, in scripts, under a virtual display:\n"
                     "  xvfb-run -a " + command + "\n";
  if (!withoutDisplay.empty()) text += withoutDisplay + "\n";
  return text;
}

std::string LaunchCommand(const char* argv0) {
  const std::string launcher = Env("KV_LAUNCHER");
  if (!launcher.empty()) return launcher;
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no terminating NUL, so the string is built from the returned length.
  if (n > 0) return std::string(buffer, static_cast<size_t>(n));
  return argv0 ? std::string(argv0) : std::string();
}

}  // namespace platform
