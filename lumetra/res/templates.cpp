// Lumetra's dialog templates and strings. Positions and sizes in dialog units. In the options
// dialog each field's label comes right before the field, so that screen readers name the field
// by it; the fields of the other dialogs are named by the dialogs themselves.
#include "lumetra/res/templates.h"

#include "lumetra/res/resources.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lumetra {

using namespace uikit;

namespace {

// Common builder for the templates in this file. The controls keep the order of the list, which
// the pairing of labels and fields depends on, so a new control belongs next to its label rather
// than at the end.
DialogTemplate Make(int id, std::string caption, int w, int h, std::vector<ControlTemplate> controls) {
  DialogTemplate t(id, std::move(caption), w, h);
  t.kind = TemplateKind::Dialog;
  t.controls = std::move(controls);
  return t;
}

// A small colour field of fixed size, 13 x 12 units; the options dialog places one beside each
// "Set color" button.
ControlTemplate Swatch(int id, int x, int y) { return Custom(id, kColorBoxClass, x, y, 13, 12); }

// Dialogs 133 and 134 differ in caption, in the text of their OK button and in the save
// dialog's "Use for printer...".
DialogTemplate CurveFilesTemplate(int id, std::string caption, std::string okText) {
  DialogTemplate t = Make(id, std::move(caption), 318, 196,
              {
                  DefPushButton(kIdOk, std::move(okText), 108, 175, 50, 14),
                  PushButton(kIdCancel, "Cancel", 160, 175, 50, 14),
                  CheckBox(IDC_FILES_USE_GRAY, " Grayscale", 16, 15, 49, 10),
                  Edit(IDC_FILES_GRAY_PATH, 32, 28, 249, 12, kAutoHScroll),
                  GroupBox(kNoId, "", 7, 3, 304, 165),
                  PushButton(IDC_FILES_GRAY_BUTTON, "...", 283, 27, 17, 14),
                  CheckBox(IDC_FILES_USE_COLOR, " Color", 16, 44, 35, 10),
                  Edit(IDC_FILES_COLOR_PATH, 32, 58, 249, 12, kAutoHScroll),
                  PushButton(IDC_FILES_COLOR_BUTTON, "...", 283, 57, 17, 14),
                  CheckBox(IDC_FILES_USE_RED, " Red", 16, 74, 31, 10),
                  Edit(IDC_FILES_RED_PATH, 32, 87, 249, 12, kAutoHScroll),
                  PushButton(IDC_FILES_RED_BUTTON, "...", 283, 87, 17, 14),
                  CheckBox(IDC_FILES_USE_GREEN, " Green", 16, 102, 37, 10),
                  Edit(IDC_FILES_GREEN_PATH, 32, 116, 249, 12, kAutoHScroll),
                  PushButton(IDC_FILES_GREEN_BUTTON, "...", 284, 115, 17, 14),
                  CheckBox(IDC_FILES_USE_BLUE, " Blue", 16, 133, 31, 10),
                  Edit(IDC_FILES_BLUE_PATH, 32, 147, 249, 12, kAutoHScroll),
                  PushButton(IDC_FILES_BLUE_BUTTON, "...", 284, 146, 17, 14),
              });
  // The save dialog can also put the ticked curves to use for a printer of the print server,
  // beside Save and Cancel.
  if (id == IDD_SAVE_CURVES) {
    t.controls.insert(t.controls.begin() + 2,
                      PushButton(IDC_FILES_USE_FOR_PRINTER, "Use for printer...", 219, 175, 85, 14));
  }
  return t;
}

}  // namespace

// The picture refers to IDR_MAINFRAME, the number under which RegisterDialogResources adds the
// program icon.
DialogTemplate AboutTemplate() {
  return Make(IDD_ABOUTBOX, "About Lumetra", 235, 55,
              {
                  Picture(kNoId, IDR_MAINFRAME, 11, 17, 20, 20),
                  Static(kNoId, "Lumetra Version 1.0", 40, 10, 119, 8),
                  DefPushButton(kIdOk, "OK", 178, 7, 50, 16, kGroup),
              });
}

