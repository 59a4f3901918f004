// The "Calibrate" dialog offscreen, through the scripted prompts and modal runs: densities typed
// into the rows drive the plot and the summary line, the measurement file loads and saves,
// Apply puts the library's key points into the given curve, Cancel and refused input leave it.
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lumetra/app/calibrate_dialog.h"
#include "lumetra/app/calibration_plot.h"
#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/res/calibrate_resources.h"
#include "tests/lumetra/app/film_densities.h"
#include "tests/lumetra/app/lumetra_app.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "uikit/qtprompts.h"
#include "uikit/testing.h"

namespace {

using lumetra::CalibrationInput;
using lumetra::CalibrationResult;
using lumetra::kDensityRowLevels;
using lumetra::MeasuredStep;
using lumetra_test::kFilm;

constexpr int kRows = static_cast<int>(kDensityRowLevels.size());

CalibrationInput FilmInput() {
  CalibrationInput input;
  for (size_t i = 0; i < kDensityRowLevels.size(); ++i)
    input.steps.push_back(MeasuredStep{kDensityRowLevels[i], std::stod(kFilm[i])});
  return input;
}

// The density fields have consecutive ids in the order of kCalibrationStepLevels, so row 0 is
// level 0, row 6 is level 128 and row 12 is level 255.
int DensityId(int row) { return lumetra::IDC_CAL_DENSITY_FIRST + row; }

// (field, text) that empty every row but those kept, then type the texts given.
std::vector<std::pair<int, std::string>> EmptyRowsBut(const std::vector<int>& kept,
                                                      std::vector<std::pair<int, std::string>> typed = {}) {
  std::vector<std::pair<int, std::string>> fields;
  for (int row = 0; row < kRows; ++row) {
    if (std::find(kept.begin(), kept.end(), row) == kept.end()) fields.push_back({DensityId(row), ""});
  }
  fields.insert(fields.end(), typed.begin(), typed.end());
  return fields;
}

// Types from row 0 on and leaves rows beyond the end of the list as they were. Tests that need an
// empty or odd row type it afterwards, over these values.
void TypeDensities(QWidget& d, const std::vector<std::string>& densities) {
  for (size_t i = 0; i < densities.size(); ++i)
    uikit::TypeText(d, DensityId(static_cast<int>(i)), QString::fromStdString(densities[i]));
}

// The rows of the notes list.
std::vector<std::string> Notes(QWidget& d) {
  std::vector<std::string> rows;
  auto* list = qobject_cast<QListWidget*>(uikit::FindControl(d, lumetra::IDC_CAL_NOTES));
  if (!list) return {"<no list>"};
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

// A note as the list shows it: the library's warning as a sentence.
std::string AsNote(std::string warning) {
  warning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(warning[0])));
  return warning + ".";
}

// Edit fields are read straight from the widget. Any other id, such as the summary line or a
// button, goes through the dialog's own ControlText, and a window that is no uikit dialog gives an
// empty string.
std::string Text(QWidget& d, int id) {
  QWidget* w = uikit::FindControl(d, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  auto* dialog = qobject_cast<uikit::Dialog*>(&d);
  return dialog ? dialog->ControlText(id).toStdString() : std::string();
}

// A curve somebody has shaped by hand, to see whether the dialog touched it.
CCurve HandShapedCurve() {
  // Name, colour, pen width and a key point are all set, so that ExpectSameCurve has something to
  // lose in each of them if the dialog overwrites the curve.
  CCurve c;
  c.Name = "Gray";
  c.Color = 0x00FF8040;
  c.PenWidth = 2;
  c.AddKeyPoint({100, 120});
  c.Recompute();
  return c;
}

// The table is compared as well as the key points, so a curve that was recomputed differently
// fails even if its points still match.
void ExpectSameCurve(const CCurve& a, const CCurve& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.PenWidth, b.PenWidth);
  EXPECT_EQ(a.KeyPoints, b.KeyPoints);
  EXPECT_EQ(a.Table, b.Table);
}

// WithApp is a base class and so is constructed before the scripted prompts and modals below and
// destroyed after them. Keep it a base, or those members could no longer count on that order.
class CalibrateDialogTest : public ::testing::Test, private lumetra_test::WithApp {
 protected:

