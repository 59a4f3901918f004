// apply: the file brought to a desired state given as one JSON document, in one save.
#include <cerrno>

#include "kelvaro/cli/change_report.h"
#include "kelvaro/cli/command.h"
#include "kelvaro/cli/desired_state.h"
#include "kelvaro/cli/unified_diff.h"
#include "kelvaro/config/config_review.h"
#include "kelvaro/server/validation.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace kelvaro::cli {

namespace {

// The state document; "-" reads standard input. A file that cannot be read or is no JSON ends
// the command (status 2).
Json ReadState(const std::string& path) {
  const bool standardInput = path == "-";
  const std::string source = standardInput ? "/dev/stdin" : path;
  const std::string shown = standardInput ? std::string("standard input") : "'" + path + "'";
  std::string text;
  int error = 0;
  if (!standardInput && platform::IsDirectory(path)) Fail(kExitUsage, platform::FileOpenFailureReport(EISDIR, path));
  // Not only a regular file: "-" and a shell's <(...) are pipes.
  if (!platform::ReadWholeFile(source, text, error)) {
    Fail(kExitUsage, platform::FileOpenFailureReport(error, standardInput ? std::string("standard input") : path));
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // A syntax error, or a number beyond what a double holds (1e400). The library's message
    // without its "[json.exception.parse_error.101] " tag.
    std::string why = e.what();
    const std::size_t tag = why.find("] ");
    if (why.rfind("[json.exception", 0) == 0 && tag != std::string::npos) why.erase(0, tag + 2);
    Fail(kExitUsage, shown + " is not a JSON document: " + why);
  }
}

// The check's errors, one line each.
std::vector<std::string> CheckErrors(const sConfiguration& model) {
  std::vector<std::string> errors;
  for (std::string text : ValidateConfiguration(model).Errors) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    errors.push_back(text);
  }
  return errors;
}

int Refuse(sContext& ctx, const std::vector<std::string>& errors, int status) {
  for (const std::string& error : errors) ctx.Err << "kelvaroctl: " << error << "\n";
  if (ctx.Json) ctx.Out << JsonLine(ChangeJson(ctx, nullptr, errors));
  return status;
}

int ApplyState(sContext& ctx) {
  const bool check = ctx.Has("--check");
  const Json document = ReadState(ctx.Args[0]);
  std::vector<std::string> errors;
  const sDesiredState state = ParseDesiredState(document, errors);
  if (!document.is_object()) return Refuse(ctx, errors, kExitUsage);

  // What could be read of the state is checked too, so that every problem is listed at once. The
  // lock is held from this read to the end of the save.
  const sLoaded loaded = LoadForChange(ctx, check);
  sConfiguration model = loaded.Model;
  ApplyDesiredState(state, model, errors, ctx);
  if (!errors.empty()) return Refuse(ctx, errors, kExitUsage);

  sSaveOutcome outcome = PrepareSave(ctx, loaded, model);
  const std::vector<std::string> checkErrors = CheckErrors(model);
  if (outcome.Changed) {
    for (const std::string& warning : outcome.NewWarnings) ctx.Warn(warning);
    if (!checkErrors.empty() && !ctx.Has("--force")) {
      std::vector<std::string> refused = {"the configuration would have errors, so nothing was written (--force "
                                          "writes it anyway):"};
      refused.insert(refused.end(), checkErrors.begin(), checkErrors.end());
      return Refuse(ctx, refused, kExitFailed);
    }
    for (const std::string& error : checkErrors) {
      ctx.Warn(std::string(check ? "would be written" : "written") + " with an error of the check: " + error);
    }
    if (!check) WriteSave(ctx, outcome);
  } else {
    for (const std::string& error : checkErrors) ctx.Warn("the check finds an error: " + error);
  }

  const std::string unified = outcome.Changed ? UnifiedDiff(loaded.Text, outcome.NewText, outcome.Diff,
                                                            ctx.ConfigPath, ctx.ConfigPath)
                                              : std::string();
  if (ctx.Json) {
    ctx.Out << JsonLine(ChangeJson(ctx, &outcome, {}, ctx.Has("--diff") ? &unified : nullptr));
  } else if (!outcome.Changed) {
    ctx.Out << "No changes: '" << ctx.ConfigPath << "' was not written.\n";
  } else {
    ctx.Out << EndLine(Utf8(kelvaro::config::FormatDiff(outcome.Diff)));
    if (ctx.Has("--diff")) ctx.Out << "\n" << unified;
    if (outcome.Written) ctx.Out << "\n" << EndLine(outcome.Report);
  }
  return SaveStatus(outcome);
}

}  // namespace

int RunApply(sContext& ctx) {
  return AnsweringInJson(ctx, [&] { return ApplyState(ctx); });
}

}  // namespace kelvaro::cli
