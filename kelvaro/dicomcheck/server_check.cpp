/*
 * Checks whether a DICOM server answers a verification request and words the result for the user.
 * CheckDicomServer repeats EchoOnce until an attempt ends in something other than NoAnswer, the
 * total time leaves no room for another, or the progress callback returns false. EchoOnce makes
 * its own wire and toolkit network, requests an association, sends the C-ECHO and releases, with
 * one end time for all three steps. Its sAttempt is copied into the result, so the result
 * describes the last attempt, and ServerCheckMessage turns that into text.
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

#include "kelvaro/dicomcheck/dicom_wire.h"
#include "platform/encoding.h"

namespace kelvaro {

namespace {

using Clock = std::chrono::steady_clock;

// What one attempt found. NoAnswer is the default because it is the one outcome that is tried
// again: a setup failure that only fills in Reason is therefore retried. Status -1 means that no
// status came, Step 0 that no step was recorded as failed.
struct sAttempt {
  eServerCheckOutcome Outcome = eServerCheckOutcome::NoAnswer;
  bool Refused = false;  // the connection was refused: nothing listens
  int Status = -1;
  int Step = 0;
  std::string Reason;
};

int MsSince(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// At least 1, even when end has passed, so that the limits derived from it never become zero or
// negative.
int MsUntil(Clock::time_point end) {
  return static_cast<int>(std::max<long long>(
      1, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
}

// Whole seconds for the toolkit's own limits, with a margin: the toolkit counts in whole seconds
// from its own start, so the wire's deadline must come first.
int ToolkitSeconds(Clock::time_point end) { return std::max(1, (MsUntil(end) + 999) / 1000) + 2; }

// What a failed exchange of step met, from what the wire saw.
void ExchangeFailed(const DicomWire& wire, const OFCondition& cond, int step, sAttempt& attempt) {
  // Recorded for every ending. Cancelled and Closed leave Reason empty, as their messages do not
  // use it.
  attempt.Step = step;
  switch (wire.Ending(cond)) {
    case eWireEnd::Cancelled: attempt.Outcome = eServerCheckOutcome::Cancelled; break;
    case eWireEnd::TimedOut:
      attempt.Outcome = eServerCheckOutcome::NoAnswer;
      attempt.Reason = wire.TimeoutText();
      break;
    case eWireEnd::Aborted:
      attempt.Outcome = eServerCheckOutcome::Aborted;
      attempt.Reason = wire.AbortText();
      break;
    case eWireEnd::Closed: attempt.Outcome = eServerCheckOutcome::Closed; break;
    case eWireEnd::Broken:
      // A connection that broke in some other way counts as no answer, so it is tried again; the
      // toolkit's text is kept as the reason.
      attempt.Outcome = eServerCheckOutcome::NoAnswer;
      attempt.Reason = cond.text();
      break;
  }
}

// limitMs is the attempt's limit as the user knows it, end when it is up.
sAttempt EchoOnce(const sServerCheckRequest& request, int limitMs, Clock::time_point end,
                  const std::function<bool()>& keepWaiting) {
  sAttempt attempt;
  // New for each attempt, because a wire that has timed out or was cancelled stays in that state.
  DicomWire wire(keepWaiting);
  // A connection that does not come about is given up after a second and tried again by the caller.
  dcmConnectionTimeout.set(kConnectSliceSeconds);

  T_ASC_Network* network = nullptr;
  // Port 0, as a requestor does not listen. With 1500 ms left the toolkit's limit is 2 + 2 = 4
  // seconds, later than the wire's own deadline.
  OFCondition cond = ASC_initializeNetwork(NET_REQUESTOR, 0, ToolkitSeconds(end), &network);
  if (cond.bad()) {
    attempt.Reason = cond.text();
    return attempt;
  }
  T_ASC_Parameters* params = nullptr;
  cond = ASC_createAssociationParameters(&params, ASC_DEFAULTMAXPDU);
  // UseFor runs only if the parameters were created, so a good cond in here means that the layer
  // could not be installed.
  if (cond.bad() || !wire.UseFor(network, params, MsUntil(end))) {
    attempt.Reason = cond.bad() ? cond.text() : "the connection cannot be set up";
    if (params) ASC_destroyAssociationParameters(&params);
    ASC_dropNetwork(&network);
    return attempt;
  }
  ASC_setAPTitles(params, request.CallingAETitle.c_str(), request.CalledAETitle.c_str(), nullptr);
  // The toolkit takes host and port as one string, such as "server:104".
  const std::string peer = request.Host + ":" + std::to_string(request.Port);
  ASC_setPresentationAddresses(params, "localhost", peer.c_str());
  const char* transferSyntaxes[] = {UID_LittleEndianExplicitTransferSyntax, UID_BigEndianExplicitTransferSyntax,
                                    UID_LittleEndianImplicitTransferSyntax};
  // Presentation context IDs are odd, so 1 is the first. The server needs to accept just one of
  // the three transfer syntaxes.
  ASC_addPresentationContext(params, 1, UID_VerificationSOPClass, transferSyntaxes, 3);

  T_ASC_Association* association = nullptr;
  // The end is the same for all exchanges of the attempt: with 5 seconds in all, an association
  // that takes 3 leaves 2 for the echo.
  wire.StartAnswer(limitMs, end);
  cond = ASC_requestAssociation(network, params, &association, nullptr, nullptr, DUL_NOBLOCK, ToolkitSeconds(end));
  if (cond.bad()) {
    // Causes that the condition itself names come first; the wire is asked only about the rest.
    // Refused and timed-out connections keep the outcome NoAnswer, so whether to try again is left
    // to the caller.
    if (cond == DUL_ASSOCIATIONREJECTED) {
      T_ASC_RejectParameters reject;
      ASC_getRejectParameters(params, &reject);
      attempt.Outcome = eServerCheckOutcome::Rejected;
      attempt.Reason = RejectReasonText(reject.result, reject.source, reject.reason);
    } else if (IsConnectionRefused(cond)) {
      attempt.Refused = true;
      attempt.Reason = "the connection was refused";
    } else if (IsConnectionTimeout(cond)) {
      attempt.Reason = "no connection came about within " + SecondsText(1000 * kConnectSliceSeconds);
    } else {
      ExchangeFailed(wire, cond, kCheckStepAssociation, attempt);
    }
    // Once there is an association it owns the parameters and frees them with itself; destroying
    // them separately as well would free them twice.
    if (association) {
      ASC_abortAssociation(association);
      ASC_destroyAssociation(&association);
    } else {
      ASC_destroyAssociationParameters(&params);
    }
    ASC_dropNetwork(&network);
    return attempt;
  }

  // Stays true when the server accepted the association but not the verification service: the
  // association stands and is released in the normal way.
  bool release = true;
  if (ASC_countAcceptedPresentationContexts(params) == 0) {
    attempt.Outcome = eServerCheckOutcome::Rejected;
    attempt.Reason = "the server does not offer the verification service";
  } else {
    DIC_US status = 0;
    DcmDataset* detail = nullptr;
    wire.StartAnswer(limitMs, end);
    // The toolkit may allocate detail for a response that carries one, and the caller has to
    // delete it; deleting a null pointer does nothing.
    cond = DIMSE_echoUser(association, association->nextMsgID++, DIMSE_NONBLOCKING, ToolkitSeconds(end), &status,
                          &detail);
    delete detail;
    if (cond.good()) {
      // Any status is an answer, so one other than success also ends the attempts.
      attempt.Outcome = status == STATUS_Success ? eServerCheckOutcome::Answered : eServerCheckOutcome::AnsweredWithStatus;
      attempt.Status = status;
    } else {
      ExchangeFailed(wire, cond, kCheckStepEcho, attempt);
      release = false;
    }
  }
  if (release) {
    // The answer is in: a release that does not come about changes nothing of it.
    wire.StartAnswer(limitMs, end);
    // The result of the release is not recorded, but its failure still calls for an abort to end
    // the association.
    if (ASC_releaseAssociation(association).bad()) ASC_abortAssociation(association);
  } else if (!wire.Aborted() && !wire.PeerClosed()) {
    ASC_abortAssociation(association);
  }
  // This frees the parameters too. The network goes last, as the association was made from it.
  ASC_destroyAssociation(&association);
  ASC_dropNetwork(&network);
  return attempt;
}

// One decimal in every case, unlike SecondsText: 2000 gives "2.0" and 1234 gives "1.2".
std::string Seconds(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
  return text;
}

// The mask keeps four hex digits, so the text fits its 8 bytes even for a negative value: 272
// gives "0x0110" and -1 gives "0xFFFF".
std::string Hex4(int status) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(status) & 0xFFFFu);
  return text;
}

}  // namespace

// The toolkit's reason codes differ between service user (SU) and service provider (SP), so the
// reason alone selects the text and source is not needed. A code without a text is shown in hex.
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
  // Every result other than transient is worded as permanent.
  text += result == ASC_RESULT_REJECTEDTRANSIENT ? " (transient)" : " (permanent)";
  return text;
}

sServerCheckResult CheckDicomServer(const sServerCheckRequest& request, const ServerCheckProgress& progress) {
  sServerCheckResult result;
  const Clock::time_point start = Clock::now();
  // An unusable port ends the check before any attempt and before progress is called, so Attempts
  // and ElapsedMs keep their initial values.
  result.Reason = PortProblem(request.Port);
  if (!result.Reason.empty()) {
    result.Outcome = eServerCheckOutcome::NotChecked;
    return result;
  }
  const Clock::time_point end = start + std::chrono::milliseconds(std::max(1, request.TotalTimeoutMs));
  // Asked by the wire during an attempt, when Attempts already includes that attempt. Between
  // attempts the calls below pass Attempts + 1, the one to come. Without a callback nothing can
  // cancel.
  const auto keepWaiting = [&] { return !progress || progress(MsSince(start), result.Attempts); };

  for (;;) {
    if (progress && !progress(MsSince(start), result.Attempts + 1)) {
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
    ++result.Attempts;
    // At least a second, but no more than the total: 5 seconds per attempt with a total of 3000 ms
    // gives 3000.
    const int attemptMs = std::min(1000 * std::max(1, request.AttemptTimeoutSeconds), std::max(1, request.TotalTimeoutMs));
    // A late attempt is cut short: with a total of 10 seconds, a 5-second attempt begun at 7 ends
    // at 10.
    const Clock::time_point attemptEnd = std::min(end, Clock::now() + std::chrono::milliseconds(attemptMs));
    sAttempt attempt = EchoOnce(request, attemptMs, attemptEnd, keepWaiting);
    // Nothing listens: waiting helps only while the server may still be coming up.
    if (attempt.Refused && (!request.MayStillBeStarting || !request.MayStillBeStarting())) {
      attempt.Outcome = eServerCheckOutcome::NothingListening;
    }
    result.Outcome = attempt.Outcome;
    result.Reason = attempt.Reason;
    result.Status = attempt.Status;
    result.Step = attempt.Step;
    if (attempt.Outcome != eServerCheckOutcome::NoAnswer) break;

    // Wait for the next attempt, unless the time would be up by then.
    const int elapsed = MsSince(start);
    // With a total of 10000 and an interval of 2000, an attempt over at 8000 is the last, and one
    // over at 7999 is followed by another. A negative interval counts as 0.
    if (elapsed + std::max(0, request.RetryIntervalMs) >= request.TotalTimeoutMs) break;
    const Clock::time_point next = Clock::now() + std::chrono::milliseconds(std::max(0, request.RetryIntervalMs));
    bool cancelled = false;
    while (Clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
      // Slept in pieces of at most 100 ms so that a cancel is noticed soon: 250 ms become about
      // 100, 100 and 50.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(100)));
      if (progress && !progress(MsSince(start), result.Attempts + 1)) {
        cancelled = true;
        break;
      }
    }
    if (cancelled) {
      // Reason and Step still come from the last attempt; the message for a cancel uses neither.
      result.Outcome = eServerCheckOutcome::Cancelled;
      break;
    }
  }
  result.ElapsedMs = MsSince(start);
  return result;
}

// For statuses other than success: 0x0000 matches none of the tests and would be called a failure.
// 0xB000 is a warning, 0xFF00 pending and 0x0110 a failure.
const char* StatusKind(int status) {
  const Uint16 code = static_cast<Uint16>(status);
  if (DICOM_WARNING_STATUS(code)) return "warning";
  if (DICOM_PENDING_STATUS(code)) return "pending";
  if (DICOM_CANCEL_STATUS(code)) return "cancel";
  return "failure";
}

const char* CheckStepName(int step) {
  switch (step) {
    case kCheckStepAssociation: return "the association request";
    case kCheckStepEcho: return "the verification request (C-ECHO)";
    case kCheckStepRelease: return "the release";
  }
  return "";
}

std::string ServerCheckMessage(const sServerCheckRequest& request, const sServerCheckResult& result) {
  const std::string where = "'" + platform::Windows1252ToUtf8(request.CalledAETitle) + "' on " + request.Host +
                            ", port " + std::to_string(request.Port);
  // Built for every outcome but used only for Closed and Aborted. Both come from ExchangeFailed,
  // which sets the step, so the 0 of an attempt without a failed step does not reach the text.
  const std::string step = "step " + std::to_string(result.Step) + " of 3, " + CheckStepName(result.Step);
  switch (result.Outcome) {
    case eServerCheckOutcome::Answered:
      return "The DICOM MORVIDA server answered.\n\nThe verification request (C-ECHO) to " + where +
             " was answered after " + Seconds(result.ElapsedMs) + " seconds.";
    case eServerCheckOutcome::AnsweredWithStatus: {
      // Used twice below, in the headline and in the detail, for example "failure status 0x0110".
      const std::string status = std::string(StatusKind(result.Status)) + " status " + Hex4(result.Status);
      return "The DICOM MORVIDA server answered with the " + status +
             ".\n\nThe association was accepted, and the verification request (C-ECHO) to " + where +
             " was answered after " + Seconds(result.ElapsedMs) + " seconds with the " + status +
             " instead of success (0x0000).";
    }
    case eServerCheckOutcome::Rejected:
      return "The DICOM MORVIDA server rejected the association.\n\nThe association with " + where +
             " was rejected: " + result.Reason + ".";
    case eServerCheckOutcome::Closed:
      return "The DICOM MORVIDA server closed the connection at " + step + ".\n\nThe connection to " + where +
             " was closed by the server without an answer.";
    case eServerCheckOutcome::Aborted:
      return "The DICOM MORVIDA server aborted the association at " + step + ".\n\nThe association with " + where +
             " was aborted: " + result.Reason + ".";
    case eServerCheckOutcome::NoAnswer:
      // The time and the number of attempts cover the whole check, while the reason is that of the
      // last attempt alone. An empty reason ends the sentence after the bracket.
      return "The DICOM MORVIDA server did not answer.\n\nNo answer to a verification request (C-ECHO) to " +
             where + " within " + Seconds(result.ElapsedMs) + " seconds (" + std::to_string(result.Attempts) +
             (result.Attempts == 1 ? " attempt" : " attempts") + ")" +
             (result.Reason.empty() ? std::string(".") : "; the last one: " + result.Reason + ".");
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
  // Reached only with a value outside the enumeration, as each outcome above returns.
  return std::string();
}

}  // namespace kelvaro