  // Runs the dialog on curve with one scripted action; returns its result.
  int Run(CCurve& target, std::function<void(QDialog&)> action) {
    // Each call builds a new dialog, so nothing typed in one run reaches the next except through
    // the curve. The action is queued before DoModal because DoModal does not return until the
    // scripted action has closed the dialog.
    CCalibrateDlg dlg(target);
    modals.actions.push_back(std::move(action));
    const int result = dlg.DoModal();
    // A modal window that opened without a scripted action is counted here, so an unexpected extra
    // dialog fails the test.
    EXPECT_EQ(modals.unscripted, 0);
    return result;
  }

  uikit::ScriptedPrompts prompts;
  uikit::ScriptedModals modals;
  kvtest::TempDir dir{"lumetra-calibrate-"};
};

TEST_F(CalibrateDialogTest, OpensWithDefaultsAndAsksForDensities) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_ILLUMINATION), "2000");
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_AMBIENT), "10");
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_DMIN), "");
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_DMAX), "");
  for (size_t i = 0; i < kDensityRowLevels.size(); ++i) EXPECT_EQ(Text(dlg, DensityId(int(i))), "");
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_SUMMARY), "Please enter the densities of at least two gray steps.");
  EXPECT_FALSE(dlg.Plot()->HasCalibration());
  EXPECT_EQ(Text(dlg, uikit::kIdOk), "Apply");
}

TEST_F(CalibrateDialogTest, TypedDensitiesUpdateThePlotAndTheDeviations) {
  CCurve curve;
  curve.Name = "Gray";
  CCalibrateDlg dlg(curve);
  dlg.Create();

  // One density: the plot shows the point, no calibration yet.
  uikit::TypeText(dlg, DensityId(0), "3.05");
  EXPECT_FALSE(dlg.Result().ok);
  ASSERT_EQ(dlg.Plot()->Measured().size(), 1u);
  EXPECT_EQ(dlg.Plot()->Measured()[0].level, 0);
  EXPECT_DOUBLE_EQ(dlg.Plot()->Measured()[0].density, 3.05);

  TypeDensities(dlg, kFilm);
  const CalibrationResult expected = lumetra::Calibrate(FilmInput());
  ASSERT_TRUE(expected.ok) << expected.error;
  ASSERT_TRUE(dlg.Result().ok);
  EXPECT_TRUE(dlg.Plot()->HasCalibration());
  EXPECT_EQ(dlg.Plot()->Measured().size(), kDensityRowLevels.size());
  EXPECT_EQ(dlg.Result().keyPoints, expected.keyPoints);
  // The target drawn is the library's target luminance turned back into density.
  EXPECT_NEAR(dlg.Plot()->TargetDensity()[0], expected.dmax, 1e-9);
  EXPECT_NEAR(dlg.Plot()->TargetDensity()[255], expected.dmin, 1e-9);

  const std::string summary = Text(dlg, lumetra::IDC_CAL_SUMMARY);
  auto fixed = [](double v) { return QString::number(v, 'f', 2).toStdString(); };
  EXPECT_NE(summary.find("before calibration: max " + fixed(expected.maxBefore) + " JND, mean " +
                         fixed(expected.meanBefore) + " JND"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("(predicted): max " + fixed(expected.maxAfter) + " JND, mean " +
                         fixed(expected.meanAfter) + " JND"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find(std::to_string(expected.keyPoints.size()) + " key points into the curve \"Gray\""),
            std::string::npos)
      << summary;

  // The viewing conditions and the target densities take part as soon as they are typed.
  uikit::TypeText(dlg, lumetra::IDC_CAL_ILLUMINATION, "1500");
  uikit::TypeText(dlg, lumetra::IDC_CAL_AMBIENT, "5");
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "2.8");
  CalibrationInput changed = FilmInput();
  changed.illumination = 1500;
  changed.ambient = 5;
  changed.dmax = 2.8;
  const CalibrationResult expectedChanged = lumetra::Calibrate(changed);
  ASSERT_TRUE(expectedChanged.ok);
  EXPECT_EQ(dlg.Result().table, expectedChanged.table);
  EXPECT_DOUBLE_EQ(dlg.Result().dmax, 2.8);
  EXPECT_NE(dlg.Result().table, expected.table);

  // A target the library refuses (a Dmin darker than the printer gets, so not below the measured
  // Dmax): its reason is on the line, the plot shows the measurements, no field is marked.
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "");
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMIN, "3.1");
  changed.dmax.reset();
  changed.dmin = 3.1;
  const CalibrationResult refused = lumetra::Calibrate(changed);
  ASSERT_FALSE(refused.ok);
  EXPECT_FALSE(dlg.Plot()->HasCalibration());
  EXPECT_EQ(dlg.Plot()->Measured().size(), kDensityRowLevels.size());
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_SUMMARY), "No calibration: " + refused.error + ".");
  EXPECT_EQ(dlg.MarkedField(), 0);
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMIN, "");

  // A field that is no number: the line says so, the plot keeps the readable points.
  uikit::TypeText(dlg, DensityId(6), "2,22x");
  EXPECT_FALSE(dlg.Result().ok);
  EXPECT_FALSE(dlg.Plot()->HasCalibration());
  EXPECT_EQ(dlg.Plot()->Measured().size(), kDensityRowLevels.size() - 1);
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_SUMMARY),
            "Please enter the density of P-value 49 as a number from 0 to 5 (for example 1.25), or leave the field "
            "empty.");
}

