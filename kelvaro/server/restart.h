// Stopping and starting the print server after a save.
#pragma once

#include <string>

// The server's process name and its start script (taken from the current directory).
extern const char* const kServerProcessName;  // "tcpsrv.exe"
extern const char* const kServerStartScript;  // "MORVIDA.bat"

// Terminates the running processes known under name (an executable file name such
// as "tcpsrv.exe", compared case-insensitively; the calling program is never one of
// them). With all false it stops after the first match. True when at least one
// process was terminated. It does not wait for them to end.
bool TerminateProcessesByName(const std::string& name, bool all);

// Terminates every server process, then opens the start script in the current
// directory. Best effort: nothing is reported and nothing waits.
void RestartServer();
