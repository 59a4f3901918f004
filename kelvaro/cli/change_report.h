// The --json answer of the commands that change the file (set, apply): one object with
// "file", "changed", "diff" (when asked), "backup" (the backup's path when one was made, else
// null), "warnings" and "errors".
#pragma once

#include <string>
#include <vector>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"

namespace kelvaro::cli {

// outcome is null when the command ended before a save; diff is null when not asked for.
Json ChangeJson(const sContext& ctx, const sSaveOutcome* outcome, const std::vector<std::string>& errors,
                const std::string* diff = nullptr);

// The status of a save: 0, or kExitWouldChange for a dry run that would change the file.
int SaveStatus(const sSaveOutcome& outcome);

// Runs body; with --json, a command that ends with an error (CliError) answers with the object
// first, that error listed, so that a script always has one object to read.
template <class Body>
int AnsweringInJson(sContext& ctx, Body&& body) {
  try {
    return body();
  } catch (const CliError& error) {
    if (ctx.Json) ctx.Out << JsonLine(ChangeJson(ctx, nullptr, {error.Message}));
    throw;
  }
}

}  // namespace kelvaro::cli