TEST_F(CalibrateDialogTest, ApplyPutsTheLibrarysKeyPointsIntoTheCurve) {
  CCurve curve = HandShapedCurve();
  const int result = Run(curve, [](QDialog& d) {
    TypeDensities(d, kFilm);
    uikit::TypeText(d, lumetra::IDC_CAL_DENSITY_FIRST + 4, "");  // P-value 33 not measured
    uikit::TypeText(d, lumetra::IDC_CAL_ILLUMINATION, "2500");
    uikit::TypeText(d, lumetra::IDC_CAL_AMBIENT, "0");
    uikit::TypeText(d, lumetra::IDC_CAL_DMIN, "0.25");
    uikit::Press(d, uikit::kIdOk);
  });
  EXPECT_EQ(result, uikit::kIdOk);
  EXPECT_TRUE(prompts.messages.empty());

  CalibrationInput input = FilmInput();
  input.steps.erase(input.steps.begin() + 4);
  input.illumination = 2500;
  input.ambient = 0;
  input.dmin = 0.25;
  const CalibrationResult expected = lumetra::Calibrate(input);
  ASSERT_TRUE(expected.ok) << expected.error;
  CCurve expectedCurve = HandShapedCurve();
  lumetra::ApplyCalibrationKeyPoints(expected, expectedCurve);
  ExpectSameCurve(curve, expectedCurve);
  EXPECT_EQ(curve.KeyPoints, expected.keyPoints);
  // Within one output level of the calibrated table.
  for (int i = 0; i < kCurveTableSize; ++i) EXPECT_LE(std::abs((255 - curve.Table[i].y) - expected.table[i]), 1) << i;
}

