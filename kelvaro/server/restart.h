// Stopping and starting the print server after a save, as a service manager would: the start
// script is checked before anything is stopped, only the servers of this configuration's folder
// are stopped, each is asked to end (SIGTERM) and given time before it is forced (SIGKILL).
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

// The server's process name and its start script (taken from the configuration's folder).
extern const char* const kServerProcessName;  // "tcpsrv.exe"
extern const char* const kServerStartScript;  // "MORVIDA.bat"

// How long a server is given to end after SIGTERM before it is killed.
constexpr int kServerStopWaitMs = 10000;

// A server process as a restart found it.
struct sServerProcess {
  int Pid = 0;
  std::string Folder;  // its working folder; "" when it cannot be read
};

// How a server process was stopped.
enum class eStopHow {
  Ended,       // it ended after SIGTERM, within the wait
  Killed,      // it did not, and was killed (SIGKILL)
  NotStopped,  // it could not be signalled (another user's process, say): it still runs
};

struct sStoppedServer {
  sServerProcess Process;
  eStopHow How = eStopHow::Ended;
};

// The running processes known under name (compared case-insensitively; never the calling program),
// split into those whose working folder is folder (links resolved; "" the current one) and the
// others, in PID order. False when the
// processes cannot be listed.
bool FindServers(const std::string& name, const std::string& folder, std::vector<sServerProcess>& ofFolder,
                 std::vector<sServerProcess>& others);

// Stops the given processes, if they are still known under name: SIGTERM to each, up to waitMs
// for all of them to end, then SIGKILL to those left. Says how each was stopped.
std::vector<sStoppedServer> StopServers(const std::vector<sServerProcess>& servers, const std::string& name,
                                        int waitMs = kServerStopWaitMs);

// Stops the running processes known under name (an executable file name such as "tcpsrv.exe",
// compared case-insensitively; the calling program is never one of them), each as StopServers
// does; with all false only the first one found. True when at least one process was stopped.
bool TerminateProcessesByName(const std::string& name, bool all, int waitMs = kServerStopWaitMs);

// "" when the start script at scriptPath may be run by the user running the restart; otherwise
// why not and how to fix it: the script and every folder above it must belong to root or to that
// user, and neither the group nor others may write them (a folder with the sticky bit may be
// writable by all), as sshd and cron demand of the files they run.
std::string StartScriptTrustProblem(const std::string& scriptPath);

struct sRestartOptions {
  bool All = false;                   // stop every server on the machine, not only this folder's
  int StopWaitMs = kServerStopWaitMs;
};

// What a restart did.
struct sRestartResult {
  bool Started = false;  // the start script was started
  bool Stopped = false;  // at least one server process was stopped
  // Why not, when the script was not started: "The start script '/srv/print/MORVIDA.bat' does not
  // exist: the DICOM MORVIDA server was not stopped." (or "... could not be started ..." after
  // the stop). Empty when it was started.
  std::string Problem;
  std::string ScriptPath;          // the start script's full path
  std::string Folder;              // the configuration's folder, in full
  platform::ProcessHandle Script;  // the script's process, while it runs (or until it is reaped)
  std::vector<sStoppedServer> StoppedServers;  // the servers stopped, and how
  std::vector<sServerProcess> LeftRunning;     // servers of other folders, left running
};

// The message of a start script that cannot be started (problem as platform::ShellOpenProblem
// gives it), before anything was stopped.
std::string StartScriptRefusal(const std::string& scriptPath, const std::string& problem);

// Checks the start script in directory (relative to the current directory), stops the servers of
// that folder (with options.All every server), then opens the script there, not waiting for it.
// A start script that cannot be started (missing, no file, neither runnable nor readable) or may
// not be trusted (StartScriptTrustProblem) is found before anything is stopped: then nothing is.
sRestartResult RestartServer(const std::string& directory = ".", const sRestartOptions& options = {});

// One line for each server a restart stopped or left, for its report: "Stopped tcpsrv.exe
// (process 4242): it ended after SIGTERM.", "... it did not end within 10 s of SIGTERM and was
// killed (SIGKILL).", "Left running: tcpsrv.exe (process 4343) in /srv/other, the server of another
// folder (kelvaroctl restart --all stops it too)."; "No tcpsrv.exe of this folder was running." when
// none was stopped.
std::vector<std::string> RestartReportLines(const sRestartResult& result, int stopWaitMs = kServerStopWaitMs);
// Only the lines of the servers stopped (none when none was).
std::vector<std::string> StoppedServerLines(const sRestartResult& result, int stopWaitMs = kServerStopWaitMs);

// After a restart, whether the server may still be on its way up: its start script still runs, or
// a server process of folder does ("" the current one). A connection the server refuses is worth
// another try only then.
bool ServerMayStillBeStarting(const platform::ProcessHandle& script, const std::string& folder = std::string());
