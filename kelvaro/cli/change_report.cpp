/*
 * Turns a save's outcome and the warnings collected in the context into the --json answer, and the
 * same outcome into the exit status.
 */
#include "kelvaro/cli/change_report.h"

namespace kelvaro::cli {

Json ChangeJson(const sContext& ctx, const sSaveOutcome* outcome, const std::vector<std::string>& errors,
                const std::string* diff) {
  Json answer = {{"file", ctx.ConfigPath}, {"changed", outcome != nullptr && outcome->Changed}};
  if (diff) answer["diff"] = *diff;
  // A default Json() is null, so the key stays present without a backup.
  answer["backup"] = outcome != nullptr && !outcome->Backup.empty() ? Json(outcome->Backup) : Json();
  answer["warnings"] = ctx.Warnings;
  answer["errors"] = errors;
  return answer;
}

int SaveStatus(const sSaveOutcome& outcome) {
  return outcome.Changed && !outcome.Written ? kExitWouldChange : kExitOk;
}

}  // namespace kelvaro::cli
