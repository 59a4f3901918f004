// "From scan..." of the Calibrate dialog offscreen: the scan, layout and tablet files chosen, the
// scan view with what was read, "Use densities" filling the dialog, and refused scans and files
// with their message. Writes scan_view.png into this build folder for looking at.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lumetra/app/calibrate_dialog.h"
#include "lumetra/app/scan_dialogs.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/scan_resources.h"
#include "lumetra/scanio/scan_image_io.h"
#include "tests/lumetra/app/lumetra_app.h"
#include "tests/lumetra/calibration/scan_simulation.h"
#include "tests/support/temp_dir.h"
#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/testing.h"

namespace {

// These tests drive the modal dialogs by script: each function queued in modals.actions handles
// the next dialog that opens, so it must be queued beforehand, in opening order. The input files
// are made anew for each test from a simulated printer, scanner and step tablet, and the dialogs
// read them from disk. kPrinter supplies both the simulated densities and the expected ones, so
// changing its numbers moves both sides together.
const scantest::Printer kPrinter{"paper", 0.09, 1.95, 5.0, 0.5};

class FromScanTest : public ::testing::Test, private lumetra_test::WithApp {
 protected:
  void SetUp() override {
    lumetra::TargetLayout layout;
    std::string error;
    // The 32 patches match the 32 density rows of the Calibrate dialog, which the first test
    // relies on.
    ASSERT_TRUE(lumetra::MakeTargetLayout({32, 100, "8INX10IN"}, layout, error));
    std::ofstream(dir / "target.json") << lumetra::FormatLayoutJson(layout);
    std::ofstream tablet(dir / "tablet.txt");
    // One density per line, the form the dialog reads as a tablet file.
    for (double d : scantest::StandardTablet().densities) tablet << d << "\n";
    tablet.close();
    const scantest::Scanner scanner{"8-bit", 8, 100, 2.2, 0.97, 0.01, 0.005, 0.12, 0.03};
    scantest::Placement placement;
    // Both scans lie at an angle, so patches cannot be read at their upright positions.
    placement.angle = -3.0;
    const lumetra::Gray8Image target = lumetra::RenderTarget(layout, "2026-01-01");
    ASSERT_TRUE(lumetra::SaveScanImage(
        dir / "scan.png", scantest::SimulateScan(layout, target, kPrinter, scanner, placement, scantest::StandardTablet(), 5),
        "png", 8, false, error));
    // The same placement is used again, so this scan keeps the tilt and lacks only the tablet; the
    // refusal it causes is then about the tablet, not the target.
    placement.withTablet = false;
    ASSERT_TRUE(lumetra::SaveScanImage(
        dir / "no tablet.png",
        scantest::SimulateScan(layout, target, kPrinter, scanner, placement, scantest::StandardTablet(), 6), "png", 8, false,
        error));
  }

  // Fills the "From scan" dialog with the three files and presses Read.
  std::function<void(QDialog&)> Read(const std::string& scan) {
    // scan is captured by value because the returned function runs later, when the dialog opens,
    // after the caller's string may be gone.
    return [this, scan](QDialog& d) {
      uikit::TypeText(d, lumetra::IDC_SCAN_FILE, QString::fromStdString(scan));
      uikit::TypeText(d, lumetra::IDC_SCAN_LAYOUT, QString::fromStdString(dir / "target.json"));
      uikit::TypeText(d, lumetra::IDC_SCAN_TABLET, QString::fromStdString(dir / "tablet.txt"));
      uikit::Press(d, uikit::kIdOk);
      if (d.isVisible()) uikit::Press(d, uikit::kIdCancel);  // still open after a refusal
    };
  }

  // Collects the message boxes in messages and answers file choosers from files, noting each
  // request in fileRequests.
  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
  kvtest::TempDir dir{"lumetra-from-scan-"};
};

TEST_F(FromScanTest, UseDensitiesFillsTheCalibrateDialog) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  std::vector<std::string> rows;
  int listed = 0, flagged = 0;
  std::string summary;
  // Pressing "From scan..." returns only after the two queued dialogs have run, so the rows read
  // below already hold the densities taken over.
  modals.actions.push_back([&](QDialog& d) {
    uikit::Press(d, lumetra::IDC_CAL_FROM_SCAN);
    for (int i = 0; i < static_cast<int>(lumetra::kDensityRowLevels.size()); ++i) {
      auto* edit = qobject_cast<QLineEdit*>(uikit::FindControl(d, lumetra::IDC_CAL_DENSITY_FIRST + i));
      // A missing control gives "?", which passes the later check for empty text but makes
      // std::stod throw, so the test still fails.
      rows.push_back(edit ? edit->text().toStdString() : "?");
    }
    // Entries and Result() are checked after this Cancel, so both must hold the filled values
    // without OK being pressed.
    uikit::Press(d, uikit::kIdCancel);
  });
  modals.actions.push_back(Read(dir / "scan.png"));
  modals.actions.push_back([&](QDialog& view) {
    auto* list = qobject_cast<uikit::ListView*>(uikit::FindControl(view, lumetra::IDC_SCAN_PATCHES));
    ASSERT_NE(list, nullptr);
    listed = list->ItemCount();
    for (int r = 0; r < listed; ++r) {
      if (list->ItemText(r, 1) == "-") {
        ++flagged;
        continue;
      }
      EXPECT_NEAR(list->ItemText(r, 1).toDouble(), kPrinter.Density(list->ItemText(r, 0).toInt()), 0.02);
    }
    summary = qobject_cast<uikit::Dialog*>(&view)->ControlText(lumetra::IDC_SCAN_SUMMARY).toStdString();
    view.grab().save(QStringLiteral("scan_view.png"));
    uikit::Press(view, uikit::kIdOk);
  });
  dlg.DoModal();
  EXPECT_EQ(modals.unscripted, 0);
  // The text after << is evaluated only on failure, so messages[0] is not touched when the list is
  // empty.
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"140", "141", "142"}));
  EXPECT_EQ(listed, 32);
  EXPECT_EQ(flagged, 0);
  EXPECT_NE(summary.find("32 of 32 patches read, through 21 tablet steps from density 0.05 to 2.15"), std::string::npos)
      << summary;
  // The target's 32 patches fill the 32 rows, in their order; nothing is left beside them.
  ASSERT_EQ(rows.size(), 32u);
  for (int i = 0; i < 32; ++i) {
    const int level = lumetra::kDensityRowLevels[static_cast<size_t>(i)];
    ASSERT_FALSE(rows[i].empty()) << level;
    EXPECT_NEAR(std::stod(rows[i]), kPrinter.Density(level), 0.02) << level;
  }
  EXPECT_TRUE(dlg.Entries.OtherSteps.empty());
  EXPECT_EQ(dlg.Entries.Illumination, "2000");  // the scan knows no viewing conditions
  ASSERT_TRUE(dlg.Result().ok) << dlg.Result().error;
}

