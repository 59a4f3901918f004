// What Kelvaro's fields do when they are left or their file is chosen: text the configuration file
// cannot hold (it is Windows-1252) is refused, with the characters named and the focus kept, in
// every page and dialog and the wizard; values the server or the print clients cannot use are
// warned of.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "kelvaro/res/paper_resources.h"
#include "kelvaro/res/printer_resources.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/controls.h"
#include "uikit/text.h"

namespace {

using uikit::Answer;
using uikit::Icon;
using namespace kelvaro;

const char* const kWard = "Station \xE7\x97\x85\xE6\xA3\x9F";  // "Station 病棟": outside Windows-1252
const char* const kWardRefused = "'\xE7\x97\x85' (U+75C5), '\xE6\xA3\x9F' (U+68DF)";
const char* const kSouth = "Station S\xC3\xBC" "d \xE2\x82\xAC";    // "Station Süd €": inside

std::string Refusal(const std::string& refused) {
  return "This text cannot be stored: the configuration file is written in Windows-1252, which cannot hold " +
         refused + ".\n\nPlease enter the text without these characters.";
}

// One field: its id and a text inside Windows-1252 that warns of nothing there.
struct Field {
  int id;
  std::string fits;
};

class FieldChecks : public kvtest::SheetTest {
 protected:
  // Every field of the window refuses kWard when it is left (focus kept, nothing else shown) and
  // lets a text that fits go without a word.
  void ExpectRefusedAndFits(QWidget& window, const std::vector<Field>& fields, const std::string& where) {
    for (const Field& f : fields) {
      SCOPED_TRACE(where + " field " + std::to_string(f.id));
      prompts.messages.clear();
      uikit::SetFieldText(window, f.id, QString::fromUtf8(kWard));
      EXPECT_FALSE(uikit::LeaveField(window, f.id));
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, Refusal(kWardRefused));
      EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
      EXPECT_EQ(QApplication::focusWidget(), uikit::FindControl(window, f.id));

      prompts.messages.clear();
      uikit::SetFieldText(window, f.id, QString::fromUtf8(f.fits.c_str()));
      EXPECT_TRUE(uikit::LeaveField(window, f.id));
      EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
    }
  }
  // A modal window opened by pressing `button` of `from`, acted on by `act` (a window it leaves
  // open is then cancelled).
  void InModal(QWidget& from, int button, std::function<void(QDialog&)> act) {
    bool opened = false;
    modals.actions.push_back([&opened, act](QDialog& d) {
      opened = true;
      act(d);
    });
    ASSERT_TRUE(uikit::Press(from, button));
    EXPECT_TRUE(opened);
  }
  // A file with letters beyond ASCII in its folder's name, inside Windows-1252.
  std::string SouthFile(const std::string& name) {
    std::filesystem::create_directories(dir / "Station S\xC3\xBC" "d");
    const std::string path = Path("Station S\xC3\xBC" "d/" + name);
    kvtest::WriteFile(path, "0");
    return path;
  }
};

