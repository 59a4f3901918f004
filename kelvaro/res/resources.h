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

// Controls of the Start page, the manual-start question and the report.
enum {
  IDC_START_WIZARD = 1001,
  IDC_START_MANUAL = 1002,
  IDC_MANUAL_LOAD = 1003,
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

// Controls of the DICOM page (template 131).
enum {
  IDC_DICOM_PRINTER_NAME = 1007,
  IDC_DICOM_COPIES = 1009,
  IDC_DICOM_GRAYSCALE_CLASS = 1012,
  IDC_DICOM_COLOR_CLASS = 1013,
  IDC_DICOM_LABEL = 1014,
  IDC_DICOM_PORT = 1017,
  IDC_DICOM_PRINT_ALL_GRAYSCALE = 1018,
  IDC_DICOM_USE_CMYK = 1019,
  IDC_DICOM_ANNOTATION = 1022,
  IDC_DICOM_PRINT_JOB = 1023,
  IDC_DICOM_LENIENT_MODE = 1024,
  IDC_DICOM_IGNORE_MAGNIFICATION = 1025,
  IDC_DICOM_IGNORE_CONFIGURATION = 1026,
  IDC_DICOM_SKIP_IMAGE_PIXEL = 1027,
  IDC_DICOM_IGNORE_ANNOTATION_FORMAT = 1028,
  IDC_DICOM_PRIORITY = 1029,
  IDC_DICOM_COPIES_ARROWS = 1031,
  IDC_DICOM_MEDIUM = 1042,
  IDC_DICOM_DESTINATION = 1045,
  IDC_DICOM_PRINTER_NAME_LABEL = 1059,
  IDC_DICOM_COPIES_LABEL = 1061,
  IDC_DICOM_PRIORITY_LABEL = 1062,
  IDC_DICOM_MEDIUM_LABEL = 1063,
  IDC_DICOM_DESTINATION_LABEL = 1064,
  IDC_DICOM_LABEL_LABEL = 1065,
  IDC_DICOM_PORT_LABEL = 1067,
  IDC_DICOM_TEST_SERVER = 1300,
  IDC_DICOM_SERVER_AE_TITLE_LABEL = 1301,
  IDC_DICOM_SERVER_AE_TITLE = 1302,
  IDC_DICOM_CHECK_AE_TITLES = 1303,
};

// Controls of the Additional Settings page (template 132).
enum {
  IDC_EXTRA_DESCRIPTION = 1007,
  IDC_EXTRA_IMAGE_DISTANCE = 1008,
  IDC_EXTRA_TRIM_WIDTH = 1009,
  IDC_EXTRA_LABEL_SIZE = 1010,
  IDC_EXTRA_CUSTOM_BORDER = 1011,
  IDC_EXTRA_CUSTOM_EMPTY = 1012,
  IDC_EXTRA_POSITION_X = 1013,
  IDC_EXTRA_POSITION_Y = 1014,
  IDC_EXTRA_LABEL_TEXT = 1017,
  IDC_EXTRA_TRIM = 1018,
  IDC_EXTRA_INCLUDE_LABEL = 1019,
  IDC_EXTRA_ORIENTATION = 1029,
  IDC_EXTRA_CUSTOM_BORDER_ARROWS = 1031,
  IDC_EXTRA_TRIM_WIDTH_ARROWS = 1032,
  IDC_EXTRA_LABEL_SIZE_ARROWS = 1033,
  IDC_EXTRA_IMAGE_DISTANCE_ARROWS = 1034,
  IDC_EXTRA_BORDER_BLACK = 1035,
  IDC_EXTRA_BORDER_WHITE = 1036,
  IDC_EXTRA_BORDER_CUSTOM = 1037,
  IDC_EXTRA_CUSTOM_EMPTY_ARROWS = 1038,
  IDC_EXTRA_EMPTY_BLACK = 1039,
  IDC_EXTRA_EMPTY_WHITE = 1040,
  IDC_EXTRA_EMPTY_CUSTOM = 1041,
  IDC_EXTRA_PAGE_SIZE = 1042,
  IDC_EXTRA_POSITION_X_ARROWS = 1043,
  IDC_EXTRA_POSITION_Y_ARROWS = 1044,
  IDC_EXTRA_DESCRIPTION_LABEL = 1069,
  IDC_EXTRA_IMAGE_DISTANCE_LABEL = 1070,
  IDC_EXTRA_TRIM_WIDTH_LABEL = 1071,
  IDC_EXTRA_PAGE_SIZE_LABEL = 1073,
  IDC_EXTRA_ORIENTATION_LABEL = 1074,
  IDC_EXTRA_BORDER_LABEL = 1075,
  IDC_EXTRA_EMPTY_LABEL = 1076,
  IDC_EXTRA_LABEL_TEXT_LABEL = 1094,
  IDC_EXTRA_LABEL_SIZE_LABEL = 1095,
  IDC_EXTRA_POSITION_X_LABEL = 1096,
  IDC_EXTRA_POSITION_Y_LABEL = 1097,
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
