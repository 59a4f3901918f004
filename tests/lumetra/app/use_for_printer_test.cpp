// "Use for printer..." of Lumetra's save dialog, end to end offscreen on real files: the ticked
// curves are written beside the print server's configuration and the chosen entry's keys set
// through Kelvaro's configuration code; the dialog shows the review first, the report after;
// the curves count as saved. Refusals: nothing ticked, a file that is no configuration, one
// being saved by another program, one changed by someone else in between.
#include <QDialog>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kelvaro/config/config_text.h"
#include "kelvaro/server/save_guard.h"
#include "lumetra/app/use_for_printer_dlg.h"
#include "lumetra/calibration/calibration_record.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/res/printer_resources.h"
#include "lumetra/res/templates.h"
#include "tests/lumetra/app/lumetra_fixture.h"
#include "tests/lumetra/install/sample_configuration.h"
#include "tests/support/temp_dir.h"
#include "uikit/controls.h"

namespace {

using lumetra_test::LumetraDlgTest;
using lumetra_test::Texts;

class UseForPrinterTest : public LumetraDlgTest {
 protected:
  std::string WriteConfiguration() { return kvtest::WriteSampleConfiguration(dir); }

  // Shapes curve slot: one key point added.
  void Shape(int slot, CurvePoint p) {
    Curve(slot).AddKeyPoint(p);
    Curve(slot).Recompute();
  }

  kvtest::TempDir dir{"kv-use-for-printer-"};
};

TEST_F(UseForPrinterTest, TheTickedCurvesArePutToUseForTheChosenPrinter) {
  const std::string config = WriteConfiguration();
  const std::string before = lumetra_test::ReadFile(config);
  Shape(0, {128, 100});  // gray
  Shape(2, {64, 200});   // red
  std::string review;
  bool okEnabled = false;
  // The save dialog: gray and red ticked (their typed paths are not used), "Use for printer...".
  modals.actions.push_back([](QDialog& d) {
    lumetra_test::FillCurveFiles({{0, "/somewhere/else.grd"}, {2, ""}}, lumetra::IDC_FILES_USE_FOR_PRINTER)(d);
  });
  // The "Use for printer" dialog: the configuration, the second entry, a note.
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, lumetra::IDC_UFP_CONFIG, QString::fromStdString(config));
    uikit::ChooseItem(d, lumetra::IDC_UFP_PRINTER, 1);
    uikit::TypeText(d, lumetra::IDC_UFP_NOTE, "after service");
    review = dynamic_cast<uikit::Dialog&>(d).ControlText(lumetra::IDC_UFP_REVIEW).toStdString();
    okEnabled = dynamic_cast<uikit::Dialog&>(d).IsControlEnabled(uikit::kIdOk);
    uikit::Press(d, uikit::kIdOk);
  });
  uikit::Press(*dlg, lumetra::IDC_SAVE);
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_EQ(modals.opened.size(), 2u);

  const std::string gray = dir / "LASER2-gray.grd";
  const std::string red = dir / "LASER2-red.grd";
  EXPECT_TRUE(okEnabled);
  EXPECT_NE(review.find("The gray curve of LASER2 is written to " + gray + "."), std::string::npos) << review;
  EXPECT_NE(review.find("The red curve of LASER2 is written to " + red + "."), std::string::npos) << review;
  EXPECT_NE(review.find("[[[PRINTER]]] [[SETTINGS]] [Printer-2]"), std::string::npos) << review;
  EXPECT_NE(review.find(": UseGrayGraduation = YES"), std::string::npos) << review;
  EXPECT_NE(review.find("RedGraduationFile = " + red), std::string::npos) << review;

  // The report, with the information icon; the files and the configuration as reviewed.
  ASSERT_EQ(prompts.messages.size(), 1u) << ::testing::PrintToString(Texts(prompts));
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Information);
  EXPECT_NE(prompts.messages[0].text.find("Wrote " + gray), std::string::npos) << prompts.messages[0].text;
  EXPECT_EQ(lumetra_test::ReadFile(dir / "config.bak"), before);
  sConfiguration after;
  kelvaro::config::ReadConfigText(after, lumetra_test::ReadFile(config));
  const sPrinter& p = after.Printers.GetAt(1);
  EXPECT_TRUE(p.UseGrayGraduation && p.UseRedGraduation);
  EXPECT_FALSE(p.UseColorGraduation || p.UseGreenGraduation || p.UseBlueGraduation);
  EXPECT_EQ(p.GrayGraduationFile, gray);
  EXPECT_EQ(p.RedGraduationFile, red);
  EXPECT_FALSE(after.Printers.GetAt(0).UseGrayGraduation);
  EXPECT_FALSE(std::filesystem::exists("/somewhere/else.grd"));

  // Lumetra reads the curves back as they were, the comment lines aside.
  CCurve back;
  ASSERT_TRUE(LoadGraduationFile(back, gray));
  EXPECT_EQ(back.Table, Curve(0).Table);
  EXPECT_EQ(back.KeyPoints, Curve(0).KeyPoints);
  const std::vector<std::string> comments = lumetra::GraduationComments(lumetra_test::ReadFile(red));
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].rfind("put to use for LASER2 of " + config + " with Lumetra, ", 0), 0u) << comments[0];
  EXPECT_EQ(comments[1], "note: after service");

  // The curves count as saved: closing asks nothing.
  prompts.messages.clear();
  uikit::Press(*dlg, uikit::kIdOk);
  EXPECT_TRUE(prompts.messages.empty()) << ::testing::PrintToString(Texts(prompts));
}

