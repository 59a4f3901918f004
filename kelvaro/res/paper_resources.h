// The resources of the Paper page's dialogs and context menu: Add/Edit Paper Size
// (template 140), Standard Paper Size (141), Add/Edit page header bitmap (160) and the
// paper list's menu (menu 139).
#pragma once

#include "uikit/templates.h"

namespace kelvaro {

enum {
  IDD_PAPER_SIZE = 140,
  IDD_STANDARD_PAPER_SIZE = 141,
  IDD_HEADER = 160,
  IDR_PAPER_MENU = 139,
};

// Controls of the Paper page (template 130).
enum {
  IDC_PAPER_LIST = 1004,
  IDC_PAPER_ADD = 1001,
  IDC_PAPER_EDIT = 1002,
  IDC_PAPER_DELETE = 1003,
  IDC_HEADER_LIST = 1098,
  IDC_HEADER_ADD = 1005,
  IDC_HEADER_EDIT = 1006,
  IDC_HEADER_DELETE = 1007,
};

// Commands of the paper list's context menu.
enum {
  ID_PAPER_ADD = 32779,
  ID_PAPER_EDIT = 32780,
  ID_PAPER_DELETE = 32781,
};

// Controls of the Add/Edit Paper Size dialog (template 140).
enum {
  IDC_PSZ_STANDARD = 1001,
  IDC_PSZ_WIDTH = 1007,
  IDC_PSZ_HEIGHT = 1008,
  IDC_PSZ_SKIPX = 1009,
  IDC_PSZ_SKIPY = 1010,
  IDC_PSZ_OFFSETX = 1011,
  IDC_PSZ_OFFSETY = 1012,
  IDC_PSZ_DESCRIPTION = 1013,
  IDC_PSZ_TITLE = 1014,
  IDC_PSZ_LABEL = 1015,
  IDC_PSZ_HEADER = 1029,
  IDC_PSZ_TITLE_LABEL = 1047,
  IDC_PSZ_DESCRIPTION_LABEL = 1048,
  IDC_PSZ_WIDTH_LABEL = 1049,
  IDC_PSZ_HEIGHT_LABEL = 1050,
  IDC_PSZ_SKIPX_LABEL = 1051,
  IDC_PSZ_SKIPY_LABEL = 1052,
  IDC_PSZ_OFFSETX_LABEL = 1053,
  IDC_PSZ_OFFSETY_LABEL = 1054,
  IDC_PSZ_LABEL_LABEL = 1055,
  IDC_PSZ_HEADER_LABEL = 1056,
};

// Controls of the Standard Paper Size dialog (template 141).
enum {
  IDC_STD_SIZES = 1029,
  IDC_STD_WIDTH = 1007,
  IDC_STD_HEIGHT = 1008,
  IDC_STD_LABEL = 1009,
};

// Controls of the header bitmap dialog (template 160).
enum {
  IDC_HDR_NAME = 1007,
  IDC_HDR_FILE = 1008,
  IDC_HDR_BROWSE = 1001,
};

uikit::DialogTemplate PaperSizeTemplate();          // 140
uikit::DialogTemplate StandardPaperSizeTemplate();  // 141
uikit::DialogTemplate HeaderTemplate();             // 160
uikit::MenuTemplate PaperMenu();                    // 139

// Adds templates 140, 141, 160 and menu 139 to a module.
void RegisterPaperResources(uikit::Module& module);

}  // namespace kelvaro