DialogTemplate LumetraDialogTemplate() {
  // The curve editor is not in the template: the dialog creates it at its pixel rectangle, first
  // in the tab order. Controls 1009, 1030 and 1031 are the places of the preview and of the two
  // bars.
  return Make(IDD_LUMETRA_DIALOG, "Lumetra 1.0", 717, 398,
              {
                  GroupBox(kNoId, "Color Model", 24, 344, 171, 46),
                  Radio(IDC_GRAYSCALE, " Grayscale", 39, 364, 63, 10, kGroup),
                  Radio(IDC_COLOR, " Color", 123, 364, 47, 10),
                  DropDown(IDC_CHANNEL, 215, 359, 155, 60, kVScroll, {"RED", "GREEN", "BLUE"}),
                  GroupBox(kNoId, "Color", 206, 345, 171, 45),
                  CheckBox(IDC_SEPARATE, " Process colors separately", 218, 375, 153, 10),
                  // Beyond the controls of the first design, in free space and in the tab order
                  // where they are seen: the selected key point of the curve editor as numbers,
                  // and the calibration, on the row above the buttons.
                  Static(kNoId, "Input:", 398, 361, 24, 8),
                  Edit(IDC_POINT_INPUT, 424, 359, 28, 12, kDigitsOnly),
                  Static(kNoId, "Output:", 462, 361, 28, 8),
                  Edit(IDC_POINT_OUTPUT, 492, 359, 28, 12, kDigitsOnly),
                  PushButton(IDC_CALIBRATE, "Calibrate...", 645, 359, 65, 14),
                  // The row of buttons from left to right, as it is read.
                  PushButton(IDC_RESET, "Reset", 398, 377, 55, 14),
                  PushButton(IDC_LOAD, "Load", 455, 377, 56, 14),
                  PushButton(IDC_SAVE, "Save", 512, 377, 55, 14),
                  Picture(IDC_PREVIEW, 0, 370, 7, 15, 13),
                  PushButton(IDC_OPTIONS, "Options", 575, 377, 65, 14),
                  PushButton(kIdOk, "Exit", 645, 377, 65, 14),
                  Picture(IDC_HORIZONTAL_BAR, 0, 25, 325, 341, 13),
                  Picture(IDC_VERTICAL_BAR, 0, 7, 7, 15, 316),
                  // Under the preview, level with the bar under the curve area: where the curve
                  // falls (empty while it rises everywhere).
                  Static(IDC_CURVE_NOTE, "", 370, 326, 341, 16),
              });
}

