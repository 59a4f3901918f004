// The --json answer of restart: one object with "file", "started" (the start script was started),
// "script" (its full path), "stopped" (each server stopped: "pid", "folder", "how": "ended" after
// SIGTERM, "killed" with SIGKILL after the wait, "not stopped"), "leftRunning" (the servers of
// other folders: "pid", "folder", null when it cannot be read), "echo" (the verification's
// answer as echo --json gives it; null when the script was not started) and "errors".
#pragma once

#include <string>
#include <vector>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/server/restart.h"

namespace kelvaro::cli {

Json RestartAnswer(const sContext& ctx, const sRestartResult& restart, const Json& echo,
                   const std::vector<std::string>& errors);

}  // namespace kelvaro::cli
