// The DICOM test print from the Printer page's menu and from the printer dialog, against the
// DICOM toolkit's own print service (dcmprscp) started on loopback: the settings window (medium,
// magnification, calling AE title, picture), the progress window, its Cancel, the result with the
// step list, and the note when the server runs with another file.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>

#include "kelvaro/res/printer_resources.h"
#include "kelvaro/res/test_print_resources.h"
#include "kelvaro/ui/printer_dialog.h"
#include "kelvaro/ui/test_print_dialogs.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tests/support/print_service.h"
#include "tests/support/when_ready.h"

namespace {

using namespace kelvaro;
using uikit::AsDialog;

// What the result window showed.
struct ShownResult {
  bool opened = false;
  std::string summary, steps, note, title;
};

// An action for the result window: records it (and, given a file name, saves a screenshot of it
// in the test's build folder) and closes it with the Enter key.
uikit::ScriptedModals::Action ReadResult(ShownResult& shown, const std::string& screenshot = std::string()) {
  return [&shown, screenshot](QDialog& d) {
    shown.opened = true;
    EXPECT_EQ(d.objectName(), "181");
    shown.title = d.windowTitle().toStdString();
    auto& dialog = AsDialog(d);
    shown.summary = dialog.ControlText(IDC_TEST_PRINT_SUMMARY).toStdString();
    shown.steps = dialog.ControlText(IDC_TEST_PRINT_STEPS).toStdString();
    shown.note = dialog.ControlText(IDC_TEST_PRINT_NOTE).toStdString();
    EXPECT_EQ(uikit::AccessibleName(d, IDC_TEST_PRINT_STEPS), "Steps:");
    EXPECT_EQ(d.focusWidget(), uikit::FindControl(d, uikit::kIdOk));
    if (!screenshot.empty()) {
      EXPECT_TRUE(d.grab().save(QString::fromStdString(std::string(KV_BINARY_DIR) + "/" + screenshot)));
    }
    uikit::PressEnter(d);
  };
}

// What the settings window showed when it opened.
struct ShownSettings {
  bool opened = false;
  std::string intro, medium, magnification, calling, picture;
};

// An action for the settings window: records it, lets change() act on it, and presses Print.
uikit::ScriptedModals::Action Settings(ShownSettings* shown = nullptr,
                                       std::function<void(QDialog&)> change = std::function<void(QDialog&)>()) {
  return [shown, change](QDialog& d) {
    EXPECT_EQ(d.objectName(), "182");
    auto& dialog = AsDialog(d);
    if (shown) {
      shown->opened = true;
      shown->intro = dialog.ControlText(IDC_TEST_PRINT_INTRO).toStdString();
      shown->medium = dialog.ControlText(IDC_TEST_PRINT_MEDIUM).toStdString();
      shown->magnification = dialog.ControlText(IDC_TEST_PRINT_MAGNIFICATION).toStdString();
      shown->calling = dialog.ControlText(IDC_TEST_PRINT_CALLING).toStdString();
      shown->picture = dialog.ControlText(IDC_TEST_PRINT_PICTURE).toStdString();
    }
    if (change) change(d);
    if (d.isVisible()) uikit::Press(d, uikit::kIdOk);
  };
}

int Lines(const std::string& text) { return text.empty() ? 0 : static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1; }

class TestPrintUi : public kvtest::SheetTest {
 protected:
  // A site with one printer, the service's film sizes and the service's port, saved as the
  // server's config.cfg in the working directory; the Printer page is current.
  void Open(int port) {
    sConfiguration& c = sheet->Configuration;
    sPrinter laser;
    laser.PrinterAETitle = "LASER1";
    laser.Description = "Radiology laser";
    laser.PrinterAddress = "printhost";
    laser.PrinterQueue = "lp";
    c.Printers.AddTail(laser);
    sPaper film;
    film.Name = "14INX17IN";
    film.SizeX = 1008;
    film.SizeY = 1224;
    c.PaperSizes.AddTail(film);
    c.Layout.PageSize = "14INX17IN";
    c.Port = port;
    New();
    std::string report;
    ASSERT_TRUE(c.WriteConfigFile(Path("config.cfg"), report)) << report;
    ASSERT_EQ(sheet->ActivePage(), &sheet->m_Printer);
  }
  void StartService() {
    std::string why;
    ASSERT_TRUE(service.Start(why)) << why;
  }
  void PrintFromMenu() {
    uikit::SelectRows(sheet->m_Printer, IDC_PRINTER_LIST, {0});
    modals.menuChoices.push_back(ID_PRINTER_DICOM_PRINT);
    uikit::RightClick(sheet->m_Printer, IDC_PRINTER_LIST);
  }

