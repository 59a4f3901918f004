// "Print target..." of the Calibrate dialog offscreen, through the scripted prompts and modal runs:
// the target sent to the DICOM toolkit's own print service (dcmprscp on loopback) as the test
// print of a printer entry chosen from a real configuration file, the picture it stored read
// back, the result window; a print the server does not answer stopped; the target saved with its
// layout file instead.
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <string>
#include <vector>

#include "lumetra/app/calibrate_dialog.h"
#include "lumetra/app/print_target_dlg.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/print_target_resources.h"
#include "lumetra/scanio/scan_image_io.h"
#include "tests/lumetra/app/lumetra_app.h"
#include "tests/lumetra/install/target_config.h"
#include "tests/support/files.h"
#include "tests/support/print_service.h"
#include "tests/support/temp_dir.h"
#include "tests/support/when_ready.h"
#include "uikit/controls.h"
#include "uikit/testing.h"

namespace {

using kelvaro::dicomprint::eTestPrintOutcome;

std::string Text(QDialog& d, int id) { return uikit::AsDialog(d).ControlText(id).toStdString(); }

std::vector<std::string> Items(QDialog& d, int id) {
  std::vector<std::string> items;
  uikit::DropDownList* list = uikit::AsDialog(d).Combo(id);
  // An id without a drop-down list gives an empty result instead of a null dereference.
  for (int i = 0; list && i < list->count(); ++i) items.push_back(list->ItemText(i).toStdString());
  return items;
}

// What the result window showed.
struct Shown {
  // Plain copies of the texts, since the checks run after the window has closed. They stay empty
  // if no result window opened.
  std::string title, summary, steps, note;
};

// The returned action keeps a reference, so shown must outlive the modal run. It copies the texts
// first and then presses OK, which ends the window.
std::function<void(QDialog&)> ReadResult(Shown& shown) {
  return [&shown](QDialog& d) {
    shown = {d.windowTitle().toStdString(), Text(d, lumetra::IDC_PTR_SUMMARY), Text(d, lumetra::IDC_PTR_STEPS),
             Text(d, lumetra::IDC_PTR_NOTE)};
    uikit::Press(d, uikit::kIdOk);
  };
}

// WithApp is a base class, so it's constructed before the prompts and modals members and destroyed
// after them.
class PrintTargetTest : public ::testing::Test, private lumetra_test::WithApp {
 protected:
  PrintTargetTest() { OFLog::configure(OFLogger::FATAL_LOG_LEVEL); }

