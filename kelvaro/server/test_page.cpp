#include "kelvaro/server/test_page.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kelvaro/server/ping.h"
#include "platform/encoding.h"
#include "platform/path.h"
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

// A link named kTestPageJobName to an absolute page path, in a new private folder under the
// temporary folder; both go with the object. Folder() is "" when it could not be made.
class PageLink {
 public:
  explicit PageLink(const std::string& page) {
    if (page.empty() || page[0] != '/') return;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kelvaro-lpr-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    const std::string link = pattern + "/" + kTestPageJobName;
    if (symlink(page.c_str(), link.c_str()) != 0) {
      rmdir(pattern.c_str());
      return;
    }
    folder_ = pattern;
  }
  ~PageLink() {
    if (folder_.empty()) return;
    unlink((folder_ + "/" + kTestPageJobName).c_str());
    rmdir(folder_.c_str());
  }
  PageLink(const PageLink&) = delete;
  PageLink& operator=(const PageLink&) = delete;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace

std::string InstalledTestPagePath() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::string();
  std::string directory, name;
  platform::SplitPath(std::string(buffer.data(), static_cast<size_t>(n)), directory, name);
  if (directory.empty()) return std::string();
  return platform::FullPath(directory + "../share/kelvaro/" + kTestPageFile);
}

std::vector<std::string> LprClientArguments(const std::string& address, const std::string& queue,
                                            const std::string& pagePath) {
  return {"rlpr", "-H", address, "-P", queue, "-l", "-h", "-J", kTestPageJobName, pagePath};
}

int RunLprClient(const std::vector<std::string>& argv, const std::string& logPath, int timeoutMs) {
  const std::vector<std::string> environment = platform::EnvironmentWithout(
      {"RLPR_PROXYHOST", "RLPR_PRINTHOST", "RLPR_EXTENSION", "RLPR_EXTARGS", "PRINTER", "LPDEST"});
  // Without a banner page the control file names the job only by the file name the client was
  // given: the page is given as a link named kTestPageJobName in a folder of its own, the client
  // started there, so that the spooler shows that name and no path of this machine.
  const PageLink link(argv.empty() ? std::string() : argv.back());
  if (!link.Folder().empty()) {
    std::vector<std::string> named = argv;
    named.back() = kTestPageJobName;
    return platform::RunProgram(named, logPath, &environment, timeoutMs, link.Folder());
  }
  return platform::RunProgram(argv, logPath, &environment, timeoutMs);
}

TestPageServices RealTestPageServices(int pingTimeoutMs, int clientTimeoutMs) {
  TestPageServices services;
  services.ping = [pingTimeoutMs](const std::string& address) {
    std::string message;  // not shown
    return PingPrinter(address, message, pingTimeoutMs);
  };
  services.run = [clientTimeoutMs](const std::vector<std::string>& argv, const std::string& logPath) {
    return RunLprClient(argv, logPath, clientTimeoutMs);
  };
  services.clientTimeoutMs = clientTimeoutMs;
  services.installedPage = InstalledTestPagePath();
  return services;
}

sTestPageResult SendTestPageWith(const std::string& address, const std::string& queue,
                                 const TestPageServices& services) {
  sTestPageResult result;
  result.Address = address;
  result.Queue = queue;
  // 1. The two files in the current directory.
  const std::string directory = CurrentDirectory();
  result.PagePath = directory + "/" + kTestPageFile;
  const std::string logPath = directory + "/" + kTestPrintLogFile;

  // 2. The page must exist: the working folder's own, or else the installed one.
  if (!FileExists(result.PagePath)) {
    result.InstalledPagePath = services.installedPage;
    if (services.installedPage.empty() || !FileExists(services.installedPage)) {
      result.Outcome = eTestPageOutcome::PageMissing;
      return result;
    }
    result.PagePath = services.installedPage;
  }

  // 3. The printer must answer the echo test.
  if (!services.ping(address)) {
    result.Outcome = eTestPageOutcome::NotReachable;
    return result;
  }

  // 4. The client, and its exit code as the only measure of success.
  result.ExitCode = services.run(LprClientArguments(address, queue, result.PagePath), logPath);
  result.Outcome = result.ExitCode == 0                    ? eTestPageOutcome::Printed
                   : result.ExitCode == platform::kTimedOut ? eTestPageOutcome::ClientTimedOut
                                                            : eTestPageOutcome::ClientFailed;
  result.ClientTimeoutMs = services.clientTimeoutMs;
  return result;
}

std::string TestPageMessage(const sTestPageResult& result) {
  const std::string address = platform::Windows1252ToUtf8(result.Address);
  switch (result.Outcome) {
    case eTestPageOutcome::PageMissing: {
      std::string text = "Printing failed.\n\nTest page file '" + result.PagePath + "' not found.";
      if (!result.InstalledPagePath.empty()) {
        text += "\nThe installed test page '" + result.InstalledPagePath + "' was not found either.";
      }
      return text;
    }
    case eTestPageOutcome::NotReachable:
      return "Printing failed.\n\nPrinter '" + address + "' not reachable.";
    case eTestPageOutcome::Printed:
      return "Printing succeed.\n\nCheck output at the printer.\nTest page file: '" + result.PagePath + "'";
    case eTestPageOutcome::ClientTimedOut: {
      const int seconds = (result.ClientTimeoutMs + 999) / 1000;
      return "Printing failed.\n\nSending the test page to '" + address + ":" +
             platform::Windows1252ToUtf8(result.Queue) + "' using 'LPR' did not end within " +
             std::to_string(seconds) + (seconds == 1 ? " second" : " seconds") +
             "; the LPR client was stopped.\nCheck log file 'testprint.log'.\nTest page file: '" + result.PagePath +
             "'";
    }
    case eTestPageOutcome::ClientFailed:
      break;
  }
  // A client that could not be started wrote nothing to the log: the message says why instead.
  const std::string notStarted =
      result.ExitCode == platform::kCannotStart
          ? "\nThe LPR client 'rlpr' could not be started: it is not installed, or 'testprint.log' cannot be written."
          : std::string();
  return "Printing failed.\n\n Sending the test page to '" + address + ":" +
         platform::Windows1252ToUtf8(result.Queue) + "' using 'LPR' returned [" +
         std::to_string(result.ExitCode) + "]." + notStarted + "\nCheck log file 'testprint.log'.\nTest page file: '" +
         result.PagePath + "'";
}

sTestPageResult SendTestPage(const std::string& address, const std::string& queue, int clientTimeoutMs) {
  return SendTestPageWith(address, queue, RealTestPageServices(kPingTimeoutMs, clientTimeoutMs));
}
