// Does the print server answer? A DICOM verification request (C-ECHO) to the server on this
// machine, repeated until it answers, refuses, or the time is up. The association request itself
// finds out whether anything listens: nothing else connects to the server. No Qt.
#pragma once

#include <functional>
#include <string>

namespace kelvaro {

struct sServerCheckRequest {
  std::string Host = "127.0.0.1";
  int Port = 104;
  std::string CalledAETitle;                // the server's AE title (ServerAETitle)
  std::string CallingAETitle = "KELVARO";
  int TotalTimeoutMs = 30000;               // keep trying this long
  int RetryIntervalMs = 500;                // pause between attempts
  int AttemptTimeoutSeconds = 5;            // one attempt (association, echo, release) at most
  // Asked when the connection is refused (nothing listens on the port): true while the server may
  // still be starting, so that trying again makes sense (after a restart). Without it, or when it
  // says false, a refusal ends the check at once (NothingListening).
  std::function<bool()> MayStillBeStarting;
};

enum class eServerCheckOutcome {
  Answered,    // the association was accepted and the echo answered with success
  AnsweredWithStatus,  // the echo was answered, but with another status than success (Status)
  Rejected,    // the server rejected the association (Reason says why), or refused verification
  Closed,      // the server closed the TCP connection at step Step without an answer
  Aborted,     // the server aborted the association (A-ABORT) at step Step (Reason says how)
  NoAnswer,    // no association came about within the time, or an answer did not come whole
  NothingListening,  // the connection was refused, and the server is not starting
  Cancelled,   // the progress callback asked to stop
  NotChecked,  // the settings cannot be checked (Reason says why)
};

// The steps of one attempt, as Step counts them.
enum eServerCheckStep { kCheckStepAssociation = 1, kCheckStepEcho = 2, kCheckStepRelease = 3 };

struct sServerCheckResult {
  eServerCheckOutcome Outcome = eServerCheckOutcome::NoAnswer;
  int ElapsedMs = 0;   // from the start of the check to its outcome
  int Attempts = 0;
  int Status = -1;     // the echo's DIMSE status when it was answered
  int Step = 0;        // Closed / Aborted: the step under way (eServerCheckStep)
  std::string Reason;  // Rejected / Aborted / NotChecked: why; NoAnswer: what the last attempt met
};

// Called before every attempt and about every 100 ms while waiting: the time since the start
// and the number of the next attempt. Returning false stops the check (Cancelled).
using ServerCheckProgress = std::function<bool(int elapsedMs, int attempt)>;

// Runs the check on the calling thread. An answer, a rejection, a closed connection or an abort
// ends it at once (the server is up and has decided), and so does a refused connection unless the
// server may still be starting; a connection that does not come about, or an answer that does not
// come whole within the attempt's time, is tried again until TotalTimeoutMs, which bounds every
// wait. A cancel is noticed within a second.
sServerCheckResult CheckDicomServer(const sServerCheckRequest& request,
                                    const ServerCheckProgress& progress = ServerCheckProgress());

// The text of a rejection: "called AE title not recognized (permanent)", ...
std::string RejectReasonText(int result, int source, int reason);

// The kind of a DIMSE status that is not success: "warning", "pending", "cancel" or "failure".
const char* StatusKind(int status);

// "the association request", "the verification request (C-ECHO)", "the release".
const char* CheckStepName(int step);

// The message that shows a result to the user (UTF-8; the AE title is shown as given).
std::string ServerCheckMessage(const sServerCheckRequest& request, const sServerCheckResult& result);

}  // namespace kelvaro