  // Answers are queued in files before the press that asks for them; the requests and messages
  // that came up are recorded for the checks.
  uikit::ScriptedPrompts prompts;
  // Holds one action per modal window, used in the order the windows open. A window without an
  // action counts as unscripted, which the tests require to be 0.
  uikit::ScriptedModals modals;
  kvtest::TempDir dir{"lumetra-print-target-"};
};

TEST_F(PrintTargetTest, TheTargetIsPrintedThroughTheServerForTheEntryChosen) {
  kvtest::PrintService service(kvtest::FilmOnlySetup());
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  // Written only after Start has succeeded, because the configuration must name the port the
  // service listens on.
  const std::string config = kvtest::WriteTargetConfiguration(dir, service.port());

  CCurve curve;
  CCalibrateDlg dlg(curve);
  std::vector<std::string> printers;
  std::string curveNote, review, stepAfter, closeAfter;
  bool printEnabled = false;
  Shown shown;
  // The windows nest: pressing Print target returns only when that dialog has closed, and then
  // Cancel closes the Calibrate dialog.
  modals.actions.push_back([&](QDialog& d) {
    uikit::Press(d, lumetra::IDC_CAL_PRINT_TARGET);
    uikit::Press(d, uikit::kIdCancel);
  });
  modals.actions.push_back([&](QDialog& d) {
    prompts.files = {config};
    uikit::Press(d, lumetra::IDC_PT_BROWSE);
    printers = Items(d, lumetra::IDC_PT_PRINTER);
    // Selecting the second entry and then the first again shows that the review follows the
    // choice. The print further down goes to LASER1, the last one selected.
    uikit::ChooseItem(d, lumetra::IDC_PT_PRINTER, 1);  // FILMPRINT1, with its gray curve
    curveNote = Text(d, lumetra::IDC_PT_REVIEW);
    uikit::ChooseItem(d, lumetra::IDC_PT_PRINTER, 0);  // LASER1
    review = Text(d, lumetra::IDC_PT_REVIEW);
    printEnabled = uikit::AsDialog(d).IsControlEnabled(lumetra::IDC_PT_PRINT);
    // Must be queued before Print is pressed, because the result window opens and closes within
    // that press.
    modals.actions.push_back(ReadResult(shown));
    uikit::Press(d, lumetra::IDC_PT_PRINT);
    stepAfter = Text(d, lumetra::IDC_PT_STEP);
    closeAfter = Text(d, uikit::kIdCancel);
    uikit::Press(d, uikit::kIdCancel);
  });
  dlg.DoModal();
  EXPECT_EQ(modals.unscripted, 0);
  // The streamed text is evaluated only when the check fails, and then there is at least one
  // message, so index 0 is valid.
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"140", "145", "146"}));
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].filter, "Configuration files (*.cfg)|*.cfg|All files (*.*)|*.*||");

  EXPECT_EQ(printers, (std::vector<std::string>{"LASER1", "FILMPRINT1"}));
  EXPECT_NE(curveNote.find("The entry applies its gray curve '" + (dir / "FILMPRINT1-gray.grd") + "'"),
            std::string::npos)
      << curveNote;
  EXPECT_NE(review.find("A DICOM test print to 'LASER1' through the server on 127.0.0.1, port " +
                        std::to_string(service.port())),
            std::string::npos)
      << review;
  EXPECT_TRUE(printEnabled);

  EXPECT_EQ(shown.title, "DICOM Test Print Result");
  EXPECT_EQ(shown.summary,
            "The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(service.port()) + " was printed.");
  // A4 at 300 dpi: 210 mm / 25.4 * 300 rounds to 2480 pixels, and 297 mm to 3508.
  EXPECT_NE(shown.steps.find("5. N-SET Basic Grayscale Image Box: done, status 0x0000 (Success) - 2480 x 3508 pixels, "
                             "8 bits, MONOCHROME2, picture 'calibration target, 32 steps, A4, 300 dpi'"),
            std::string::npos)
      << shown.steps;
  EXPECT_NE(shown.note.find("\"Save target...\""), std::string::npos) << shown.note;
  EXPECT_EQ(stepAfter, "");
  EXPECT_EQ(closeAfter, "Close");

  // The default target, as the rows follow it, is what the service stored.
  const std::vector<kvtest::sStoredImage> images = service.Images();
  ASSERT_EQ(images.size(), 1u);
  lumetra::TargetLayout layout;
  // Default options give the same layout as the dialog's untouched rows, so the patch positions
  // for the stored picture are worked out without the dialog.
  ASSERT_TRUE(lumetra::MakeTargetLayout(lumetra::TargetOptions(), layout, why)) << why;
  kvtest::ExpectTargetPatches(images[0], layout);
}

