// The commands that reach out: echo (the DICOM verification of the configured server), ping,
// test-page and print-test (the printer tests of a printer entry) and restart (the save report's
// restart, followed by the verification). They use the windows' own operations and texts; a message of
// several lines is printed on one.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/cli/key_reference.h"
#include "kelvaro/dicomcheck/server_check.h"
#include "kelvaro/dicomprint/test_print.h"
#include "kelvaro/server/ping.h"
#include "kelvaro/server/restart.h"
#include "kelvaro/server/save_report.h"
#include "kelvaro/server/test_page.h"
#include "platform/encoding.h"
#include "platform/number_text.h"
#include "platform/path.h"
#include "platform/process.h"

namespace kelvaro::cli {

namespace {

const char* OutcomeName(eServerCheckOutcome outcome) {
  switch (outcome) {
    case eServerCheckOutcome::Answered: return "answered";
    case eServerCheckOutcome::Rejected: return "rejected";
    case eServerCheckOutcome::NoAnswer: return "no answer";
    case eServerCheckOutcome::NothingListening: return "nothing listening";
    case eServerCheckOutcome::Cancelled: return "cancelled";
    case eServerCheckOutcome::NotChecked: return "not checked";
  }
  return "";
}

// A result line: on standard output when it is good news, on standard error otherwise.
int Report(sContext& ctx, bool good, const std::string& message) {
  if (good) {
    ctx.Out << OneLine(message) << "\n";
    return kExitOk;
  }
  ctx.Err << "kelvaroctl: " << OneLine(message) << "\n";
  return kExitFailed;
}

// --timeout SECONDS, 30 when not given.
int TimeoutMs(const sContext& ctx) {
  if (!ctx.Has("--timeout")) return 30000;
  double seconds = 0.0;
  if (!platform::ParseRealText(ctx.Option("--timeout"), seconds) || seconds <= 0.0 || seconds > 3600.0) {
    Fail(kExitUsage, "--timeout '" + ctx.Option("--timeout") + "': a number of seconds from more than 0 to 3600");
  }
  return static_cast<int>(std::ceil(seconds * 1000.0));
}

// The folder of the configuration file: where the server lives, with its start script and the
// test page ("" is the current folder).
std::string ServerFolder(const sContext& ctx) {
  std::string folder, name;
  platform::SplitPath(platform::FullPath(ctx.ConfigPath), folder, name);
  return folder;
}

// Works in another folder for the time it lives, as the windows work in the folder they were
// started in.
class FolderScope {
 public:
  explicit FolderScope(const std::string& folder) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr) Fail(kExitFailed, "cannot read the current folder");
    previous_ = buffer;
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      Fail(kExitFailed, "cannot work in the folder '" + folder + "': " + std::strerror(errno));
    }
  }
  ~FolderScope() {
    if (::chdir(previous_.c_str()) != 0) {
      // The command is over; nothing depends on the folder any more.
    }
  }
  FolderScope(const FolderScope&) = delete;
  FolderScope& operator=(const FolderScope&) = delete;

 private:
  std::string previous_;
};

// The verification of the server that the configuration names, reported. After a restart,
// mayStillBeStarting says whether a refused connection is worth another try.
int CheckServer(sContext& ctx, const sConfiguration& model, int timeoutMs,
                std::function<bool()> mayStillBeStarting = std::function<bool()>()) {
  sServerCheckRequest request;
  request.Port = model.Port;
  request.CalledAETitle = model.ServerAETitle;
  request.TotalTimeoutMs = timeoutMs;
  request.MayStillBeStarting = std::move(mayStillBeStarting);
  request.AttemptTimeoutSeconds = std::max(1, std::min(request.AttemptTimeoutSeconds, (timeoutMs + 999) / 1000));
  const sServerCheckResult result = CheckDicomServer(request);
  const std::string message = ServerCheckMessage(request, result);
  const bool answered = result.Outcome == eServerCheckOutcome::Answered;
  if (ctx.Json) {
    JsonWriter json;
    json.BeginObject().Key("host").String(request.Host).Key("port").Number(request.Port);
    json.Key("aeTitle").String(Utf8(request.CalledAETitle)).Key("outcome").String(OutcomeName(result.Outcome));
    json.Key("elapsedMs").Number(result.ElapsedMs).Key("attempts").Number(result.Attempts);
    json.Key("reason").String(result.Reason).Key("message").String(message).EndObject();
    ctx.Out << json.Line();
    return answered ? kExitOk : kExitFailed;
  }
  return Report(ctx, answered, message);
}