TEST_F(CalibrateDialogTest, CancelChangesNothing) {
  // The Cancel button and the Escape key must both end with the Cancel result, and each gets a
  // freshly shaped curve.
  for (bool escape : {false, true}) {
    CCurve curve = HandShapedCurve();
    const int result = Run(curve, [escape](QDialog& d) {
      TypeDensities(d, kFilm);
      if (escape)
        uikit::PressEscape(d);
      else
        uikit::Press(d, uikit::kIdCancel);
    });
    EXPECT_EQ(result, uikit::kIdCancel);
    ExpectSameCurve(curve, HandShapedCurve());
  }
  // Leaving with typed densities brings up no message, in either round.
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CalibrateDialogTest, AReopenedDialogShowsWhatWasEntered) {
  CCurve curve = HandShapedCurve();
  // One dialog object is run twice here, unlike in Run, because the entries are remembered by the
  // object itself.
  CCalibrateDlg dlg(curve);
  modals.actions.push_back([](QDialog& d) {
    TypeDensities(d, kFilm);
    uikit::TypeText(d, lumetra::IDC_CAL_AMBIENT, "7");
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_EQ(dlg.DoModal(), uikit::kIdCancel);
  ExpectSameCurve(curve, HandShapedCurve());
  std::vector<std::string> shown;
  std::string ambient;
  bool calibrated = false;
  // The fields and the plot are read inside the action, while the second run has the window open.
  // The captured locals outlive DoModal, so capturing by reference holds.
  modals.actions.push_back([&](QDialog& d) {
    for (size_t i = 0; i < kFilm.size(); ++i) shown.push_back(Text(d, DensityId(int(i))));
    ambient = Text(d, lumetra::IDC_CAL_AMBIENT);
    calibrated = dlg.Plot()->HasCalibration();
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_EQ(dlg.DoModal(), uikit::kIdCancel);
  // The texts are compared as typed, so a density of 0.3 must come back as 0.3 and not be
  // reformatted to 0.30.
  EXPECT_EQ(shown, kFilm);
  EXPECT_EQ(ambient, "7");
  EXPECT_TRUE(calibrated);
}

// Each bad entry is refused on Apply with its message and the exclamation icon; the focus goes
// to the field, the dialog stays open and the curve keeps its key points.
TEST_F(CalibrateDialogTest, BadInputIsRefusedWithAMessage) {
  const CalibrationResult rising = [] {
    CalibrationInput in;
    in.steps = {{0, 0.2}, {255, 3.0}};
    return lumetra::Calibrate(in);
  }();
  ASSERT_FALSE(rising.ok);
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> fields;  // (control, text) typed over the film densities
    int focus;                                         // 0: not checked
    std::string message;
  } cases[] = {
      {"density no number", {{DensityId(2), "2.8.1"}}, DensityId(2),
       "Please enter the density of P-value 16 as a number from 0 to 5 (for example 1.25), or leave the field "
       "empty."},
      {"negative density", {{DensityId(31), "-0.21"}}, DensityId(31),
       "Please enter the density of P-value 255 as a number from 0 to 5 (for example 1.25), or leave the field "
       "empty."},
      {"density no film reaches", {{DensityId(0), "14.5"}}, DensityId(0),
       "Please enter the density of P-value 0 as a number from 0 to 5 (for example 1.25), or leave the field "
       "empty."},
      {"Dmin not below Dmax", {{lumetra::IDC_CAL_DMIN, "2.5"}, {lumetra::IDC_CAL_DMAX, "2.5"}}, lumetra::IDC_CAL_DMIN,
       "Please enter a Dmin below Dmax 2.5, or leave the field empty to use the measured one."},
      {"one density only", EmptyRowsBut({0}), DensityId(1), "Please enter the densities of at least two gray steps."},
      {"illumination zero", {{lumetra::IDC_CAL_ILLUMINATION, "0"}}, lumetra::IDC_CAL_ILLUMINATION,
       "Please enter the illumination L0 as a positive number of cd/m\xC2\xB2."},
      {"ambient no number", {{lumetra::IDC_CAL_AMBIENT, "ten"}}, lumetra::IDC_CAL_AMBIENT,
       "Please enter the ambient light La as a number of cd/m\xC2\xB2, 0 or more."},
      {"dmax no number", {{lumetra::IDC_CAL_DMAX, "high"}}, lumetra::IDC_CAL_DMAX,
       "Please enter Dmax as a density (a number, 0 or more), or leave the field empty to use the measured one."},
      {"density rising with the level", EmptyRowsBut({}, {{DensityId(0), "0.2"}, {DensityId(31), "3"}}), 0,
       "The calibration failed: " + rising.error + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    CCurve curve = HandShapedCurve();
    bool stayedOpen = false;
    std::string focused;  // the object name of the field with the focus after the refusal
    const int result = Run(curve, [&](QDialog& d) {
      TypeDensities(d, kFilm);
      for (const auto& [id, text] : c.fields) uikit::TypeText(d, id, QString::fromStdString(text));
      uikit::Press(d, uikit::kIdOk);
      stayedOpen = d.isVisible();
      if (QWidget* w = d.focusWidget()) focused = w->objectName().toStdString();
      uikit::Press(d, uikit::kIdCancel);
    });
    EXPECT_EQ(result, uikit::kIdCancel);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, c.message);
    EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);
    if (c.focus) {
      EXPECT_EQ(focused, std::to_string(c.focus));
    }
    ExpectSameCurve(curve, HandShapedCurve());
  }
}

TEST_F(CalibrateDialogTest, LoadFillsTheRowsAndSaveWritesThemBack) {
  // Every P-value of the target, 132 measured twice, and a level without a row of its own.
  const int twice = 16;  // the row of P-value 132
  std::string text = "# film printer, measured twice at 132\nmax 255\nlum 1800\namb 12.5\nord 3\n";
  for (int i = 0; i < kRows; ++i) {
    const std::string level = std::to_string(kDensityRowLevels[static_cast<size_t>(i)]);
    text += i == twice ? level + " 1.05\n" + level + " 1.11\n" : level + " " + kFilm[static_cast<size_t>(i)] + "\n";
  }
  text += "64 1.9\n";
  const std::string in = dir / "printer.txt";
  kvtest::WriteFile(in, text);
  std::vector<std::string> shown = kFilm;
  shown[twice] = "1.08";  // the mean
  std::vector<std::string> edited = shown;
  edited[31] = "0.19";

  CCurve curve = HandShapedCurve();
  const std::string out = dir / "saved.txt";
  prompts.files = {in, out};
  std::vector<std::string> rows;
  std::vector<std::string> notes;
  const int result = Run(curve, [&](QDialog& d) {
    uikit::Press(d, lumetra::IDC_CAL_LOAD);
    for (int i = 0; i < kRows; ++i) rows.push_back(Text(d, DensityId(i)));
    notes = Notes(d);
    EXPECT_EQ(Text(d, lumetra::IDC_CAL_ILLUMINATION), "1800");
    EXPECT_EQ(Text(d, lumetra::IDC_CAL_AMBIENT), "12.5");
    uikit::TypeText(d, DensityId(31), "0.19");  // an edit before saving
    uikit::Press(d, lumetra::IDC_CAL_SAVE);
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_EQ(result, uikit::kIdCancel);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
  ExpectSameCurve(curve, HandShapedCurve());

  EXPECT_EQ(rows, shown);
  EXPECT_EQ(notes.front(), "The file's 1 further level (64) without a row is used too.")
      << ::testing::PrintToString(notes);

  ASSERT_EQ(prompts.fileRequests.size(), 2u);
  EXPECT_TRUE(prompts.fileRequests[0].open);
  EXPECT_EQ(prompts.fileRequests[0].filter, "Measurement files (*.txt)|*.txt|All Files (*.*)|*.*||");
  EXPECT_FALSE(prompts.fileRequests[1].open);
  EXPECT_TRUE(prompts.fileRequests[1].overwritePrompt);
  EXPECT_EQ(prompts.fileRequests[1].defaultExtension, "txt");

  lumetra::MeasurementFile saved;
  std::string error;
  ASSERT_TRUE(lumetra::LoadMeasurementFile(out, saved, error)) << error;
  EXPECT_EQ(saved.illumination, 1800.0);
  EXPECT_EQ(saved.ambient, 12.5);
  EXPECT_EQ(saved.order, 3);
  std::map<int, double> byLevel;
  for (const MeasuredStep& s : saved.steps) {
    EXPECT_EQ(byLevel.count(s.level), 0u) << "level " << s.level << " twice";
    byLevel[s.level] = s.density;
  }
  std::map<int, double> expectedLevels = {{64, 1.9}};
  for (int i = 0; i < kRows; ++i) expectedLevels[kDensityRowLevels[static_cast<size_t>(i)]] = std::stod(edited[i]);
  EXPECT_EQ(byLevel, expectedLevels);

  // The saved file loads into a fresh dialog as it was left, and calibrates as the library does.
  prompts.files = {out};
  CCurve applied = HandShapedCurve();
  std::vector<std::string> reloaded;
  EXPECT_EQ(Run(applied,
                [&](QDialog& d) {
                  uikit::Press(d, lumetra::IDC_CAL_LOAD);
                  for (int i = 0; i < kRows; ++i) reloaded.push_back(Text(d, DensityId(i)));
                  uikit::Press(d, uikit::kIdOk);
                }),
            uikit::kIdOk);
  EXPECT_EQ(reloaded, edited);
  const CalibrationResult expected = lumetra::Calibrate(lumetra::MeasurementInput(saved));
  ASSERT_TRUE(expected.ok);
  EXPECT_EQ(applied.KeyPoints, expected.keyPoints);
}

// A file of the levels measured before the rows followed the target (13 steps of the gray
// pattern): the levels that are rows fill them, the others are used beside them and named.
TEST_F(CalibrateDialogTest, AnOlderFileOfOtherLevelsIsUsedWhole) {
  const std::string in = dir / "older.txt";
  kvtest::WriteFile(in, "max 255\n0 3.05\n13 2.87\n26 2.62\n51 2.18\n77 1.79\n102 1.45\n128 1.12\n153 0.86\n"
                        "179 0.62\n204 0.44\n230 0.3\n242 0.25\n255 0.21\n");
  lumetra::MeasurementFile file;
  std::string error;
  ASSERT_TRUE(lumetra::LoadMeasurementFile(in, file, error)) << error;
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  prompts.files = {in};
  uikit::Press(dlg, lumetra::IDC_CAL_LOAD);
  for (int i = 0; i < kRows; ++i) {
    const int level = kDensityRowLevels[static_cast<size_t>(i)];
    EXPECT_EQ(Text(dlg, DensityId(i)), level == 0 ? "3.05" : level == 230 ? "0.3" : level == 255 ? "0.21" : "")
        << level;
  }
  ASSERT_TRUE(dlg.Result().ok) << dlg.Result().error;
  EXPECT_EQ(dlg.Result().table, lumetra::Calibrate(lumetra::MeasurementInput(file)).table);
  EXPECT_EQ(Notes(dlg).front(),
            "The file's 10 further levels (13, 26, 51, 77, 102, 128, 153, 179, 204, 242) without a row are used too.");
}

TEST_F(CalibrateDialogTest, AFileThatCannotBeReadChangesNoField) {
  const std::string bad = dir / "bad.txt";
  // The third line is the bad one, and the lines before it are valid. A loader that filled fields
  // as it went would already have put 3.0 in row 0, where 3.05 was typed.
  kvtest::WriteFile(bad, "max 255\n0 3.0\n128 dark\n255 0.2\n");
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  TypeDensities(dlg, kFilm);
  // 1700 differs from the default of 2000, so a reset of the field would be noticed too.
  uikit::TypeText(dlg, lumetra::IDC_CAL_ILLUMINATION, "1700");

  prompts.files = {bad};
  uikit::Press(dlg, lumetra::IDC_CAL_LOAD);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);
  // Searching backwards from position 0 tests for a prefix: the path and line number are fixed,
  // while the parser's explanation after them is left open.
  EXPECT_EQ(prompts.messages[0].text.rfind("The measurements could not be loaded:\n" + bad + ": line 3: ", 0), 0u)
      << prompts.messages[0].text;
  for (size_t i = 0; i < kFilm.size(); ++i) EXPECT_EQ(Text(dlg, DensityId(int(i))), kFilm[i]);
  EXPECT_EQ(Text(dlg, lumetra::IDC_CAL_ILLUMINATION), "1700");
  EXPECT_TRUE(dlg.Result().ok);

  // Cancelling the chooser does nothing either.
  uikit::Press(dlg, lumetra::IDC_CAL_LOAD);
  // The only queued path was used up by the first Load, so this chooser is cancelled. The one
  // message is still the earlier one.
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(Text(dlg, DensityId(0)), kFilm[0]);
}

// The file the dialog saves holds its numbers in plain decimals, "lum 2000", never "2e+03".
TEST_F(CalibrateDialogTest, SavedMeasurementsArePlainDecimals) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  TypeDensities(dlg, kFilm);
  const std::string out = dir / "saved.txt";
  prompts.files = {out};
  uikit::Press(dlg, lumetra::IDC_CAL_SAVE);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
  std::string expected = "# Printer measurements: optical density per printed level\nmax 255\nlum 2000\namb 10\n"
                         "# level density\n";
  for (size_t i = 0; i < kFilm.size(); ++i) expected += std::to_string(kDensityRowLevels[i]) + " " + kFilm[i] + "\n";
  EXPECT_EQ(kvtest::ReadFile(out), expected);
}

// Every note of the calibration is in the list, however many there are; the lines under the plot
// keep to the deviations.
TEST_F(CalibrateDialogTest, EveryNoteIsListed) {
  CCurve curve;
  curve.Name = "Gray";
  CCalibrateDlg dlg(curve);
  dlg.Create();
  std::vector<std::string> odd = kFilm;
  odd[4] = "2.70";   // P-value 33 darker than P-value 25
  odd[20] = "0.85";  // P-value 165 darker than P-value 156
  odd[31] = "";      // P-value 255 not measured
  TypeDensities(dlg, odd);
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "3.5");  // darker than the printer gets
  ASSERT_TRUE(dlg.Result().ok) << dlg.Result().error;
  const std::vector<std::string>& warnings = dlg.Result().warnings;
  ASSERT_EQ(warnings.size(), 4u) << ::testing::PrintToString(warnings);
  std::vector<std::string> expected;
  for (const std::string& w : warnings) expected.push_back(AsNote(w));
  EXPECT_EQ(Notes(dlg), expected);
  const std::string summary = Text(dlg, lumetra::IDC_CAL_SUMMARY);
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 2) << summary;
  EXPECT_EQ(summary.find("Note"), std::string::npos) << summary;
  EXPECT_TRUE(dlg.Tooltip(lumetra::IDC_CAL_SUMMARY).isEmpty());

  TypeDensities(dlg, kFilm);
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "");
  ASSERT_TRUE(dlg.Result().ok);
  EXPECT_TRUE(Notes(dlg).empty()) << ::testing::PrintToString(Notes(dlg));
}