TEST_F(FieldChecks, EveryTextFieldOfThePagesAndDialogsRefusesWhatWindows1252CannotHold) {
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  ExpectRefusedAndFits(*sheet, {{1007, kSouth}, {1014, kSouth}, {1302, "PRINT_SCP"}}, "DICOM page");
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  ExpectRefusedAndFits(*sheet, {{1007, kSouth}, {1017, kSouth}}, "Additional Settings page");

  ASSERT_TRUE(sheet->SetActivePage(kPagePrinter));
  const std::string gray = SouthFile("gray.grd");
  InModal(*sheet, IDC_PRINTER_ADD, [&](QDialog& d) {
    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    uikit::ClickCheck(d, IDC_PRN_COLOR, true);
    ExpectRefusedAndFits(d,
                         {{IDC_PRN_DESCRIPTION, kSouth},
                          {IDC_PRN_AETITLE, "LASER_2"},
                          {IDC_PRN_ADDRESS, "printhost.lan"},
                          {IDC_PRN_QUEUE, kSouth},
                          {IDC_PRN_GRAY_FILE, gray},
                          {IDC_PRN_COLOR_FILE, gray}},
                         "Add/Edit Printer");
    uikit::ClickCheck(d, IDC_PRN_COLOR, false);
    for (int id : {IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) uikit::ClickCheck(d, id, true);
    ExpectRefusedAndFits(d, {{IDC_PRN_RED_FILE, gray}, {IDC_PRN_GREEN_FILE, gray}, {IDC_PRN_BLUE_FILE, gray}},
                         "Add/Edit Printer");
  });

  ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  InModal(*sheet, IDC_PAPER_ADD, [&](QDialog& d) {
    ExpectRefusedAndFits(d, {{IDC_PSZ_DESCRIPTION, kSouth}, {IDC_PSZ_TITLE, "14INX17IN"}, {IDC_PSZ_LABEL, kSouth}},
                         "Add/Edit Paper Size");
  });
  const std::string logo = SouthFile("logo.bmp");
  InModal(*sheet, IDC_HEADER_ADD, [&](QDialog& d) {
    ExpectRefusedAndFits(d, {{IDC_HDR_NAME, kSouth}, {IDC_HDR_FILE, logo}}, "Add/Edit page header bitmap");
  });
  EXPECT_EQ(modals.unscripted, 0);
}

TEST_F(FieldChecks, TheWizardsFieldsToo) {
  InModal(*sheet, 1001, [&](QDialog& wizard) {
    // The configuration's file name is a native path, not a text of the file: any name will do.
    uikit::SetFieldText(wizard, 1007, QString::fromUtf8(kWard));
    EXPECT_TRUE(uikit::LeaveField(wizard, 1007));
    EXPECT_TRUE(prompts.messages.empty());
    ASSERT_TRUE(uikit::Press(wizard, uikit::kIdNext));
    ExpectRefusedAndFits(wizard, {{1008, kSouth}, {1009, "LASER1"}, {1010, "10.1.2.30"}}, "wizard page 2");
    ASSERT_TRUE(uikit::Press(wizard, uikit::kIdNext));
    ExpectRefusedAndFits(wizard, {{1008, kSouth}}, "wizard page 3");
    uikit::ChooseItem(wizard, 1029, 13);
    uikit::ChooseItem(wizard, 1030, 0);
    uikit::ChooseItem(wizard, 1045, 0);
    uikit::ChooseItem(wizard, 1046, 0);
    ASSERT_TRUE(uikit::Press(wizard, uikit::kIdNext));
    ExpectRefusedAndFits(wizard, {{1009, kSouth}}, "wizard page 4");
  });
}

// Reading the fields refuses too, without leaving them: Save of a dialog, leaving a page, the
// wizard's Next. Nothing is stored, and what was typed stays.
TEST_F(FieldChecks, SavingRefusesWhatWasTypedAndLosesNothing) {
  New();
  InModal(*sheet, IDC_PRINTER_ADD, [&](QDialog& d) {
    uikit::SetFieldText(d, IDC_PRN_DESCRIPTION, QString::fromUtf8(kWard));
    uikit::TypeText(d, IDC_PRN_AETITLE, "LASER1");
    uikit::TypeText(d, IDC_PRN_ADDRESS, "printhost");
    uikit::TypeText(d, IDC_PRN_QUEUE, "lp");
    uikit::Press(d, uikit::kIdOk);
    EXPECT_TRUE(d.isVisible());
    // A click on a switch reads the fields too: it writes nothing back over them.
    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    EXPECT_EQ(uikit::AsDialog(d).ControlText(IDC_PRN_DESCRIPTION).toStdString(), kWard);
    EXPECT_EQ(uikit::AsDialog(d).ControlText(IDC_PRN_QUEUE), "lp");
    EXPECT_TRUE(uikit::AsDialog(d).IsControlEnabled(IDC_PRN_GRAY_FILE));
  });
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].text, Refusal(kWardRefused));
  EXPECT_EQ(prompts.messages[1].text, Refusal(kWardRefused));
  EXPECT_TRUE(sheet->Configuration.Printers.IsEmpty());

  prompts.messages.clear();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  uikit::SetFieldText(*sheet, 1007, QString::fromUtf8(kWard));
  EXPECT_FALSE(sheet->SetActivePage(kPageExtra));
  EXPECT_FALSE(sheet->PressOk());
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, Refusal(kWardRefused));
  EXPECT_EQ(sheet->ActiveIndex(), kPageDicom);
  EXPECT_EQ(sheet->Configuration.PrinterName, "") << "never stored as '?'";
}

