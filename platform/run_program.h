// Running a command-line program and waiting for its exit code (the LPR
// client). The program is started from an argument vector with posix_spawn, never
// through a shell, so no character in any argument can change which program runs
// or what it is given: every element reaches it as one argument, byte for byte.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The exit status RunProgram gives when the program cannot be started.
constexpr int kCannotStart = 127;
// What RunProgram gives when the program did not end within its time (it was ended).
constexpr int kTimedOut = -1;

// Runs argv[0] (looked up in PATH when it contains no '/') with argv[1..] as its
// arguments, standard input from /dev/null, standard output and standard error
// appended to logPath (created with mode 0644 when missing), and waits for it to
// end. The program inherits no other descriptor of the caller. environment, when
// given, is the program's whole environment ("NAME=value" entries); otherwise it
// inherits the caller's.
//
// Returns the program's exit status (0-255); 128 + the signal number when a signal
// ended it; kCannotStart (127) when it cannot be started (empty argv, program not
// found or not executable, log file not writable). With timeoutMs >= 0, a program
// still running after that long is asked to end (SIGTERM), killed a second later
// if it has not, and kTimedOut is returned. workingDirectory, when not empty, is the
// program's current directory (otherwise it inherits the caller's).
int RunProgram(const std::vector<std::string>& argv, const std::string& logPath,
               const std::vector<std::string>* environment = nullptr, int timeoutMs = -1,
               const std::string& workingDirectory = std::string());

// The caller's environment without the variables named.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);

}  // namespace platform
