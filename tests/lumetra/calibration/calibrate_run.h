// lumetra-calibrate run as a process in a test's folder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

using ProgramRun = ProgramOutput;

// Runs LUMETRA_CALIBRATE with args; its output goes through dir/run.log.
inline ProgramRun RunCalibrate(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), LUMETRA_CALIBRATE);
  return RunForOutput(args, dir / "run.log");
}

}  // namespace kvtest
