// The "Conformance" view offscreen: opened from the Calibrate dialog on the densities as they
// stand, its verdict, lists and plot are the library's judgement; the tolerance field decides
// and refuses what is no tolerance; a file of the standard's 32 P-values is judged on them;
// densities that cannot be read keep it closed with the Calibrate dialog's message.
#include <QAccessible>
#include <QDialog>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lumetra/app/calibrate_dialog.h"
#include "lumetra/app/conformance_view.h"
#include "lumetra/calibration/conformance.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/conformance_resources.h"
#include "tests/lumetra/app/film_densities.h"
#include "tests/lumetra/app/lumetra_app.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "uikit/controls.h"
#include "uikit/testing.h"

namespace {

using lumetra::ConformanceResult;
using lumetra::kDensityRowLevels;
using lumetra::MeasuredStep;
using lumetra_test::kFilm;

// A part of the rows: every other one, and the last.
std::vector<size_t> SomeRows() {
  std::vector<size_t> rows;
  for (size_t i = 0; i < kFilm.size(); i += 2) rows.push_back(i);
  rows.push_back(kFilm.size() - 1);
  return rows;
}

std::vector<MeasuredStep> FilmSteps() {
  std::vector<MeasuredStep> steps;
  for (size_t i : SomeRows()) steps.push_back(MeasuredStep{kDensityRowLevels[i], std::stod(kFilm[i])});
  return steps;
}

// What the view shows, read while it is open.
struct Seen {
  bool ok = false;
  std::string verdict;
  std::string summary;
  std::vector<std::vector<std::string>> intervals;  // the list's rows
  int levelRows = 0;
  size_t plotted = 0;  // intervals in the plot
  std::string plotDescription;
  std::string intervalsName;
};

Seen Look(QDialog& d) {
  Seen s;
  auto& view = dynamic_cast<CConformanceDlg&>(d);
  s.ok = view.Result().ok;
  s.verdict = view.ControlText(lumetra::IDC_CONF_VERDICT).toStdString();
  s.summary = view.ControlText(lumetra::IDC_CONF_SUMMARY).toStdString();
  uikit::ListView* list = view.List(lumetra::IDC_CONF_INTERVALS);
  for (int r = 0; r < list->ItemCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 4; ++c) row.push_back(list->ItemText(r, c).toStdString());
    s.intervals.push_back(row);
  }
  s.levelRows = view.List(lumetra::IDC_CONF_LEVELS)->ItemCount();
  s.plotted = view.Plot()->Shown().intervals.size();
  s.plotDescription = view.Plot()->accessibleDescription().toStdString();
  s.intervalsName = QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name).toStdString();
  return s;
}

class ConformanceViewTest : public ::testing::Test, private lumetra_test::WithApp {
 protected:
  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
  kvtest::TempDir dir{"lumetra-conformance-"};
};

