// The windows of the DICOM test print: its progress (template 180) and its result (template 181).
#pragma once

#include "uikit/templates.h"

namespace kelvaro {

enum {
  IDD_TEST_PRINT = 180,
  IDD_TEST_PRINT_RESULT = 181,
};

enum {
  IDC_TEST_PRINT_TEXT = 1240,
  IDC_TEST_PRINT_STEP = 1241,
  IDC_TEST_PRINT_PROGRESS = 1242,
  IDC_TEST_PRINT_SUMMARY = 1245,
  IDC_TEST_PRINT_STEPS = 1246,
  IDC_TEST_PRINT_NOTE = 1247,
};

uikit::DialogTemplate TestPrintTemplate();        // 180
uikit::DialogTemplate TestPrintResultTemplate();  // 181

// Adds templates 180 and 181 to a module.
void RegisterTestPrintResources(uikit::Module& module);

}  // namespace kelvaro
