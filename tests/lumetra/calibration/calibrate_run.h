// lumetra-calibrate run as a process in a test's folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_program.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

struct ProgramRun {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Runs LUMETRA_CALIBRATE with args; its output goes through dir/run.log.
inline ProgramRun RunCalibrate(const TempDir& dir, std::vector<std::string> args) {
  const std::string log = dir / "run.log";
  std::filesystem::remove(log);
  args.insert(args.begin(), LUMETRA_CALIBRATE);
  ProgramRun run;
  run.status = platform::RunProgram(args, log);
  run.output = ReadFile(log);
  return run;
}

}  // namespace kvtest
