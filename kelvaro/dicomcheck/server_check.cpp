#include "kelvaro/dicomcheck/server_check.h"

// The toolkit's configuration header comes first.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/dul.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/encoding.h"

namespace kelvaro {

namespace {

using Clock = std::chrono::steady_clock;

struct sAttempt {
  eServerCheckOutcome Outcome = eServerCheckOutcome::NoAnswer;
  std::string Reason;
};

// One association with the verification service and one echo on it.
sAttempt EchoOnce(const sServerCheckRequest& request) {
  sAttempt attempt;
  const int timeout = std::max(1, request.AttemptTimeoutSeconds);
  // The connection itself may not hang either (a firewall that drops packets, for example).
  dcmConnectionTimeout.set(timeout);

  T_ASC_Network* network = nullptr;
  OFCondition cond = ASC_initializeNetwork(NET_REQUESTOR, 0, timeout, &network);
  if (cond.bad()) {
    attempt.Reason = cond.text();
    return attempt;
  }
  T_ASC_Parameters* params = nullptr;
  cond = ASC_createAssociationParameters(&params, ASC_DEFAULTMAXPDU);
  if (cond.bad()) {
    attempt.Reason = cond.text();
    ASC_dropNetwork(&network);
    return attempt;
  }
  ASC_setAPTitles(params, request.CallingAETitle.c_str(), request.CalledAETitle.c_str(), nullptr);
  const std::string peer = request.Host + ":" + std::to_string(request.Port);
  ASC_setPresentationAddresses(params, "localhost", peer.c_str());
  const char* transferSyntaxes[] = {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                                    UID_LittleEndianImplicitTransferSyntax};
  ASC_addPresentationContext(params, 1, UID_VerificationSOPClass, transferSyntaxes, 3);

  T_ASC_Association* association = nullptr;
  cond = ASC_requestAssociation(network, params, &association, nullptr, nullptr, DUL_BLOCK, timeout);
  if (cond.bad()) {
    if (cond == DUL_ASSOCIATIONREJECTED) {
      T_ASC_RejectParameters reject;
      ASC_getRejectParameters(params, &reject);
      attempt.Outcome = eServerCheckOutcome::Rejected;
      attempt.Reason = RejectReasonText(reject.result, reject.source, reject.reason);
    } else {
      attempt.Reason = cond.text();
    }
    if (association) {
      ASC_destroyAssociation(&association);
    } else {
      ASC_destroyAssociationParameters(&params);
    }
    ASC_dropNetwork(&network);
    return attempt;
  }

  if (ASC_countAcceptedPresentationContexts(params) == 0) {
    attempt.Outcome = eServerCheckOutcome::Rejected;
    attempt.Reason = "the server does not offer the verification service";
    ASC_abortAssociation(association);
  } else {
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    cond = DIMSE_echoUser(association, association->nextMsgID++, DIMSE_BLOCKING, timeout, &status, &detail);
    delete detail;
    if (cond.good() && status == STATUS_Success) {
      attempt.Outcome = eServerCheckOutcome::Answered;
      ASC_releaseAssociation(association);
    } else if (cond.good()) {
      char text[80];
      std::snprintf(text, sizeof text, "the verification request was answered with the status 0x%04x", status);
      attempt.Outcome = eServerCheckOutcome::Rejected;
      attempt.Reason = text;
      ASC_releaseAssociation(association);
    } else {
      attempt.Reason = cond.text();
      ASC_abortAssociation(association);
    }
  }
  ASC_destroyAssociation(&association);
  ASC_dropNetwork(&network);
  return attempt;
}

enum class eConnect { Connected, Refused, Failed, Cancelled };

// Whether anything listens on the port: a TCP connection, closed again at once. A refusal comes at
// once; anything else (no answer, no route) is told in reason. While the connection waits for an
// answer, keepWaiting is asked about every 100 ms (false: Cancelled).
eConnect TryConnect(const std::string& host, int port, int timeoutMs, const std::function<bool()>& keepWaiting,
                    std::string& reason) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return eConnect::Connected;  // the toolkit resolves it
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = std::strerror(errno);
    return eConnect::Failed;
  }
  int error = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
      int ready = 0;
      while (ready == 0 && Clock::now() < deadline) {
        if (!keepWaiting()) {
          ::close(fd);
          return eConnect::Cancelled;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, POLLOUT, 0};
        ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, std::min<long long>(100, left.count()))));
        if (ready < 0 && errno == EINTR) ready = 0;
      }
      socklen_t size = sizeof error;
      if (ready <= 0) {
        error = ready == 0 ? ETIMEDOUT : errno;
      } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        error = errno;
      }
    }
  }
  ::close(fd);
  if (error == 0) return eConnect::Connected;
  if (error == ECONNREFUSED) return eConnect::Refused;
  reason = std::strerror(error);
  return eConnect::Failed;
}

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
  return text;
}

}  // namespace

