/*
 * Restarts the server of one folder: it checks the start script, stops the matching processes,
 * runs the script and words the outcome for the user. RestartServer leads this and refuses before
 * any process is signalled if the script cannot be run or could be changed by another user.
 * FindServers sorts processes by working folder, and StopServers ends them with SIGTERM, then
 * SIGKILL. The results travel in sRestartResult, from which the report functions build their
 * lines. ServerMayStillBeStarting serves for the time after the script was launched.
 */
#include "kelvaro/server/restart.h"

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "platform/path.h"

const char* const kServerProcessName = "tcpsrv.exe";
const char* const kServerStartScript = "MORVIDA.bat";

namespace {

// The folder with its links resolved, as /proc/PID/cwd shows a working folder; "" when it does
// not exist.
std::string RealFolder(const std::string& folder) {
  char buffer[PATH_MAX];
  // realpath fails on an empty path, so an empty folder is turned into the current directory
  // first.
  if (::realpath(folder.empty() ? "." : folder.c_str(), buffer) == nullptr) return std::string();
  return buffer;
}

// A uid without a passwd entry gives "with the number 1234", which still reads well after "the
// user" in the messages. The name is returned as a copy because a later getpwuid call may
// overwrite its buffer.
std::string UserName(uid_t uid) {
  if (const passwd* entry = ::getpwuid(uid)) return entry->pw_name;
  return "with the number " + std::to_string(uid);
}

// Rounds up, so a short wait is not shown as 0 s: 1500 ms gives "2 s", 5000 ms gives "5 s".
std::string Seconds(int ms) {
  const int seconds = (ms + 999) / 1000;
  return std::to_string(seconds) + " s";
}

}  // namespace

// Splits the processes of that name into those working in folder and all the rest, including those
// whose folder cannot be read. Both lists are emptied first, so they are empty when the snapshot
// fails and false is returned.
bool FindServers(const std::string& name, const std::string& folder, std::vector<sServerProcess>& ofFolder,
                 std::vector<sServerProcess>& others) {
  ofFolder.clear();
  others.clear();
  std::vector<platform::ProcessEntry> processes;
  if (!platform::SnapshotProcesses(processes)) return false;
  const std::string wanted = RealFolder(folder);
  const int self = platform::CurrentProcessId();
  for (const platform::ProcessEntry& process : processes) {
    if (process.pid == self || !platform::ProcessNameMatches(process, name)) continue;
    sServerProcess server;
    server.Pid = process.pid;
    if (!platform::ReadProcessFolder(process.pid, server.Folder)) server.Folder.clear();
    // Without the test for an empty wanted, a folder that does not exist would match each process
    // whose folder could not be read, as both are "".
    if (!wanted.empty() && server.Folder == wanted) {
      ofFolder.push_back(server);
    } else {
      others.push_back(server);
    }
  }
  return true;
}

// Works in three passes: signal all, wait for all, then collect the results in the order of
// servers. Each handle stays open throughout, so the later wait and kill go to the process that
// was signalled. Processes already gone or renamed are left out of the result; those that cannot
// be opened or signalled are kept as NotStopped.
std::vector<sStoppedServer> StopServers(const std::vector<sServerProcess>& servers, const std::string& name,
                                        int waitMs) {
  struct sTarget {
    sStoppedServer Stopped;
    platform::ProcessHandle Handle;
  };
  std::vector<std::unique_ptr<sTarget>> targets;
  for (const sServerProcess& server : servers) {
    auto target = std::make_unique<sTarget>();
    target->Stopped.Process = server;
    // A process that ended since it was found is simply no longer among them; one whose number now
    // belongs to another program is never hit (the name is checked through the handle).
    const platform::ProcessHandle::OpenResult opened = target->Handle.Open(server.Pid);
    if (opened == platform::ProcessHandle::OpenResult::Gone) continue;
    if (opened == platform::ProcessHandle::OpenResult::Failed) {
      target->Stopped.How = eStopHow::NotStopped;
    } else if (!target->Handle.StillNamed(name)) {
      continue;
    } else if (!target->Handle.Signal(SIGTERM)) {
      target->Stopped.How = eStopHow::NotStopped;
    }
    targets.push_back(std::move(target));
  }
  // One wait for all of them: each is given the same time from its SIGTERM on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
  for (auto& target : targets) {
    if (target->Stopped.How == eStopHow::NotStopped) continue;
    // The time left shrinks from one target to the next: with waitMs 5000, if the first takes 3000
    // ms to end, the second gets the remaining 2000 ms. Past the deadline it is clamped to 0.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (target->Handle.WaitForEnd(static_cast<int>(std::max<long long>(0, left)))) continue;
    target->Stopped.How = target->Handle.Kill() ? eStopHow::Killed : eStopHow::NotStopped;
  }
  std::vector<sStoppedServer> stopped;
  for (auto& target : targets) {
    // A killed process ends at once; its end is waited for so that it is gone when this returns.
    if (target->Stopped.How == eStopHow::Killed) target->Handle.WaitForEnd(2000);
    stopped.push_back(target->Stopped);
  }
  return stopped;
}