// A path from the file chooser that Windows-1252 cannot hold is refused; the field keeps what it had.
TEST_F(FieldChecks, PathsFromTheFileChooser) {
  const std::string south = SouthFile("curve.grd");
  const std::string ward = Path(std::string(kWard) + "/curve.grd");
  const std::string refused = "The path '" + ward +
                              "' cannot be stored: the configuration file is written in Windows-1252, which cannot "
                              "hold " + kWardRefused + ".\n\nPlease choose a file whose path has none of these "
                              "characters.";
  const struct {
    int check;   // the switch that enables the field
    int browse;
    int field;
  } printerFiles[] = {
      {IDC_PRN_GRAY, IDC_PRN_GRAY_BROWSE, IDC_PRN_GRAY_FILE},   {IDC_PRN_COLOR, IDC_PRN_COLOR_BROWSE, IDC_PRN_COLOR_FILE},
      {IDC_PRN_RED, IDC_PRN_RED_BROWSE, IDC_PRN_RED_FILE},      {IDC_PRN_GREEN, IDC_PRN_GREEN_BROWSE, IDC_PRN_GREEN_FILE},
      {IDC_PRN_BLUE, IDC_PRN_BLUE_BROWSE, IDC_PRN_BLUE_FILE},
  };
  New();
  InModal(*sheet, IDC_PRINTER_ADD, [&](QDialog& d) {
    for (const auto& f : printerFiles) {
      SCOPED_TRACE(f.field);
      uikit::ClickCheck(d, IDC_PRN_COLOR, f.check == IDC_PRN_COLOR);
      uikit::ClickCheck(d, f.check, true);
      prompts.messages.clear();
      prompts.files.push_back(south);
      ASSERT_TRUE(uikit::Press(d, f.browse));
      EXPECT_EQ(uikit::AsDialog(d).ControlText(f.field).toStdString(), south);
      prompts.files.push_back(ward);
      ASSERT_TRUE(uikit::Press(d, f.browse));
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, refused);
      EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
      EXPECT_EQ(uikit::AsDialog(d).ControlText(f.field).toStdString(), south) << "kept";
    }
    uikit::TypeText(d, IDC_PRN_DESCRIPTION, "d");
    uikit::TypeText(d, IDC_PRN_AETITLE, "LASER1");
    uikit::TypeText(d, IDC_PRN_ADDRESS, "printhost");
    uikit::TypeText(d, IDC_PRN_QUEUE, "lp");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_EQ(sheet->Configuration.Printers.GetCount(), 1);
  EXPECT_EQ(sheet->Configuration.Printers.GetAt(0).BlueGraduationFile, uikit::ToCp1252(QString::fromStdString(south)));

  ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  InModal(*sheet, IDC_HEADER_ADD, [&](QDialog& d) {
    prompts.messages.clear();
    prompts.files.push_back(ward);
    ASSERT_TRUE(uikit::Press(d, IDC_HDR_BROWSE));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, refused);
    EXPECT_EQ(uikit::AsDialog(d).ControlText(IDC_HDR_FILE), "");
    prompts.files.push_back(south);
    ASSERT_TRUE(uikit::Press(d, IDC_HDR_BROWSE));
    EXPECT_EQ(uikit::AsDialog(d).ControlText(IDC_HDR_FILE).toStdString(), south);
  });
}

// What a field shows of its warning: the mark's text, which is also its accessible description
// and the start of its tooltip, on a tinted background; no message box.
void ExpectMarked(QWidget& window, int id, const std::string& warning, const uikit::ScriptedPrompts& prompts) {
  QWidget* field = uikit::FindControl(window, id);
  ASSERT_NE(field, nullptr);
  uikit::Dialog* owner = nullptr;
  for (QWidget* w = field; w && !owner; w = w->parentWidget()) owner = qobject_cast<uikit::Dialog*>(w);
  ASSERT_NE(owner, nullptr);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
  EXPECT_EQ(owner->FieldMark(id), warning);
  EXPECT_EQ(field->accessibleDescription().toStdString(), warning);
  EXPECT_EQ(uikit::AccessibleDescription(field), warning.empty() ? field->toolTip().toStdString() : warning);
  if (warning.empty()) return;
  EXPECT_EQ(field->toolTip().toStdString().substr(0, warning.size()), warning);
  EXPECT_NE(field->palette().color(QPalette::Base), window.palette().color(QPalette::Base)) << "tinted";
}