// A field that keeps the calibration from being computed is marked while it is wrong: a red
// background, and its message as the description a screen reader reads with the field.
TEST_F(CalibrateDialogTest, TheFieldInErrorIsMarkedUntilItIsRight) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  TypeDensities(dlg, kFilm);
  std::vector<int> fields = {lumetra::IDC_CAL_ILLUMINATION, lumetra::IDC_CAL_AMBIENT, lumetra::IDC_CAL_DMIN,
                             lumetra::IDC_CAL_DMAX};
  for (int row = 0; row < static_cast<int>(kFilm.size()); ++row) fields.push_back(DensityId(row));
  const QColor normal = uikit::FindControl(dlg, DensityId(0))->palette().color(QPalette::Base);
  auto description = [&](int id) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(uikit::FindControl(dlg, id));
    return a ? a->text(QAccessible::Description).toStdString() : std::string("<no interface>");
  };
  auto base = [&](int id) { return uikit::FindControl(dlg, id)->palette().color(QPalette::Base); };
  const struct {
    const char* what;
    int field;
    const char* wrong;
    const char* right;
  } cases[] = {
      {"density no number", DensityId(2), "2.8.1", "2.81"},
      {"density no film reaches", DensityId(31), "21", "0.21"},
      {"illumination zero", lumetra::IDC_CAL_ILLUMINATION, "0", "2000"},
      {"ambient no number", lumetra::IDC_CAL_AMBIENT, "ten", "10"},
      {"Dmax no number", lumetra::IDC_CAL_DMAX, "high", ""},
      {"Dmin not below Dmax", lumetra::IDC_CAL_DMIN, "3.5", ""},
  };
  uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.field == lumetra::IDC_CAL_DMIN) uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "2.5");
    uikit::TypeText(dlg, c.field, c.wrong);
    EXPECT_FALSE(dlg.Result().ok);
    EXPECT_EQ(dlg.MarkedField(), c.field);
    EXPECT_NE(base(c.field), normal);
    EXPECT_EQ(description(c.field), Text(dlg, lumetra::IDC_CAL_SUMMARY));
    EXPECT_EQ(description(c.field).rfind("Please enter ", 0), 0u) << description(c.field);
    for (int id : fields) {
      if (id == c.field) continue;
      EXPECT_EQ(base(id), normal) << id;
      EXPECT_EQ(description(id), "") << id;
    }
    uikit::TypeText(dlg, c.field, c.right);
    if (c.field == lumetra::IDC_CAL_DMIN) uikit::TypeText(dlg, lumetra::IDC_CAL_DMAX, "");
    EXPECT_TRUE(dlg.Result().ok) << dlg.Result().error;
    EXPECT_EQ(dlg.MarkedField(), 0);
    EXPECT_EQ(base(c.field), normal);
    EXPECT_EQ(description(c.field), "");
  }
  // Rows left empty are no error: with one density only, nothing is marked.
  for (size_t i = 1; i < kFilm.size(); ++i) uikit::TypeText(dlg, DensityId(static_cast<int>(i)), "");
  EXPECT_FALSE(dlg.Result().ok);
  EXPECT_EQ(dlg.MarkedField(), 0);
}

