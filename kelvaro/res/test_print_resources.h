// The windows of the DICOM test print: its settings (template 182), its progress (180) and its
// result (181).
#pragma once

#include "uikit/templates.h"

namespace kelvaro {

enum {
  IDD_TEST_PRINT = 180,
  IDD_TEST_PRINT_RESULT = 181,
  IDD_TEST_PRINT_SETTINGS = 182,
};

enum {
  IDC_TEST_PRINT_TEXT = 1240,
  IDC_TEST_PRINT_STEP = 1241,
  IDC_TEST_PRINT_PROGRESS = 1242,
  IDC_TEST_PRINT_SUMMARY = 1245,
  IDC_TEST_PRINT_STEPS = 1246,
  IDC_TEST_PRINT_NOTE = 1247,
  IDC_TEST_PRINT_INTRO = 1250,
  IDC_TEST_PRINT_MEDIUM = 1251,
  IDC_TEST_PRINT_MAGNIFICATION = 1252,
  IDC_TEST_PRINT_CALLING = 1253,
  IDC_TEST_PRINT_PICTURE = 1254,
  IDC_TEST_PRINT_CHOOSE = 1255,
  IDC_TEST_PRINT_BUILT_IN = 1256,
};

uikit::DialogTemplate TestPrintTemplate();        // 180
uikit::DialogTemplate TestPrintResultTemplate();  // 181
uikit::DialogTemplate TestPrintSettingsTemplate();  // 182

// Adds templates 180 to 182 to a module.
void RegisterTestPrintResources(uikit::Module& module);

}  // namespace kelvaro
