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

// How a test page ended.
enum class eTestPageOutcome {
  PageMissing,   // no testpage.ps in the current directory nor installed; nothing else ran
  NotReachable,  // PingPrinter(address) failed; the client did not run
  Printed,       // the client ended with 0
  ClientFailed,  // the client ended with another code (127: it could not be started)
};

struct sTestPageResult {
  eTestPageOutcome Outcome = eTestPageOutcome::PageMissing;
  std::string Address;   // as stored (Windows-1252)
  std::string Queue;     // as stored (Windows-1252)
  std::string PagePath;  // the page sent: <dir>/testpage.ps or the installed copy; when missing,
                         // <dir>/testpage.ps
  std::string InstalledPagePath;  // the installed copy looked for ("" when none is known)
  int ExitCode = 0;      // the client's, for Printed and ClientFailed

  bool Succeeded() const { return Outcome == eTestPageOutcome::Printed; }
};

// The message for a result (UTF-8; shown with the error icon unless it succeeded):
//   PageMissing: "Printing failed.\n\nTest page file '<dir>/testpage.ps' not found.", followed by
//     "\nThe installed test page '<installed>' was not found either." when one was looked for
//   NotReachable: "Printing failed.\n\nPrinter '<address>' not reachable."
//   Printed: "Printing succeed.\n\nCheck output at the printer.\nTest page file: '<page>'"
//   ClientFailed: "Printing failed.\n\n Sending the test page to '<address>:<queue>' using
//     'LPR' returned [<code>].\nCheck log file 'testprint.log'.\nTest page file: '<page>'"
std::string TestPageMessage(const sTestPageResult& result);

// The test page installed with the programs: share/kelvaro/testpage.ps beside the folder of the
// running program (/usr/bin/kelvaro -> /usr/share/kelvaro/testpage.ps); "" when the program's
// own path cannot be read.
std::string InstalledTestPagePath();

// Sends the test page to queue on the printer at address (PrinterAddress and
// PrinterQueue of the printer entry, Windows-1252 as stored). The page is
// <dir>/testpage.ps of the current directory, or the installed copy when there is none.
// The client runs as `rlpr -H <address> -P <queue> -l <page>`, each value one argument
// exactly as stored, with its standard output and standard error appended to
// <dir>/testprint.log. Blocks while the ping waits (up to 5 seconds) and while the
// client runs.
sTestPageResult SendTestPage(const std::string& address, const std::string& queue);

// The parts SendTestPage uses, replaceable by tests.
struct TestPageServices {
  // The reachability pre-check; PingPrinter with the given timeout by default.
  std::function<bool(const std::string& address)> ping;
  // Runs the client: argument vector and log path; returns the exit code.
  std::function<int(const std::vector<std::string>& argv, const std::string& logPath)> run;
  // The page sent when the current directory has none ("": no such fallback).
  std::string installedPage;
};

// The real services: PingPrinter with pingTimeoutMs, RunLprClient and InstalledTestPagePath.
TestPageServices RealTestPageServices(int pingTimeoutMs = kPingTimeoutMs);

// Runs the LPR client through platform::RunProgram with the caller's environment
// minus the variables through which rlpr would take a proxy host, a default printer
// or OS-specific options from outside (RLPR_PROXYHOST, RLPR_PRINTHOST,
// RLPR_EXTENSION, RLPR_EXTARGS, PRINTER, LPDEST).
int RunLprClient(const std::vector<std::string>& argv, const std::string& logPath);

// The argument vector of the client for one test page.
std::vector<std::string> LprClientArguments(const std::string& address, const std::string& queue,
                                            const std::string& pagePath);

// SendTestPage with the given services.
sTestPageResult SendTestPageWith(const std::string& address, const std::string& queue,
                                 const TestPageServices& services);
