#include "kelvaro/server/test_page.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kelvaro/server/ping.h"
#include "platform/encoding.h"
#include "platform/run_program.h"
#include "uikit/prompts.h"

namespace {

// The current directory, or "" when it cannot be read.
std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::vector<std::string> LprClientArguments(const std::string& address, const std::string& queue,
                                            const std::string& pagePath) {
  return {"rlpr", "-H", address, "-P", queue, "-l", pagePath};
}

int RunLprClient(const std::vector<std::string>& argv, const std::string& logPath) {
  const std::vector<std::string> environment = platform::EnvironmentWithout(
      {"RLPR_PROXYHOST", "RLPR_PRINTHOST", "RLPR_EXTENSION", "RLPR_EXTARGS", "PRINTER", "LPDEST"});
  return platform::RunProgram(argv, logPath, &environment);
}

TestPageServices RealTestPageServices(int pingTimeoutMs) {
  TestPageServices services;
  services.ping = [pingTimeoutMs](const std::string& address) {
    std::string message;  // not shown
    return PingPrinter(address, message, pingTimeoutMs);
  };
  services.run = RunLprClient;
  return services;
}

void SendTestPageWith(const std::string& address, const std::string& queue, const TestPageServices& services) {
  // 1. The two files in the current directory.
  const std::string directory = CurrentDirectory();
  const std::string pagePath = directory + "/" + kTestPageFile;
  const std::string logPath = directory + "/" + kTestPrintLogFile;

  // 2. The page must exist.
  if (!FileExists(pagePath)) {
    uikit::MessageBox("Printing failed.\n\nTest page file '" + pagePath + "' not found.", uikit::Icon::Error,
                      uikit::Buttons::Ok);
    return;
  }

  // 3. The printer must answer the echo test.
  if (!services.ping(address)) {
    uikit::MessageBox("Printing failed.\n\nPrinter '" + platform::Windows1252ToUtf8(address) + "' not reachable.",
                      uikit::Icon::Error, uikit::Buttons::Ok);
    return;
  }

  // 4. The client, and its exit code as the only measure of success.
  const int code = services.run(LprClientArguments(address, queue, pagePath), logPath);

  // 5. The outcome.
  if (code == 0) {
    uikit::MessageBox("Printing succeed.\n\nCheck output at the printer.", uikit::Icon::None, uikit::Buttons::Ok);
  } else {
    uikit::MessageBox("Printing failed.\n\n Sending the test page to '" + platform::Windows1252ToUtf8(address) + ":" +
                          platform::Windows1252ToUtf8(queue) + "' using 'LPR' returned [" + std::to_string(code) +
                          "].\nCheck log file 'testprint.log'.",
                      uikit::Icon::Error, uikit::Buttons::Ok);
  }
}

void SendTestPage(const std::string& address, const std::string& queue) {
  SendTestPageWith(address, queue, RealTestPageServices());
}
