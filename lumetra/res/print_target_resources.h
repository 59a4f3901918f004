// The templates of the calibration target sent through the print server or saved: the "Print
// target" dialog and the result of its DICOM test print, registered in the module "lumetra".
#pragma once

#include "uikit/templates.h"

namespace lumetra {

enum {
  IDD_PRINT_TARGET = 145,
  IDD_TARGET_PRINT_RESULT = 146,

  IDC_PT_SIZE = 1190,     // dialog 145: the target's paper size
  IDC_PT_CONFIG = 1191,   // the server's configuration file
  IDC_PT_BROWSE = 1192,   // "..." chooses it
  IDC_PT_PRINTER = 1193,  // its printer entries
  IDC_PT_REVIEW = 1194,   // what is sent where (read-only)
  IDC_PT_STEP = 1195,     // the step under way while the print runs
  IDC_PT_PRINT = 1196,
  IDC_PT_SAVE = 1197,     // "Save target...": the picture and its layout file

  IDC_PTR_SUMMARY = 1240,  // dialog 146: the outcome
  IDC_PTR_STEPS = 1241,    // the answer to every step (read-only)
  IDC_PTR_NOTE = 1242,     // how to read a scan of the print
};

// Dialog 145 "Print target".
uikit::DialogTemplate PrintTargetTemplate();
// Dialog 146 "DICOM Test Print Result".
uikit::DialogTemplate TargetPrintResultTemplate();

// Adds both templates to the module (idempotent).
void RegisterPrintTargetResources(uikit::Module& module);

}  // namespace lumetra