  kvtest::PrintService service;
};

TEST_F(TestPrintUi, FromTheMenuThePrintIsStoredAndTheResultListsTheSteps) {
  StartService();
  Open(service.port());
  ShownResult shown;
  ShownSettings settings;
  modals.actions.push_back(Settings(&settings));
  modals.actions.push_back(ReadResult(shown));
  PrintFromMenu();

  ASSERT_TRUE(settings.opened);
  EXPECT_EQ(settings.intro, "A test film to 'LASER1' through the server on 127.0.0.1, port " +
                                std::to_string(service.port()) +
                                ", with the configuration's session and layout (film size '14INX17IN') and these "
                                "settings:");
  EXPECT_EQ(settings.medium, "PAPER") << "the configuration's medium";
  EXPECT_EQ(settings.magnification, "(the server's default)");
  EXPECT_EQ(settings.calling, "KELVARO");
  EXPECT_EQ(settings.picture, "the built-in test picture");
  ASSERT_TRUE(shown.opened);
  EXPECT_EQ(shown.title, "DICOM Test Print Result");
  EXPECT_EQ(shown.summary, "The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(service.port()) +
                               " was printed.");
  EXPECT_EQ(Lines(shown.steps), 8) << shown.steps;
  EXPECT_EQ(shown.steps.rfind("1. Association: done - KELVARO to 'LASER1'", 0), 0u) << shown.steps;
  EXPECT_NE(shown.steps.find("4. N-CREATE Basic Film Box: done, status 0x0000 (Success) - format STANDARD\\1,1, "
                             "film size ID '14INX17IN', PORTRAIT"),
            std::string::npos)
      << shown.steps;
  EXPECT_EQ(shown.note, "") << "the server's file holds what is shown";
  ASSERT_EQ(service.FilmBoxes().size(), 1u);
  EXPECT_EQ(service.FilmBoxes()[0].FilmSizeID, "14INX17IN");
  EXPECT_EQ(service.Images().size(), 1u);
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(modals.opened.back(), "181");

  // A switch changed on the page and not saved: the server runs with the saved file.
  uikit::ClickCheck(sheet->m_Printer, IDC_SUPPRESS_PRINTING, true);
  ShownResult again;
  modals.actions.push_back(Settings());
  modals.actions.push_back(ReadResult(again, "test_print_result.png"));
  PrintFromMenu();
  EXPECT_EQ(again.note, "Note: the configuration shown here differs from the saved file '" + Path("config.cfg") +
                            "'. The server runs with the saved file; save the configuration and restart the server "
                            "to print with these settings.");
  EXPECT_EQ(service.Images().size(), 2u);
  EXPECT_FALSE(sheet->Configuration.SuppressPrinting) << "printing stores nothing into the model";
}

TEST_F(TestPrintUi, TheDialogPrintsTheEntryAsTyped) {
  StartService();
  Open(service.port());

  // Editing the entry without a change: the server's file holds it.
  ShownResult unchanged;
  uikit::SelectRows(sheet->m_Printer, IDC_PRINTER_LIST, {0});
  modals.actions.push_back([&](QDialog& d) {
    ASSERT_TRUE(AsDialog(d).IsControlEnabled(IDC_PRN_DICOM_PRINT));
    EXPECT_EQ(uikit::AccessibleName(d, IDC_PRN_DICOM_PRINT), "DICOM Print");
    // Last in the tab order: Tab from Cancel reaches it.
    uikit::FindControl(d, uikit::kIdCancel)->setFocus();
    QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(d.focusWidget(), uikit::FindControl(d, IDC_PRN_DICOM_PRINT));
    QTest::keyClick(d.focusWidget(), Qt::Key_Space);  // the result window opens and closes
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
    uikit::Press(d, uikit::kIdCancel);
  });
  modals.actions.push_back(Settings());
  modals.actions.push_back(ReadResult(unchanged));
  ASSERT_TRUE(uikit::Press(sheet->m_Printer, IDC_PRINTER_EDIT));
  ASSERT_TRUE(unchanged.opened);
  EXPECT_NE(unchanged.summary.find("was printed."), std::string::npos) << unchanged.summary;
  EXPECT_EQ(unchanged.note, "");

  // A new entry, typed and not saved: printed under the typed AE title, and the note says the
  // server's file does not hold it. Cancel adds nothing.
  ShownResult added;
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, IDC_PRN_DESCRIPTION, "Film printer");
    uikit::TypeText(d, IDC_PRN_AETITLE, "FILM2");
    uikit::TypeText(d, IDC_PRN_ADDRESS, "filmhost");
    uikit::TypeText(d, IDC_PRN_QUEUE, "film");
    QTest::mouseClick(uikit::FindControl(d, IDC_PRN_DICOM_PRINT), Qt::LeftButton);
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_AETITLE), "FILM2") << "the typed entry stays";
    uikit::Press(d, uikit::kIdCancel);
  });
  modals.actions.push_back(Settings());
  modals.actions.push_back(ReadResult(added));
  ASSERT_TRUE(uikit::Press(sheet->m_Printer, IDC_PRINTER_ADD));
  ASSERT_TRUE(added.opened);
  EXPECT_EQ(added.summary.rfind("The DICOM test print to 'FILM2' on 127.0.0.1", 0), 0u) << added.summary;
  EXPECT_EQ(added.note.rfind("Note: the configuration shown here differs from the saved file", 0), 0u) << added.note;
  EXPECT_EQ(sheet->Configuration.Printers.GetCount(), 1);
  EXPECT_EQ(service.Images().size(), 2u);
  EXPECT_EQ(modals.unscripted, 0);
}

