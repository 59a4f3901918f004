/*
 * Runs the test page as a chain of steps in which the first failure ends the run: find the page,
 * ping the printer, start the client. The ping and the client are reached through
 * TestPageServices, so the chain itself doesn't depend on a network. The outcome and its details
 * travel in sTestPageResult, from which TestPageMessage later builds the text.
 */
#include "kelvaro/server/test_page.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kelvaro/server/ping.h"
#include "platform/encoding.h"
#include "platform/run_program.h"

namespace {

// The current directory, or "" when it cannot be read.
std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  // Doubles the buffer from 256 bytes while getcwd reports ERANGE; another error, or a buffer
  // already above 1 MiB, ends the loop with "".
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

bool FileExists(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a file counts and one to a directory doesn't. A stat
  // that fails for whatever reason counts as a missing file.
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> LprClientArguments(const std::string& address, const std::string& queue,
                                            const std::string& pagePath) {
  // Each value is its own element, so a queue name containing a space remains one argument.
  return {"rlpr", "-H", address, "-P", queue, "-l", pagePath};
}

int RunLprClient(const std::vector<std::string>& argv, const std::string& logPath) {
  const std::vector<std::string> environment = platform::EnvironmentWithout(
      {"RLPR_PROXYHOST", "RLPR_PRINTHOST", "RLPR_EXTENSION", "RLPR_EXTARGS", "PRINTER", "LPDEST"});
  return platform::RunProgram(argv, logPath, &environment);
}

TestPageServices RealTestPageServices(int pingTimeoutMs) {
  TestPageServices services;
  // The timeout is captured by value because the lambda is stored in the returned services and
  // outlives this call.
  services.ping = [pingTimeoutMs](const std::string& address) {
    std::string message;  // not shown
    return PingPrinter(address, message, pingTimeoutMs);
  };
  services.run = RunLprClient;
  return services;
}

sTestPageResult SendTestPageWith(const std::string& address, const std::string& queue,
                                 const TestPageServices& services) {
  sTestPageResult result;
  // Filled in before the first check so that early returns also carry the address and queue for
  // the message.
  result.Address = address;
  result.Queue = queue;
  // 1. The two files in the current directory.
  const std::string directory = CurrentDirectory();
  result.PagePath = directory + "/" + kTestPageFile;
  const std::string logPath = directory + "/" + kTestPrintLogFile;

  // 2. The page must exist.
  if (!FileExists(result.PagePath)) {
    result.Outcome = eTestPageOutcome::PageMissing;
    return result;
  }

  // 3. The printer must answer the echo test.
  if (!services.ping(address)) {
    result.Outcome = eTestPageOutcome::NotReachable;
    return result;
  }

  // 4. The client, and its exit code as the only measure of success.
  result.ExitCode = services.run(LprClientArguments(address, queue, result.PagePath), logPath);
  // ExitCode keeps its default of 0 when an earlier step fails, so it means something only
  // together with Outcome.
  result.Outcome = result.ExitCode == 0 ? eTestPageOutcome::Printed : eTestPageOutcome::ClientFailed;
  return result;
}

std::string TestPageMessage(const sTestPageResult& result) {
  // The stored address and queue are converted for display only; the client received their
  // original bytes. PagePath is inserted unconverted.
  const std::string address = platform::Windows1252ToUtf8(result.Address);
  switch (result.Outcome) {
    case eTestPageOutcome::PageMissing:
      return "Printing failed.\n\nTest page file '" + result.PagePath + "' not found.";
    case eTestPageOutcome::NotReachable:
      return "Printing failed.\n\nPrinter '" + address + "' not reachable.";
    case eTestPageOutcome::Printed:
      return "Printing succeed.\n\nCheck output at the printer.";
    case eTestPageOutcome::ClientFailed:
      // Leaves the switch for the return below, which also gives the function a result on every
      // path.
      break;
  }
  return "Printing failed.\n\n Sending the test page to '" + address + ":" +
         platform::Windows1252ToUtf8(result.Queue) + "' using 'LPR' returned [" +
         std::to_string(result.ExitCode) + "].\nCheck log file 'testprint.log'.";
}

sTestPageResult SendTestPage(const std::string& address, const std::string& queue) {
  return SendTestPageWith(address, queue, RealTestPageServices());
}
