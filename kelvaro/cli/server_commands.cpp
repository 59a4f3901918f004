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
#include <memory>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/cli/key_reference.h"
#include "kelvaro/cli/restart_answer.h"
#include "kelvaro/dicomcheck/server_check.h"
#include "kelvaro/dicomprint/png_picture.h"
#include "kelvaro/dicomprint/test_print.h"
#include "kelvaro/server/config_warnings.h"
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
    case eServerCheckOutcome::AnsweredWithStatus: return "answered with status";
    case eServerCheckOutcome::Rejected: return "rejected";
    case eServerCheckOutcome::Closed: return "closed";
    case eServerCheckOutcome::Aborted: return "aborted";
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

// --calling-aet AETITLE: the AE title Kelvaro calls under, KELVARO when not given.
std::string CallingAETitle(const sContext& ctx) {
  if (!ctx.Has("--calling-aet")) return "KELVARO";
  const std::string title = Cp1252Argument(ctx.Option("--calling-aet"), "--calling-aet");
  const std::string problem = AETitleProblem(title);
  if (!problem.empty()) Fail(kExitUsage, "--calling-aet '" + ctx.Option("--calling-aet") + "' " + problem);
  return title;
}

// The value of option in capitals, when it is one of terms; otherwise the end of the command.
std::string TermOption(const sContext& ctx, const std::string& option, const char* const* terms, int count) {
  std::string value = ctx.Option(option);
  for (char& c : value) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (value == terms[i]) return value;
    list += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + terms[i];
  }
  Fail(kExitUsage, option + " '" + ctx.Option(option) + "': one of " + list);
}

