// The waits of a DICOM association, shared by the server check and the test print: every read
// and write on the connection is bounded by the deadline of the answer under way (not by the
// time of one read) and asks between short polls whether to go on, so that a server that stalls
// or trickles ends at the limit and a Cancel ends the wait within a second. What the server
// sends is followed PDU by PDU, so that a wait that ended can tell how far the answer came, and a
// closed connection can be told from an A-ABORT. No Qt.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class DcmTransportLayer;
struct T_ASC_Network;
struct T_ASC_Parameters;
class OFCondition;

namespace kelvaro {

// "" when port is a TCP port number a client can connect to, otherwise why not: "the port 0 is
// not a TCP port number (1 to 65535)".
std::string PortProblem(int port);

// The longest the toolkit waits for one TCP connection to come about: a connection that does not
// is tried again by the caller, which asks whether to go on in between.
constexpr int kConnectSliceSeconds = 1;

// Whether a failed association request failed because the connection was refused (nothing
// listens on the port) or because it did not come about within the connection time.
bool IsConnectionRefused(const OFCondition& cond);
bool IsConnectionTimeout(const OFCondition& cond);

// "1 second", "2.5 seconds".
std::string SecondsText(int ms);

// How an exchange that failed ended, by what the wire saw: the engineer cancelled, its time ran
// out, the server sent an A-ABORT, the server closed the connection, or the connection broke
// otherwise.
enum class eWireEnd { Cancelled, TimedOut, Aborted, Closed, Broken };

class DicomWire {
 public:
  using Clock = std::chrono::steady_clock;

  // keepWaiting is asked about every 50 ms while a wait lasts; false cancels the wait.
  explicit DicomWire(std::function<bool()> keepWaiting = std::function<bool()>());
  ~DicomWire();
  DicomWire(const DicomWire&) = delete;
  DicomWire& operator=(const DicomWire&) = delete;

  // The transport layer to hand to the toolkit (ASC_setTransportLayer, or the print handler's
  // negotiation). It must outlive the toolkit's network, so the wire is made first.
  DcmTransportLayer* Layer();
  // Puts the layer into a network and its association parameters, and sets the toolkit's own
  // socket timeouts (SetSocketTimeouts).
  bool UseFor(T_ASC_Network* network, T_ASC_Parameters* params, int limitMs);
  // The toolkit's own socket timeouts, to limitMs in whole seconds and a margin: they bound a
  // read or write the wire does not wait for itself, and never end one before the wire does.
  static void SetSocketTimeouts(int limitMs);

  // Starts the wait for one exchange (a request and its whole answer): every wait from now on
  // ends at now + limitMs at the latest, or at deadline when that comes first. limitMs is the
  // limit TimeoutText names.
  void StartAnswer(int limitMs);
  void StartAnswer(int limitMs, Clock::time_point deadline);
  // After a cancel or a timeout: the waits of the abort are short and ask nothing.
  void StartClosing() { closing_ = true; }

  bool Cancelled() const { return cancelled_; }
  bool TimedOut() const { return timedOut_; }
  // The server ended the TCP connection (an orderly close or a reset) without an A-ABORT.
  bool PeerClosed() const { return peerClosed_ && !aborted_; }
  // An A-ABORT came from the server: who gave it and why ("the service provider: unexpected
  // PDU", ...).
  bool Aborted() const { return aborted_; }
  std::string AbortText() const;
  // The first bytes of the last complete PDU received (at most 10: an A-ASSOCIATE-RJ whole).
  const unsigned char* LastPdu() const { return last_; }
  std::size_t LastPduSize() const { return lastSize_; }
  // How far the answer under way came when its time ran out: "no answer within 2 seconds",
  // "the answer stopped after its header (6 of its 212 bytes) and nothing more came within 2
  // seconds", "the answer came too slowly: 3 of its 212 bytes within 1 second".
  std::string TimeoutText() const;
  int LimitMs() const { return limitMs_; }
  // How the exchange that failed with cond ended.
  eWireEnd Ending(const OFCondition& cond) const;

  // For the connection: waits until fd is ready for events, at most limitMs (the toolkit's own
  // limit for this wait) and never past the deadline. False when the time ran out or the wait was
  // cancelled (then TimedOut or Cancelled tells which, unless only the toolkit's limit ran out).
  bool Wait(int fd, short events, int limitMs);
  void Received(const void* data, ssize_t size);
  void Closed();

 private:
  void PduDone();

  std::function<bool()> keepWaiting_;
  std::unique_ptr<DcmTransportLayer> layer_;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point answerStart_;
  Clock::time_point lastByte_;
  int limitMs_ = 0;
  bool closing_ = false;
  bool cancelled_ = false;
  bool timedOut_ = false;
  bool peerClosed_ = false;
  bool aborted_ = false;
  int abortSource_ = 0;
  int abortReason_ = 0;

  // The PDU being received: its header, how much of its body has come, its first bytes.
  unsigned char header_[6] = {};
  std::size_t headerCount_ = 0;
  std::size_t pduLength_ = 0;
  std::size_t bodyCount_ = 0;
  unsigned char current_[10] = {};
  std::size_t currentSize_ = 0;
  unsigned char last_[10] = {};
  std::size_t lastSize_ = 0;
  std::size_t answerBytes_ = 0;  // received since StartAnswer
};

}  // namespace kelvaro
