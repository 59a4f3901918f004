/*
 * Describes the paper dialogs and the paper list's context menu as plain data: positions,
 * captions, flags and control ids, with no behaviour attached. Each builder returns a fresh
 * template by value, and RegisterPaperResources hands the results to a module. Control ids have to
 * be distinct only within one template: 1007 is the Width field in two of the dialogs and the Name
 * field in the third.
 */
#include "kelvaro/res/paper_resources.h"

namespace kelvaro {

using namespace uikit;

// Each field follows its label, so that the label names it; the fields keep their tab order.
DialogTemplate PaperSizeTemplate() {
  DialogTemplate t(IDD_PAPER_SIZE, "Add/Edit Paper Size", 183, 233);
  t.kind = TemplateKind::Dialog;
  // The "Get Standard Values" button spans the Width and Height rows, and the three small group
  // boxes at the end touch it. The two at x 114 end at 114 + 9 = 123, the button's left edge, and
  // the one at y 76 ends at 76 + 13 = 89, its top. Moving the button means moving all three.
  t.controls = {
      // Labels report mouse events so that their tooltips work.
      Static(IDC_PSZ_TITLE_LABEL, "Title", 19, 17, 51, 8, kNotify),
      Edit(IDC_PSZ_TITLE, 73, 16, 94, 14),
      Static(IDC_PSZ_DESCRIPTION_LABEL, "Description", 19, 34, 51, 8, kNotify),
      Edit(IDC_PSZ_DESCRIPTION, 73, 32, 94, 14),
      // In the tab order where they are seen: under Description.
      Static(IDC_PSZ_HEADER_LABEL, "Header Bitmap", 19, 51, 51, 8, kNotify),
      DropDown(IDC_PSZ_HEADER, 73, 49, 94, 41),
      Static(IDC_PSZ_LABEL_LABEL, "Paper Label", 19, 67, 51, 8, kNotify),
      Edit(IDC_PSZ_LABEL, 73, 65, 94, 14),
      Static(IDC_PSZ_WIDTH_LABEL, "Width (SizeX)", 19, 91, 51, 8, kNotify),
      Edit(IDC_PSZ_WIDTH, 73, 88, 40, 14, kDigitsOnly),
      Static(IDC_PSZ_HEIGHT_LABEL, "Height (SizeY)", 19, 108, 51, 8, kNotify),
      Edit(IDC_PSZ_HEIGHT, 73, 106, 40, 14, kDigitsOnly),
      PushButton(IDC_PSZ_STANDARD, "Get Standard Values", 123, 89, 38, 32, kMultiLineText),
      Static(IDC_PSZ_SKIPX_LABEL, "SkipX", 19, 125, 51, 8, kNotify),
      Edit(IDC_PSZ_SKIPX, 73, 123, 40, 14, kDigitsOnly),
      Static(IDC_PSZ_SKIPY_LABEL, "SkipY", 19, 142, 51, 8, kNotify),
      Edit(IDC_PSZ_SKIPY, 73, 140, 40, 14, kDigitsOnly),
      Static(IDC_PSZ_OFFSETX_LABEL, "OffsetX", 19, 159, 51, 8, kNotify),
      Edit(IDC_PSZ_OFFSETX, 73, 157, 40, 14, kDigitsOnly),
      Static(IDC_PSZ_OFFSETY_LABEL, "OffsetY", 19, 176, 51, 8, kNotify),
      Edit(IDC_PSZ_OFFSETY, 73, 174, 40, 14, kDigitsOnly),
      DefPushButton(kIdOk, "Save", 39, 212, 50, 14),
      PushButton(kIdCancel, "Cancel", 94, 212, 50, 14),
      GroupBox(kNoId, "", 7, 3, 169, 192),
      // Brackets joining Width and Height to the button, and the button to Paper Label.
      GroupBox(kNoId, "", 114, 91, 9, 9),
      GroupBox(kNoId, "", 114, 106, 9, 9),
      GroupBox(kNoId, "", 139, 76, 8, 13),
  };
  return t;
}

// The value fields are read-only because they show the size picked in the drop-down. The button
// with kIdOk reads "Copy", and the group box caption quotes that word, so the two texts have to
// change together.
DialogTemplate StandardPaperSizeTemplate() {
  DialogTemplate t(IDD_STANDARD_PAPER_SIZE, "Standard Paper Size", 178, 121);
  t.kind = TemplateKind::Dialog;
  t.controls = {
      Static(kNoId, "Paper Size", 16, 20, 34, 8),
      DropDown(IDC_STD_SIZES, 61, 18, 100, 134),
      // In the tab order where they are seen: the values of the size chosen, then the buttons.
      Static(kNoId, "Width (in pt)", 16, 39, 41, 8),
      Edit(IDC_STD_WIDTH, 62, 37, 74, 14, kReadOnly),
      Static(kNoId, "Height (in pt)", 16, 56, 43, 8),
      Edit(IDC_STD_HEIGHT, 62, 54, 74, 14, kReadOnly),
      Static(kNoId, "Paper Label", 16, 74, 38, 8),
      Edit(IDC_STD_LABEL, 62, 72, 74, 14, kReadOnly),
      DefPushButton(kIdOk, "Copy", 37, 100, 50, 14),
      PushButton(kIdCancel, "Cancel", 91, 100, 50, 14),
      GroupBox(kNoId, "Choose a paper size and press 'Copy'", 7, 3, 164, 91),
  };
  return t;
}

// OK and Cancel come first in the list, and so in the tab order, although they are drawn below the
// fields. The File field is 20 narrower than Name to leave room for "...": it ends at 48 + 204 =
// 252 and the button starts at 254.
DialogTemplate HeaderTemplate() {
  DialogTemplate t(IDD_HEADER, "Add/Edit page header bitmap", 287, 71);
  t.kind = TemplateKind::Dialog;
  t.controls = {
      DefPushButton(kIdOk, "OK", 94, 50, 50, 14),
      PushButton(kIdCancel, "Cancel", 148, 50, 50, 14),
      Static(kNoId, "Name:", 18, 15, 22, 8),
      Edit(IDC_HDR_NAME, 48, 12, 224, 13),
      Static(kNoId, "File:", 18, 31, 14, 8),
      Edit(IDC_HDR_FILE, 48, 28, 204, 13),
      PushButton(IDC_HDR_BROWSE, "...", 254, 27, 17, 14),
  };
  return t;
}

// The commands sit one level down, inside a single popup, not directly in menu.items. Their ids
// differ from those of the page's buttons: Add is 32779 here and 1001 on the page.
MenuTemplate PaperMenu() {
  MenuTemplate menu;
  menu.id = IDR_PAPER_MENU;
  menu.items = {MenuPopup("PaperSizeMenu", {
                                               MenuCommand("Add", ID_PAPER_ADD),
                                               MenuCommand("Edit", ID_PAPER_EDIT),
                                               MenuCommand("Delete", ID_PAPER_DELETE),
                                           })};
  return menu;
}

void RegisterPaperResources(Module& module) {
  // The kind is passed here and is also set inside each builder, so a change of kind has to be
  // made in both places.
  module.AddDialog(PaperSizeTemplate(), TemplateKind::Dialog);
  module.AddDialog(StandardPaperSizeTemplate(), TemplateKind::Dialog);
  module.AddDialog(HeaderTemplate(), TemplateKind::Dialog);
  module.AddMenu(PaperMenu());
}

}  // namespace kelvaro