// A server that accepts the connection and never answers: the progress window is modal, shows
// the step, and its Cancel ends the wait long before the answer timeout.
TEST_F(TestPrintUi, CancelInTheProgressWindowEndsTheWait) {
  kvtest::SilentListener silent;
  ASSERT_GT(silent.port(), 0);
  Open(silent.port());
  sheet->TestPrintTimeoutMs = 30000;

  std::string stepShown;
  bool modal = false;
  // The progress window, once it shows its first step.
  const auto progress = []() -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "180" && w->isVisible() &&
          !AsDialog(*static_cast<QDialog*>(w)).ControlText(IDC_TEST_PRINT_STEP).isEmpty()) {
        return w;
      }
    }
    return nullptr;
  };
  kvtest::WhenReady(
      sheet.get(), [&] { return progress() != nullptr; },
      [&] {
        QWidget* w = progress();
        if (!w) return;
        modal = w->windowModality() == Qt::ApplicationModal;
        stepShown = AsDialog(*static_cast<QDialog*>(w)).ControlText(IDC_TEST_PRINT_STEP).toStdString();
        QTest::mouseClick(uikit::FindControl(*w, uikit::kIdCancel), Qt::LeftButton);
      });
  ShownResult shown;
  modals.actions.push_back(Settings());
  modals.actions.push_back(ReadResult(shown));
  const auto start = std::chrono::steady_clock::now();
  PrintFromMenu();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(modal);
  EXPECT_EQ(stepShown, "Step 1 of 8: Association");
  ASSERT_TRUE(shown.opened);
  EXPECT_EQ(shown.summary, "The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(silent.port()) +
                               " was cancelled at step 1, Association.");
  EXPECT_EQ(shown.steps.rfind("1. Association: CANCELLED", 0), 0u) << shown.steps;
}

// Nothing listens, and the configuration was never saved: no answer, and the note says so.
TEST_F(TestPrintUi, NothingListeningAndNoSavedFile) {
  Open(kvtest::FreeLoopbackPort());
  std::filesystem::remove(dir / "config.cfg");
  ShownResult shown;
  modals.actions.push_back(Settings());
  modals.actions.push_back(ReadResult(shown));
  PrintFromMenu();
  ASSERT_TRUE(shown.opened);
  EXPECT_TRUE(std::regex_search(shown.summary, std::regex("got no answer at step 1, Association: no connection")))
      << shown.summary;
  EXPECT_EQ(shown.note, "Note: the configuration shown here is not saved as '" + Path("config.cfg") +
                            "'. The server runs with the configuration it was started with; save it and restart the "
                            "server to print with these settings.");
}

