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
  IDD_REVIEW = 170,
  IDD_CHANGED_ON_DISK = 171,
  IDD_BACKUPS = 172,
  IDD_SERVER_CHECK = 173,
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

// Controls of the review, changed-on-disk, backups and server-check windows, and the
// "Backups..." buttons of the Start page and the report.
enum {
  IDC_REVIEW_INTRO = 1200,
  IDC_REVIEW_CHANGES = 1201,
  IDC_REVIEW_AGAIN = 1202,
  IDC_REVIEW_WARNINGS_LABEL = 1203,
  IDC_REVIEW_WARNINGS = 1204,
  IDC_REVIEW_CHANGES_LABEL = 1207,
  IDC_CHANGED_TEXT = 1205,
  IDC_CHANGED_SHOW = 1206,
  IDC_BACKUPS_INTRO = 1210,
  IDC_BACKUPS_LIST = 1211,
  IDC_BACKUPS_SHOW = 1212,
  IDC_BACKUPS_CHANGES = 1213,
  IDC_BACKUPS_RESTORE = 1214,
  IDC_START_BACKUPS = 1220,
  IDC_EXIT_BACKUPS = 1221,
  IDC_CHECK_TEXT = 1230,
  IDC_CHECK_PROGRESS = 1231,
};

// The templates, as data.
uikit::DialogTemplate PrinterPageTemplate();      // 129
uikit::DialogTemplate PaperPageTemplate();        // 130
uikit::DialogTemplate DicomPageTemplate();        // 131
uikit::DialogTemplate ExtraPageTemplate();        // 132
uikit::DialogTemplate StartPageTemplate();        // 133
uikit::DialogTemplate ManualStartTemplate();      // 148
uikit::DialogTemplate ExitTemplate();             // 149
uikit::DialogTemplate ReviewTemplate();           // 170
uikit::DialogTemplate ChangedOnDiskTemplate();    // 171
uikit::DialogTemplate BackupsTemplate();          // 172
uikit::DialogTemplate ServerCheckTemplate();      // 173

// A template of the module "kelvaro", registering the resources first if need be.
const uikit::DialogTemplate& Template(int id);

// Registers every resource in the module "kelvaro" and makes it the current module.
// Safe to call more than once.
void RegisterResources();

}  // namespace kelvaro
