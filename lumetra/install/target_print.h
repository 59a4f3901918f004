// The calibration target printed through the print server: the DICOM test print of a printer
// entry of the server's configuration (Kelvaro's test print code) with the target's picture in
// place of the built-in one. No Qt here.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/dicomprint/test_print.h"
#include "lumetra/calibration/scan_target.h"

namespace lumetra {

// The AE title the target is sent under.
constexpr const char* kTargetCallingAETitle = "LUMETRA";

struct TargetPrintPlan {
  std::string configPath;  // as given (UTF-8)
  std::string printer;     // the entry's AE title (UTF-8)
  TargetLayout layout;
  // The test print of the entry, its picture the target (8 bits a pixel).
  kelvaro::dicomprint::sTestPrintRequest request;
  // What is sent where, and what to know before printing (UTF-8).
  std::vector<std::string> review;
};

// Plans the print of the target made with options (its label dated date) for the printer entry
// printer (UTF-8, leading and trailing blanks ignored) of the configuration at configPath: the
// server on this machine at the configuration's port, the session and layout settings of the
// configuration. False, with error, when the file cannot be read, is no configuration, has no
// such entry, the options make no target, or the print could not be sent as it stands (the
// test print's reason).
bool PlanTargetPrint(const std::string& configPath, const std::string& printer, const TargetOptions& options,
                     const std::string& date, TargetPrintPlan& plan, std::string& error);

}  // namespace lumetra