std::string RejectReasonText(int result, int source, int reason) {
  std::string text;
  switch (reason) {
    case ASC_REASON_SU_NOREASON:
    case ASC_REASON_SP_ACSE_NOREASON: text = "no reason given"; break;
    case ASC_REASON_SU_APPCONTEXTNAMENOTSUPPORTED: text = "application context name not supported"; break;
    case ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED: text = "calling AE title not recognized"; break;
    case ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED: text = "called AE title not recognized"; break;
    case ASC_REASON_SP_ACSE_PROTOCOLVERSIONNOTSUPPORTED: text = "protocol version not supported"; break;
    case ASC_REASON_SP_PRES_TEMPORARYCONGESTION: text = "temporary congestion"; break;
    case ASC_REASON_SP_PRES_LOCALLIMITEXCEEDED: text = "local limit exceeded"; break;
    default: {
      char code[48];
      std::snprintf(code, sizeof code, "reason 0x%04x", static_cast<unsigned>(reason));
      text = code;
    }
  }
  (void)source;
  text += result == ASC_RESULT_REJECTEDTRANSIENT ? " (transient)" : " (permanent)";
  return text;
}

sServerCheckResult CheckDicomServer(const sServerCheckRequest& request, const ServerCheckProgress& progress) {
  sServerCheckResult result;
  const Clock::time_point start = Clock::now();
  if (request.Port < 1 || request.Port > 65535) {
    result.Outcome = eServerCheckOutcome::NotChecked;
    result.Reason = "the port " + std::to_string(request.Port) + " is not a TCP port number (1 to 65535)";
    return result;
  }

  for (;;) {
    if (progress && !progress(MsSince(start), result.Attempts + 1)) {
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
    ++result.Attempts;
    sAttempt attempt;
    const eConnect connect = TryConnect(
        request.Host, request.Port, std::max(1, request.AttemptTimeoutSeconds) * 1000,
        [&] { return !progress || progress(MsSince(start), result.Attempts); }, attempt.Reason);
    if (connect == eConnect::Cancelled) {
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
    if (connect == eConnect::Refused) {
      attempt.Reason = "the connection was refused";
      // Nothing listens: waiting helps only while the server may still be coming up.
      if (!request.MayStillBeStarting || !request.MayStillBeStarting()) {
        attempt.Outcome = eServerCheckOutcome::NothingListening;
      }
    } else if (connect == eConnect::Connected) {
      attempt = EchoOnce(request);
    }
    result.Outcome = attempt.Outcome;
    result.Reason = attempt.Reason;
    if (attempt.Outcome != eServerCheckOutcome::NoAnswer) break;

    // Wait for the next attempt, unless the time would be up by then.
    const int elapsed = MsSince(start);
    if (elapsed + std::max(0, request.RetryIntervalMs) >= request.TotalTimeoutMs) break;
    const Clock::time_point next = Clock::now() + std::chrono::milliseconds(std::max(0, request.RetryIntervalMs));
    bool cancelled = false;
    while (Clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(100)));
      if (progress && !progress(MsSince(start), result.Attempts + 1)) {
        cancelled = true;
        break;
      }
    }
    if (cancelled) {
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
  }
  result.ElapsedMs = MsSince(start);
  return result;
}

std::string ServerCheckMessage(const sServerCheckRequest& request, const sServerCheckResult& result) {
  const std::string where = "'" + platform::Windows1252ToUtf8(request.CalledAETitle) + "' on " + request.Host +
                            ", port " + std::to_string(request.Port);
  switch (result.Outcome) {
    case eServerCheckOutcome::Answered:
      return "The DICOM MORVIDA server answered.\n\nThe verification request (C-ECHO) to " + where +
             " was answered after " + Seconds(result.ElapsedMs) + " seconds.";
    case eServerCheckOutcome::Rejected:
      return "The DICOM MORVIDA server refused the connection.\n\nThe association with " + where +
             " was rejected: " + result.Reason + ".";
    case eServerCheckOutcome::NoAnswer:
      return "The DICOM MORVIDA server did not answer.\n\nNo answer to a verification request (C-ECHO) to " +
             where + " within " + Seconds(result.ElapsedMs) + " seconds (" + std::to_string(result.Attempts) +
             (result.Attempts == 1 ? " attempt" : " attempts") + ").";
    case eServerCheckOutcome::NothingListening:
      return "Nothing is listening on " + request.Host + ", port " + std::to_string(request.Port) +
             ".\n\nThe connection for a verification request (C-ECHO) to '" +
             platform::Windows1252ToUtf8(request.CalledAETitle) +
             "' was refused: the DICOM MORVIDA server is not running, or it listens on another port.";
    case eServerCheckOutcome::Cancelled:
      return "The check of the DICOM MORVIDA server was cancelled after " + Seconds(result.ElapsedMs) +
             " seconds.";
    case eServerCheckOutcome::NotChecked:
      return "The DICOM MORVIDA server was not checked: " + result.Reason + ".";
  }
  return std::string();
}

}  // namespace kelvaro
