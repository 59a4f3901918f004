// Kelvaro's resources: dialog templates, bitmaps, the icon and strings, identified by
// their numbers, registered in the uikit module "kelvaro".
#pragma once

#include "uikit/templates.h"

namespace kelvaro {

// Dialog templates.
enum {
  IDD_PAGE1_PRINTER = 129,
  IDD_PAGE2_PAPER = 130,
  IDD_PAGE3_DICOM = 131,
  IDD_PAGE4_EXTRA = 132,
  IDD_PAGE0_START = 133,
  IDD_MANUAL_START = 148,
  IDD_EXIT = 149,
};

// Bitmaps and the icon.
enum {
  IDB_LOGO = 131,
  IDB_PICTURE = 155,
  IDI_KELVARO = 158,
};

// Strings.
enum {
  IDS_SOCKET_INIT_FAILED = 103,
};

// Controls of the Start page, the manual-start box and the report.
enum {
  IDC_START_WIZARD = 1001,
  IDC_START_MANUAL = 1002,
  IDC_EXIT_RESTART = 1018,
  IDC_EXIT_REPORT = 1091,
};

// The templates, as data.
uikit::DialogTemplate PrinterPageTemplate();      // 129
uikit::DialogTemplate PaperPageTemplate();        // 130
uikit::DialogTemplate DicomPageTemplate();        // 131
uikit::DialogTemplate ExtraPageTemplate();        // 132
uikit::DialogTemplate StartPageTemplate();        // 133
uikit::DialogTemplate ManualStartTemplate();      // 148
uikit::DialogTemplate ExitTemplate();             // 149

// A template of the module "kelvaro", registering the resources first if need be.
const uikit::DialogTemplate& Template(int id);

// Registers every resource in the module "kelvaro" and makes it the current module.
// Safe to call more than once.
void RegisterResources();

}  // namespace kelvaro
