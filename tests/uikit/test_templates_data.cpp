/*
 * Builds the fixtures of the uikit tests as plain data: a function per dialog shape returns a
 * DialogTemplate by value, and TestModule registers them all together with a menu, a string and a
 * bitmap. No widget is made here; that happens when a test opens a template. Positions and sizes
 * are in dialog units. The order of the controls carries meaning, since it gives the tab order,
 * the extent of radio groups and the pairing of labels with fields. Tests quote many of these ids,
 * texts and coordinates, so a change here usually needs one there.
 */
#include <QImage>
#include <QPainter>

#include "test_templates.h"

using namespace uikit;

namespace uikit_test {
namespace {

// Reaches the branches of MakeStandardControl except Custom. The drop-down, the list view, the
// picture and the multi-line edit each take a different path through creation or placement.
DialogTemplate AllControls() {
  DialogTemplate t{kAllControls, "All controls", 300, 200};
  // Ids other than kNoId are unique within the template, as tests fetch controls by id. The
  // read-only edit 1024 has kHScroll, so its text does not wrap and a horizontal bar stays
  // visible. The picture's frame is deliberately not relied on for its size: the bitmap's 115 x 29
  // pixels are used.
  t.controls = {
      GroupBox(kNoId, "Texts", 7, 3, 140, 60),
      Static(1050, "Label:", 14, 16, 40, 8),
      Edit(1001, 60, 14, 80, 12),
      Static(kNoId, "NOTE:\tTabs are expanded in static texts && ampersands doubled.", 14, 32, 126, 26),
      GroupBox(kNoId, "Choices", 153, 3, 140, 60),
      CheckBox(1010, "Check box", 160, 14, 80, 10),
      Radio(1011, "First", 160, 28, 40, 10, kGroup),
      Radio(1012, "Second", 205, 28, 45, 10),
      DropDown(1013, 160, 43, 80, 60, 0, {"LOW", "MED", "HIGH"}),
      ReportListView(1020, 7, 68, 200, 70, kMultiSelect),
      PushButton(1021, "Add", 212, 68, 50, 14),
      UpDownArrows(1022, 212, 86, 11, 12),
      Edit(1023, 226, 86, 40, 12, kDigitsOnly),
      Edit(1024, 212, 104, 80, 34, kMultiLine | kReadOnly | kHScroll | kAutoVScroll),
      PushButton(1025, "Fill In Standard Values", 7, 144, 38, 32, kMultiLineText),
      Picture(kNoId, kLogoBitmap, 60, 144, 77, 18),
      DefPushButton(kIdOk, "OK", 188, 180, 50, 14),
      PushButton(kIdCancel, "Cancel", 243, 180, 50, 14),
  };
  return t;
}

// Edits 1001 to 1005 have to stay first and adjacent, and 1011 has to follow 1010, because the tab
// order test walks exactly these steps.
DialogTemplate Exchange() {
  DialogTemplate t{kExchange, "Exchange", 200, 150};
  // kGroup on 1011, 1014 and 1015 marks where groups begin, so A, B and C form one choice and X
  // and Y another, with the edit between them. The items of 1021 are out of order and in mixed
  // case, which makes the effect of kSorted visible; 1020 has no such style.
  t.controls = {
      Edit(1001, 60, 7, 60, 12),       // text
      Edit(1002, 60, 22, 60, 12),      // int
      Edit(1003, 60, 37, 60, 12),      // int 1..1000
      Edit(1004, 60, 52, 60, 12),      // real
      Edit(1005, 60, 67, 60, 12),      // text after
      CheckBox(1010, "Check", 130, 7, 60, 10),
      Radio(1011, "A", 130, 22, 20, 10, kGroup),
      Radio(1012, "B", 155, 22, 20, 10),
      Radio(1013, "C", 180, 22, 20, 10),
      Edit(1014, 130, 37, 40, 12, kGroup),
      Radio(1015, "X", 130, 52, 20, 10, kGroup),
      Radio(1016, "Y", 155, 52, 20, 10),
      DropDown(1020, 60, 85, 60, 50, 0, {"PORTRAIT", "LANDSCAPE"}),
      DropDown(1021, 130, 85, 60, 50, kSorted, {"b", "C", "a"}),
      Edit(1022, 7, 100, 100, 30, kMultiLine),
      DefPushButton(kIdOk, "OK", 90, 132, 50, 14),
      PushButton(kIdCancel, "Cancel", 144, 132, 50, 14),
  };
  return t;
}

// The button has id 1001 on all pages built here, while the edit's id is passed in (1007, 1008 and
// 1009), so a field tells the pages apart but the button does not.
DialogTemplate Page(int id, const char* caption, int firstEdit) {
  DialogTemplate t{id, caption, 200, 100};
  t.controls = {
      Static(kNoId, "Value:", 7, 9, 40, 8),
      Edit(firstEdit, 50, 7, 60, 12),
      PushButton(1001, "Button", 120, 7, 50, 14),
  };
  return t;
}

// The steps share the caption and the edit id 1007 and differ in template id and text. A lookup by
// control id alone therefore cannot tell which step it reached.
DialogTemplate Wizard(int id, const char* text) {
  DialogTemplate t{id, "Test Wizard", 250, 120};
  t.controls = {
      Static(kNoId, text, 7, 7, 200, 20),
      Edit(1007, 7, 30, 100, 12),
  };
  return t;
}

// A page of fields, each with its label right before it: single-line edits, digits-only edits with
// up-down arrows beside them, drop-down lists stacked one row apart, check boxes and radio buttons.
DialogTemplate LabelledForm() {
  // Comes to 498 x 367 pixels, since 226 * 1.625 = 367.25 rounds down. The geometry test expects
  // this size.
  DialogTemplate t{kLabelledForm, "Labelled Form", 332, 226};
  // The lists sit 16 units apart, at y 134, 150 and 166, yet the first is given a height of 51,
  // which would reach y 185. They stay apart because PlaceControl cuts that height to one line.
  // The up-downs start one unit after their edits, such as 99 after 68 + 30 = 98, and take the
  // edit's label as their name.
  t.controls = {
      GroupBox(kNoId, "Text Fields", 7, 3, 157, 62),
      Static(kNoId, "&Name:", 15, 17, 50, 8),
      Edit(1001, 68, 15, 88, 12),
      Static(kNoId, "Description:", 15, 33, 50, 8),
      Edit(1002, 68, 31, 88, 12),
      Static(kNoId, "Comment:", 15, 49, 50, 8),
      Edit(1003, 68, 47, 88, 12),
      GroupBox(kNoId, "Numbers", 7, 68, 157, 48),
      Static(kNoId, "Copies:", 15, 82, 50, 8),
      Edit(1004, 68, 80, 30, 12, kDigitsOnly),
      UpDownArrows(1005, 99, 80, 11, 12),
      Static(kNoId, "Port:", 15, 98, 50, 8),
      Edit(1006, 68, 96, 40, 12, kDigitsOnly),
      GroupBox(kNoId, "Choices", 7, 120, 157, 99),
      Static(kNoId, "Quality:", 15, 136, 50, 8),
      DropDown(1007, 68, 134, 88, 51, 0, {"LOW", "MEDIUM", "HIGH"}),
      Static(kNoId, "Medium:", 15, 152, 50, 8),
      DropDown(1008, 68, 150, 88, 38, 0, {"PAPER", "FILM"}),
      Static(kNoId, "Tray:", 15, 168, 50, 8),
      DropDown(1009, 68, 166, 88, 38, 0, {"UPPER", "LOWER"}),
      Static(kNoId, "Label:", 15, 186, 50, 8),
      Edit(1010, 68, 184, 88, 12),
      Static(kNoId, "Remarks:", 15, 202, 50, 8),
      Edit(1011, 68, 200, 88, 12),
      GroupBox(kNoId, "Options", 168, 3, 157, 62),
      CheckBox(1020, "Show grid lines", 176, 17, 141, 10),
      CheckBox(1021, "Keep the aspect ratio", 176, 31, 141, 10),
      CheckBox(1022, "Print in grayscale", 176, 45, 141, 10),
      GroupBox(kNoId, "Margins (mm)", 168, 68, 157, 48),
      Static(kNoId, "Left:", 176, 82, 40, 8),
      Edit(1012, 220, 80, 30, 12, kDigitsOnly),
      UpDownArrows(1013, 251, 80, 11, 12),
      Static(kNoId, "Top:", 176, 98, 40, 8),
      Edit(1014, 220, 96, 30, 12, kDigitsOnly),
      UpDownArrows(1015, 251, 96, 11, 12),
      GroupBox(kNoId, "Layout", 168, 120, 157, 99),
      Static(kNoId, "Every field has its label right before it, so a screen reader names the field "
                    "by that label.", 176, 134, 141, 26),
      Static(kNoId, "Orientation:", 176, 168, 60, 8),
      Radio(1023, "Portrait", 176, 182, 60, 10, kGroup),
      Radio(1024, "Landscape", 240, 182, 70, 10),
  };
  return t;
}

// A page with a report list and the buttons that act on its rows (the context-menu test).
DialogTemplate ListWithButtons() {
  DialogTemplate t{kListWithButtons, "List with Buttons", 332, 226};
  // The buttons end where the list ends, at 262 + 50 = 312 = 19 + 293, and start at y 148, two
  // units below it.
  t.controls = {
      GroupBox(kNoId, "Items", 7, 3, 318, 163),
      ReportListView(1004, 19, 16, 293, 130, kMultiSelect | kGridLines | kFullRowSelect),
      PushButton(1001, "Add", 156, 148, 50, 13),
      PushButton(1002, "Edit", 209, 148, 50, 13),
      PushButton(1003, "Delete", 262, 148, 50, 13),
      GroupBox(kNoId, "Settings", 7, 167, 318, 52),
      CheckBox(1012, "Ask before an item is deleted", 20, 178, 293, 10),
      CheckBox(1013, "Keep the list in the order the items were added", 20, 191, 293, 10),
      CheckBox(1014, "Show grid lines", 20, 204, 139, 10),
  };
  return t;
}

// The same long text on a multi-line button (narrow and tall) and on an ordinary one.
DialogTemplate MultiLineButton() {
  DialogTemplate t{kMultiLineButton, "Multi-line Button", 160, 62};
  // Button 1001 covers pixels 11 to 71, so it is 60 wide and leaves 54 for text. The words do not
  // fit on one line and are wrapped. Button 1002 lacks kMultiLineText and keeps its text on one
  // line.
  t.controls = {
      PushButton(1001, "Fill In Standard Values", 7, 7, 40, 32, kMultiLineText),
      PushButton(1002, "Fill In Standard Values", 55, 7, 98, 14),
      DefPushButton(kIdOk, "OK", 49, 42, 50, 14),
      PushButton(kIdCancel, "Cancel", 103, 42, 50, 14),
  };
  return t;
}

// Bordered colour swatches beside their buttons, edits with small browse buttons, doubled ampersands.
DialogTemplate SwatchesAndBrowseButtons() {
  DialogTemplate t{kSwatchesAndBrowseButtons, "Swatches and Browse Buttons", 260, 142};
  // A swatch is a bordered static text without words, with an id so that it can be found. Its 13 x
  // 12 units come to 20 x 20 pixels in all three rows. The doubled ampersands appear in a static
  // text and in a button, which are drawn by different widgets.
  t.controls = {
      GroupBox(kNoId, "Colours", 7, 3, 246, 62),
      Static(kNoId, "Grid lines:", 15, 17, 60, 8),
      Static(1020, "", 80, 15, 13, 12, kBorder),
      PushButton(1010, "Set colour", 98, 15, 64, 12),
      Static(kNoId, "Background:", 15, 33, 60, 8),
      Static(1021, "", 80, 31, 13, 12, kBorder),
      PushButton(1011, "Set colour", 98, 31, 64, 12),
      Static(kNoId, "Black && white:", 15, 49, 60, 8),
      Static(1022, "", 80, 47, 13, 12, kBorder),
      PushButton(1012, "Set colour", 98, 47, 64, 12),
      GroupBox(kNoId, "Files", 7, 68, 246, 46),
      Static(kNoId, "Input file:", 15, 82, 60, 8),
      Edit(1013, 80, 80, 148, 12),
      PushButton(1014, "...", 230, 80, 16, 12),
      Static(kNoId, "Output file:", 15, 98, 60, 8),
      Edit(1015, 80, 96, 148, 12),
      PushButton(1016, "...", 230, 96, 16, 12),
      DefPushButton(kIdOk, "Save && Close", 63, 121, 61, 14),
      PushButton(kIdCancel, "Cancel", 136, 121, 61, 14),
  };
  return t;
}

QImage Logo() {
  QImage img(115, 29, QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before anything is drawn on it.
  img.fill(QColor(0x20, 0x50, 0x90));
  QPainter p(&img);
  p.setPen(Qt::white);
  p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
  return img;
}

}  // namespace

uikit::Module& TestModule() {
  // GetModule returns the same module for the same name and a repeated dialog id replaces the old
  // entry, so tests can call this function again without piling up dialogs.
  Module& m = GetModule("uikit-test");
  m.AddDialog(AllControls());
  m.AddDialog(Exchange());
  // The template itself does not say what it is used for. The kind is given at registration and
  // can then be read from the stored template.
  m.AddDialog(Page(kPageA, "Alpha", 1007), TemplateKind::Page);
  m.AddDialog(Page(kPageB, "Beta", 1008), TemplateKind::Page);
  m.AddDialog(Page(kPageC, "Gamma", 1009), TemplateKind::Page);
  m.AddDialog(Wizard(kWizard1, "Step one."), TemplateKind::WizardPage);
  m.AddDialog(Wizard(kWizard2, "Step two."), TemplateKind::WizardPage);
  m.AddDialog(Wizard(kWizard3, "Step three."), TemplateKind::WizardPage);
  m.AddDialog(LabelledForm(), TemplateKind::Page);
  m.AddDialog(ListWithButtons(), TemplateKind::Page);
  m.AddDialog(MultiLineButton());
  m.AddDialog(SwatchesAndBrowseButtons());
  // Passed as a function, so the logo is drawn when it is first asked for. Drawing text needs a
  // running Qt GUI application, and some tests call TestModule() without starting one.
  m.AddBitmap(kLogoBitmap, std::function<QImage()>(Logo));
  // The outer popup is the menu's one top-level entry and holds the commands. The nested one gives
  // the tests a submenu.
  MenuTemplate menu{kTestMenu, {MenuPopup("ItemMenu", {
                                    MenuCommand("&Add", 32777),
                                    MenuCommand("&Edit", 32778),
                                    MenuCommand("&Delete", 32773),
                                    MenuSeparator(),
                                    MenuPopup("&More", {MenuCommand("&Copy", 32775),
                                                        MenuCommand("&Rename", 32776)}),
                                })}};
  m.AddMenu(menu);
  m.AddString(103, "A string of the test module.");
  // Done after everything is registered. From here on TemplateOf and LoadString search this
  // module.
  SetCurrentModule(m);
  return m;
}

}  // namespace uikit_test
