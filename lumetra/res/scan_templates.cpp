/*
 * Describes the two dialogs of reading densities from a scan: the first takes three file paths,
 * the second shows the picture beside the values read and lets the user accept or drop them. Both
 * are plain data; the paths, list rows and notes are filled in elsewhere through the control ids.
 */
#include "lumetra/res/scan_resources.h"

namespace lumetra {

using namespace uikit;

DialogTemplate FromScanTemplate() {
  DialogTemplate t(IDD_FROM_SCAN, "Densities from a scan", 320, 130);
  std::vector<ControlTemplate>& c = t.controls;
  c.push_back(Static(kNoId, "Scan of the printed target with the step tablet in its slot (PNG or TIFF):", 7, 7, 306, 8));
  c.push_back(Edit(IDC_SCAN_FILE, 7, 18, 284, 12, kAutoHScroll));
  // The three browse buttons share the caption "...", so only their ids tell them apart. Each is
  // 14 high and starts one unit above its 12 high edit, which centres it on the field; the three
  // rows repeat every 31 units (edits at 18, 49 and 80).
  c.push_back(PushButton(IDC_SCAN_FILE_BROWSE, "...", 294, 17, 19, 14));
  c.push_back(Static(kNoId, "Layout file of the target (TARGET.json, written with its picture):", 7, 38, 306, 8));
  c.push_back(Edit(IDC_SCAN_LAYOUT, 7, 49, 284, 12, kAutoHScroll));
  c.push_back(PushButton(IDC_SCAN_LAYOUT_BROWSE, "...", 294, 48, 19, 14));
  c.push_back(Static(kNoId, "The tablet's sheet (its certified densities from step 1, one a line):", 7, 69, 306, 8));
  c.push_back(Edit(IDC_SCAN_TABLET, 7, 80, 284, 12, kAutoHScroll));
  c.push_back(PushButton(IDC_SCAN_TABLET_BROWSE, "...", 294, 79, 19, 14));
  c.push_back(DefPushButton(kIdOk, "Read", 206, 109, 50, 14));
  c.push_back(PushButton(kIdCancel, "Cancel", 263, 109, 50, 14));
  return t;
}

DialogTemplate ScanViewTemplate() {
  DialogTemplate t(IDD_SCAN_VIEW, "Read from the scan", 460, 300);
  std::vector<ControlTemplate>& c = t.controls;
  // Left out of the tab order, so the keyboard goes to the list and the notes instead.
  c.push_back(Custom(IDC_SCAN_PICTURE, "ScanPicture", 7, 7, 236, 266, kBorder | kNoTabStop));
  c.push_back(Static(kNoId, "Patches read:", 250, 7, 100, 8));
  c.push_back(ReportListView(IDC_SCAN_PATCHES, 250, 17, 203, 170, kFullRowSelect | kGridLines));
  c.push_back(Static(kNoId, "Notes:", 250, 192, 100, 8));
  // Ends at y 273 (202 + 71), level with the picture (7 + 266), so a change to one height needs
  // the other changed too.
  c.push_back(Edit(IDC_SCAN_NOTES, 250, 202, 203, 71, kMultiLine | kReadOnly | kVScroll | kAutoVScroll));
  // Ends at x 337 (7 + 330), which leaves 9 units before the button at 346.
  c.push_back(Static(IDC_SCAN_SUMMARY, "", 7, 279, 330, 16));
  c.push_back(DefPushButton(kIdOk, "Use densities", 346, 279, 60, 14));
  c.push_back(PushButton(kIdCancel, "Cancel", 409, 279, 44, 14));
  return t;
}

void RegisterScanResources(Module& module) {
  module.AddDialog(FromScanTemplate());
  module.AddDialog(ScanViewTemplate());
}

}  // namespace lumetra