TEST_F(CalibrateDialogTest, SaveRefusesBadDensitiesBeforeAskingForAFile) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  TypeDensities(dlg, kFilm);
  uikit::TypeText(dlg, DensityId(3), "abc");
  prompts.files = {dir / "never.txt"};
  uikit::Press(dlg, lumetra::IDC_CAL_SAVE);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);
  EXPECT_NE(prompts.messages[0].text.find("P-value 25 "), std::string::npos) << prompts.messages[0].text;
  EXPECT_TRUE(prompts.fileRequests.empty());
  EXPECT_FALSE(std::ifstream(dir / "never.txt").good());
}

// The rows are the patches of the target "Print target..." and lumetra-calibrate --make-target
// make, in the target's order: down the first column, then down the second, and so with Tab.
TEST_F(CalibrateDialogTest, TheRowsFollowThePrintedTarget) {
  lumetra::TargetLayout target;
  std::string error;
  ASSERT_TRUE(lumetra::MakeTargetLayout(lumetra::TargetOptions(), target, error)) << error;
  std::vector<int> printed;
  for (const lumetra::TargetPatch& p : target.patches) printed.push_back(p.p);
  EXPECT_EQ(printed, std::vector<int>(kDensityRowLevels.begin(), kDensityRowLevels.end()));

  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  std::vector<int> tabOrder;  // the rows' places among the dialog's controls
  const std::vector<QWidget*> controls = dlg.Controls();
  for (int i = 0; i < kRows; ++i) {
    SCOPED_TRACE(i);
    QWidget* row = uikit::FindControl(dlg, DensityId(i));
    ASSERT_NE(row, nullptr);
    tabOrder.push_back(static_cast<int>(std::find(controls.begin(), controls.end(), row) - controls.begin()));
    EXPECT_EQ(uikit::AccessibleName(dlg, DensityId(i)),
              "Density of P-value " + std::to_string(kDensityRowLevels[static_cast<size_t>(i)]));
    if (i % 16 != 0) {
      const QWidget* above = uikit::FindControl(dlg, DensityId(i - 1));
      EXPECT_EQ(row->x(), above->x());
      EXPECT_GT(row->y(), above->y() + above->height());
    } else if (i > 0) {
      const QWidget* left = uikit::FindControl(dlg, DensityId(i - 16));
      EXPECT_EQ(row->y(), left->y());
      EXPECT_GT(row->x(), left->x() + left->width());
    }
  }
  EXPECT_TRUE(std::is_sorted(tabOrder.begin(), tabOrder.end())) << ::testing::PrintToString(tabOrder);
}

