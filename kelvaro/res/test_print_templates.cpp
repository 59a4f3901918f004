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

void RegisterTestPrintResources(Module& module) {
  module.AddDialog(TestPrintTemplate(), TemplateKind::Dialog);
  module.AddDialog(TestPrintResultTemplate(), TemplateKind::Dialog);
}

}  // namespace kelvaro
