#include "kelvaro/res/test_print_resources.h"

namespace kelvaro {

using namespace uikit;

// Shown while the test print runs: what is sent where, the step under way, Cancel.
DialogTemplate TestPrintTemplate() {
  DialogTemplate t(IDD_TEST_PRINT, "DICOM Test Print", 230, 80);
  t.kind = TemplateKind::Dialog;
  t.controls = {
      Static(IDC_TEST_PRINT_TEXT, "", 7, 7, 216, 26),
      Static(IDC_TEST_PRINT_STEP, "", 7, 36, 216, 8, kNoWrap),
      Custom(IDC_TEST_PRINT_PROGRESS, "Progress", 7, 47, 216, 9),
      PushButton(kIdCancel, "Cancel", 173, 60, 50, 14, kGroup),
  };
  return t;
}

// The outcome, the answer to every step, and whether the server runs with what is shown.
DialogTemplate TestPrintResultTemplate() {
  DialogTemplate t(IDD_TEST_PRINT_RESULT, "DICOM Test Print Result", 340, 222);
  t.kind = TemplateKind::Dialog;
  t.controls = {
      Static(IDC_TEST_PRINT_SUMMARY, "", 7, 7, 326, 34),
      Static(kNoId, "Steps:", 7, 44, 326, 8),
      Edit(IDC_TEST_PRINT_STEPS, 7, 54, 326, 116, kMultiLine | kReadOnly | kVScroll),
      Static(IDC_TEST_PRINT_NOTE, "", 7, 174, 326, 26),
      DefPushButton(kIdOk, "OK", 283, 202, 50, 14, kGroup),
  };
  return t;
}

// Before the print: what is sent where, and what the engineer may choose for this print alone.
DialogTemplate TestPrintSettingsTemplate() {
  DialogTemplate t(IDD_TEST_PRINT_SETTINGS, "DICOM Test Print", 260, 143);
  t.kind = TemplateKind::Dialog;
  t.controls = {
      Static(IDC_TEST_PRINT_INTRO, "", 7, 7, 246, 26),
      Static(kNoId, "Medium:", 7, 40, 66, 8),
      DropDown(IDC_TEST_PRINT_MEDIUM, 76, 38, 110, 80, 0,
               {"PAPER", "CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM", "MAMMO BLUE FILM"}),
      Static(kNoId, "Magnification:", 7, 57, 66, 8),
      DropDown(IDC_TEST_PRINT_MAGNIFICATION, 76, 55, 110, 80, 0,
               {"(the server's default)", "REPLICATE", "BILINEAR", "CUBIC", "NONE"}),
      Static(kNoId, "Calling AE title:", 7, 74, 66, 8),
      Edit(IDC_TEST_PRINT_CALLING, 76, 72, 110, 12, kAutoHScroll),
      Static(kNoId, "Picture:", 7, 91, 66, 8),
      Edit(IDC_TEST_PRINT_PICTURE, 76, 89, 177, 12, kReadOnly | kAutoHScroll),
      PushButton(IDC_TEST_PRINT_CHOOSE, "Picture...", 76, 104, 56, 14),
      PushButton(IDC_TEST_PRINT_BUILT_IN, "Built-in Picture", 136, 104, 68, 14),
      DefPushButton(kIdOk, "Print", 149, 122, 50, 14, kGroup),
      PushButton(kIdCancel, "Cancel", 203, 122, 50, 14),
  };
  return t;
}

void RegisterTestPrintResources(Module& module) {
  module.AddDialog(TestPrintTemplate(), TemplateKind::Dialog);
  module.AddDialog(TestPrintResultTemplate(), TemplateKind::Dialog);
  module.AddDialog(TestPrintSettingsTemplate(), TemplateKind::Dialog);
}

}  // namespace kelvaro
