// The LPR test page: sends testpage.ps from the current directory (or, when there is none, the
// installed copy) to a printer's LPD queue with the LPR client (rlpr) and returns the outcome;
// the window that started it shows TestPageMessage in a message box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kelvaro/server/ping.h"

constexpr const char* kTestPageFile = "testpage.ps";
constexpr const char* kTestPrintLogFile = "testprint.log";
// The job name the spooler shows for the test page.
constexpr const char* kTestPageJobName = "Kelvaro test page";
// How long the LPR client may take to hand the page over before it is ended.
constexpr int kLprClientTimeoutMs = 60000;

// How a test page ended.
enum class eTestPageOutcome {
  PageMissing,   // no testpage.ps in the current directory nor installed; nothing else ran
  NotReachable,  // PingPrinter(address) failed; the client did not run
  Printed,       // the client ended with 0
  ClientFailed,  // the client ended with another code (127: it could not be started)
  ClientTimedOut,  // the client did not end within its time and was ended
};

struct sTestPageResult {
  eTestPageOutcome Outcome = eTestPageOutcome::PageMissing;
  std::string Address;   // as stored (Windows-1252)
  std::string Queue;     // as stored (Windows-1252)
  std::string PagePath;  // the page sent: <dir>/testpage.ps or the installed copy; when missing,
                         // <dir>/testpage.ps
  std::string InstalledPagePath;  // the installed copy looked for ("" when none is known)
  int ExitCode = 0;      // the client's, for Printed and ClientFailed
  int ClientTimeoutMs = 0;  // the client's time, for ClientTimedOut

  bool Succeeded() const { return Outcome == eTestPageOutcome::Printed; }
};

// The message for a result (UTF-8; shown with the error icon unless it succeeded):
//   PageMissing: "Printing failed.\n\nTest page file '<dir>/testpage.ps' not found.", followed by
//     "\nThe installed test page '<installed>' was not found either." when one was looked for
//   NotReachable: "Printing failed.\n\nPrinter '<address>' not reachable."
//   Printed: "Printing succeed.\n\nCheck output at the printer.\nTest page file: '<page>'"
//   ClientFailed: "Printing failed.\n\n Sending the test page to '<address>:<queue>' using
//     'LPR' returned [<code>].\nCheck log file 'testprint.log'.\nTest page file: '<page>'"; for
//     the code of a client that could not be started (127) a line saying so comes before the log's
//     ("\nThe LPR client 'rlpr' could not be started: it is not installed, or 'testprint.log'
//     cannot be written.")
//   ClientTimedOut: "Printing failed.\n\nSending the test page to '<address>:<queue>' using
//     'LPR' did not end within <n> seconds; the LPR client was stopped.\nCheck log file
//     'testprint.log'.\nTest page file: '<page>'"
std::string TestPageMessage(const sTestPageResult& result);

// The test page installed with the programs: share/kelvaro/testpage.ps beside the folder of the
// running program (/usr/bin/kelvaro -> /usr/share/kelvaro/testpage.ps); "" when the program's
// own path cannot be read.
std::string InstalledTestPagePath();

// Sends the test page to queue on the printer at address (PrinterAddress and
// PrinterQueue of the printer entry, Windows-1252 as stored). The page is
// <dir>/testpage.ps of the current directory, or the installed copy when there is none.
// The client runs as `rlpr -H <address> -P <queue> -l -h -J "Kelvaro test page" <page>`
// (a binary job without a banner page), each value one argument exactly as stored, with its
// standard output and standard error appended to <dir>/testprint.log. rlpr writes the job
// name (J) only with a banner page; without one the spooler names the job by the file name,
// so the page is handed over as "Kelvaro test page" (see RunLprClient), not by its path.
// Blocks while the ping waits (up to 5 seconds) and while the client runs, which is ended
// after clientTimeoutMs.
sTestPageResult SendTestPage(const std::string& address, const std::string& queue,
                             int clientTimeoutMs = kLprClientTimeoutMs);

// The parts SendTestPage uses, replaceable by tests.
struct TestPageServices {
  // The reachability pre-check; PingPrinter with the given timeout by default.
  std::function<bool(const std::string& address)> ping;
  // Runs the client: argument vector and log path; returns the exit code, or
  // platform::kTimedOut when it was ended after its time.
  std::function<int(const std::vector<std::string>& argv, const std::string& logPath)> run;
  int clientTimeoutMs = kLprClientTimeoutMs;  // the time run gives the client, as the message tells it
  // The page sent when the current directory has none ("": no such fallback).
  std::string installedPage;
};

// The real services: PingPrinter with pingTimeoutMs, RunLprClient with clientTimeoutMs and
// InstalledTestPagePath.
TestPageServices RealTestPageServices(int pingTimeoutMs = kPingTimeoutMs, int clientTimeoutMs = kLprClientTimeoutMs);

// Runs the LPR client through platform::RunProgram with the caller's environment
// minus the variables through which rlpr would take a proxy host, a default printer
// or OS-specific options from outside (RLPR_PROXYHOST, RLPR_PRINTHOST,
// RLPR_EXTENSION, RLPR_EXTARGS, PRINTER, LPDEST), ended after timeoutMs (then
// platform::kTimedOut). The last argument, an absolute path, is handed to the client as
// a link named kTestPageJobName in a private temporary folder the client is started in
// (removed afterwards), so that the control file names the job so.
int RunLprClient(const std::vector<std::string>& argv, const std::string& logPath,
                 int timeoutMs = kLprClientTimeoutMs);

// The argument vector of the client for one test page.
std::vector<std::string> LprClientArguments(const std::string& address, const std::string& queue,
                                            const std::string& pagePath);

// SendTestPage with the given services.
sTestPageResult SendTestPageWith(const std::string& address, const std::string& queue,
                                 const TestPageServices& services);