// A field with a value the server or the print clients cannot use is marked where it is when it
// is left, and may still be left; the value is kept. An empty field warns of nothing (Save asks
// for it).
TEST_F(FieldChecks, FieldsWarnOfWhatTheServerCannotUse) {
  struct Case {
    int id;
    std::string value;
    std::string warning;  // "": none
  };
  auto expectWarnings = [this](QWidget& window, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.id) + " '" + c.value + "'");
      prompts.messages.clear();
      uikit::SetFieldText(window, c.id, QString::fromStdString(c.value));
      EXPECT_TRUE(uikit::LeaveField(window, c.id));
      EXPECT_EQ(uikit::FindControl(window, c.id)->property("text").toString().toStdString(), c.value);
      ExpectMarked(window, c.id, c.warning, prompts);
    }
  };
  sPrinter printer;
  printer.PrinterAETitle = "LASER1";
  printer.PrinterAddress = "printhost";
  printer.PrinterQueue = "lp";
  sheet->Configuration.Printers.AddTail(printer);
  sheet->ConfigFileName = Path("server/config.cfg");
  std::filesystem::create_directories(dir / "server");
  kvtest::WriteFile(Path("server/gray.grd"), "0");
  New();

  InModal(*sheet, IDC_PRINTER_ADD, [&](QDialog& d) {
    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    expectWarnings(d, {
        {IDC_PRN_AETITLE, "LASER RADIOLOGY FLOOR2",
         "The AE title 'LASER RADIOLOGY FLOOR2' has 22 characters; DICOM allows at most 16."},
        {IDC_PRN_AETITLE, "LASER1 ", "The AE title 'LASER1 ' is also that of printer 1 ('LASER1')."},
        {IDC_PRN_AETITLE, "DCMPRINTSRV", "The AE title 'DCMPRINTSRV' is also the server's own AE title."},
        {IDC_PRN_AETITLE, "", ""},
        {IDC_PRN_AETITLE, "LASER2", ""},
        {IDC_PRN_ADDRESS, "999.1.1.1 x",
         "The address '999.1.1.1 x' contains blanks; a host name or an IP address has none."},
        {IDC_PRN_ADDRESS, "10.1.2", "The address '10.1.2' is no IPv4 address (four numbers from 0 to 255, separated by dots)."},
        {IDC_PRN_ADDRESS, "fe80::1", ""},
        {IDC_PRN_GRAY_FILE, "gray.grd", ""},  // beside the configuration file, not in the current folder
        {IDC_PRN_GRAY_FILE, "red.grd",
         "The gray graduation file 'red.grd' does not exist (looked for as '" + Path("server/red.grd") + "')."},
    });
  });

  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  expectWarnings(*sheet, {
      {1302, "PRINT\\SCP", "The AE title 'PRINT\\SCP' contains a backslash, which DICOM does not allow in AE titles."},
      {1302, "LASER1", "The AE title 'LASER1' is also that of printer 1 ('LASER1')."},
      {1302, "PRINTSCP", ""},
  });

  ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  InModal(*sheet, IDC_PAPER_ADD, [&](QDialog& d) {
    uikit::TypeText(d, IDC_PSZ_WIDTH, "595");
    uikit::TypeText(d, IDC_PSZ_HEIGHT, "842");
    expectWarnings(d, {
        {IDC_PSZ_TITLE, "A4-FILM",
         "The name 'A4-FILM' is no DICOM Film Size ID: modalities can only ask for DICOM's film sizes (8INX10IN, "
         "8_5INX11IN, 10INX12IN, 10INX14IN, 11INX14IN, 11INX17IN, 14INX14IN, 14INX17IN, 24CMX24CM, 24CMX30CM, A4, "
         "A3); the nearest by size is A4."},
        {IDC_PSZ_TITLE, "A4", ""},
    });
  });
  InModal(*sheet, IDC_HEADER_ADD, [&](QDialog& d) {
    expectWarnings(d, {
        {IDC_HDR_FILE, "/srv/none.bmp", "The bitmap file '/srv/none.bmp' does not exist."},
        {IDC_HDR_FILE, "gray.grd", ""},
    });
  });

  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  uikit::ClickRadio(*sheet, IDC_EXTRA_BORDER_CUSTOM);
  uikit::ClickRadio(*sheet, IDC_EXTRA_EMPTY_CUSTOM);
  expectWarnings(*sheet, {
      {IDC_EXTRA_CUSTOM_BORDER, "5000",
       "The density '5000' is 50.00 optical density, more than film reaches (about 4.00): DICOM's numeric density "
       "is whole hundredths of an optical density (150 = 1.50)."},
      {IDC_EXTRA_CUSTOM_EMPTY, "150", ""},
      {IDC_EXTRA_IMAGE_DISTANCE, "10000.5", "The image distance 10000.5 is outside 0 to 10000."},
      {IDC_EXTRA_IMAGE_DISTANCE, "10000", ""},
      {IDC_EXTRA_LABEL_SIZE, "-2", "The font size -2 is outside 0 to 100."},
      {IDC_EXTRA_LABEL_SIZE, "100", ""},
      {IDC_EXTRA_POSITION_X, "500", ""},  // the label's position is never warned of
  });

  EXPECT_EQ(modals.unscripted, 0);
}

TEST_F(FieldChecks, TheWizardsPrinterFieldsWarnToo) {
  InModal(*sheet, 1001, [&](QDialog& wizard) {
    ASSERT_TRUE(uikit::Press(wizard, uikit::kIdNext));
    for (const auto& [id, value, warning] : std::vector<std::tuple<int, std::string, std::string>>{
             {1009, "LASER\t1", "The AE title 'LASER\t1' contains control characters, which DICOM does not allow in AE titles."},
             {1010, "print host", "The address 'print host' contains blanks; a host name or an IP address has none."},
             {1010, "printhost", ""}}) {
      SCOPED_TRACE(value);
      prompts.messages.clear();
      uikit::SetFieldText(wizard, id, QString::fromStdString(value));
      EXPECT_TRUE(uikit::LeaveField(wizard, id));
      ExpectMarked(wizard, id, warning, prompts);
    }
  });
}

}  // namespace
