// Running one of our programs from a test and reading what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_program.h"
#include "tests/support/files.h"

namespace kvtest {

struct ProgramOutput {
  int status = -1;     // the exit status (platform::RunProgram's)
  std::string output;  // standard output and standard error, as they came
};

// Runs argv (no shell) with its standard output and standard error into the file log, which is
// replaced first, waits for it and reads the log.
inline ProgramOutput RunForOutput(const std::vector<std::string>& argv, const std::string& log,
                                  const std::vector<std::string>* environment = nullptr) {
  std::filesystem::remove(log);
  ProgramOutput run;
  run.status = platform::RunProgram(argv, log, environment);
  run.output = ReadFile(log);
  return run;
}

}  // namespace kvtest
