/*
 * Describes the dialog that picks a configuration file, one of its printer entries and a note,
 * shows what would change and asks for confirmation, then adds it to a module.
 */
#include "lumetra/res/printer_resources.h"

namespace lumetra {

using namespace uikit;

DialogTemplate UseForPrinterTemplate() {
  DialogTemplate t(IDD_USE_FOR_PRINTER, "Use for printer", 320, 218);
  std::vector<ControlTemplate>& c = t.controls;
  c.push_back(Static(kNoId, "Configuration file of the print server:", 7, 7, 200, 8));
  c.push_back(Edit(IDC_UFP_CONFIG, 7, 17, 284, 12, kAutoHScroll));
  c.push_back(PushButton(IDC_UFP_BROWSE, "...", 294, 16, 19, 14));
  c.push_back(Static(kNoId, "Printer entry:", 7, 37, 60, 8));
  c.push_back(DropDown(IDC_UFP_PRINTER, 70, 35, 130, 100, kVScroll));
  c.push_back(Static(kNoId, "Note (kept in the files):", 7, 54, 90, 8));
  c.push_back(Edit(IDC_UFP_NOTE, 99, 52, 214, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "What changes:", 7, 71, 100, 8));
  // Scrolls sideways as well as down, unlike the review box of the "Print target" dialog.
  c.push_back(Edit(IDC_UFP_REVIEW, 7, 81, 306, 110, kMultiLine | kReadOnly | kVScroll | kHScroll));
  // Cancel ends at x 313 (263 + 50), the right edge of the review box (7 + 306); a longer caption
  // here has to grow to the left.
  c.push_back(DefPushButton(kIdOk, "Use for printer", 197, 198, 62, 14));
  c.push_back(PushButton(kIdCancel, "Cancel", 263, 198, 50, 14));
  return t;
}

void RegisterPrinterResources(Module& module) { module.AddDialog(UseForPrinterTemplate()); }

}  // namespace lumetra
