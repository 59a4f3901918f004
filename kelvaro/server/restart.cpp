#include "kelvaro/server/restart.h"

#include <vector>

#include "platform/path.h"

const char* const kServerProcessName = "tcpsrv.exe";
const char* const kServerStartScript = "MORVIDA.bat";

bool TerminateProcessesByName(const std::string& name, bool all) {
  std::vector<platform::ProcessEntry> processes;
  if (!platform::SnapshotProcesses(processes)) return false;

  const int self = platform::CurrentProcessId();
  bool result = false;
  for (const platform::ProcessEntry& process : processes) {
    if (process.pid == self || !platform::ProcessNameMatches(process, name)) continue;

    platform::ProcessHandle handle;
    platform::ProcessHandle::OpenResult opened = handle.Open(process.pid);
    // A process that ended after the snapshot is simply no longer in the walk.
    if (opened == platform::ProcessHandle::OpenResult::Gone) continue;
    if (opened == platform::ProcessHandle::OpenResult::Failed) break;
    // The PID may have been handed to another program since the snapshot: check the
    // name again through the handle, which stays bound to the process it opened.
    if (!handle.StillNamed(name)) continue;
    if (handle.Kill()) result = true;
    handle.Close();
    if (!all) break;
  }
  return result;
}

std::string StartScriptRefusal(const std::string& scriptPath, const std::string& problem) {
  return "The start script '" + scriptPath + "' " + problem + ": the DICOM MORVIDA server was not stopped.";
}

sRestartResult RestartServer(const std::string& directory) {
  sRestartResult result;
  const std::string folder = directory.empty() ? std::string(".") : directory;
  result.ScriptPath = platform::FullPath(folder + "/" + kServerStartScript);
  // Stopping the server is only safe when it can be started again.
  const std::string problem = platform::ShellOpenProblem(result.ScriptPath);
  if (!problem.empty()) {
    result.Problem = StartScriptRefusal(result.ScriptPath, problem);
    return result;
  }
  result.Stopped = TerminateProcessesByName(kServerProcessName, true);
  int pid = 0;
  result.Started = platform::ShellOpen(kServerStartScript, folder, &pid);
  if (!result.Started) {
    result.Problem = "The start script '" + result.ScriptPath + "' could not be started" +
                     (result.Stopped ? ": the DICOM MORVIDA server has been stopped." : ".");
    return result;
  }
  result.Script.Open(pid);
  return result;
}

bool ServerMayStillBeStarting(const platform::ProcessHandle& script) {
  if (!script.HasEnded()) return true;
  std::vector<platform::ProcessEntry> processes;
  if (!platform::SnapshotProcesses(processes)) return true;  // cannot tell: it may
  const int self = platform::CurrentProcessId();
  for (const platform::ProcessEntry& process : processes) {
    if (process.pid != self && platform::ProcessNameMatches(process, kServerProcessName)) return true;
  }
  return false;
}