// A server that takes the connection and never answers: "Stop" (the Close button while the print
// runs) ends the print; the result says so and the dialog stays, ready again.
TEST_F(PrintTargetTest, StopEndsAPrintTheServerDoesNotAnswer) {
  kvtest::SilentListener silent;
  CPrintTargetDlg dlg;
  dlg.ConfigPath = kvtest::WriteTargetConfiguration(dir, silent.port());
  // Twenty seconds is far longer than the test needs to press Stop, so the print ends by the
  // button and not by the timeout.
  dlg.AnswerTimeoutMs = 20000;
  std::string whilePrinting;
  // Starts as true, so the false expected later can only come from the running dialog.
  bool printEnabledWhilePrinting = true;
  std::string closeAfter;
  Shown shown;
  modals.actions.push_back([&](QDialog& d) {
    // Armed before Print is pressed, because that press returns only when the print is over. The
    // callback runs meanwhile, once the step line has text.
    kvtest::WhenReady(
        &d, [&] { return !Text(d, lumetra::IDC_PT_STEP).empty(); },
        [&] {
          whilePrinting = Text(d, uikit::kIdCancel) + " / " + Text(d, lumetra::IDC_PT_STEP);
          printEnabledWhilePrinting = uikit::AsDialog(d).IsControlEnabled(lumetra::IDC_PT_PRINT);
          // During a print this button stops it and leaves the dialog open; the same button
          // pressed again at the end of the action closes the dialog.
          uikit::Press(d, uikit::kIdCancel);
        });
    modals.actions.push_back(ReadResult(shown));
    uikit::Press(d, lumetra::IDC_PT_PRINT);
    closeAfter = Text(d, uikit::kIdCancel);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(uikit::AsDialog(d).IsControlEnabled(lumetra::IDC_PT_PRINT));
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_EQ(dlg.DoModal(), uikit::kIdCancel);
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_EQ(dlg.LastResult().Outcome, eTestPrintOutcome::Cancelled);
  // The server never answers the association request, so the print can't get past the first of its
  // 8 steps.
  EXPECT_EQ(whilePrinting, "Stop / Step 1 of 8: Association");
  EXPECT_FALSE(printEnabledWhilePrinting);
  EXPECT_EQ(closeAfter, "Close");
  EXPECT_NE(shown.summary.find("cancel"), std::string::npos) << shown.summary;
  EXPECT_EQ(shown.note, "");
}

TEST_F(PrintTargetTest, SaveTargetWritesThePictureAndItsLayoutFile) {
  CPrintTargetDlg dlg;
  // Without a configuration file Print is disabled and the review asks for one, but saving the
  // target still works.
  dlg.ConfigPath.clear();
  std::string review;
  bool printEnabled = true;
  std::vector<std::string> sizes;
  modals.actions.push_back([&](QDialog& d) {
    review = Text(d, lumetra::IDC_PT_REVIEW);
    printEnabled = uikit::AsDialog(d).IsControlEnabled(lumetra::IDC_PT_PRINT);
    sizes = Items(d, lumetra::IDC_PT_SIZE);
    uikit::ChooseItem(d, lumetra::IDC_PT_SIZE, 1);  // LETTER
    // One answer for each of the two saves. The second path lies in a folder that doesn't exist,
    // so that save fails with a message and the dialog stays open.
    prompts.files = {dir / "target.png", dir / "missing/target.png"};
    uikit::Press(d, lumetra::IDC_PT_SAVE);
    uikit::Press(d, lumetra::IDC_PT_SAVE);
    uikit::Press(d, uikit::kIdCancel);
  });
  dlg.DoModal();
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_EQ(review, "Choose the configuration file of the print server (config.cfg).");
  EXPECT_FALSE(printEnabled);
  EXPECT_EQ(sizes, lumetra::TargetPaperNames());

  ASSERT_EQ(prompts.fileRequests.size(), 2u);
  EXPECT_FALSE(prompts.fileRequests[0].open);
  EXPECT_TRUE(prompts.fileRequests[0].overwritePrompt);
  EXPECT_EQ(prompts.fileRequests[0].defaultExtension, "png");
  EXPECT_EQ(prompts.fileRequests[0].initialName, "calibration-target-LETTER.png");
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Information);
  // rfind with position 0 tests for a prefix, so further text may follow. LETTER at 300 dpi is 8.5
  // * 300 = 2550 by 11 * 300 = 3300 pixels.
  EXPECT_EQ(prompts.messages[0].text.rfind("Wrote " + (dir / "target.png") +
                                               " (2550 x 3300 pixels, 300 dpi, LETTER, 32 steps) and its layout file " +
                                               (dir / "target.json") + ".",
                                           0),
            0u)
      << prompts.messages[0].text;
  EXPECT_EQ(prompts.messages[1].icon, uikit::Icon::Exclamation);
  EXPECT_EQ(prompts.messages[1].text.rfind("The target could not be saved:\n", 0), 0u) << prompts.messages[1].text;

  lumetra::TargetLayout saved, expected;
  std::string error;
  ASSERT_TRUE(lumetra::LoadLayoutFile(dir / "target.json", saved, error)) << error;
  ASSERT_TRUE(lumetra::MakeTargetLayout({32, 300, "LETTER"}, expected, error)) << error;
  // Comparing the formatted JSON covers all the fields it writes at once, without a comparison
  // operator for the layout.
  EXPECT_EQ(lumetra::FormatLayoutJson(saved), lumetra::FormatLayoutJson(expected));
  lumetra::GrayImage picture;
  ASSERT_TRUE(lumetra::LoadScanImage(dir / "target.png", picture, error)) << error;
  EXPECT_EQ(picture.width, expected.width);
  EXPECT_EQ(picture.height, expected.height);
  for (const lumetra::TargetPatch& p : expected.patches)
    EXPECT_EQ(picture.At(p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2), p.p * 257) << p.p;
}

}  // namespace
