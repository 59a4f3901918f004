/*
 * Carries the toolkit's TCP traffic through one DicomWire, which decides how long each read and
 * write may block. A connection made by the layer calls Wait before it touches the socket and
 * passes what it reads to Received, which cuts the byte stream into PDUs and keeps the first bytes
 * of each. Once an exchange fails, Ending, AbortText and TimeoutText explain it from that state.
 * StartAnswer sets a new deadline for each exchange, but the cancelled, timed-out, closed and
 * aborted flags are never cleared, so a wire serves one association.
 */
#include "kelvaro/dicomcheck/dicom_wire.h"

// The toolkit's configuration header comes first.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dimse.h>

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelvaro {

namespace {

using Clock = DicomWire::Clock;
using std::chrono::milliseconds;

constexpr int kPollMs = 50;          // how often a wait asks whether to go on
constexpr int kClosingWaitMs = 1000;  // the longest wait of an abort after a stop

// A plain TCP connection whose waits are those of the wire.
class WireConnection : public DcmTCPConnection {
 public:
  // Keeps a reference to the wire, which therefore has to outlive the connection.
  WireConnection(DcmNativeSocketType socket, DicomWire& wire) : DcmTCPConnection(socket), wire_(wire) {}

  ssize_t read(void* buffer, size_t size) override {
    // No limit of its own: the deadline set by StartAnswer ends this wait. ETIMEDOUT also stands
    // for a cancel here; Ending tells the two apart by the wire's flags.
    if (!wire_.Wait(getSocket(), POLLIN, kNoLimit)) {
      errno = ETIMEDOUT;
      return -1;
    }
    ssize_t got;
    do {
      got = ::recv(getSocket(), buffer, size, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got > 0) wire_.Received(buffer, got);
    // A read of 0 bytes is an orderly close. Other errors leave the flag alone and end as Broken.
    if (got == 0 || (got < 0 && (errno == ECONNRESET || errno == EPIPE))) wire_.Closed();
    return got;
  }

  // Sends the whole buffer or fails: a partial send goes round the loop with the rest, and each
  // round waits under the same deadline.
  ssize_t write(void* buffer, size_t size) override {
    const char* bytes = static_cast<const char*>(buffer);
    size_t sent = 0;
    while (sent < size) {
      if (!wire_.Wait(getSocket(), POLLOUT, kNoLimit)) {
        errno = ETIMEDOUT;
        return -1;
      }
      // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE could end
      // the whole program.
      const ssize_t n = ::send(getSocket(), bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
        if (errno == ECONNRESET || errno == EPIPE) wire_.Closed();
        return -1;
      }
      sent += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  // Here the toolkit's limit counts too. If it runs out before the deadline, the answer is OFFalse
  // but the wire does not count as timed out. A negative limit becomes 0, a single look at the
  // socket.
  OFBool networkDataAvailable(int timeoutSeconds) override {
    return wire_.Wait(getSocket(), POLLIN, std::max(0, timeoutSeconds) * 1000) ? OFTrue : OFFalse;
  }

 private:
  static constexpr int kNoLimit = 1 << 30;
  DicomWire& wire_;
};

class WireLayer : public DcmTransportLayer {
 public:
  explicit WireLayer(DicomWire& wire) : wire_(wire) {}
  // The caller takes over the new connection. The secure-layer flag is ignored: the connection is
  // plain TCP either way.
  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool) override {
    return new WireConnection(socket, wire_);
  }

 private:
  DicomWire& wire_;
};

// The module is compared as well, because a condition code is unique only within its module.
bool IsTcpInitError(const OFCondition& cond) {
  return cond.bad() && cond.module() == OFM_dcmnet && cond.code() == DULC_TCPINITERROR;
}

bool TextHas(const OFCondition& cond, const char* part) {
  const char* text = cond.text();
  return text && part && std::strstr(text, part) != nullptr;
}

// Whole seconds for the toolkit, rounded up, at least 1.
Sint32 WholeSeconds(int ms) { return static_cast<Sint32>(std::max(1, (ms + 999) / 1000)); }

}  // namespace

std::string PortProblem(int port) {
  if (port >= 1 && port <= 65535) return std::string();
  return "the port " + std::to_string(port) + " is not a TCP port number (1 to 65535)";
}

bool IsConnectionRefused(const OFCondition& cond) {
  return IsTcpInitError(cond) && TextHas(cond, std::strerror(ECONNREFUSED));
}

// The missing first letter lets the search match both "Timeout" and "timeout"; the system's own
// wording is tried next.
bool IsConnectionTimeout(const OFCondition& cond) {
  return IsTcpInitError(cond) && (TextHas(cond, "imeout") || TextHas(cond, std::strerror(ETIMEDOUT)));
}

// %g drops trailing zeros: 500 gives "0.5 seconds". Only exactly 1000 ms takes the singular.
std::string SecondsText(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", ms / 1000.0);
  return std::string(text) + (ms == 1000 ? " second" : " seconds");
}

// The layer holds a reference to this wire, which is why a wire cannot be copied.
DicomWire::DicomWire(std::function<bool()> keepWaiting)
    : keepWaiting_(std::move(keepWaiting)), layer_(new WireLayer(*this)) {}

// Defined here because the header only declares DcmTransportLayer, and deleting layer_ needs the
// complete type.
DicomWire::~DicomWire() = default;

DcmTransportLayer* DicomWire::Layer() { return layer_.get(); }

void DicomWire::SetSocketTimeouts(int limitMs) {
  // 2500 ms becomes 3 + 2 = 5 seconds. These are process-wide settings of the toolkit, not
  // settings of one association.
  dcmSocketReceiveTimeout.set(WholeSeconds(limitMs) + 2);
  dcmSocketSendTimeout.set(WholeSeconds(limitMs) + 2);
}

bool DicomWire::UseFor(T_ASC_Network* network, T_ASC_Parameters* params, int limitMs) {
  SetSocketTimeouts(limitMs);
  // The 0 leaves ownership of the layer with the wire. OFTrue asks for the secure transport type,
  // which createConnection then ignores.
  return ASC_setTransportLayer(network, layer_.get(), 0).good() && ASC_setTransportLayerType(params, OFTrue).good();
}

void DicomWire::StartAnswer(int limitMs) { StartAnswer(limitMs, Clock::time_point::max()); }

void DicomWire::StartAnswer(int limitMs, Clock::time_point deadline) {
  limitMs_ = std::max(1, limitMs);
  answerStart_ = Clock::now();
  // The earlier of the two ends applies, while limitMs_ keeps the full limit for the texts.
  deadline_ = std::min(deadline, answerStart_ + milliseconds(limitMs_));
  lastByte_ = answerStart_;
  answerBytes_ = 0;
}

// Polls in slices of at most 50 ms and calls keepWaiting_ after each slice that brought nothing.
// With 120 ms left the slices are about 50, 50 and 20 ms. Readiness is tested before the time, so
// data already there at the deadline is still read.
bool DicomWire::Wait(int fd, short events, int limitMs) {
  const Clock::time_point now = Clock::now();
  Clock::time_point end = now + milliseconds(std::max(0, limitMs));
  bool atDeadline = false;
  // Once closing, the old deadline has usually passed and would end the abort's waits at once, so
  // each gets up to a second of its own.
  if (closing_) {
    end = std::min(end, now + milliseconds(kClosingWaitMs));
  } else if (deadline_ <= end) {
    end = deadline_;
    atDeadline = true;
  }
  for (;;) {
    // Rounded up: a wait never ends before its end.
    const long long left = std::chrono::ceil<milliseconds>(end - Clock::now()).count();
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max(0LL, std::min<long long>(left, kPollMs))));
    // Ready, or an error or hang-up that the read or write then reports.
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
    if (left <= 0) {
      if (atDeadline) {
        timedOut_ = true;
        closing_ = true;
      }
      return false;
    }
    if (!closing_ && keepWaiting_ && !keepWaiting_()) {
      cancelled_ = true;
      closing_ = true;
      return false;
    }
  }
}

void DicomWire::Received(const void* data, ssize_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  lastByte_ = Clock::now();
  answerBytes_ += static_cast<std::size_t>(size);
  std::size_t i = 0;
  const std::size_t n = static_cast<std::size_t>(size);
  while (i < n) {
    // Header bytes are taken singly because a read may end inside the header. The length is
    // big-endian: 00 00 00 CE is 206, a PDU of 212 bytes in all.
    if (headerCount_ < sizeof header_) {
      const unsigned char c = bytes[i++];
      header_[headerCount_++] = c;
      if (currentSize_ < sizeof current_) current_[currentSize_++] = c;
      if (headerCount_ == sizeof header_) {
        pduLength_ = (std::size_t{header_[2]} << 24) | (std::size_t{header_[3]} << 16) |
                     (std::size_t{header_[4]} << 8) | std::size_t{header_[5]};
        bodyCount_ = 0;
        // Without a body the copying below would never complete this PDU.
        if (pduLength_ == 0) PduDone();
      }
      continue;
    }
    // Takes no more than the current PDU still lacks; bytes beyond it start the next header.
    const std::size_t take = std::min(n - i, pduLength_ - bodyCount_);
    for (std::size_t k = 0; k < take && currentSize_ < sizeof current_; ++k) current_[currentSize_++] = bytes[i + k];
    bodyCount_ += take;
    i += take;
    if (bodyCount_ == pduLength_) PduDone();
  }
}

void DicomWire::PduDone() {
  // Only lastSize_ bytes of last_ belong to this PDU; those behind them may be left from an
  // earlier one.
  std::memcpy(last_, current_, currentSize_);
  lastSize_ = currentSize_;
  // An A-ABORT: type 07, length 4, two reserved bytes, source, reason.
  if (last_[0] == 0x07 && lastSize_ == 10) {
    aborted_ = true;
    abortSource_ = last_[8];
    abortReason_ = last_[9];
  }
  headerCount_ = 0;
  currentSize_ = 0;
  pduLength_ = 0;
  bodyCount_ = 0;
}

void DicomWire::Closed() { peerClosed_ = true; }

// The order decides: a cancelled read also fails with ETIMEDOUT, so the cancel is tested before
// the timeout.
eWireEnd DicomWire::Ending(const OFCondition& cond) const {
  if (cancelled_) return eWireEnd::Cancelled;
  // The toolkit's own limits lie past the wire's deadline; should one end a wait all the same,
  // it is the same ending.
  if (timedOut_ || cond == DUL_READTIMEOUT || cond == DIMSE_NODATAAVAILABLE) return eWireEnd::TimedOut;
  if (aborted_) return eWireEnd::Aborted;
  if (PeerClosed()) return eWireEnd::Closed;
  return eWireEnd::Broken;
}

std::string DicomWire::AbortText() const {
  // The reason code is read only for source 2, the service provider. Code 3 has no text and
  // appears as "reason 3".
  if (abortSource_ != 2) return "A-ABORT from the server itself (service user)";
  const char* reason = nullptr;
  switch (abortReason_) {
    case 0: reason = "reason not specified"; break;
    case 1: reason = "unrecognized PDU"; break;
    case 2: reason = "unexpected PDU"; break;
    case 4: reason = "unrecognized PDU parameter"; break;
    case 5: reason = "unexpected PDU parameter"; break;
    case 6: reason = "invalid PDU parameter value"; break;
  }
  char code[16];
  std::snprintf(code, sizeof code, "reason %d", abortReason_);
  return std::string("A-ABORT from the server's DICOM protocol layer (service provider): ") + (reason ? reason : code);
}

std::string DicomWire::TimeoutText() const {
  const std::string within = " within " + SecondsText(limitMs_);
  if (answerBytes_ == 0) return "no answer" + within;
  std::string come;
  // No header begun means that whole PDUs came, but not the end of the exchange. Otherwise the
  // text counts within the unfinished PDU: 10 body bytes of 206 give "16 of its 212 bytes".
  if (headerCount_ == 0) {
    come = std::to_string(answerBytes_) + " bytes";
  } else if (headerCount_ < sizeof header_) {
    come = std::to_string(headerCount_) + " bytes of its header";
  } else if (bodyCount_ == 0) {
    come = "its header (6 of its " + std::to_string(6 + pduLength_) + " bytes)";
  } else {
    come = std::to_string(6 + bodyCount_) + " of its " + std::to_string(6 + pduLength_) + " bytes";
  }
  // Still coming in the second half of the time: too slow rather than stopped.
  const auto quiet = std::chrono::duration_cast<milliseconds>(deadline_ - lastByte_).count();
  const auto waited = std::chrono::duration_cast<milliseconds>(deadline_ - answerStart_).count();
  // With 2000 ms waited, a last byte at 1500 ms leaves 500 ms of quiet, which is too slow; one at
  // 400 ms leaves 1600, which is stopped.
  if (quiet < waited / 2) return "the answer came too slowly: " + come + within;
  return "the answer stopped after " + come + ": no complete answer" + within;
}

}  // namespace kelvaro
