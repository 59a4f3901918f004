/*
 * Turns the result of a restart into the JSON object that the command prints. Each server, stopped
 * or left running, goes through ProcessJson, and the stopped ones gain "how" afterwards.
 */
#include "kelvaro/cli/restart_answer.h"

namespace kelvaro::cli {

namespace {

const char* HowName(eStopHow how) {
  switch (how) {
    case eStopHow::Ended: return "ended";
    case eStopHow::Killed: return "killed";
    case eStopHow::NotStopped: return "not stopped";
  }
  // Reached only by a value outside the enumerators; each of those returns above.
  return "";
}

Json ProcessJson(const sServerProcess& process) {
  return {{"pid", process.Pid}, {"folder", process.Folder.empty() ? Json() : Json(process.Folder)}};
}

}  // namespace

Json RestartAnswer(const sContext& ctx, const sRestartResult& restart, const Json& echo,
                   const std::vector<std::string>& errors) {
  // Created as arrays, because a default Json is null: with no servers the answer then holds []
  // and not null.
  Json stopped = Json::array(), left = Json::array();
  for (const sStoppedServer& server : restart.StoppedServers) {
    Json entry = ProcessJson(server.Process);
    entry["how"] = HowName(server.How);
    stopped.push_back(std::move(entry));
  }
  for (const sServerProcess& process : restart.LeftRunning) left.push_back(ProcessJson(process));
  return {{"file", ctx.ConfigPath},
          {"started", restart.Started},
          {"script", restart.ScriptPath},
          {"stopped", stopped},
          {"leftRunning", left},
          {"echo", echo},
          {"errors", errors}};
}

}  // namespace kelvaro::cli