DialogTemplate OptionsTemplate() {
  // In the tab order as it is read: each group box from its top row down, a row from left to
  // right, then the buttons.
  return Make(IDD_OPTIONS, "Options", 296, 210,
              {
                  GroupBox(kNoId, "Curve window", 7, 3, 282, 55),
                  Static(kNoId, "Grid line distance:", 15, 16, 58, 8),
                  Edit(IDC_OPT_GRID_DISTANCE, 78, 14, 29, 12, kAutoHScroll),
                  UpDownArrows(IDC_OPT_GRID_SPIN, 108, 14, 11, 12, kArrowKeys),
                  Static(kNoId, "Grid line color:", 15, 30, 46, 8),
                  PushButton(IDC_OPT_GRID_COLOR, "Set color", 109, 28, 64, 12),
                  Static(kNoId, "Background color:", 15, 44, 58, 8),
                  PushButton(IDC_OPT_BACKGROUND_COLOR, "Set color", 110, 42, 64, 12),
                  GroupBox(kNoId, "Curve Colors", 7, 58, 282, 78),
                  Swatch(IDC_OPT_GRID_SWATCH, 78, 28),
                  Swatch(IDC_OPT_BACKGROUND_SWATCH, 78, 41),
                  Static(kNoId, "Black && White:", 15, 70, 47, 8),
                  PushButton(IDC_OPT_GRAY_CURVE_COLOR, "Set color", 110, 68, 64, 12),
                  Swatch(IDC_OPT_GRAY_SWATCH, 78, 68),
                  Static(kNoId, "Color:", 15, 84, 20, 8),
                  PushButton(IDC_OPT_COLOR_CURVE_COLOR, "Set color", 110, 82, 64, 12),
                  Swatch(IDC_OPT_COLOR_SWATCH, 78, 82),
                  Static(kNoId, "Red Color:", 15, 97, 35, 8),
                  PushButton(IDC_OPT_RED_CURVE_COLOR, "Set color", 110, 95, 64, 12),
                  Swatch(IDC_OPT_RED_SWATCH, 78, 95),
                  Static(kNoId, "Green Color:", 15, 111, 42, 8),
                  PushButton(IDC_OPT_GREEN_CURVE_COLOR, "Set color", 110, 108, 64, 12),
                  Swatch(IDC_OPT_GREEN_SWATCH, 78, 108),
                  Static(kNoId, "Blue Color:", 15, 124, 36, 8),
                  PushButton(IDC_OPT_BLUE_CURVE_COLOR, "Set color", 110, 121, 64, 12),
                  Swatch(IDC_OPT_BLUE_SWATCH, 78, 121),
                  GroupBox(kNoId, "Test Pattern", 7, 137, 282, 46),
                  Static(kNoId, "Black && White:", 15, 152, 47, 8),
                  Edit(IDC_OPT_GRAY_PATTERN, 78, 150, 185, 12, kAutoHScroll),
                  PushButton(IDC_OPT_GRAY_FILE_BUTTON, "...", 266, 150, 16, 13),
                  Static(kNoId, "Color:", 15, 166, 20, 8),
                  Edit(IDC_OPT_COLOR_PATTERN, 78, 164, 185, 12, kAutoHScroll),
                  PushButton(IDC_OPT_COLOR_FILE_BUTTON, "...", 266, 164, 16, 13),
                  DefPushButton(kIdOk, "Save && Close", 80, 189, 61, 14),
                  PushButton(kIdCancel, "Cancel", 153, 189, 61, 14),
              });
}

// Uses the same control ids as the save dialog, so a change to a row in CurveFilesTemplate affects
// both.
DialogTemplate LoadCurvesTemplate() {
  return CurveFilesTemplate(IDD_LOAD_CURVES, "Load gradation curves from file", "Load");
}

DialogTemplate SaveCurvesTemplate() {
  return CurveFilesTemplate(IDD_SAVE_CURVES, "Save gradation curves to file", "Save");
}

// The dialogs are built here and handed over complete, while the icon and the bitmap are passed as
// functions that draw them. IDR_MAINFRAME serves as the number of both, one added as an icon and
// one as a bitmap. At size 32 the drawing of IconImage has a scale of 1, one pixel per drawing
// unit.
void RegisterDialogResources(Module& m) {
  m.AddDialog(AboutTemplate());
  m.AddDialog(LumetraDialogTemplate());
  m.AddDialog(OptionsTemplate());
  m.AddDialog(LoadCurvesTemplate());
  m.AddDialog(SaveCurvesTemplate());
  m.AddIcon(IDR_MAINFRAME, [] { return ProgramIcon(); });
  m.AddBitmap(IDR_MAINFRAME, [] { return IconImage(32); });
  // The & makes A the shortcut letter of this text.
  m.AddString(IDS_ABOUTBOX, "&About Lumetra...");
}

// Goes through Resources(), so the templates are registered even if nothing has asked for them
// before. An unknown id throws instead of returning null, so callers can use the reference without
// a check. The reference points to the template held by the module, not to a fresh copy.
const DialogTemplate& Template(int id) {
  const DialogTemplate* t = Resources().Dialog(id);
  if (!t) throw std::runtime_error("Lumetra has no dialog template " + std::to_string(id));
  return *t;
}

}  // namespace lumetra
