// The resources of the Printer page's dialog and context menu: the Add/Edit Printer
// dialog (template 135) and the printer list's menu (menu 4).
#pragma once

#include "uikit/templates.h"

namespace kelvaro {

enum {
  IDD_PRINTER = 135,
  IDR_PRINTER_MENU = 4,
};

// Controls of the Printer page (template 129).
enum {
  IDC_PRINTER_LIST = 1004,
  IDC_PRINTER_ADD = 1001,
  IDC_PRINTER_EDIT = 1002,
  IDC_PRINTER_DELETE = 1003,
  IDC_SUPPRESS_PRINTING = 1012,
  IDC_DELETE_JOB_FILE = 1013,
  IDC_ASYNCHRONOUS = 1099,
};

// Commands of the printer list's context menu.
enum {
  ID_PRINTER_ADD = 32777,
  ID_PRINTER_EDIT = 32778,
  ID_PRINTER_DELETE = 32773,
  ID_PRINTER_PING = 32775,
  ID_PRINTER_TEST_PAGE = 32776,
  ID_PRINTER_DICOM_PRINT = 32782,
};

// Controls of the Add/Edit Printer dialog (template 135).
enum {
  IDC_PRN_PING = 1001,
  IDC_PRN_GRAY_BROWSE = 1002,
  IDC_PRN_COLOR_BROWSE = 1003,
  IDC_PRN_RED_BROWSE = 1004,
  IDC_PRN_GREEN_BROWSE = 1005,
  IDC_PRN_BLUE_BROWSE = 1006,
  IDC_PRN_DESCRIPTION = 1007,
  IDC_PRN_AETITLE = 1008,
  IDC_PRN_ADDRESS = 1009,
  IDC_PRN_QUEUE = 1010,
  IDC_PRN_GRAY_FILE = 1011,
  IDC_PRN_COLOR_FILE = 1012,
  IDC_PRN_RED_FILE = 1013,
  IDC_PRN_GREEN_FILE = 1014,
  IDC_PRN_BLUE_FILE = 1015,
  IDC_PRN_GRAY = 1018,
  IDC_PRN_COLOR = 1019,
  IDC_PRN_RED = 1020,
  IDC_PRN_GREEN = 1021,
  IDC_PRN_BLUE = 1022,
  IDC_PRN_DESCRIPTION_LABEL = 1055,
  IDC_PRN_AETITLE_LABEL = 1056,
  IDC_PRN_ADDRESS_LABEL = 1057,
  IDC_PRN_QUEUE_LABEL = 1058,
  IDC_PRN_DICOM_PRINT = 1030,
  IDC_PRN_TEST_PAGE = 1031,
};

uikit::DialogTemplate PrinterDialogTemplate();  // 135
uikit::MenuTemplate PrinterMenu();               // 4

// Adds template 135 and menu 4 to a module.
void RegisterPrinterResources(uikit::Module& module);

}  // namespace kelvaro