TEST_F(UseForPrinterTest, NothingIsWrittenWhenItCannotBeUsed) {
  const std::string config = WriteConfiguration();
  const std::string notes = dir / "notes.cfg";
  lumetra_test::WriteFile(notes, "these are my notes\nnot a configuration\n");

  // Nothing ticked: said, and the save dialog stays.
  modals.actions.push_back([](QDialog& d) {
    uikit::Press(d, lumetra::IDC_FILES_USE_FOR_PRINTER);
    uikit::Press(d, uikit::kIdCancel);
  });
  uikit::Press(*dlg, lumetra::IDC_SAVE);
  EXPECT_EQ(Texts(prompts), (std::vector<std::string>{"Please tick the curves to use for the printer."}));

  // A file that is no configuration: the review says so, "Use for printer" cannot be pressed;
  // then the configuration is changed by another program after the review: refused, nothing
  // written, the configuration as the other program left it.
  prompts.messages.clear();
  std::vector<std::string> reviews;
  std::vector<bool> enabled;
  modals.actions.push_back(lumetra_test::FillCurveFiles({{0, ""}}, lumetra::IDC_FILES_USE_FOR_PRINTER));
  modals.actions.push_back([&](QDialog& d) {
    auto& view = dynamic_cast<CUseForPrinterDlg&>(d);
    uikit::TypeText(d, lumetra::IDC_UFP_CONFIG, QString::fromStdString(notes));
    reviews.push_back(view.ControlText(lumetra::IDC_UFP_REVIEW).toStdString());
    enabled.push_back(view.IsControlEnabled(uikit::kIdOk));
    uikit::TypeText(d, lumetra::IDC_UFP_CONFIG, QString::fromStdString(config));
    enabled.push_back(view.IsControlEnabled(uikit::kIdOk));
    // Another program saving the configuration holds its lock: refused, nothing written.
    {
      kelvaro::CSaveLock other;
      ASSERT_TRUE(other.Acquire(config, 0));
      view.WaitMs = 100;
      uikit::Press(d, uikit::kIdOk);
    }
    lumetra_test::WriteFile(config, lumetra_test::ReadFile(config) + "\r\n");
    uikit::Press(d, uikit::kIdOk);
    reviews.push_back(view.ControlText(lumetra::IDC_UFP_REVIEW).toStdString());
    uikit::Press(d, uikit::kIdCancel);
  });
  const std::string changed = lumetra_test::ReadFile(config) + "\r\n";
  uikit::Press(*dlg, lumetra::IDC_SAVE);
  ASSERT_EQ(reviews.size(), 2u);
  EXPECT_NE(reviews[0].find("does not look like a configuration file"), std::string::npos) << reviews[0];
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);
  EXPECT_NE(prompts.messages[0].text.find("is being saved by process " + std::to_string(::getpid())), std::string::npos)
      << prompts.messages[0].text;
  EXPECT_EQ(prompts.messages[1].icon, uikit::Icon::Exclamation);
  EXPECT_NE(prompts.messages[1].text.find("was changed by another program since it was read; nothing was written"),
            std::string::npos)
      << prompts.messages[1].text;
  EXPECT_EQ(lumetra_test::ReadFile(config), changed);
  EXPECT_FALSE(std::filesystem::exists(dir / "FILMPRINT1-gray.grd"));
  EXPECT_FALSE(std::filesystem::exists(dir / "config.bak"));
  // The review after the refusal is made again from the file as it is now.
  EXPECT_NE(reviews[1].find("The gray curve of FILMPRINT1"), std::string::npos) << reviews[1];
}

}  // namespace