// Takes the processes of every folder, so the split made by FindServers is undone here. Without
// all, it tries them in order of process number and ends at the first one stopped; each attempt
// may use the whole waitMs. Returns true when at least one was stopped.
bool TerminateProcessesByName(const std::string& name, bool all, int waitMs) {
  std::vector<sServerProcess> servers, more;
  if (!FindServers(name, ".", servers, more)) return false;
  servers.insert(servers.end(), more.begin(), more.end());
  std::sort(servers.begin(), servers.end(), [](const sServerProcess& a, const sServerProcess& b) { return a.Pid < b.Pid; });
  bool result = false;
  // One at a time until one is stopped, or all at once.
  for (std::size_t i = 0; i < servers.size() && !result; ++i) {
    const std::vector<sServerProcess> batch = all ? servers : std::vector<sServerProcess>{servers[i]};
    for (const sStoppedServer& stopped : StopServers(batch, name, waitMs)) {
      if (stopped.How != eStopHow::NotStopped) result = true;
    }
    if (all) break;
  }
  return result;
}

// Looks at the owner and write permissions of the script and of each folder above it, up to the
// root. Links are resolved first, so the file that would really run is examined. The first problem
// found is returned as a full message, with the command that corrects it where there is one.
std::string StartScriptTrustProblem(const std::string& scriptPath) {
  char buffer[PATH_MAX];
  if (::realpath(scriptPath.c_str(), buffer) == nullptr) return std::string();  // ShellOpenProblem tells
  const std::string real = buffer;
  const uid_t user = ::geteuid();
  const std::string runner = UserName(user);
  const std::string fix = "; the DICOM MORVIDA server was not stopped.";
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0) return std::string();
  // Root is accepted as owner besides the running user, since root can act as any user anyway.
  if (info.st_uid != 0 && info.st_uid != user) {
    return "The start script '" + scriptPath + "' belongs to the user " + UserName(info.st_uid) +
           ", who could change what it runs as " + runner + ". It must belong to root or to " + runner +
           " (chown " + runner + " '" + real + "')" + fix;
  }
  if (info.st_mode & (S_IWGRP | S_IWOTH)) {
    return "The start script '" + scriptPath + "' may be written by " +
           ((info.st_mode & S_IWOTH) ? std::string("every user") : std::string("its group")) +
           ", who could change what it runs as " + runner + ". Only its owner may write it (chmod go-w '" + real +
           "')" + fix;
  }
  // Whoever may change a folder above the script may put another script in its place.
  std::string folder = real;
  // Goes up one folder at a time: "/opt/x/MORVIDA.bat" gives "/opt/x", "/opt" and then "", which
  // is turned into "/" and ends the loop after its check. The resolved path is absolute, so a
  // slash is always found.
  while (folder.size() > 1) {
    folder.erase(folder.find_last_of('/'));
    if (folder.empty()) folder = "/";
    if (::stat(folder.c_str(), &info) != 0) break;
    if (info.st_uid != 0 && info.st_uid != user) {
      return "The folder '" + folder + "' of the start script belongs to the user " + UserName(info.st_uid) +
             ", who could put another script in its place to run as " + runner + ". It must belong to root or to " +
             runner + fix;
    }
    // A sticky folder such as /tmp may be writable by others: there, only the owner of an entry,
    // the owner of the folder or root can rename or remove it.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) {
      return "The folder '" + folder + "' of the start script may be written by " +
             ((info.st_mode & S_IWOTH) ? std::string("every user") : std::string("its group")) +
             ", who could put another script in its place to run as " + runner +
             ". Only its owner may write it (chmod go-w '" + folder + "')" + fix;
    }
  }
  return std::string();
}

// problem must read on from the script's name, as in "does not exist".
std::string StartScriptRefusal(const std::string& scriptPath, const std::string& problem) {
  return "The start script '" + scriptPath + "' " + problem + ": the DICOM MORVIDA server was not stopped.";
}