TEST_F(CalibrateDialogTest, EveryFieldIsNamedByItsLabel) {
  CCurve curve;
  CCalibrateDlg dlg(curve);
  dlg.Create();
  EXPECT_EQ(uikit::AccessibleName(dlg, lumetra::IDC_CAL_ILLUMINATION), "Illumination L0 (cd/m\xC2\xB2):");
  EXPECT_EQ(uikit::AccessibleName(dlg, lumetra::IDC_CAL_AMBIENT), "Ambient light La (cd/m\xC2\xB2):");
  EXPECT_EQ(uikit::AccessibleName(dlg, lumetra::IDC_CAL_DMIN), "Dmin (empty: measured):");
  EXPECT_EQ(uikit::AccessibleName(dlg, lumetra::IDC_CAL_DMAX), "Dmax (empty: measured):");
  EXPECT_EQ(uikit::AccessibleName(dlg, lumetra::IDC_CAL_PLOT), "Calibration plot");
  EXPECT_EQ(uikit::AccessibleName(dlg, lumetra::IDC_CAL_NOTES), "Notes");
  // The notes list is reached with Tab where it is seen: after the deviations above it, before
  // the viewing conditions below it.
  QWidget* list = uikit::FindControl(dlg, lumetra::IDC_CAL_NOTES);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  const auto& controls = dlg.Controls();
  const auto at = [&](QWidget* w) { return std::find(controls.begin(), controls.end(), w) - controls.begin(); };
  EXPECT_LT(at(list), at(uikit::FindControl(dlg, lumetra::IDC_CAL_ILLUMINATION)));
  EXPECT_GT(at(list), at(uikit::FindControl(dlg, lumetra::IDC_CAL_SUMMARY)));
}

