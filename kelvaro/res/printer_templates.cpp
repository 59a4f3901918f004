/*
 * Describes the Add/Edit Printer dialog and the printer list's context menu as data and hands both
 * to a module. The three printer tests (ping, test page and DICOM print) are offered in both, as
 * buttons and as menu commands, under different ids: ping is 1001 in the dialog and 32775 in the
 * menu. A test that is added, renamed or removed therefore has two places to keep in step.
 */
#include "kelvaro/res/printer_resources.h"

namespace kelvaro {

using namespace uikit;

DialogTemplate PrinterDialogTemplate() {
  // Labels report mouse events so that their tooltips work.
  DialogTemplate t(IDD_PRINTER, "Add/Edit Printer", 288, 217);
  t.kind = TemplateKind::Dialog;
  // The five graduation rows are 14 apart, from y 112 to 168, and their ids run in step: check box
  // 1018 + i, file field 1011 + i, browse button 1002 + i. Green, with i = 3, has 1021, 1014 and
  // 1005. A sixth row could not continue the pattern, since 1007 is already the Description field.
  t.controls = {
      GroupBox(kNoId, "Printer data", 7, 1, 274, 97),
      Static(kNoId, "NOTE:\tMake sure your printer supports PostScript!!!", 23, 13, 172, 8),
      // In the tab order where it is seen: top right, before the fields.
      PushButton(IDC_PRN_DICOM_PRINT, "DICOM Print", 221, 11, 50, 14),
      Static(IDC_PRN_DESCRIPTION_LABEL, "Description:", 21, 32, 39, 8, kNotify),
      Edit(IDC_PRN_DESCRIPTION, 87, 30, 184, 14),
      Static(IDC_PRN_AETITLE_LABEL, "Printers AE-Title:", 21, 48, 55, 8, kNotify),
      Edit(IDC_PRN_AETITLE, 87, 46, 184, 14),
      Static(IDC_PRN_ADDRESS_LABEL, "Printers Address:", 21, 64, 56, 8, kNotify),
      Edit(IDC_PRN_ADDRESS, 87, 62, 145, 14),
      PushButton(IDC_PRN_PING, "PING", 235, 62, 36, 14),
      Static(IDC_PRN_QUEUE_LABEL, "Printers Queue:", 21, 80, 52, 8, kNotify),
      Edit(IDC_PRN_QUEUE, 87, 78, 145, 14),
      // Under PING: the test page goes to the address and queue above it.
      PushButton(IDC_PRN_TEST_PAGE, "Test Page", 235, 78, 36, 14),
      GroupBox(kNoId, "Gray and Color graduation", 7, 100, 274, 86),
      CheckBox(IDC_PRN_GRAY, "Gray", 21, 114, 63, 10),
      Edit(IDC_PRN_GRAY_FILE, 87, 112, 166, 12),
      PushButton(IDC_PRN_GRAY_BROWSE, "...", 254, 112, 16, 13),
      CheckBox(IDC_PRN_COLOR, "Color", 21, 128, 63, 10),
      Edit(IDC_PRN_COLOR_FILE, 87, 126, 166, 12),
      PushButton(IDC_PRN_COLOR_BROWSE, "...", 254, 126, 16, 13),
      CheckBox(IDC_PRN_RED, "Red", 21, 142, 63, 10),
      Edit(IDC_PRN_RED_FILE, 87, 140, 166, 12),
      PushButton(IDC_PRN_RED_BROWSE, "...", 254, 140, 16, 13),
      CheckBox(IDC_PRN_GREEN, "Green", 21, 156, 63, 10),
      Edit(IDC_PRN_GREEN_FILE, 87, 154, 166, 12),
      PushButton(IDC_PRN_GREEN_BROWSE, "...", 254, 154, 16, 13),
      CheckBox(IDC_PRN_BLUE, "Blue", 21, 170, 63, 10),
      Edit(IDC_PRN_BLUE_FILE, 87, 168, 166, 12),
      PushButton(IDC_PRN_BLUE_BROWSE, "...", 254, 168, 16, 13),
      DefPushButton(kIdOk, "Save", 90, 196, 50, 14),
      PushButton(kIdCancel, "Cancel", 147, 196, 50, 14),
  };
  return t;
}

// The access keys A, E, D and T are distinct at the top level, and a new entry there needs another
// letter. The tests are nested one popup deeper than the list commands, and all of them sit inside
// the single outer popup.
MenuTemplate PrinterMenu() {
  MenuTemplate menu;
  menu.id = IDR_PRINTER_MENU;
  menu.items = {MenuPopup("PrinterMenu", {
                                             MenuCommand("&Add", ID_PRINTER_ADD),
                                             MenuCommand("&Edit", ID_PRINTER_EDIT),
                                             MenuCommand("&Delete", ID_PRINTER_DELETE),
                                             MenuSeparator(),
                                             MenuPopup("&Test Printer",
                                                       {
                                                           MenuCommand("&Network Ping", ID_PRINTER_PING),
                                                           MenuCommand("Send Test Page", ID_PRINTER_TEST_PAGE),
                                                           MenuCommand("DICOM Test Print", ID_PRINTER_DICOM_PRINT),
                                                       }),
                                         })};
  return menu;
}

void RegisterPrinterResources(Module& module) {
  // This kind and the one set in PrinterDialogTemplate have to agree.
  module.AddDialog(PrinterDialogTemplate(), TemplateKind::Dialog);
  module.AddMenu(PrinterMenu());
}

}  // namespace kelvaro