// A whole number from min to max given with option.
int NumberOption(const sContext& ctx, const std::string& option, int min, int max) {
  int value = 0;
  if (!platform::ParseIntText(ctx.Option(option), value) || value < min || value > max) {
    Fail(kExitUsage, option + " '" + ctx.Option(option) + "': a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
  }
  return value;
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
// With --json the answer is printed, or put in answer when that is given.
int CheckServer(sContext& ctx, const sConfiguration& model, int timeoutMs,
                std::function<bool()> mayStillBeStarting = std::function<bool()>(), Json* answer = nullptr) {
  sServerCheckRequest request;
  request.Port = model.Port;
  request.CalledAETitle = model.ServerAETitle;
  request.CallingAETitle = CallingAETitle(ctx);
  request.TotalTimeoutMs = timeoutMs;
  request.MayStillBeStarting = std::move(mayStillBeStarting);
  request.AttemptTimeoutSeconds = std::max(1, std::min(request.AttemptTimeoutSeconds, (timeoutMs + 999) / 1000));
  const sServerCheckResult result = CheckDicomServer(request);
  const std::string message = ServerCheckMessage(request, result);
  const bool answered = result.Outcome == eServerCheckOutcome::Answered;
  if (ctx.Json) {
    const Json echo = {{"host", request.Host},
                       {"port", request.Port},
                       {"aeTitle", Utf8(request.CalledAETitle)},
                       {"outcome", OutcomeName(result.Outcome)},
                       {"elapsedMs", result.ElapsedMs},
                       {"attempts", result.Attempts},
                       {"status", result.Status >= 0 ? Json(result.Status) : Json(nullptr)},
                       {"reason", result.Reason},
                       {"message", message}};
    if (answer) {
      *answer = echo;
    } else {
      ctx.Out << JsonLine(echo);
    }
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
    ctx.Out << JsonLine({{"host", index >= 0 ? Utf8(host) : host},
                         {"printer", index >= 0 ? Json(target) : Json()},
                         {"answered", answered},
                         {"roundTripMs", answered ? Json(result.RoundTripMs) : Json()},
                         {"message", message}});
    return answered ? kExitOk : kExitFailed;
  }
  return Report(ctx, answered, message);
}

int RunTestPage(sContext& ctx) {
  const sLoaded loaded = LoadConfiguration(ctx);
  const sPrinter& printer = PrinterOf(loaded.Model, ctx.Args[0]);
  const int timeoutMs = ctx.Has("--timeout") ? TimeoutMs(ctx) : kLprClientTimeoutMs;
  sTestPageResult result;
  {
    FolderScope folder(ServerFolder(ctx));
    result = SendTestPage(printer.PrinterAddress, printer.PrinterQueue, timeoutMs);
  }
  return Report(ctx, result.Succeeded(), TestPageMessage(result));
}

int RunPrintTest(sContext& ctx) {
  const int timeoutMs = ctx.Has("--timeout") ? TimeoutMs(ctx) : 0;
  const sLoaded loaded = LoadConfiguration(ctx);
  const sPrinter& printer = PrinterOf(loaded.Model, ctx.Args[0]);
  dicomprint::sTestPrintRequest request = dicomprint::TestPrintRequestFor(loaded.Model, printer);
  if (timeoutMs > 0) request.AnswerTimeoutMs = timeoutMs;
  request.CallingAETitle = CallingAETitle(ctx);
  if (ctx.Has("--medium")) {
    request.MediumType = TermOption(ctx, "--medium", dicomprint::kMediumTerms, dicomprint::kMediumTermCount);
  }
  if (ctx.Has("--magnification")) {
    request.Magnification =
        TermOption(ctx, "--magnification", dicomprint::kMagnificationTerms, dicomprint::kMagnificationTermCount);
  }
  if (ctx.Has("--illumination")) request.Illumination = NumberOption(ctx, "--illumination", 0, 65535);
  if (ctx.Has("--ambient")) request.ReflectedAmbientLight = NumberOption(ctx, "--ambient", 0, 65535);
  if (ctx.Has("--presentation-lut")) {
    const char* const shapes[] = {dicomprint::kIdentityLut};
    TermOption(ctx, "--presentation-lut", shapes, 1);
    request.PresentationLut = true;
  }
  if (ctx.Has("--bits")) {
    request.Bits = NumberOption(ctx, "--bits", 8, 12);
    if (request.Bits != 8 && request.Bits != 12) Fail(kExitUsage, "--bits '" + ctx.Option("--bits") + "': 8 or 12");
  }
  if (ctx.Has("--picture")) {
    const std::string path = ctx.Option("--picture");
    auto picture = std::make_shared<dicomprint::sGrayPicture>();
    std::string why;
    if (!dicomprint::ReadPngPicture(path, *picture, why)) Fail(kExitUsage, "--picture '" + path + "' " + why);
    request.Picture = std::move(picture);
    request.PictureName = path;
  }
  const dicomprint::sTestPrintResult result = dicomprint::RunTestPrint(request);
  for (const std::string& line : dicomprint::FormatTestPrintSteps(request, result)) ctx.Out << line << "\n";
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
  if (!restart.Started) {
    if (ctx.Json) ctx.Out << JsonLine(RestartAnswer(ctx, restart, Json(), {OneLine(restart.Problem)}));
    Fail(kExitFailed, OneLine(restart.Problem));
  }
  const auto mayStillBeStarting = [&restart, &folder] { return ServerMayStillBeStarting(restart.Script, folder); };
  if (ctx.Json) {
    Json echo;
    const int status = CheckServer(ctx, loaded.Model, timeoutMs, mayStillBeStarting, &echo);
    std::vector<std::string> errors;
    if (status != kExitOk) errors.push_back(OneLine(echo["message"].get<std::string>()));
    ctx.Out << JsonLine(RestartAnswer(ctx, restart, echo, errors));
    for (const std::string& error : errors) ctx.Err << "kelvaroctl: " << error << "\n";
    return status;
  }
  for (const std::string& line : RestartReportLines(restart, options.StopWaitMs)) ctx.Out << line << "\n";
  ctx.Out << "Started '" << restart.ScriptPath << "'.\n";
  return CheckServer(ctx, loaded.Model, timeoutMs, mayStillBeStarting);
}

}  // namespace kelvaro::cli
