/*
 * Builds the five pages of the configuration wizard and the question shown after it as plain
 * template data, and hands them to a module. The pages all pass through WizardPage(), which gives
 * them one size, kind and picture, while the finish question is a dialog of its own size. Nothing
 * here reads or stores a setting. Control ids are unique only within a page: 1007 is the name
 * field on page 1, the image distance on page 3 and the summary on page 5.
 */
#include "kelvaro/res/resources.h"
#include "kelvaro/res/wizard_resources.h"

#include <string>
#include <utility>
#include <vector>

#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/paper_sizes.h"

namespace kelvaro {

using namespace uikit;

namespace {

// The wizard pages have the size of the main sheet's pages and show the program's picture at
// their top right; the texts stay left of it.
constexpr int kPageW = 332;
// The lowest control on the pages is the summary of page 5, which ends at 62 + 150 = 212.
constexpr int kPageH = 226;

// The picture goes in ahead of the page's own controls and covers x 245 to 325 and y 7 to 56.
// Controls in that band must end before 245, as the text of page 3 does at 20 + 218 = 238; below
// it they may use the full width.
DialogTemplate WizardPage(int id, std::vector<ControlTemplate> controls) {
  DialogTemplate t(id, "Configuration Wizard", kPageW, kPageH);
  t.kind = TemplateKind::WizardPage;
  t.controls.push_back(Picture(kNoId, IDB_PICTURE, 245, 7, 80, 49));
  for (auto& c : controls) t.controls.push_back(std::move(c));
  return t;
}

// Labels report mouse events so that their tooltips show.
ControlTemplate Label(int id, std::string text, int x, int y, int w, int h) {
  return Static(id, std::move(text), x, y, w, h, kNotify);
}

// Keeps the order of the table, so a size added there appears in the wizard without a change here.
std::vector<std::string> PaperSizeNames() {
  std::vector<std::string> names;
  for (const auto& size : StandardPaperSizes) names.emplace_back(size.Name);
  return names;
}

// Both density lists of page 3 use these words. They are filled during static initialisation, so
// no other file's static initialiser may build page 3.
const std::vector<std::string> kDensities = {"BLACK", "40", "150", "WHITE"};

}  // namespace

// Each label stands right before its field (template order is also the tab order).
DialogTemplate WizardPage1Template() {
  return WizardPage(IDD_WIZ_PAGE1,
                    {
                        Static(kNoId,
                               "This wizard will help you generating a configuration for the DICOM MORVIDA "
                               "application in just 4 steps.",
                               20, 20, 215, 26),
                        Static(kNoId, "Enter a name for the new configuration file.\n [default: config]", 20, 70,
                               215, 20),
                        Edit(IDC_WIZ1_CONFIG_NAME, 20, 94, 150, 13),
                    });
}

// The note on the LPR service starts hidden. kGroup on the first radio button opens their group
// and kGroup on the address field begins the next, so the order of these controls matters as well
// as their flags.
DialogTemplate WizardPage2Template() {
  return WizardPage(
      IDD_WIZ_PAGE2,
      {
          Static(kNoId, "Add the PostScript printer data.", 20, 14, 215, 10),
          Static(IDC_WIZ2_LOCAL_NOTE,
                 "NOTE: Make sure the machine with the printer attached  has the LPR service running. Refer to "
                 "the 'Get started' manual chapter 3. ",
                 20, 160, 292, 18, kHidden),
          Label(IDC_WIZ2_DESCRIPTION_LABEL, "Printer Description:", 20, 38, 90, 8),
          Edit(IDC_WIZ2_DESCRIPTION, 115, 36, 120, 13),
          Label(IDC_WIZ2_AE_TITLE_LABEL, "Printer AE-Title:", 20, 56, 90, 8),
          Edit(IDC_WIZ2_AE_TITLE, 115, 54, 120, 13),
          CheckBox(IDC_WIZ2_GRAYSCALE, "Print all as grayscale", 115, 73, 120, 10, kGroup),
          Radio(IDC_WIZ2_NETWORK_PRINTER, "network printer", 20, 92, 90, 10, kGroup),
          Radio(IDC_WIZ2_LOCAL_PRINTER, "local printer", 115, 92, 90, 10),
          Label(IDC_WIZ2_ADDRESS_LABEL, "Printer Address:", 20, 112, 90, 8),
          Edit(IDC_WIZ2_ADDRESS, 115, 110, 120, 13, kGroup),
          PushButton(IDC_WIZ2_PING, "Ping", 240, 109, 50, 14),
          Label(IDC_WIZ2_QUEUE_LABEL, "Printer Queue Name:", 20, 130, 90, 8),
          Edit(IDC_WIZ2_QUEUE, 115, 128, 120, 13),
          Static(kNoId, "MAKE SURE YOUR PRINTER SUPPORTS POSTSCRIPT!!!", 20, 196, 292, 10, kCenter),
      });
}

// Rows are 17 units apart, yet the drop-downs are 40 to 120 high: that height includes the opened
// list. The orientation words come from the configuration schema, so the list offers the same
// words. The arrows start one unit after their field, at 135 + 50 + 1 = 186.
DialogTemplate WizardPage3Template() {
  return WizardPage(
      IDD_WIZ_PAGE3,
      {
          Static(kNoId,
                 "Add the used paper size and configure the layout.\nThe layout title has to correspond with the "
                 "setting on your print client, e.g. use '14INX17IN' on the client and in this field.\nDefault "
                 "values can be overwritten by the clients.",
                 20, 8, 218, 50),
          Label(IDC_WIZ3_LAYOUT_TITLE_LABEL, "Paper Layout Title:", 20, 68, 110, 8),
          Edit(IDC_WIZ3_LAYOUT_TITLE, 135, 66, 100, 13),
          Label(IDC_WIZ3_PAPER_SIZE_LABEL, "Paper Size:", 20, 85, 110, 8),
          DropDown(IDC_WIZ3_PAPER_SIZE, 135, 83, 100, 120, kVScroll, PaperSizeNames()),
          Label(IDC_WIZ3_ORIENTATION_LABEL, "Default Orientation:", 20, 102, 110, 8),
          DropDown(IDC_WIZ3_ORIENTATION, 135, 100, 100, 40, 0, config::WordList(config::kOrientationWords)),
          Label(IDC_WIZ3_BORDER_DENSITY_LABEL, "Default Border Density:", 20, 119, 110, 8),
          DropDown(IDC_WIZ3_BORDER_DENSITY, 135, 117, 100, 60, 0, kDensities),
          Label(IDC_WIZ3_EMPTY_IMAGE_DENSITY_LABEL, "Default Empty Image Density:", 20, 136, 110, 8),
          DropDown(IDC_WIZ3_EMPTY_IMAGE_DENSITY, 135, 134, 100, 60, 0, kDensities),
          Label(IDC_WIZ3_IMAGE_DISTANCE_LABEL, "Image Distance (in pt):", 20, 153, 110, 8),
          Edit(IDC_WIZ3_IMAGE_DISTANCE, 135, 151, 50, 13),
          UpDownArrows(IDC_WIZ3_DISTANCE_ARROWS, 186, 151, 11, 13),
          CheckBox(IDC_WIZ3_TRIM, "Trim images", 135, 170, 100, 10, kGroup),
      });
}

// kDigitsOnly keeps letters and signs out of the port but sets no upper limit.
DialogTemplate WizardPage4Template() {
  return WizardPage(IDD_WIZ_PAGE4,
                    {
                        Static(kNoId, "Configure the basic DICOM and network settings.", 20, 14, 215, 10),
                        Label(IDC_WIZ4_SERVER_NAME_LABEL, "DICOM Server Name:", 20, 42, 90, 8),
                        Edit(IDC_WIZ4_SERVER_NAME, 115, 40, 120, 13),
                        Label(IDC_WIZ4_PORT_LABEL, "DICOM Network Port:", 20, 60, 90, 8),
                        Edit(IDC_WIZ4_PORT, 115, 58, 40, 13, kDigitsOnly),
                        UpDownArrows(IDC_WIZ4_PORT_ARROWS, 156, 58, 11, 13),
                        CheckBox(IDC_WIZ4_GRAYSCALE_CLASS, "Accept Grayscale Images", 20, 82, 150, 10, kGroup),
                        CheckBox(IDC_WIZ4_COLOR_CLASS, "Accept Color Images", 20, 96, 150, 10),
                    });
}

// The summary starts at y 62, below the picture, and can therefore be 292 wide. Its long lines
// scroll sideways.
DialogTemplate WizardPage5Template() {
  return WizardPage(IDD_WIZ_PAGE5,
                    {
                        Static(kNoId,
                               "Click 'Finish' to end the wizard. Save the file when closing the DICOM MORVIDA "
                               "Configuration application or change more settings manually.",
                               20, 14, 215, 30),
                        Edit(IDC_WIZ5_SUMMARY, 20, 62, 292, 150,
                             kMultiLine | kReadOnly | kHScroll | kAutoHScroll | kAutoVScroll | kBorder),
                    });
}

// The question is empty here and has to be set by the code that shows the dialog. "Proceed"
// answers with kIdCancel, so that id means going on without "Save and Exit".
DialogTemplate WizardFinishTemplate() {
  DialogTemplate t(IDD_WIZARD_FINISH, "Kelvaro", 287, 82);
  t.kind = TemplateKind::Dialog;
  t.controls = {
      Picture(kNoId, IDB_PICTURE, 7, 7, 80, 49),
      Static(IDC_WIZARD_QUESTION, "", 95, 7, 185, 44),
      DefPushButton(kIdOk, "Save and Exit", 165, 61, 60, 14),
      PushButton(kIdCancel, "Proceed", 230, 61, 50, 14),
  };
  return t;
}

// The kind given here repeats the one set in the template, and the two must agree. A new page
// needs a line here too.
void RegisterWizardResources(Module& m) {
  m.AddDialog(WizardPage1Template(), TemplateKind::WizardPage);
  m.AddDialog(WizardPage2Template(), TemplateKind::WizardPage);
  m.AddDialog(WizardPage3Template(), TemplateKind::WizardPage);
  m.AddDialog(WizardPage4Template(), TemplateKind::WizardPage);
  m.AddDialog(WizardPage5Template(), TemplateKind::WizardPage);
  m.AddDialog(WizardFinishTemplate(), TemplateKind::Dialog);
}

}  // namespace kelvaro