// What is chosen in the settings window is what the service receives: the medium, the
// magnification, the calling AE title and a picture of the engineer's own.
TEST_F(TestPrintUi, TheSettingsChosenAreWhatTheServiceReceives) {
  StartService();
  Open(service.port());
  sheet->Configuration.MediumType = 1;
  const std::string picture = Path("target.png");
  kvtest::WriteFile(picture, kvtest::GrayPng(120, 80, 16, [](int x, int y) { return (x * 500 + y) % 65536; }));

  ShownSettings shown;
  ShownResult result;
  modals.actions.push_back(Settings(&shown, [&](QDialog& d) {
    EXPECT_FALSE(AsDialog(d).IsControlEnabled(IDC_TEST_PRINT_BUILT_IN)) << "the built-in picture is chosen";
    uikit::ChooseItem(d, IDC_TEST_PRINT_MEDIUM, 1);         // CLEAR FILM
    uikit::ChooseItem(d, IDC_TEST_PRINT_MAGNIFICATION, 4);  // NONE
    uikit::TypeText(d, IDC_TEST_PRINT_CALLING, "WARD5");
    prompts.files.push_back(picture);
    uikit::Press(d, IDC_TEST_PRINT_CHOOSE);
    EXPECT_EQ(AsDialog(d).ControlText(IDC_TEST_PRINT_PICTURE).toStdString(), picture);
    EXPECT_TRUE(AsDialog(d).IsControlEnabled(IDC_TEST_PRINT_BUILT_IN));
    EXPECT_EQ(uikit::AccessibleName(d, IDC_TEST_PRINT_PICTURE), "Picture:");
    EXPECT_EQ(uikit::AccessibleName(d, IDC_TEST_PRINT_CALLING), "Calling AE title:");
  }));
  modals.actions.push_back(ReadResult(result));
  PrintFromMenu();
  ASSERT_TRUE(shown.opened);
  EXPECT_EQ(shown.medium, "BLUE FILM") << "the configuration's FILM";
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].filter, "PNG Pictures (*.png)|*.png|All Files (*.*)|*.*||");
  EXPECT_NE(result.summary.find("was printed."), std::string::npos) << result.summary;
  EXPECT_NE(result.steps.find("1. Association: done - WARD5 to 'LASER1'"), std::string::npos) << result.steps;
  EXPECT_NE(result.steps.find("120 x 80 pixels, 12 bits, MONOCHROME2, picture '" + picture + "'"), std::string::npos)
      << result.steps;
  EXPECT_EQ(service.Received("(2000,0030)"), std::vector<std::string>{"CLEAR FILM"});
  EXPECT_EQ(service.Received("(2010,0060)"), std::vector<std::string>{"NONE"});
  ASSERT_EQ(service.Images().size(), 1u);
  EXPECT_EQ(service.Images()[0].Columns, 120);
  EXPECT_EQ(service.Images()[0].BitsStored, 12);
}

// What cannot be sent is said in the settings window, which stays open with what was chosen; a
// cancel there sends nothing.
TEST_F(TestPrintUi, TheSettingsWindowRefusesWhatCannotBeSentAndItsCancelSendsNothing) {
  StartService();
  Open(service.port());
  const std::string colour = Path("colour.png");
  kvtest::sPngSpec spec;
  spec.Width = 2;
  spec.ColourType = PNG_COLOR_TYPE_RGB;
  kvtest::WriteFile(colour, kvtest::PngBytes(spec, {10, 10, 10, 200, 0, 0}));
  const std::string large = Path("large.png");  // 14 x 17 inches at 600 dpi is 8400 x 10200
  kvtest::WriteFile(large, kvtest::GrayPng(8500, 10, 8, [](int, int) { return 0; }));

  modals.actions.push_back([&](QDialog& d) {
    prompts.files.push_back(colour);
    uikit::Press(d, IDC_TEST_PRINT_CHOOSE);
    EXPECT_EQ(AsDialog(d).ControlText(IDC_TEST_PRINT_PICTURE).toStdString(), "the built-in test picture");
    prompts.files.push_back(large);
    uikit::Press(d, IDC_TEST_PRINT_CHOOSE);  // read: its size is judged against the film at Print
    uikit::Press(d, uikit::kIdOk);
    EXPECT_TRUE(d.isVisible()) << "a picture too large for the film is not sent";
    uikit::Press(d, IDC_TEST_PRINT_BUILT_IN);
    uikit::TypeText(d, IDC_TEST_PRINT_CALLING, "");
    uikit::Press(d, uikit::kIdOk);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), uikit::FindControl(d, IDC_TEST_PRINT_CALLING));
    uikit::Press(d, uikit::kIdCancel);
  });
  PrintFromMenu();
  ASSERT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(prompts.messages[0].text, "The picture '" + colour +
                                          "' cannot be sent: it is a colour picture (pixel 1, 0 is not gray); the test "
                                          "print sends grayscale.");
  EXPECT_EQ(prompts.messages[1].text,
            "The test print cannot be sent: the picture '" + large +
                "' (8500 x 10 pixels) is too large for the film '14INX17IN', which holds at most 8400 x 10200 pixels "
                "at 600 dpi.");
  EXPECT_EQ(prompts.messages[2].text, "The test print cannot be sent: the calling AE title '' is empty.");
  for (const auto& m : prompts.messages) EXPECT_EQ(m.icon, uikit::Icon::Exclamation);
  EXPECT_EQ(modals.opened.back(), "182") << "neither progress nor result after a cancel";
  EXPECT_TRUE(service.FilmBoxes().empty());
  EXPECT_EQ(service.Log().find("Association Received"), std::string::npos) << "nothing was sent";
}

using TestPrintDialogAlone = kvtest::DialogTest;

TEST_F(TestPrintDialogAlone, WithoutAPageToPrintThroughTheButtonIsDisabled) {
  CPrinterDialog dialog;
  dialog.Create();
  EXPECT_FALSE(dialog.IsControlEnabled(IDC_PRN_DICOM_PRINT));
  EXPECT_EQ(dialog.Tooltip(IDC_PRN_DICOM_PRINT).toStdString(),
            "Send a DICOM test print to this printer through the server on this computer, as a modality does.");
}

}  // namespace
