/*
 * Checks a DICOM server by opening an association, sending one echo and closing it again, repeated
 * in a loop that paces the attempts. An attempt reports one of three outcomes: answered, rejected
 * or no answer, and just the last of these leads to another try. The loop runs on the caller's
 * thread and hands control to the progress callback before attempts and during pauses, which is
 * where a cancel takes effect. The outcome and reason of the last attempt become the result, which
 * is then turned into a message for the user.
 */
#include "kelvaro/dicomcheck/server_check.h"

// The toolkit's configuration header comes first.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmnet/dul.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/encoding.h"

namespace kelvaro {

namespace {

using Clock = std::chrono::steady_clock;

// Starts as NoAnswer, so a failure path that sets just Reason counts as worth retrying.
struct sAttempt {
  eServerCheckOutcome Outcome = eServerCheckOutcome::NoAnswer;
  std::string Reason;
};

// One association with the verification service and one echo on it.
sAttempt EchoOnce(const sServerCheckRequest& request) {
  sAttempt attempt;
  // A zero or negative setting becomes one second. The connection timeout set below is global to
  // the toolkit, so it stays in force after this call.
  const int timeout = std::max(1, request.AttemptTimeoutSeconds);
  // The connection itself may not hang either (a firewall that drops packets, for example).
  dcmConnectionTimeout.set(timeout);

  T_ASC_Network* network = nullptr;
  // Port 0 because a requestor doesn't listen. From here on, every exit has to drop the network.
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
  // Presentation context IDs must be odd, hence 1. The final 3 is the length of transferSyntaxes
  // and must change with it.
  ASC_addPresentationContext(params, 1, UID_VerificationSOPClass, transferSyntaxes, 3);

  T_ASC_Association* association = nullptr;
  cond = ASC_requestAssociation(network, params, &association, nullptr, nullptr, DUL_BLOCK, timeout);
  if (cond.bad()) {
    // A rejection is a decision by the server and ends the check; other failures keep NoAnswer and
    // are tried again.
    if (cond == DUL_ASSOCIATIONREJECTED) {
      T_ASC_RejectParameters reject;
      ASC_getRejectParameters(params, &reject);
      attempt.Outcome = eServerCheckOutcome::Rejected;
      attempt.Reason = RejectReasonText(reject.result, reject.source, reject.reason);
    } else {
      attempt.Reason = cond.text();
    }
    // An association owns its parameters, so destroying it frees both. The parameters are freed
    // directly only when no association was created; doing both would free them twice.
    if (association) {
      ASC_destroyAssociation(&association);
    } else {
      ASC_destroyAssociationParameters(&params);
    }
    ASC_dropNetwork(&network);
    return attempt;
  }

  // An association can be accepted while its one proposed context is refused. No echo can be sent
  // then, and trying again is not expected to help, so this counts as Rejected.
  if (ASC_countAcceptedPresentationContexts(params) == 0) {
    attempt.Outcome = eServerCheckOutcome::Rejected;
    attempt.Reason = "the server does not offer the verification service";
    ASC_abortAssociation(association);
  } else {
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    cond = DIMSE_echoUser(association, association->nextMsgID++, DIMSE_BLOCKING, timeout, &status, &detail);
    // The caller owns the status detail; deleting it is harmless when it is still null.
    delete detail;
    // cond tells whether the exchange worked, status what the server replied. Any reply ends in an
    // orderly release, even one with an error status, which counts as Rejected. Without a usable
    // reply the association is aborted and the outcome stays NoAnswer.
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

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// One decimal place: 1500 gives "1.5", and 40 gives "0.0".
std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
  return text;
}

}  // namespace

std::string RejectReasonText(int result, int source, int reason) {
  std::string text;
  // The toolkit's reason codes differ between sources, so one switch covers them and source is not
  // needed. Unlisted codes are shown in hex.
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
  // Any result other than transient reads as permanent.
  text += result == ASC_RESULT_REJECTEDTRANSIENT ? " (transient)" : " (permanent)";
  return text;
}

sServerCheckResult CheckDicomServer(const sServerCheckRequest& request, const ServerCheckProgress& progress) {
  sServerCheckResult result;
  const Clock::time_point start = Clock::now();
  // Returns before the progress callback or an attempt runs, so Attempts and ElapsedMs stay 0.
  if (request.Port < 1 || request.Port > 65535) {
    result.Outcome = eServerCheckOutcome::NotChecked;
    result.Reason = "the port " + std::to_string(request.Port) + " is not a TCP port number (1 to 65535)";
    return result;
  }

  for (;;) {
    // Attempts counts those already started, so the callback gets the number of the coming one.
    // Stopping at the first call leaves Attempts at 0.
    if (progress && !progress(MsSince(start), result.Attempts + 1)) {
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
    ++result.Attempts;
    const sAttempt attempt = EchoOnce(request);
    result.Outcome = attempt.Outcome;
    result.Reason = attempt.Reason;
    if (attempt.Outcome != eServerCheckOutcome::NoAnswer) break;

    // Wait for the next attempt, unless the time would be up by then.
    const int elapsed = MsSince(start);
    // With the defaults, 29499 ms elapsed allows another attempt (29999 < 30000) and 29500 ms ends
    // the loop. The limit governs when an attempt may start; one already running can finish later.
    // A negative interval counts as 0.
    if (elapsed + std::max(0, request.RetryIntervalMs) >= request.TotalTimeoutMs) break;
    const Clock::time_point next = Clock::now() + std::chrono::milliseconds(std::max(0, request.RetryIntervalMs));
    bool cancelled = false;
    while (Clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
      // Sleeping in slices of at most 100 ms lets a cancel be noticed during a long pause; a 500
      // ms pause takes about five.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(100)));
      if (progress && !progress(MsSince(start), result.Attempts + 1)) {
        cancelled = true;
        break;
      }
    }
    // The break above leaves only the waiting loop, so the flag carries the cancel out to the
    // attempt loop.
    if (cancelled) {
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
  }
  result.ElapsedMs = MsSince(start);
  return result;
}

std::string ServerCheckMessage(const sServerCheckRequest& request, const sServerCheckResult& result) {
  // The AE title is held as Windows-1252 and converted here because the message is UTF-8.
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
    case eServerCheckOutcome::Cancelled:
      return "The check of the DICOM MORVIDA server was cancelled after " + Seconds(result.ElapsedMs) +
             " seconds.";
    case eServerCheckOutcome::NotChecked:
      // Reason texts shown to the user go in mid-sentence and get their full stop here, so they
      // are written without one.
      return "The DICOM MORVIDA server was not checked: " + result.Reason + ".";
  }
  // Reached only for a value outside the enumerators, since each of them returns above.
  return std::string();
}

}  // namespace kelvaro