TEST_F(ConformanceViewTest, OpensOnTheDensitiesAsTheyStandAndShowsTheLibrarysJudgement) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  std::vector<Seen> seen;
  modals.actions.push_back([&](QDialog& d) {
    for (size_t i : SomeRows())
      uikit::TypeText(d, lumetra::IDC_CAL_DENSITY_FIRST + static_cast<int>(i), QString::fromStdString(kFilm[i]));
    uikit::TypeText(d, lumetra::IDC_CAL_ILLUMINATION, "2500");
    uikit::Press(d, lumetra::IDC_CAL_CONFORMANCE);
    uikit::Press(d, uikit::kIdCancel);
  });
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Conformance");
    seen.push_back(Look(d));
    // A wider tolerance: the verdict follows as it is typed.
    uikit::TypeText(d, lumetra::IDC_CONF_TOLERANCE, "400");
    seen.push_back(Look(d));
    // No tolerance: said in the verdict, the field marked, nothing judged.
    uikit::TypeText(d, lumetra::IDC_CONF_TOLERANCE, "-5");
    seen.push_back(Look(d));
    EXPECT_FALSE(uikit::FindControl(d, lumetra::IDC_CONF_TOLERANCE)->accessibleDescription().isEmpty());
    uikit::Press(d, uikit::kIdOk);
  });
  dlg.DoModal();
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_TRUE(prompts.messages.empty());
  ASSERT_EQ(seen.size(), 3u);

  // The 17 measured levels (not the standard's 32), under the L0 typed.
  lumetra::ConformanceInput input;
  input.steps = FilmSteps();
  input.illumination = 2500;
  const ConformanceResult expected = lumetra::JudgeConformance(input);
  ASSERT_TRUE(expected.ok) << expected.error;
  EXPECT_TRUE(seen[0].ok);
  EXPECT_EQ(seen[0].verdict, lumetra::ConformanceVerdict(expected));
  EXPECT_EQ(seen[0].summary.rfind("Every measured level (17), 16 intervals, under L0 2500 cd/m\u00B2 and La 10 cd/m\u00B2.", 0),
            0u)
      << seen[0].summary;
  ASSERT_EQ(seen[0].intervals.size(), 16u);
  EXPECT_EQ(seen[0].levelRows, 17);
  EXPECT_EQ(seen[0].plotted, 16u);
  for (size_t k = 0; k < expected.intervals.size(); ++k) {
    const lumetra::ConformanceInterval& i = expected.intervals[k];
    EXPECT_EQ(seen[0].intervals[k][0], std::to_string(i.from) + " \u2013 " + std::to_string(i.to));
    EXPECT_EQ(seen[0].intervals[k][3], i.within ? "within" : "outside");
  }
  EXPECT_NE(seen[0].plotDescription.find(seen[0].verdict), std::string::npos) << seen[0].plotDescription;
  EXPECT_EQ(seen[0].intervalsName, "Intervals:");

  EXPECT_FALSE(expected.conforms);
  EXPECT_EQ(seen[1].verdict.rfind("Conforms: every interval is within \u00B1400 %", 0), 0u) << seen[1].verdict;
  EXPECT_FALSE(seen[2].ok);
  EXPECT_EQ(seen[2].verdict, "Not judged: please enter the tolerance as a number of percent above 0, for example 20.");
  EXPECT_TRUE(seen[2].intervals.empty());
}

TEST_F(ConformanceViewTest, AFileOfTheStandardsLevelsIsJudgedOnThem) {
  // 32 P-values in a measurement file fill the rows; a further level travels with them.
  lumetra::MeasurementFile file;
  for (int level : lumetra::kConformanceLevels)
    file.steps.push_back(MeasuredStep{level, 0.2 + 2.8 * std::pow(1.0 - level / 255.0, 1.6)});
  file.steps.push_back(MeasuredStep{13, 2.75});  // one more level, not judged
  const std::string path = dir / "32.txt";
  std::string error;
  ASSERT_TRUE(lumetra::SaveMeasurementFile(path, file, error)) << error;
  prompts.files = {path};

  CCurve curve;
  CCalibrateDlg dlg(curve);
  Seen seen;
  modals.actions.push_back([&](QDialog& d) {
    uikit::Press(d, lumetra::IDC_CAL_LOAD);
    uikit::Press(d, lumetra::IDC_CAL_CONFORMANCE);
    uikit::Press(d, uikit::kIdCancel);
  });
  modals.actions.push_back([&](QDialog& d) {
    seen = Look(d);
    uikit::PressEscape(d);
  });
  dlg.DoModal();
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_TRUE(seen.ok);
  EXPECT_EQ(seen.intervals.size(), 31u);
  EXPECT_EQ(seen.levelRows, 32);
  EXPECT_EQ(seen.summary.rfind("The standard's 32 P-values, 31 intervals", 0), 0u) << seen.summary;
  EXPECT_EQ(seen.intervals.front()[0], "0 \u2013 8");
}

TEST_F(ConformanceViewTest, DensitiesThatCannotBeReadKeepItClosed) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, lumetra::IDC_CAL_DENSITY_FIRST, "3.0");
    uikit::TypeText(d, lumetra::IDC_CAL_DENSITY_FIRST + 1, "dark");
    uikit::Press(d, lumetra::IDC_CAL_CONFORMANCE);
    uikit::Press(d, uikit::kIdCancel);
  });
  dlg.DoModal();
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_EQ(modals.opened.size(), 1u) << "only the Calibrate dialog opened";
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text,
            "Please enter the density of P-value 8 as a number from 0 to 5 (for example 1.25), or leave the field "
            "empty.");
}

}  // namespace
