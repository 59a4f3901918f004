#include <QImage>
#include <QPainter>

#include "test_templates.h"

using namespace uikit;

namespace uikit_test {
namespace {

DialogTemplate AllControls() {
  DialogTemplate t{kAllControls, "All controls", 300, 200};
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
      PushButton(1025, "Get Standard Values", 7, 144, 38, 32, kMultiLineText),
      Picture(kNoId, kLogoBitmap, 60, 144, 77, 18),
      DefPushButton(kIdOk, "OK", 188, 180, 50, 14),
      PushButton(kIdCancel, "Cancel", 243, 180, 50, 14),
  };
  return t;
}

DialogTemplate Exchange() {
  DialogTemplate t{kExchange, "Exchange", 200, 150};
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

DialogTemplate Page(int id, const char* caption, int firstEdit) {
  DialogTemplate t{id, caption, 200, 100};
  t.controls = {
      Static(kNoId, "Value:", 7, 9, 40, 8),
      Edit(firstEdit, 50, 7, 60, 12),
      PushButton(1001, "Button", 120, 7, 50, 14),
  };
  return t;
}

DialogTemplate Wizard(int id, const char* text) {
  DialogTemplate t{id, "Test Wizard", 250, 120};
  t.controls = {
      Static(kNoId, text, 7, 7, 200, 20),
      Edit(1007, 7, 30, 100, 12),
  };
  return t;
}

DialogTemplate Dicom() {
  DialogTemplate t{kDicomCopy, "DICOM", 332, 226};
  t.controls = {
      Edit(1007, 27, 29, 123, 14),
      CheckBox(1012, "Accept Grayscale Images", 17, 66, 141, 10),
      CheckBox(1013, "Accept Color Images", 17, 79, 141, 10),
      CheckBox(1022, "Support Annotations", 17, 93, 141, 10),
      CheckBox(1023, "Support Printjob", 17, 106, 141, 10),
      Edit(1009, 75, 138, 22, 12),
      UpDownArrows(1031, 99, 138, 11, 12),
      DropDown(1029, 75, 153, 77, 51, 0, {"LOW", "MED", "HIGH"}),
      DropDown(1042, 75, 169, 77, 38, 0, {"PAPER", "FILM"}),
      DropDown(1045, 75, 185, 77, 43, 0, {"MAGAZINE", "PROCESSOR"}),
      Edit(1014, 75, 201, 83, 13),
      CheckBox(1019, "Use CMYK instead of RGB (for Color)", 176, 17, 146, 8),
      CheckBox(1018, "Print all in Grayscale", 176, 32, 146, 8),
      CheckBox(1024, "Lenient Mode", 176, 65, 146, 10),
      CheckBox(1025, "Ignore Magnification Type", 176, 76, 146, 10),
      CheckBox(1026, "Ignore Configuration Information", 176, 88, 146, 10),
      CheckBox(1027, "Skip ImagePixel [FASTER]", 176, 110, 146, 10),
      Edit(1017, 216, 139, 39, 12),
      GroupBox(kNoId, "General", 7, 3, 157, 47),
      Static(1059, "Printer Name:", 15, 15, 107, 8, kNotify),
      GroupBox(kNoId, "DIMSE Classes", 7, 51, 157, 74),
      GroupBox(kNoId, "DIMSE Compatibility", 168, 51, 157, 73),
      GroupBox(kNoId, "TCP/IP Network", 168, 126, 157, 93),
      GroupBox(kNoId, "Session", 7, 126, 157, 93),
      Static(1061, "Copies:", 15, 140, 57, 8, kNotify),
      Static(1062, "Priority:", 15, 156, 57, 8, kNotify),
      Static(1063, "Medium:", 15, 172, 57, 8, kNotify),
      Static(1064, "Destination:", 15, 188, 57, 8, kNotify),
      Static(1065, "Label:", 15, 204, 57, 8, kNotify),
      Static(1067, "Port:", 177, 141, 33, 8, kNotify),
      GroupBox(kNoId, "PostScript", 168, 3, 157, 47),
      CheckBox(1028, "Ignore Annotation Format", 176, 99, 146, 10),
  };
  return t;
}

DialogTemplate PaperSize() {
  DialogTemplate t{kPaperSizeCopy, "Add/Edit Paper Size", 183, 233};
  t.controls = {
      Edit(1014, 73, 16, 94, 14),
      Edit(1013, 73, 32, 94, 14),
      Edit(1007, 73, 88, 40, 14, kDigitsOnly),
      Edit(1008, 73, 106, 40, 14, kDigitsOnly),
      PushButton(1001, "Get Standard Values", 123, 89, 38, 32, kMultiLineText),
      Edit(1009, 73, 123, 40, 14, kDigitsOnly),
      Edit(1010, 73, 140, 40, 14, kDigitsOnly),
      Edit(1011, 73, 157, 40, 14, kDigitsOnly),
      Edit(1012, 73, 174, 40, 14, kDigitsOnly),
      DefPushButton(kIdOk, "Save", 39, 212, 50, 14),
      PushButton(kIdCancel, "Cancel", 94, 212, 50, 14),
      Static(1049, "Width (SizeX)", 19, 91, 51, 8, kNotify),
      Static(1050, "Height (SizeY)", 19, 108, 51, 8, kNotify),
      Static(1051, "SkipX", 19, 125, 51, 8, kNotify),
      Static(1052, "SkipY", 19, 142, 51, 8, kNotify),
      Static(1053, "OffsetX", 19, 159, 51, 8, kNotify),
      Static(1054, "OffsetY", 19, 176, 51, 8, kNotify),
      GroupBox(kNoId, "", 7, 3, 169, 192),
      Static(1048, "Description", 19, 34, 51, 8, kNotify),
      Static(1047, "Title", 19, 17, 51, 8, kNotify),
      GroupBox(kNoId, "", 114, 91, 9, 9),
      GroupBox(kNoId, "", 114, 106, 9, 9),
      GroupBox(kNoId, "", 139, 76, 8, 13),
      Edit(1015, 73, 65, 94, 14),
      Static(1055, "Paper Label", 19, 67, 51, 8, kNotify),
      DropDown(1029, 73, 49, 94, 41),
      Static(1056, "Header Bitmap", 19, 51, 51, 8, kNotify),
  };
  return t;
}

DialogTemplate Extra() {
  DialogTemplate t{kExtraCopy, "Additional Settings", 332, 226};
  t.controls = {
      Edit(1007, 132, 15, 155, 12),
      Edit(1008, 132, 31, 39, 12),
      UpDownArrows(1034, 172, 31, 11, 12),
      Edit(1009, 132, 47, 39, 12),
      UpDownArrows(1032, 172, 47, 11, 12),
      DropDown(1042, 123, 82, 95, 30),
      DropDown(1029, 123, 98, 95, 36, 0, {"PORTRAIT", "LANDSCAPE"}),
      Radio(1035, "Black", 123, 115, 32, 10, kGroup),
      Radio(1036, "White", 169, 115, 35, 10),
      Radio(1037, "Custom:", 215, 115, 43, 10),
      Edit(1011, 259, 114, 31, 12, kGroup),
      UpDownArrows(1031, 291, 114, 10, 12),
      Radio(1039, "Black", 123, 131, 32, 10, kGroup),
      Radio(1040, "White", 169, 131, 35, 10),
      Radio(1041, "Custom:", 215, 131, 43, 10),
      Edit(1012, 259, 130, 31, 12, kGroup),
      UpDownArrows(1038, 291, 130, 10, 12),
      CheckBox(1018, "Trim Images", 34, 146, 84, 10),
      GroupBox(kNoId, "[STANDARD] Layout", 24, 3, 289, 63),
      Static(1069, "Description:", 36, 16, 91, 8, kNotify),
      Static(1070, "Image Distance (in pt):", 36, 33, 91, 8, kNotify),
      Static(1071, "Trim Width (in pt):", 36, 50, 91, 8, kNotify),
      GroupBox(kNoId, "[STANDARD] Defaults", 24, 69, 289, 91),
      Static(1074, "Orientation:", 34, 100, 84, 8, kNotify),
      Static(1075, "Border Density:", 34, 115, 84, 8, kNotify),
      Static(1076, "Empty Image Density:", 34, 131, 84, 8, kNotify),
      Static(1073, "Default Page Size:", 34, 84, 84, 8, kNotify),
      GroupBox(kNoId, "Page Label", 24, 161, 289, 58),
      CheckBox(1019, " Include Label", 34, 173, 60, 10),
      Edit(1010, 84, 200, 21, 12),
      UpDownArrows(1033, 106, 200, 10, 12),
      Static(1095, "Font Size  (pt):", 34, 202, 49, 8, kNotify),
      Static(1094, "Label Text:", 34, 187, 72, 8, kNotify),
      Edit(1017, 108, 184, 197, 12),
      Edit(1013, 178, 200, 21, 12),
      UpDownArrows(1043, 200, 200, 10, 12),
      Static(1096, "Position X (pt):", 125, 202, 52, 8, kNotify),
      Edit(1014, 272, 200, 21, 12),
      UpDownArrows(1044, 294, 200, 11, 12),
      Static(1097, "Position Y (pt):", 219, 202, 51, 8, kNotify),
  };
  return t;
}

DialogTemplate Printer() {
  DialogTemplate t{kPrinterCopy, "Printer", 332, 226};
  t.controls = {
      GroupBox(kNoId, "Printer List", 7, 3, 318, 163),
      ReportListView(1004, 19, 16, 293, 130, kMultiSelect | kGridLines | kFullRowSelect),
      PushButton(1001, "Add", 156, 148, 50, 13),
      PushButton(1002, "Edit", 209, 148, 50, 13),
      PushButton(1003, "Delete", 262, 148, 50, 13),
      GroupBox(kNoId, "General printer settings", 7, 167, 318, 52),
      CheckBox(1012, " Suppress printing - Do not send print job to printer but create output file", 20, 178, 293, 10),
      CheckBox(1013, " Delete temporary PostScript output files after job is finished", 20, 191, 293, 10),
      CheckBox(1099, " Asynchronous print command (faster)", 20, 204, 139, 10),
  };
  return t;
}

DialogTemplate Options() {
  DialogTemplate t{kOptionsCopy, "Options", 296, 210};
  t.controls = {
      DefPushButton(1, "Save && Close", 80, 189, 61, 14),
      PushButton(2, "Cancel", 153, 189, 61, 14),
      GroupBox(kNoId, "Curve window", 7, 3, 282, 55),
      Edit(1013, 78, 14, 29, 12, kAutoHScroll),
      UpDownArrows(1014, 108, 14, 11, 12),
      Static(kNoId, "Grid line distance:", 15, 16, 58, 8),
      Edit(1015, 78, 150, 185, 12),
      Static(kNoId, "Black && White:", 15, 152, 47, 8),
      Edit(1016, 78, 164, 185, 12),
      Static(kNoId, "Color:", 15, 166, 20, 8),
      GroupBox(kNoId, "Test Pattern", 7, 137, 282, 46),
      PushButton(1010, "...", 266, 150, 16, 13),
      PushButton(1011, "...", 266, 164, 16, 13),
      Static(kNoId, "Grid line color:", 15, 30, 46, 8),
      PushButton(1012, "Set color", 109, 28, 64, 12),
      Static(kNoId, "Background color:", 15, 44, 58, 8),
      PushButton(1017, "Set color", 110, 42, 64, 12),
      GroupBox(kNoId, "Curve Colors", 7, 58, 282, 78),
      Static(1023, "", 78, 28, 13, 12, kBorder),
      Static(1024, "", 78, 41, 13, 12, kBorder),
      Static(kNoId, "Black && White:", 15, 70, 47, 8),
      PushButton(1018, "Set color", 110, 68, 64, 12),
      Static(1025, "", 78, 68, 13, 12, kBorder),
      Static(kNoId, "Color:", 15, 84, 20, 8),
      PushButton(1019, "Set color", 110, 82, 64, 12),
      Static(1026, "", 78, 82, 13, 12, kBorder),
      Static(kNoId, "Red Color:", 15, 97, 35, 8),
      PushButton(1020, "Set color", 110, 95, 64, 12),
      Static(1027, "", 78, 95, 13, 12, kBorder),
      Static(kNoId, "Green Color:", 15, 111, 42, 8),
      PushButton(1021, "Set color", 110, 108, 64, 12),
      Static(1028, "", 78, 108, 13, 12, kBorder),
      Static(kNoId, "Blue Color:", 15, 124, 36, 8),
      PushButton(1022, "Set color", 110, 121, 64, 12),
      Static(1029, "", 78, 121, 13, 12, kBorder),
  };
  return t;
}

QImage Logo() {
  QImage img(115, 29, QImage::Format_RGB32);
  img.fill(QColor(0x20, 0x50, 0x90));
  QPainter p(&img);
  p.setPen(Qt::white);
  p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
  return img;
}

}  // namespace

uikit::Module& TestModule() {
  Module& m = GetModule("uikit-test");
  m.AddDialog(AllControls());
  m.AddDialog(Exchange());
  m.AddDialog(Page(kPageA, "Alpha", 1007), TemplateKind::Page);
  m.AddDialog(Page(kPageB, "Beta", 1008), TemplateKind::Page);
  m.AddDialog(Page(kPageC, "Gamma", 1009), TemplateKind::Page);
  m.AddDialog(Wizard(kWizard1, "Step one."), TemplateKind::WizardPage);
  m.AddDialog(Wizard(kWizard2, "Step two."), TemplateKind::WizardPage);
  m.AddDialog(Wizard(kWizard3, "Step three."), TemplateKind::WizardPage);
  m.AddDialog(Dicom(), TemplateKind::Page);
  m.AddDialog(PaperSize());
  m.AddDialog(Extra(), TemplateKind::Page);
  m.AddDialog(Printer(), TemplateKind::Page);
  m.AddDialog(Options());
  m.AddBitmap(kLogoBitmap, std::function<QImage()>(Logo));
  MenuTemplate menu{kTestMenu, {MenuPopup("PrinterMenu", {
                                    MenuCommand("&Add", 32777),
                                    MenuCommand("&Edit", 32778),
                                    MenuCommand("&Delete", 32773),
                                    MenuSeparator(),
                                    MenuPopup("&Test Printer", {MenuCommand("&Network Ping", 32775),
                                                                MenuCommand("Send Test Page", 32776)}),
                                })}};
  m.AddMenu(menu);
  m.AddString(103, "Fehler beim Initialisieren der Windows-Sockets.");
  SetCurrentModule(m);
  return m;
}

}  // namespace uikit_test
