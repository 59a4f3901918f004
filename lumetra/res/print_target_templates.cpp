/*
 * Describes two dialogs as data and adds them to a module: one picks the target's size and then
 * prints it through a server entry or saves it, the other shows how the print went. No input is
 * handled here. The step, summary and note texts start empty and are reached by their control ids,
 * so an id has to stay unique within its dialog.
 */
#include "lumetra/res/print_target_resources.h"

namespace lumetra {

using namespace uikit;

// The target's size, then where it is printed (with what is sent), then saving it instead.
DialogTemplate PrintTargetTemplate() {
  DialogTemplate t(IDD_PRINT_TARGET, "Print target", 320, 250);
  std::vector<ControlTemplate>& c = t.controls;
  // The 32 patches and the range 0 to 255 are written out in this text, not taken from
  // kDensityRowLevels, so a changed target needs new wording here.
  c.push_back(Static(kNoId,
                     "The target the density rows follow: 32 gray patches at the standard's P-values from 0 to 255, "
                     "corner marks and a slot for a reflection step tablet. Print it without a tone curve, then "
                     "type what each patch measures, or scan it (From scan...).",
                     7, 7, 306, 26));
  c.push_back(Static(kNoId, "Target size:", 7, 39, 56, 8));
  c.push_back(DropDown(IDC_PT_SIZE, 66, 37, 70, 60));
  // The box spans y 55 to 223 (55 + 168), so the print controls must end above 223; saving, at y
  // 229, stays outside it.
  c.push_back(GroupBox(kNoId, "Through the print server (DICOM test print)", 7, 55, 306, 168));
  c.push_back(Static(kNoId, "Configuration file of the print server:", 14, 67, 200, 8));
  c.push_back(Edit(IDC_PT_CONFIG, 14, 77, 270, 12, kAutoHScroll));
  c.push_back(PushButton(IDC_PT_BROWSE, "...", 287, 76, 19, 14));
  c.push_back(Static(kNoId, "Printer entry:", 14, 96, 60, 8));
  c.push_back(DropDown(IDC_PT_PRINTER, 77, 94, 130, 100, kVScroll));
  c.push_back(Static(kNoId, "What is sent:", 14, 112, 100, 8));
  c.push_back(Edit(IDC_PT_REVIEW, 14, 122, 292, 76, kMultiLine | kReadOnly | kVScroll));
  c.push_back(Static(IDC_PT_STEP, "", 14, 205, 236, 8, kNoWrap));
  // The default button has its own id, not kIdOk, so code that waits for kIdOk does not see a
  // print request. The step text ends at x 250 (14 + 236), just short of this button at 256.
  c.push_back(DefPushButton(IDC_PT_PRINT, "Print", 256, 202, 50, 14));
  c.push_back(PushButton(IDC_PT_SAVE, "Save target...", 7, 229, 64, 14));
  c.push_back(PushButton(kIdCancel, "Close", 263, 229, 50, 14));
  return t;
}

// As the DICOM test print's result: the outcome, the answer to every step, and a note.
DialogTemplate TargetPrintResultTemplate() {
  DialogTemplate t(IDD_TARGET_PRINT_RESULT, "DICOM Test Print Result", 340, 222);
  // This assignment replaces the whole list, so a control pushed before it would be lost.
  t.controls = {
      Static(IDC_PTR_SUMMARY, "", 7, 7, 326, 34),
      Static(kNoId, "Steps:", 7, 44, 326, 8),
      Edit(IDC_PTR_STEPS, 7, 54, 326, 116, kMultiLine | kReadOnly | kVScroll),
      Static(IDC_PTR_NOTE, "", 7, 174, 326, 26),
      DefPushButton(kIdOk, "OK", 283, 202, 50, 14, kGroup),
  };
  return t;
}

void RegisterPrintTargetResources(Module& module) {
  module.AddDialog(PrintTargetTemplate());
  module.AddDialog(TargetPrintResultTemplate());
}

}  // namespace lumetra