TEST_F(FromScanTest, RefusedScansAndFilesAreSaidAndTheDialogStaysOpen) {
  struct {
    std::string scan;
    std::string tablet;
    std::string says;
  } cases[] = {{dir / "no tablet.png", dir / "tablet.txt", "The scan cannot be read: no step tablet found in its slot"},
               {dir / "missing.png", dir / "tablet.txt", "missing.png: cannot be read as a picture"},
               {dir / "scan.png", dir / "target.json", "The file could not be read:\n" + dir / "target.json" + ": line 1"}};
  for (const auto& c : cases) {
    // Messages pile up across cases; without clearing, the count of one below would fail from the
    // second case on.
    prompts.messages.clear();
    CFromScanDlg dlg;
    bool open = false;
    modals.actions.push_back([&](QDialog& d) {
      uikit::TypeText(d, lumetra::IDC_SCAN_FILE, QString::fromStdString(c.scan));
      uikit::TypeText(d, lumetra::IDC_SCAN_LAYOUT, QString::fromStdString(dir / "target.json"));
      uikit::TypeText(d, lumetra::IDC_SCAN_TABLET, QString::fromStdString(c.tablet));
      uikit::Press(d, uikit::kIdOk);
      // Noted between OK and Cancel, because after DoModal the dialog is closed whatever OK did.
      open = d.isVisible();
      uikit::Press(d, uikit::kIdCancel);
    });
    EXPECT_EQ(dlg.DoModal(), uikit::kIdCancel);
    EXPECT_TRUE(open) << c.says;
    ASSERT_EQ(prompts.messages.size(), 1u) << c.says;
    EXPECT_NE(prompts.messages[0].text.find(c.says), std::string::npos) << prompts.messages[0].text;
  }
  // An empty field is asked for.
  prompts.messages.clear();
  CFromScanDlg dlg;
  modals.actions.push_back([](QDialog& d) {
    uikit::Press(d, uikit::kIdOk);
    uikit::Press(d, uikit::kIdCancel);
  });
  dlg.DoModal();
  // All three fields are empty, yet one message is expected: asking stops at the first empty
  // field, the scan.
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Please choose the scan.");
  EXPECT_EQ(modals.unscripted, 0);
}

TEST_F(FromScanTest, TheDotsButtonsChooseTheFiles) {
  CFromScanDlg dlg;
  // Handed out one per chooser in this order, so it must match the order of the button presses
  // below.
  prompts.files = {dir / "scan.png", dir / "target.json", dir / "tablet.txt"};
  modals.actions.push_back([](QDialog& d) {
    uikit::Press(d, lumetra::IDC_SCAN_FILE_BROWSE);
    uikit::Press(d, lumetra::IDC_SCAN_LAYOUT_BROWSE);
    uikit::Press(d, lumetra::IDC_SCAN_TABLET_BROWSE);
    uikit::Press(d, uikit::kIdCancel);
  });
  dlg.DoModal();
  // The chosen paths stay in the dialog's members although it was cancelled.
  EXPECT_EQ(dlg.ScanFile, dir / "scan.png");
  EXPECT_EQ(dlg.LayoutFile, dir / "target.json");
  EXPECT_EQ(dlg.TabletFile, dir / "tablet.txt");
  ASSERT_EQ(prompts.fileRequests.size(), 3u);
  // Pairs of label and patterns separated by bars, with a double bar at the end.
  EXPECT_EQ(prompts.fileRequests[0].filter, "Scans (*.png *.tif *.tiff)|*.png;*.tif;*.tiff|All Files (*.*)|*.*||");
  EXPECT_TRUE(prompts.fileRequests[2].fileMustExist);
}

}  // namespace
