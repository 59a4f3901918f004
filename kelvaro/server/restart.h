// Stopping and starting the print server after a save.
#pragma once

#include <string>

#include "platform/process.h"

// The server's process name and its start script (taken from the current directory).
extern const char* const kServerProcessName;  // "tcpsrv.exe"
extern const char* const kServerStartScript;  // "MORVIDA.bat"

// Terminates the running processes known under name (an executable file name such
// as "tcpsrv.exe", compared case-insensitively; the calling program is never one of
// them). With all false it stops after the first match. True when at least one
// process was terminated. It does not wait for them to end.
bool TerminateProcessesByName(const std::string& name, bool all);

// What a restart did.
struct sRestartResult {
  bool Started = false;  // the start script was started
  bool Stopped = false;  // at least one server process was terminated
  // Why not, when the script was not started: "The start script '/srv/print/MORVIDA.bat' does not
  // exist: the DICOM MORVIDA server was not stopped." (or "... could not be started ..." after
  // the stop). Empty when it was started.
  std::string Problem;
  std::string ScriptPath;          // the start script's full path
  platform::ProcessHandle Script;  // the script's process, while it runs (or until it is reaped)
};

// The message of a start script that cannot be started (problem as platform::ShellOpenProblem
// gives it), before anything was stopped.
std::string StartScriptRefusal(const std::string& scriptPath, const std::string& problem);

// Terminates every server process, then opens the start script in directory (relative to the
// current directory), not waiting for either. A start script that cannot be started (missing, no
// file, neither runnable nor readable) is found before anything is stopped: then nothing is.
sRestartResult RestartServer(const std::string& directory = ".");

// After a restart, whether the server may still be on its way up: its start script still runs, or
// a server process does. A connection the server refuses is worth another try only then.
bool ServerMayStillBeStarting(const platform::ProcessHandle& script);