// Writes calibrate_dialog.png (this build folder) for looking at, and checks that the plot
// draws the response, the target and both kinds of deviation bars.
TEST_F(CalibrateDialogTest, ScreenshotShowsThePlot) {
  CCurve curve;
  curve.Name = "Gray";
  CCalibrateDlg dlg(curve);
  dlg.Create();
  // A printer with a noisy step, so that the list under the plot carries a note too.
  std::vector<std::string> noisy = kFilm;
  noisy[23] = "0.64";  // P-value 189 darker than P-value 181
  TypeDensities(dlg, noisy);
  ASSERT_TRUE(dlg.Result().ok);
  ASSERT_FALSE(dlg.Result().warnings.empty());
  EXPECT_EQ(Notes(dlg).front(), AsNote(dlg.Result().warnings[0]));
  const QImage shot = dlg.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save("calibrate_dialog.png"));

  const QImage plot = dlg.Plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto count = [&](QRgb color) {
    int n = 0;
    for (int y = 0; y < plot.height(); ++y)
      for (int x = 0; x < plot.width(); ++x) n += (plot.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(count(qRgb(0, 90, 200)), 100);    // measured points and response
  EXPECT_GT(count(qRgb(225, 115, 0)), 100);   // target
  EXPECT_GT(count(qRgb(150, 150, 150)), 50);  // deviation before
  EXPECT_GT(count(qRgb(40, 160, 60)), 20);    // deviation after
}

}  // namespace