sRestartResult RestartServer(const std::string& directory, const sRestartOptions& options) {
  sRestartResult result;
  const std::string folder = directory.empty() ? std::string(".") : directory;
  result.ScriptPath = platform::FullPath(folder + "/" + kServerStartScript);
  result.Folder = RealFolder(folder);
  // A folder that cannot be resolved still gets a full path, so the result names a place.
  if (result.Folder.empty()) result.Folder = platform::FullPath(folder);
  // Stopping the server is only safe when it can be started again, and only the start script of
  // someone who could run commands as this user anyway may be run.
  const std::string problem = platform::ShellOpenProblem(result.ScriptPath);
  if (!problem.empty()) {
    result.Problem = StartScriptRefusal(result.ScriptPath, problem);
    return result;
  }
  result.Problem = StartScriptTrustProblem(result.ScriptPath);
  if (!result.Problem.empty()) return result;

  std::vector<sServerProcess> ofFolder;
  FindServers(kServerProcessName, folder, ofFolder, result.LeftRunning);
  // With All, the servers of other folders join the ones to stop, and LeftRunning is cleared so
  // that the report does not list them as still running.
  if (options.All) {
    ofFolder.insert(ofFolder.end(), result.LeftRunning.begin(), result.LeftRunning.end());
    result.LeftRunning.clear();
  }
  result.StoppedServers = StopServers(ofFolder, kServerProcessName, options.StopWaitMs);
  for (const sStoppedServer& stopped : result.StoppedServers) {
    if (stopped.How != eStopHow::NotStopped) result.Stopped = true;
  }
  int pid = 0;
  result.Started = platform::ShellOpen(kServerStartScript, folder, &pid);
  if (!result.Started) {
    result.Problem = "The start script '" + result.ScriptPath + "' could not be started" +
                     (result.Stopped ? ": the DICOM MORVIDA server has been stopped." : ".");
    return result;
  }
  // Keeps a handle on the launched script, so that its end can be checked later, as
  // ServerMayStillBeStarting does.
  result.Script.Open(pid);
  return result;
}

std::vector<std::string> StoppedServerLines(const sRestartResult& result, int stopWaitMs) {
  std::vector<std::string> lines;
  const std::string name = kServerProcessName;
  for (const sStoppedServer& stopped : result.StoppedServers) {
    const std::string process = name + " (process " + std::to_string(stopped.Process.Pid) + ")";
    // The folder is named only when it is known and differs from the restarted one, as can happen
    // with All.
    const std::string where = stopped.Process.Folder.empty() || stopped.Process.Folder == result.Folder
                                  ? std::string()
                                  : " in " + stopped.Process.Folder;
    switch (stopped.How) {
      case eStopHow::Ended:
        lines.push_back("Stopped " + process + where + ": it ended after SIGTERM.");
        break;
      case eStopHow::Killed:
        lines.push_back("Stopped " + process + where + ": it did not end within " + Seconds(stopWaitMs) +
                        " of SIGTERM and was killed (SIGKILL).");
        break;
      case eStopHow::NotStopped:
        lines.push_back("Could not stop " + process + where + ": it may not be signalled by this user and still runs.");
        break;
    }
  }
  return lines;
}

std::vector<std::string> RestartReportLines(const sRestartResult& result, int stopWaitMs) {
  std::vector<std::string> lines = StoppedServerLines(result, stopWaitMs);
  const std::string name = kServerProcessName;
  // Also said when the servers found had ended by themselves before they could be signalled, since
  // StopServers leaves those out.
  if (result.StoppedServers.empty()) lines.push_back("No " + name + " of this folder was running.");
  for (const sServerProcess& other : result.LeftRunning) {
    lines.push_back("Left running: " + name + " (process " + std::to_string(other.Pid) + ")" +
                    (other.Folder.empty() ? std::string(" in a folder that cannot be read")
                                          : " in " + other.Folder) +
                    ", the server of another folder (kelvaroctl restart --all stops it too).");
  }
  return lines;
}

// Answers true whenever it cannot rule a start out: while the script runs, or when the processes
// cannot be listed. Once the script has ended, a server working in the folder decides.
bool ServerMayStillBeStarting(const platform::ProcessHandle& script, const std::string& folder) {
  if (!script.HasEnded()) return true;
  std::vector<sServerProcess> ofFolder, others;
  if (!FindServers(kServerProcessName, folder.empty() ? "." : folder, ofFolder, others)) return true;  // cannot tell: it may
  return !ofFolder.empty();
}