// The printer entry with that AE title, or the end of the command.
const sPrinter& PrinterOf(const sConfiguration& model, const std::string& aeTitle) {
  const int index = FindPrinter(model, Cp1252Argument(aeTitle, "AETITLE"));
  if (index < 0) Fail(kExitUsage, "there is no printer with the AE title '" + aeTitle + "'");
  return model.Printers.GetAt(index);
}

}  // namespace

int RunEcho(sContext& ctx) {
  const int timeoutMs = TimeoutMs(ctx);
  const sLoaded loaded = LoadConfiguration(ctx);
  return CheckServer(ctx, loaded.Model, timeoutMs);
}

int RunPing(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  const std::string& target = ctx.Args[0];
  // An AE title of a printer entry pings its address (as stored, Windows-1252); anything else is a host.
  std::string aeTitle, refused;
  int index = -1;
  if (platform::Utf8ToWindows1252Checked(target, aeTitle, refused)) index = FindPrinter(loaded.Model, aeTitle);
  const std::string host = index >= 0 ? loaded.Model.Printers.GetAt(index).PrinterAddress : target;

  std::string message;
  PingResult result;
  const bool answered = PingPrinter(host, message, kPingTimeoutMs, &result);
  if (index >= 0) message = Utf8(message);
  if (ctx.Json) {
    JsonWriter json;
    json.BeginObject().Key("host").String(index >= 0 ? Utf8(host) : host);
    json.Key("printer");
    if (index >= 0) {
      json.String(target);
    } else {
      json.Raw("null");
    }
    json.Key("answered").Bool(answered).Key("roundTripMs");
    if (answered) {
      json.Number(result.RoundTripMs);
    } else {
      json.Raw("null");
    }
    json.Key("message").String(message).EndObject();
    ctx.Out << json.Line();
    return answered ? kExitOk : kExitFailed;
  }
  return Report(ctx, answered, message);
}

int RunTestPage(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  const sPrinter& printer = PrinterOf(loaded.Model, ctx.Args[0]);
  sTestPageResult result;
  {
    FolderScope folder(ServerFolder(ctx));
    result = SendTestPage(printer.PrinterAddress, printer.PrinterQueue);
  }
  return Report(ctx, result.Succeeded(), TestPageMessage(result));
}

int RunPrintTest(sContext& ctx) {
  const int timeoutMs = ctx.Has("--timeout") ? TimeoutMs(ctx) : 0;
  const sLoaded loaded = LoadConfiguration(ctx);
  const sPrinter& printer = PrinterOf(loaded.Model, ctx.Args[0]);
  dicomprint::sTestPrintRequest request = dicomprint::TestPrintRequestFor(loaded.Model, printer);
  if (timeoutMs > 0) request.AnswerTimeoutMs = timeoutMs;
  const dicomprint::sTestPrintResult result = dicomprint::RunTestPrint(request);
  for (const std::string& line : dicomprint::FormatTestPrintSteps(result)) ctx.Out << line << "\n";
  return Report(ctx, result.Outcome == dicomprint::eTestPrintOutcome::Printed,
                dicomprint::TestPrintSummary(request, result));
}

int RunRestart(sContext& ctx) {
  const int timeoutMs = TimeoutMs(ctx);
  const sLoaded loaded = LoadConfiguration(ctx);
  if (!IsServerConfigFileName(ctx.ConfigPath)) {
    Fail(kExitUsage, "restart is for config.cfg only: 'config.cfg' is the default filename used by the server "
                     "start script, not '" + ctx.ConfigPath + "'");
  }
  const std::string folder = ServerFolder(ctx).empty() ? std::string(".") : ServerFolder(ctx);
  // A start script that cannot be started or trusted is found before anything is stopped.
  sRestartOptions options;
  options.All = ctx.Has("--all");
  const sRestartResult restart = RestartServer(folder, options);
  if (!restart.Started) Fail(kExitFailed, OneLine(restart.Problem));
  for (const std::string& line : RestartReportLines(restart, options.StopWaitMs)) ctx.Out << line << "\n";
  ctx.Out << "Started '" << restart.ScriptPath << "'.\n";
  return CheckServer(ctx, loaded.Model, timeoutMs,
                     [&restart, &folder] { return ServerMayStillBeStarting(restart.Script, folder); });
}

}  // namespace kelvaro::cli
