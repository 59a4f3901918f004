// A DICOM server that misbehaves, for the tests of the waits and the wording of the echo and the
// test print: a small relay on a free port on 127.0.0.1 in a thread of the test, in front of a real
// service (the toolkit's dcmprscp, see print_service.h), that passes the association on PDU by PDU
// and breaks it in one way. A client talks to port(); the service never sees the trouble.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace kvtest {

enum class eHostile {
  StallAfterHeader,  // the service's first answer: its 6-byte PDU header, then nothing
  StallMidPdu,       // its header and part of its body, then nothing
  Trickle,           // the service's answers one byte every 0.45 seconds
  CloseAtOnce,       // accepts the connection and closes it before reading anything
  CloseAtPrint,      // passes everything until the client asks to print (N-ACTION), then closes
  AbortAtFilmBox,    // passes everything until the client creates a film box, then sends an A-ABORT
  EchoStatus,        // passes everything, but the answer to a C-ECHO carries another status
};

// "stall after the PDU header", ...
const char* HostileName(eHostile how);

class HostilePeer {
 public:
  // servicePort: the real service behind (unused by CloseAtOnce); echoStatus: the status
  // EchoStatus puts into the answer to a C-ECHO.
  HostilePeer(eHostile how, int servicePort, std::uint16_t echoStatus = 0xB600);
  ~HostilePeer();
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;

  int port() const { return port_; }
  // Connections taken so far.
  int Connections() const { return connections_; }

 private:
  void Serve();
  void Relay(int client);

  eHostile how_;
  int servicePort_;
  std::uint16_t echoStatus_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace kvtest
