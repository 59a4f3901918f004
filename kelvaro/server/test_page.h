// The LPR test page: sends testpage.ps from the current directory to a
// printer's LPD queue with the LPR client (rlpr) and reports the outcome in a
// message box (uikit/prompts.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kelvaro/server/ping.h"

constexpr const char* kTestPageFile = "testpage.ps";
constexpr const char* kTestPrintLogFile = "testprint.log";

// Sends the test page to queue on the printer at address (PrinterAddress and
// PrinterQueue of the printer entry, Windows-1252 as stored). Every outcome ends in
// one message box:
//   no testpage.ps in the current directory: "Printing failed.\n\nTest page file
//     '<dir>/testpage.ps' not found.", error icon; nothing else runs;
//   PingPrinter(address) fails: "Printing failed.\n\nPrinter '<address>' not
//     reachable.", error icon; the client does not run;
//   the client ends with 0: "Printing succeed.\n\nCheck output at the printer.", no icon;
//   any other exit code: "Printing failed.\n\n Sending the test page to
//     '<address>:<queue>' using 'LPR' returned [<code>].\nCheck log file
//     'testprint.log'.", error icon.
// The client runs as `rlpr -H <address> -P <queue> -l <dir>/testpage.ps`, each value
// one argument exactly as stored, with its standard output and standard error
// appended to <dir>/testprint.log. Blocks while the ping waits (up to 5 seconds)
// and while the client runs.
void SendTestPage(const std::string& address, const std::string& queue);

// The parts SendTestPage uses, replaceable by tests.
struct TestPageServices {
  // The reachability pre-check; PingPrinter with the given timeout by default.
  std::function<bool(const std::string& address)> ping;
  // Runs the client: argument vector and log path; returns the exit code.
  std::function<int(const std::vector<std::string>& argv, const std::string& logPath)> run;
};

// The real services: PingPrinter with pingTimeoutMs and RunLprClient.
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
void SendTestPageWith(const std::string& address, const std::string& queue, const TestPageServices& services);
