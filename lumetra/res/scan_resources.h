// The templates of the densities read from a flatbed scan: the "From scan" dialog (the scan, the
// target's layout file and the tablet's sheet) and the scan view (the scan with the patches and
// tablet steps found outlined, and what was read from each), registered in the module "lumetra".
#pragma once

#include "uikit/templates.h"

namespace lumetra {

enum {
  IDD_FROM_SCAN = 141,
  IDD_SCAN_VIEW = 142,

  IDC_CAL_FROM_SCAN = 1132,  // the Calibrate dialog's "From scan..." button

  IDC_SCAN_FILE = 1150,      // dialog 141: the three files and their "..." buttons
  IDC_SCAN_LAYOUT = 1151,
  IDC_SCAN_TABLET = 1152,
  IDC_SCAN_FILE_BROWSE = 1153,
  IDC_SCAN_LAYOUT_BROWSE = 1154,
  IDC_SCAN_TABLET_BROWSE = 1155,

  IDC_SCAN_PICTURE = 1160,   // dialog 142: the scan (a custom control)
  IDC_SCAN_PATCHES = 1161,   // list: level, density, spread, note
  IDC_SCAN_NOTES = 1162,     // the warnings (read-only text)
  IDC_SCAN_SUMMARY = 1163,
};

uikit::DialogTemplate FromScanTemplate();
uikit::DialogTemplate ScanViewTemplate();

// Adds both templates to the module (idempotent).
void RegisterScanResources(uikit::Module& module);

}  // namespace lumetra
