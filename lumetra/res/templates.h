// Lumetra's dialog templates, its program icon and its strings: the main calibration dialog
// (102), the about box (100), the options dialog (132) and the dialogs that choose curve files
// for loading (133) and saving (134).
#pragma once

#include <QIcon>
#include <QImage>

#include "uikit/templates.h"

namespace lumetra {

enum {
  IDD_ABOUTBOX = 100,
  IDS_ABOUTBOX = 101,        // "&About Lumetra..."
  IDD_LUMETRA_DIALOG = 102,
  IDR_MAINFRAME = 128,       // the program icon (also a 32 x 32 bitmap for the about box)
  IDD_OPTIONS = 132,
  IDD_LOAD_CURVES = 133,
  IDD_SAVE_CURVES = 134,
};

// The about item's command.
constexpr int IDM_ABOUTBOX = 16;

// Controls of the main dialog (102).
enum {
  IDC_GRAYSCALE = 1000,      // radio " Grayscale", starts the colour-model group
  IDC_COLOR = 1001,          // radio " Color"
  IDC_CHANNEL = 1002,        // drop-down "RED", "GREEN", "BLUE"
  IDC_SEPARATE = 1003,       // check box " Process colors separately"
  IDC_LOAD = 1005,
  IDC_SAVE = 1006,
  IDC_RESET = 1007,
  IDC_PREVIEW = 1009,        // marks the top-left corner of the preview
  IDC_OPTIONS = 1010,
  IDC_CALIBRATE = 1040,      // "Calibrate...": the calibration from measured densities
  IDC_POINT_INPUT = 1041,    // "Input:" of the editor's selected key point
  IDC_POINT_OUTPUT = 1042,   // "Output:" of it
  IDC_CURVE_NOTE = 1043,     // under the preview: where the curve falls
  IDC_VERTICAL_BAR = 1030,
  IDC_HORIZONTAL_BAR = 1031,
  IDC_CURVE_EDITOR = 9999,   // the curve editor, made at run time (not in the template)
};

// Controls of the options dialog (132).
enum {
  IDC_OPT_GRAY_FILE_BUTTON = 1010,
  IDC_OPT_COLOR_FILE_BUTTON = 1011,
  IDC_OPT_GRID_COLOR = 1012,
  IDC_OPT_GRID_DISTANCE = 1013,
  IDC_OPT_GRID_SPIN = 1014,
  IDC_OPT_GRAY_PATTERN = 1015,
  IDC_OPT_COLOR_PATTERN = 1016,
  IDC_OPT_BACKGROUND_COLOR = 1017,
  IDC_OPT_GRAY_CURVE_COLOR = 1018,
  IDC_OPT_COLOR_CURVE_COLOR = 1019,
  IDC_OPT_RED_CURVE_COLOR = 1020,
  IDC_OPT_GREEN_CURVE_COLOR = 1021,
  IDC_OPT_BLUE_CURVE_COLOR = 1022,
  IDC_OPT_GRID_SWATCH = 1023,       // swatches 1023 ... 1029
  IDC_OPT_BACKGROUND_SWATCH = 1024,
  IDC_OPT_GRAY_SWATCH = 1025,
  IDC_OPT_COLOR_SWATCH = 1026,
  IDC_OPT_RED_SWATCH = 1027,
  IDC_OPT_GREEN_SWATCH = 1028,
  IDC_OPT_BLUE_SWATCH = 1029,
};

// The class name of the colour swatches in template 132 (custom controls).
constexpr const char* kColorBoxClass = "CColorBox";

// Controls of the load and save dialogs (133, 134): per curve slot a check box, the path and its
// "..." button, which chooses the file.
enum {
  IDC_FILES_USE_GRAY = 1003,      // " Grayscale"
  IDC_FILES_USE_COLOR = 1004,     // " Color"
  IDC_FILES_USE_RED = 1005,       // " Red"
  IDC_FILES_USE_GREEN = 1006,     // " Green"
  IDC_FILES_USE_BLUE = 1007,      // " Blue"
  IDC_FILES_GRAY_BUTTON = 1010,
  IDC_FILES_COLOR_BUTTON = 1011,
  IDC_FILES_RED_BUTTON = 1012,
  IDC_FILES_GRAY_PATH = 1013,
  IDC_FILES_COLOR_PATH = 1014,
  IDC_FILES_RED_PATH = 1015,
  IDC_FILES_GREEN_PATH = 1016,
  IDC_FILES_GREEN_BUTTON = 1017,
  IDC_FILES_BLUE_PATH = 1018,
  IDC_FILES_BLUE_BUTTON = 1019,
  IDC_FILES_USE_FOR_PRINTER = 1020,  // save dialog (134) only: "Use for printer..."
};

// The five rows of the load and save dialogs, in curve-slot order.
struct CurveFileRow {
  int check;   // check box
  int edit;    // path
  int button;  // "..." chooses the file
};
constexpr CurveFileRow kCurveFileRows[5] = {
    {IDC_FILES_USE_GRAY, IDC_FILES_GRAY_PATH, IDC_FILES_GRAY_BUTTON},
    {IDC_FILES_USE_COLOR, IDC_FILES_COLOR_PATH, IDC_FILES_COLOR_BUTTON},
    {IDC_FILES_USE_RED, IDC_FILES_RED_PATH, IDC_FILES_RED_BUTTON},
    {IDC_FILES_USE_GREEN, IDC_FILES_GREEN_PATH, IDC_FILES_GREEN_BUTTON},
    {IDC_FILES_USE_BLUE, IDC_FILES_BLUE_PATH, IDC_FILES_BLUE_BUTTON}};

uikit::DialogTemplate AboutTemplate();
uikit::DialogTemplate LumetraDialogTemplate();
uikit::DialogTemplate OptionsTemplate();
uikit::DialogTemplate LoadCurvesTemplate();
uikit::DialogTemplate SaveCurvesTemplate();

// The program icon: a tone curve over a gray ramp, drawn at any size.
QImage IconImage(int size);
QIcon ProgramIcon();

// Template id of the module "lumetra" (registering the resources first if need be); throws
// std::runtime_error when there is none.
const uikit::DialogTemplate& Template(int id);

// Registers the templates, the icon (as icon and as bitmap 128) and the strings in m.
void RegisterDialogResources(uikit::Module& m);

}  // namespace lumetra
