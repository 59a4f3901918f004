// Does the print server answer? A DICOM verification request (C-ECHO) to the server on this
// machine, repeated until it answers, refuses, or the time is up. No Qt.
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
  int AttemptTimeoutSeconds = 5;            // one connection and its association at most
  // Asked when the connection is refused (nothing listens on the port): true while the server may
  // still be starting, so that trying again makes sense (after a restart). Without it, or when it
  // says false, a refusal ends the check at once (NothingListening).
  std::function<bool()> MayStillBeStarting;
};

enum class eServerCheckOutcome {
  Answered,    // the association was accepted and the echo answered with success
  Rejected,    // the server rejected the association (Reason says why), or refused verification
  NoAnswer,    // no association came about within the time
  NothingListening,  // the connection was refused, and the server is not starting
  Cancelled,   // the progress callback asked to stop
  NotChecked,  // the settings cannot be checked (Reason says why)
};

struct sServerCheckResult {
  eServerCheckOutcome Outcome = eServerCheckOutcome::NoAnswer;
  int ElapsedMs = 0;   // from the start of the check to its outcome
  int Attempts = 0;
  std::string Reason;  // Rejected / NotChecked: why; NoAnswer: what the last attempt met
};

// Called before every attempt and about every 100 ms while waiting: the time since the start
// and the number of the next attempt. Returning false stops the check (Cancelled).
using ServerCheckProgress = std::function<bool(int elapsedMs, int attempt)>;

// Runs the check on the calling thread. A rejection ends it at once (the server is up and has
// decided), and so does a refused connection unless the server may still be starting; a connection
// that fails otherwise or does not come about is tried again until TotalTimeoutMs.
sServerCheckResult CheckDicomServer(const sServerCheckRequest& request,
                                    const ServerCheckProgress& progress = ServerCheckProgress());

// The text of a rejection: "called AE title not recognized (permanent)", ...
std::string RejectReasonText(int result, int source, int reason);

// The message that shows a result to the user (UTF-8; the AE title is shown as given).
std::string ServerCheckMessage(const sServerCheckRequest& request, const sServerCheckResult& result);

}  // namespace kelvaro
