// lumetra-calibrate's writing of the calibrated curve: to the graduation file of -o, or with
//   --install CONFIG --printer AETITLE [--dry-run] [--wait SECONDS]
// beside the print server's configuration and into the printer entry's keys; either way with
// where it came from in comment lines after its key points (--note TEXT, --measured TIME).
// No Qt here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"

namespace lumetra {

// The lines of the usage text for these options.
extern const char* const kInstallUsage;

class InstallArguments {
 public:
  // Takes --install, --printer, --note, --measured, --dry-run and --wait out of the command line.
  InstallArguments(int argc, char** argv);

  bool install = false;  // --install was given: -o is not needed
  std::string error;     // a usage error in these options ("" when none)
  // The command line without them, for main to go on with.
  int argc = 0;
  char** argv = nullptr;

  // After a calibration of the measurement file: writes the curve to output and then calls
  // printReport (so that the report follows a file on disk), or calls printReport and then
  // prints the review and installs the curve; prints what was done. The program's exit status:
  // 0 done, 1 failed.
  int Write(const CalibrationResult& result, const CalibrationInput& input, const std::string& measurements,
            const std::string& output, const std::function<void()>& printReport) const;

 private:
  std::string config_;
  std::string printer_;
  std::string note_;
  std::string measured_;
  std::string wait_;
  int waitMs_ = 0;
  bool dryRun_ = false;
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

}  // namespace lumetra
