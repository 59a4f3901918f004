/*
 * Describes the configuration pages and the general dialogs as data and registers them, together
 * with the printer, test print, paper and wizard resources, the pictures, the icon and one string,
 * in the module "kelvaro". Builders pass their values through Make and return a template by value;
 * RegisterResources puts the results into the module, and Template looks them up there by number.
 * A new dialog needs an id, a builder and a line in RegisterResources, or Template throws for it.
 * Numbers are kept apart by kind of resource: 131 is both the DICOM page and the logo bitmap.
 */
#include "kelvaro/config/config_schema.h"
#include "kelvaro/res/bitmaps.h"
#include "kelvaro/res/paper_resources.h"
#include "kelvaro/res/printer_resources.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/res/test_print_resources.h"
#include "kelvaro/res/wizard_resources.h"

#include <stdexcept>
#include <string>

namespace kelvaro {

using namespace uikit;

namespace {

// Takes the caption and the control list by value and moves them into the template, so the strings
// and vectors built by the callers are not copied again at this point. Members of DialogTemplate
// that are not set here keep their defaults.
DialogTemplate Make(int id, std::string caption, int w, int h, TemplateKind kind,
                    std::vector<ControlTemplate> controls) {
  DialogTemplate t;
  t.id = id;
  t.caption = std::move(caption);
  t.w = w;
  t.h = h;
  t.kind = kind;
  t.controls = std::move(controls);
  return t;
}

// Labels report mouse events so that tooltips work on them.
ControlTemplate Label(int id, std::string text, int x, int y, int w, int h) {
  return Static(id, std::move(text), x, y, w, h, kNotify);
}

}  // namespace

// The configuration pages all measure 332 by 226 and have the kind Page, so a new page should keep
// both. The three buttons are 50 wide with gaps of 3, and the last one ends at 262 + 50 = 312, in
// line with the list's right edge at 19 + 293.
DialogTemplate PrinterPageTemplate() {
  return Make(IDD_PAGE1_PRINTER, "Printer", 332, 226, TemplateKind::Page,
              {
                  GroupBox(kNoId, "Printer List", 7, 3, 318, 163),
                  ReportListView(IDC_PRINTER_LIST, 19, 16, 293, 130, kMultiSelect | kBorder),
                  PushButton(IDC_PRINTER_ADD, "Add", 156, 148, 50, 13),
                  PushButton(IDC_PRINTER_EDIT, "Edit", 209, 148, 50, 13),
                  PushButton(IDC_PRINTER_DELETE, "Delete", 262, 148, 50, 13),
                  GroupBox(kNoId, "General printer settings", 7, 167, 318, 52),
                  CheckBox(IDC_SUPPRESS_PRINTING, " Suppress printing - Do not send print job to printer but create output file",
                           20, 178, 293, 10),
                  CheckBox(IDC_DELETE_JOB_FILE, " Delete temporary PostScript output files after job is finished", 20, 191,
                           293, 10),
                  CheckBox(IDC_ASYNCHRONOUS, " Asynchronous print command (faster)", 20, 204, 139, 10),
              });
}

// Two lists, each with its own Add, Edit and Delete. The captions are the same, so only the ids
// tell the two sets apart: the paper buttons are 1001 to 1003 and the header buttons 1005 to 1007.
// Both lists have kMultiSelect, so code behind Edit and Delete has to reckon with more than one
// selected row.
DialogTemplate PaperPageTemplate() {
  return Make(IDD_PAGE2_PAPER, "Paper", 332, 226, TemplateKind::Page,
              {
                  GroupBox(kNoId, "Paper Layout", 7, 3, 318, 136),
                  ReportListView(IDC_PAPER_LIST, 12, 15, 307, 103, kMultiSelect | kBorder),
                  PushButton(IDC_PAPER_ADD, "Add", 163, 121, 50, 14),
                  PushButton(IDC_PAPER_EDIT, "Edit", 216, 121, 50, 14),
                  PushButton(IDC_PAPER_DELETE, "Delete", 269, 121, 50, 14),
                  GroupBox(kNoId, "Header Bitmaps", 7, 142, 318, 76),
                  ReportListView(IDC_HEADER_LIST, 12, 153, 307, 42, kMultiSelect | kBorder),
                  PushButton(IDC_HEADER_ADD, "Add", 163, 200, 50, 14),
                  PushButton(IDC_HEADER_EDIT, "Edit", 216, 200, 50, 14),
                  PushButton(IDC_HEADER_DELETE, "Delete", 269, 200, 50, 14),
              });
}

// Template order is also the tab order; each label stands right before its field.
DialogTemplate DicomPageTemplate() {
  // The choices for priority, medium and destination come from the word lists of the configuration
  // schema, so a word added there appears here without a change to this template. The arrows entry
  // follows the Copies field directly and lies just right of it: the field ends at 75 + 22 = 97
  // and the arrows start at 99. The group boxes stand after the controls they surround; the
  // "TCP/IP Network" box ends at 126 + 93 = 219, which leaves 5 below its last check box.
  return Make(IDD_PAGE3_DICOM, "DICOM", 332, 226, TemplateKind::Page,
              {
                  Label(IDC_DICOM_PRINTER_NAME_LABEL, "Printer Name:", 15, 15, 107, 8),
                  Edit(IDC_DICOM_PRINTER_NAME, 27, 29, 123, 14),
                  CheckBox(IDC_DICOM_GRAYSCALE_CLASS, "Accept Grayscale Images", 17, 66, 141, 10),
                  CheckBox(IDC_DICOM_COLOR_CLASS, "Accept Color Images", 17, 79, 141, 10),
                  CheckBox(IDC_DICOM_ANNOTATION, "Support Annotations", 17, 93, 141, 10),
                  CheckBox(IDC_DICOM_PRINT_JOB, "Support Printjob", 17, 106, 141, 10),
                  Label(IDC_DICOM_COPIES_LABEL, "Copies:", 15, 140, 57, 8),
                  Edit(IDC_DICOM_COPIES, 75, 138, 22, 12),
                  UpDownArrows(IDC_DICOM_COPIES_ARROWS, 99, 138, 11, 12, 0),
                  Label(IDC_DICOM_PRIORITY_LABEL, "Priority:", 15, 156, 57, 8),
                  DropDown(IDC_DICOM_PRIORITY, 75, 153, 77, 51, 0, config::WordList(config::kPriorityWords)),
                  Label(IDC_DICOM_MEDIUM_LABEL, "Medium:", 15, 172, 57, 8),
                  DropDown(IDC_DICOM_MEDIUM, 75, 169, 77, 38, 0, config::WordList(config::kMediumTypeWords)),
                  Label(IDC_DICOM_DESTINATION_LABEL, "Destination:", 15, 188, 57, 8),
                  DropDown(IDC_DICOM_DESTINATION, 75, 185, 77, 43, 0, config::WordList(config::kDestinationWords)),
                  Label(IDC_DICOM_LABEL_LABEL, "Label:", 15, 204, 57, 8),
                  Edit(IDC_DICOM_LABEL, 75, 201, 83, 13),
                  CheckBox(IDC_DICOM_USE_CMYK, "Use CMYK instead of RGB (for Color)", 176, 17, 146, 8),
                  CheckBox(IDC_DICOM_PRINT_ALL_GRAYSCALE, "Print all in Grayscale", 176, 32, 146, 8),
                  CheckBox(IDC_DICOM_LENIENT_MODE, "Lenient Mode", 176, 65, 146, 10),
                  CheckBox(IDC_DICOM_IGNORE_MAGNIFICATION, "Ignore Magnification Type", 176, 76, 146, 10),
                  CheckBox(IDC_DICOM_IGNORE_CONFIGURATION, "Ignore Configuration Information", 176, 88, 146, 10),
                  CheckBox(IDC_DICOM_IGNORE_ANNOTATION_FORMAT, "Ignore Annotation Format", 176, 99, 146, 10),
                  CheckBox(IDC_DICOM_SKIP_IMAGE_PIXEL, "Skip ImagePixel [FASTER]", 176, 110, 146, 10),
                  Label(IDC_DICOM_PORT_LABEL, "Port:", 177, 141, 33, 8),
                  Edit(IDC_DICOM_PORT, 216, 139, 39, 12),
                  // In the free part of "TCP/IP Network", in the tab order where they are seen: the
                  // server's test under its port, then its AE title.
                  PushButton(IDC_DICOM_TEST_SERVER, "Test server", 176, 158, 79, 14),
                  Label(IDC_DICOM_SERVER_AE_TITLE_LABEL, "Server AE Title:", 177, 177, 100, 8),
                  Edit(IDC_DICOM_SERVER_AE_TITLE, 176, 187, 100, 12),
                  CheckBox(IDC_DICOM_CHECK_AE_TITLES, " Check AE titles", 176, 204, 140, 10),
                  GroupBox(kNoId, "General", 7, 3, 157, 47),
                  GroupBox(kNoId, "DIMSE Classes", 7, 51, 157, 74),
                  GroupBox(kNoId, "DIMSE Compatibility", 168, 51, 157, 73),
                  GroupBox(kNoId, "TCP/IP Network", 168, 126, 157, 93),
                  GroupBox(kNoId, "Session", 7, 126, 157, 93),
                  GroupBox(kNoId, "PostScript", 168, 3, 157, 47),
              });
}

// The label of each density group stands right before the group's custom number field, which it
// names; the radio buttons are named by their own texts.
DialogTemplate ExtraPageTemplate() {
  // kGroup on each "Black" button starts a new set of radio buttons. Without the second one, all
  // six would form one set, and choosing an empty image density would clear the border density.
  // White and Custom must follow their Black without another kGroup between them. Orientation gets
  // its choices from the configuration schema, while the page size drop-down is created without
  // any, so its entries have to be filled in at run time.
  return Make(IDD_PAGE4_EXTRA, "Additional Settings", 332, 226, TemplateKind::Page,
              {
                  Label(IDC_EXTRA_DESCRIPTION_LABEL, "Description:", 36, 16, 91, 8),
                  Edit(IDC_EXTRA_DESCRIPTION, 132, 15, 155, 12),
                  Label(IDC_EXTRA_IMAGE_DISTANCE_LABEL, "Image Distance (in pt):", 36, 33, 91, 8),
                  Edit(IDC_EXTRA_IMAGE_DISTANCE, 132, 31, 39, 12),
                  UpDownArrows(IDC_EXTRA_IMAGE_DISTANCE_ARROWS, 172, 31, 11, 12),
                  Label(IDC_EXTRA_TRIM_WIDTH_LABEL, "Trim Width (in pt):", 36, 50, 91, 8),
                  Edit(IDC_EXTRA_TRIM_WIDTH, 132, 47, 39, 12),
                  UpDownArrows(IDC_EXTRA_TRIM_WIDTH_ARROWS, 172, 47, 11, 12),
                  Label(IDC_EXTRA_PAGE_SIZE_LABEL, "Default Page Size:", 34, 84, 84, 8),
                  DropDown(IDC_EXTRA_PAGE_SIZE, 123, 82, 95, 30),
                  Label(IDC_EXTRA_ORIENTATION_LABEL, "Orientation:", 34, 100, 84, 8),
                  DropDown(IDC_EXTRA_ORIENTATION, 123, 98, 95, 36, 0, config::WordList(config::kOrientationWords)),
                  Radio(IDC_EXTRA_BORDER_BLACK, "Black", 123, 115, 32, 10, kGroup),
                  Radio(IDC_EXTRA_BORDER_WHITE, "White", 169, 115, 35, 10),
                  Radio(IDC_EXTRA_BORDER_CUSTOM, "Custom:", 215, 115, 43, 10),
                  Label(IDC_EXTRA_BORDER_LABEL, "Border Density:", 34, 115, 84, 8),
                  Edit(IDC_EXTRA_CUSTOM_BORDER, 259, 114, 31, 12),
                  UpDownArrows(IDC_EXTRA_CUSTOM_BORDER_ARROWS, 291, 114, 10, 12),
                  Radio(IDC_EXTRA_EMPTY_BLACK, "Black", 123, 131, 32, 10, kGroup),
                  Radio(IDC_EXTRA_EMPTY_WHITE, "White", 169, 131, 35, 10),
                  Radio(IDC_EXTRA_EMPTY_CUSTOM, "Custom:", 215, 131, 43, 10),
                  Label(IDC_EXTRA_EMPTY_LABEL, "Empty Image Density:", 34, 131, 84, 8),
                  Edit(IDC_EXTRA_CUSTOM_EMPTY, 259, 130, 31, 12),
                  UpDownArrows(IDC_EXTRA_CUSTOM_EMPTY_ARROWS, 291, 130, 10, 12),
                  CheckBox(IDC_EXTRA_TRIM, "Trim Images", 34, 146, 84, 10),
                  GroupBox(kNoId, "[STANDARD] Layout", 24, 3, 289, 63),
                  GroupBox(kNoId, "[STANDARD] Defaults", 24, 69, 289, 91),
                  GroupBox(kNoId, "Page Label", 24, 161, 289, 58),
                  CheckBox(IDC_EXTRA_INCLUDE_LABEL, " Include Label", 34, 173, 60, 10),
                  // In the tab order where it is seen: the label text's row above the font size's.
                  Label(IDC_EXTRA_LABEL_TEXT_LABEL, "Label Text:", 34, 187, 72, 8),
                  Edit(IDC_EXTRA_LABEL_TEXT, 108, 184, 197, 12),
                  Label(IDC_EXTRA_LABEL_SIZE_LABEL, "Font Size  (pt):", 34, 202, 49, 8),
                  Edit(IDC_EXTRA_LABEL_SIZE, 84, 200, 21, 12),
                  UpDownArrows(IDC_EXTRA_LABEL_SIZE_ARROWS, 106, 200, 10, 12),
                  Label(IDC_EXTRA_POSITION_X_LABEL, "Position X (pt):", 125, 202, 52, 8),
                  Edit(IDC_EXTRA_POSITION_X, 178, 200, 21, 12),
                  UpDownArrows(IDC_EXTRA_POSITION_X_ARROWS, 200, 200, 10, 12),
                  Label(IDC_EXTRA_POSITION_Y_LABEL, "Position Y (pt):", 219, 202, 51, 8),
                  Edit(IDC_EXTRA_POSITION_Y, 272, 200, 21, 12),
                  UpDownArrows(IDC_EXTRA_POSITION_Y_ARROWS, 294, 200, 11, 12),
              });
}

// The picture rectangles match the pixel sizes of the drawn bitmaps at about 1.5 pixels across and
// 1.6 down per unit: the logo's 77 by 18 stands for 115 by 29 pixels, and the picture's 80 by 49
// for 120 by 79. If a rectangle changes here, the size in LogoBitmap or PictureBitmap should
// change with it, or the proportions no longer fit.
DialogTemplate StartPageTemplate() {
  return Make(
      IDD_PAGE0_START, "Start", 332, 226, TemplateKind::Page,
      {
          Picture(kNoId, IDB_LOGO, 127, 9, 77, 18),
          PushButton(IDC_START_WIZARD, "Configuration Wizard", 36, 57, 119, 33),
          Static(kNoId,
                 "Use the configuration wizard to set up the most common parameters of the DICOM "
                 "MORVIDA application. You can access all parameters on the configuration pages "
                 "before saving the file.",
                 168, 56, 139, 44),
          PushButton(IDC_START_MANUAL, "Manual Configuration", 36, 107, 119, 33),
          Static(kNoId, "Skip the 'configuration wizard' and set all parameters manually.", 168, 106, 139, 47),
          Picture(kNoId, IDB_PICTURE, 126, 161, 80, 49),
          PushButton(IDC_START_BACKUPS, "Backups...", 255, 196, 60, 14),
      });
}

// There are three outcomes for the caller to tell apart: kIdOk for a new configuration,
// IDC_MANUAL_LOAD for an existing file, and a cancel, which has no button of its own here.
DialogTemplate ManualStartTemplate() {
  return Make(IDD_MANUAL_START, "Manual configuration", 173, 65, TemplateKind::Dialog,
              {
                  Static(kNoId,
                         "Do you want to create a new configuration or open an existing configuration file?",
                         16, 13, 141, 31),
                  DefPushButton(kIdOk, "New", 34, 44, 50, 14),
                  // Its own command: Esc and the close box cancel the question and open nothing.
                  PushButton(IDC_MANUAL_LOAD, "Load", 89, 44, 50, 14),
              });
}

// The report after saving: the picture top left, the report text below it, the
// restart box, "Backups..." and the button that the dialog relabels "Close", in the tab order as
// they stand from left to right.
DialogTemplate ExitTemplate() {
  // The report text is empty in the template and has to be set before the dialog is of use. Its
  // area ends at 62 + 140 = 202, just above the bottom row, so a longer report needs a taller
  // dialog and a lower row.
  return Make(IDD_EXIT, "Kelvaro", 321, 230, TemplateKind::Dialog,
              {
                  Picture(kNoId, IDB_PICTURE, 7, 7, 80, 49),
                  Static(IDC_EXIT_REPORT, "", 7, 62, 307, 140),
                  CheckBox(IDC_EXIT_RESTART, "Start or restart the DICOM MORVIDA server", 7, 211, 200, 10,
                           kGroup),
                  PushButton(IDC_EXIT_BACKUPS, "Backups...", 210, 209, 50, 14, kGroup),
                  DefPushButton(kIdOk, "OK", 264, 209, 50, 14, kGroup),
              });
}

// What a save will change in the file it replaces: the warnings about values the server or the
// print clients cannot use, then the changed lines with their sections. Without warnings their
// section is hidden and the changes take its place (ReviewChangesPlace).
DialogTemplate ReviewTemplate() {
  // Both sections are built alike, a label with its box 10 below it: 36 and 46 for the warnings,
  // 102 and 112 for the changes. The same shift of 66 therefore carries the label and the box of
  // the changes up into the place of the warnings. The boxes scroll sideways, so long
  // configuration lines need not be wrapped.
  return Make(IDD_REVIEW, "Review changes", 380, 250, TemplateKind::Dialog,
              {
                  Static(IDC_REVIEW_INTRO, "", 7, 7, 366, 26),
                  Static(IDC_REVIEW_WARNINGS_LABEL, "Warnings:", 7, 36, 366, 8),
                  Edit(IDC_REVIEW_WARNINGS, 7, 46, 366, 52, kMultiLine | kReadOnly | kVScroll | kHScroll),
                  Static(IDC_REVIEW_CHANGES_LABEL, "Changes (- removed line, + added line):", 7, 102, 366, 8),
                  Edit(IDC_REVIEW_CHANGES, 7, 112, 366, 108, kMultiLine | kReadOnly | kVScroll | kHScroll),
                  CheckBox(IDC_REVIEW_AGAIN, "Review changes before saving", 7, 230, 200, 10, kGroup),
                  DefPushButton(kIdOk, "Save", 269, 228, 50, 14, kGroup),
                  PushButton(kIdCancel, "Cancel", 323, 228, 50, 14),
              });
}

// The file being saved over was changed by someone else since it was loaded.
DialogTemplate ChangedOnDiskTemplate() {
  // Cancel is the default button, so pressing Enter without reading does not overwrite the other
  // person's changes. "Save Anyway" carries kIdOk but is deliberately a plain button.
  return Make(IDD_CHANGED_ON_DISK, "File changed on disk", 270, 92, TemplateKind::Dialog,
              {
                  Static(IDC_CHANGED_TEXT, "", 7, 7, 256, 56),
                  PushButton(IDC_CHANGED_SHOW, "Show Difference...", 7, 71, 80, 14, kGroup),
                  PushButton(kIdOk, "Save Anyway", 159, 71, 50, 14),
                  DefPushButton(kIdCancel, "Cancel", 213, 71, 50, 14),
              });
}

// The backups beside a configuration file, their difference against it, and the restore.
DialogTemplate BackupsTemplate() {
  // The list has no kMultiSelect, unlike those on the pages, because a difference or a restore
  // concerns one backup. Restore starts disabled and has to be enabled by the dialog's code. Close
  // is the default button and carries kIdCancel; no button here has kIdOk, so a restore is
  // recognized by its own id.
  return Make(IDD_BACKUPS, "Backups", 380, 262, TemplateKind::Dialog,
              {
                  Static(IDC_BACKUPS_INTRO, "", 7, 7, 366, 18),
                  ReportListView(IDC_BACKUPS_LIST, 7, 27, 366, 66, kBorder | kFullRowSelect),
                  PushButton(IDC_BACKUPS_SHOW, "Show Difference", 7, 97, 70, 14, kGroup),
                  Static(kNoId, "What a restore would change in the file (- current line, + line of the backup):",
                         7, 116, 366, 8),
                  Edit(IDC_BACKUPS_CHANGES, 7, 126, 366, 110, kMultiLine | kReadOnly | kVScroll | kHScroll),
                  PushButton(IDC_BACKUPS_RESTORE, "Restore", 269, 241, 50, 14, kGroup | kDisabled),
                  DefPushButton(kIdCancel, "Close", 323, 241, 50, 14),
              });
}

// Shown while the server is asked whether it answers.
DialogTemplate ServerCheckTemplate() {
  // Cancel is the only button, so the user can only break off the check. When the check is
  // finished, the code that runs it has to close the window.
  return Make(IDD_SERVER_CHECK, "Checking the server", 230, 70, TemplateKind::Dialog,
              {
                  Static(IDC_CHECK_TEXT, "", 7, 7, 216, 26),
                  Custom(IDC_CHECK_PROGRESS, "Progress", 7, 36, 216, 9),
                  PushButton(kIdCancel, "Cancel", 173, 50, 50, 14, kGroup),
              });
}

// The printer, test print, paper and wizard resources go into the same module as the pages, so
// every dialog number has to be unique across all of these files.
void RegisterResources() {
  Module& m = GetModule("kelvaro");
  m.AddDialog(PrinterPageTemplate(), TemplateKind::Page);
  m.AddDialog(PaperPageTemplate(), TemplateKind::Page);
  m.AddDialog(DicomPageTemplate(), TemplateKind::Page);
  m.AddDialog(ExtraPageTemplate(), TemplateKind::Page);
  m.AddDialog(StartPageTemplate(), TemplateKind::Page);
  m.AddDialog(ManualStartTemplate(), TemplateKind::Dialog);
  m.AddDialog(ExitTemplate(), TemplateKind::Dialog);
  m.AddDialog(ReviewTemplate(), TemplateKind::Dialog);
  m.AddDialog(ChangedOnDiskTemplate(), TemplateKind::Dialog);
  m.AddDialog(BackupsTemplate(), TemplateKind::Dialog);
  m.AddDialog(ServerCheckTemplate(), TemplateKind::Dialog);
  RegisterPrinterResources(m);
  RegisterTestPrintResources(m);
  RegisterPaperResources(m);
  RegisterWizardResources(m);
  // The pictures and the icon are registered as functions that draw them, not as finished images.
  // For the icon this matters because ProgramIcon builds QPixmaps, which need an existing
  // QGuiApplication; this code does not create any itself.
  m.AddBitmap(IDB_LOGO, [] { return LogoBitmap(); });
  m.AddBitmap(IDB_PICTURE, [] { return PictureBitmap(); });
  m.AddIcon(IDI_KELVARO, [] { return ProgramIcon(); });
  m.AddString(IDS_SOCKET_INIT_FAILED, "Fehler beim Initialisieren der Windows-Sockets.");
  // This takes effect on each call: whichever module was current before is replaced by this one.
  // The first call of Template has the same side effect, since it runs this function.
  SetCurrentModule(m);
}

const DialogTemplate& Template(int id) {
  // The static's initializer runs RegisterResources once, on the first call; other threads
  // arriving meanwhile wait for it. If it throws, the static stays uninitialized and the next call
  // tries again. Nothing that RegisterResources calls may call Template, because entering this
  // initialization a second time from within is undefined. The comma expression only supplies a
  // value to store.
  static const bool registered = (RegisterResources(), true);
  (void)registered;
  // The lookup names the module instead of using the current one, so it still works after another
  // module has been made current. The name must match the one in RegisterResources.
  const DialogTemplate* t = GetModule("kelvaro").Dialog(id);
  // An unknown number ends in an exception and not in a null result: Template(999) would throw
  // with "Kelvaro has no dialog template 999". The reference returned refers to the module's own
  // template, not to a copy, so callers must not keep it longer than the module keeps that entry.
  if (!t) throw std::runtime_error("Kelvaro has no dialog template " + std::to_string(id));
  return *t;
}

}  // namespace kelvaro
