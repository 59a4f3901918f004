#include "kelvaro/server/restart.h"

#include <vector>

#include "platform/process.h"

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

void RestartServer() {
  TerminateProcessesByName(kServerProcessName, true);
  platform::ShellOpen(kServerStartScript, ".");
}
