// The calibrated table, response and deviations against the fixtures computed separately by
// data/make_fixtures.py, the key points of the three printers, and the input checks.
#include "lumetra/calibration/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "lumetra/app/test_patterns.h"
#include "lumetra/calibration/key_points.h"
#include "lumetra/calibration/measurement_file.h"
#include "tests/support/files.h"

namespace lumetra {
namespace {

using calibration_test::Expected;
using calibration_test::ReadExpected;

// Loads the measurements of one printer and adds the density range that its expected values were
// computed for. Without the same dmin and dmax the results could not be compared.
CalibrationInput PrinterInput(const std::string& name, const Expected& expected) {
  MeasurementFile file;
  std::string error;
  // This cannot be an ASSERT, which returns without a value and so needs a void function. After a
  // failed load the test goes on, and the failure is still recorded here.
  EXPECT_TRUE(LoadMeasurementFile(kvtest::DataPath(name + ".meas"), file, error)) << error;
  CalibrationInput input = MeasurementInput(file);
  input.dmin = expected.requestDmin;
  input.dmax = expected.requestDmax;
  return input;
}

// Looks for part anywhere in each warning, so a test can name just the numbers it is about.
bool HasWarning(const CalibrationResult& r, const std::string& part) {
  return std::any_of(r.warnings.begin(), r.warnings.end(),
                     [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

// The parameter is the name that the measurement file and the expected values of a printer share.
class Printer : public ::testing::TestWithParam<const char*> {};

TEST_P(Printer, MatchesTheSeparateComputation) {
  const std::string name = GetParam();
  const Expected expected = ReadExpected(name);
  const CalibrationResult r = Calibrate(PrinterInput(name, expected));
  ASSERT_TRUE(r.ok) << r.error;

  // Densities may differ by rounding only. JND values go through the standard's formulas and get a
  // wider tolerance, and the whole-number table below must agree exactly.
  EXPECT_NEAR(r.dmin, expected.dmin, 1e-12);
  EXPECT_NEAR(r.dmax, expected.dmax, 1e-12);
  EXPECT_NEAR(r.minJnd, expected.jmin, 1e-8);
  EXPECT_NEAR(r.maxJnd, expected.jmax, 1e-8);
  for (int o = 0; o < 256; ++o) {
    EXPECT_NEAR(r.responseDensity[o], expected.response[o], 1e-12) << "output level " << o;
  }
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(r.table[i], expected.table[i]) << "input level " << i;
  }
  // The loop uses the same index for both lists, so a difference in length has to stop the test
  // here.
  ASSERT_EQ(r.steps.size(), expected.deviations.size());
  for (size_t k = 0; k < r.steps.size(); ++k) {
    EXPECT_EQ(r.steps[k].level, expected.deviations[k].level);
    EXPECT_NEAR(r.steps[k].before, expected.deviations[k].before, 1e-7) << "level " << r.steps[k].level;
    EXPECT_NEAR(r.steps[k].after, expected.deviations[k].after, 1e-7) << "level " << r.steps[k].level;
    EXPECT_EQ(r.steps[k].output, r.table[r.steps[k].level]);
  }
}

TEST_P(Printer, TableIsMonotoneAndCalibrationHelps) {
  const std::string name = GetParam();
  const CalibrationResult r = Calibrate(PrinterInput(name, ReadExpected(name)));
  ASSERT_TRUE(r.ok) << r.error;
  // A higher input level never gives a lower output, and a higher output level never prints
  // darker. Equal neighbours are allowed in both, because several inputs may share one output.
  for (int i = 1; i < 256; ++i) EXPECT_LE(r.table[i - 1], r.table[i]) << "input level " << i;
  for (int o = 1; o < 256; ++o) EXPECT_GE(r.responseDensity[o - 1], r.responseDensity[o]) << "output level " << o;
  // Both the largest and the mean deviation must shrink to less than a fifth.
  EXPECT_LT(r.maxAfter, r.maxBefore / 5);
  EXPECT_LT(r.meanAfter, r.meanBefore / 5);
  // An output step is a few JND wide here: the calibrated steps stay within about one step.
  EXPECT_LT(r.maxAfter, 3.0);
}

TEST_P(Printer, KeyPointsAreFewAndStayWithinOneLevel) {
  const std::string name = GetParam();
  const CalibrationResult r = Calibrate(PrinterInput(name, ReadExpected(name)));
  ASSERT_TRUE(r.ok) << r.error;

  // Through the curve model itself: the key points put into a curve.
  CCurve curve;
  // The name is set beforehand to show that applying the key points leaves it alone.
  curve.Name = "Gray";
  ApplyCalibrationKeyPoints(r, curve);
  EXPECT_EQ(curve.Name, "Gray");
  ASSERT_EQ(curve.KeyPoints.size(), r.keyPoints.size());
  // Key points use the curve's y, which is 255 minus the output. For the linear printer, with
  // outputs 0 and 255 at the ends, they are (0, 255) and (255, 0).
  EXPECT_EQ(curve.KeyPoints.front(), (CurvePoint{0, 255 - r.table[0]}));
  EXPECT_EQ(curve.KeyPoints.back(), (CurvePoint{255, 255 - r.table[255]}));
  // The few key points only approximate the table, so one level of difference is allowed. The
  // curve from MakeCalibratedCurve further down gets no such allowance.
  for (int i = 0; i < 256; ++i) {
    const int output = 255 - curve.Table[static_cast<size_t>(i)].y;
    EXPECT_LE(std::abs(output - r.table[i]), 1) << "input level " << i;
  }
  EXPECT_LE(r.keyPoints.size(), 16u);
  std::cout << "[ key points ] " << name << ": " << r.keyPoints.size() << "\n";
  RecordProperty("key_points", static_cast<int>(r.keyPoints.size()));

  // The graduation curve holds the exact table and the same key points.
  const CCurve exact = MakeCalibratedCurve(r);
  EXPECT_EQ(exact.KeyPoints.size(), r.keyPoints.size());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(255 - exact.Table[static_cast<size_t>(i)].y, r.table[i]);
}

// Each TEST_P above runs once per name, which makes nine tests. A further printer needs its name
// here and its files among the fixtures.
INSTANTIATE_TEST_SUITE_P(ThreePrinters, Printer, ::testing::Values("linear", "curved", "noisy"));

TEST(Calibration, NoiseIsReportedAndSmoothed) {
  const CalibrationResult r = Calibrate(PrinterInput("noisy", ReadExpected("noisy")));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(HasWarning(r, "at level 51 to 2.191 at level 77")) << ::testing::PrintToString(r.warnings);
  EXPECT_TRUE(HasWarning(r, "at level 179 to 0.900 at level 204"));
  EXPECT_TRUE(HasWarning(r, "level 128 was measured 2 times"));
  EXPECT_TRUE(HasWarning(r, "Dmax 3.500 is beyond what the printer reaches"));
  // The count makes sure that the four warnings above are all there are.
  EXPECT_EQ(r.warnings.size(), 4u);
  // The report keeps the measured (noisy) densities.
  EXPECT_DOUBLE_EQ(r.steps[4].density, 2.1913);
  // Step 6 is level 128, the one measured twice, and holds the mean of its two readings, 1.3896.
  EXPECT_NEAR(r.steps[6].density, (1.3596 + 1.4196) / 2, 1e-12);
}

TEST(Calibration, LinearPrinterGivesNoWarnings) {
  const CalibrationResult r = Calibrate(PrinterInput("linear", ReadExpected("linear")));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.warnings.empty()) << ::testing::PrintToString(r.warnings);
  EXPECT_EQ(r.table[0], 0);
  EXPECT_EQ(r.table[255], 255);
  // Level 0 already prints at Dmax without calibration, so it starts on the target.
  EXPECT_DOUBLE_EQ(r.steps.front().before, 0.0);
  // Luminance is La + L0 x 10^-D: with Dmax 3.0 that is 10 + 2000 x 0.001 = 12.
  EXPECT_NEAR(r.minLuminance, 12.0, 1e-12);
  EXPECT_NEAR(r.maxLuminance, HardcopyLuminance(0.15, 2000, 10), 1e-9);
}

TEST(Calibration, RequestedDensitiesAreHeldToThePrinter) {
  CalibrationInput input;
  input.steps = {{0, 2.8}, {128, 1.4}, {255, 0.2}};
  input.dmin = 0.05;  // lighter than the printer can print
  input.dmax = 2.5;   // within reach
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  // The printer's lightest density is 0.2, so the requested 0.05 is raised to it. The requested
  // 2.5 is less than the 2.8 it reaches and stays.
  EXPECT_DOUBLE_EQ(r.dmin, 0.2);
  EXPECT_DOUBLE_EQ(r.dmax, 2.5);
  EXPECT_TRUE(HasWarning(r, "Dmin 0.050 is beyond what the printer reaches: 0.200 is used"));
  // Input 0 goes to the output whose density is nearest 2.5, not to the darkest output.
  EXPECT_GT(r.table[0], 0);
  // From level 0 to 128 the density falls by 1.4, about 0.011 per level on average, so 0.02 allows
  // less than two output levels.
  EXPECT_NEAR(r.responseDensity[r.table[0]], 2.5, 0.02);
  EXPECT_EQ(r.table[255], 255);
}

TEST(Calibration, OutputsStayWithinTheMeasuredLevels) {
  CalibrationInput input;
  input.steps = {{200, 0.3}, {20, 2.6}, {110, 1.2}};  // any order
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  // The steps are given out of order, so the limits have to come from the smallest and largest
  // level and not from the first and last entry.
  EXPECT_EQ(r.lowLevel, 20);
  EXPECT_EQ(r.highLevel, 200);
  // The table's ends are the outermost measured levels: an output below 20 or above 200 would rest
  // on no measurement.
  EXPECT_EQ(r.table[0], 20);
  EXPECT_EQ(r.table[255], 200);
  EXPECT_TRUE(HasWarning(r, "the measured levels run from 20 to 200 only"));
  // Outside the measured levels the response is held at its end values.
  EXPECT_DOUBLE_EQ(r.responseDensity[0], 2.6);
  EXPECT_DOUBLE_EQ(r.responseDensity[255], 0.3);
}

TEST(Calibration, PooledNoiseKeepsTheResponseFalling) {
  CalibrationInput input;
  // 100 and 150 (measured twice) rise: pooled to one knot of density (1.4 + 2 * 1.6) / 3 at
  // the weighted level (100 + 2 * 150) / 3.
  input.steps = {{0, 3.0}, {100, 1.4}, {150, 1.6}, {255, 0.1}, {150, 1.6}};
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  // Five readings give four levels, and pooling 100 with 150 leaves three knots: level 0, the
  // pooled one and level 255.
  ASSERT_EQ(r.responseKnots.size(), 3u);
  EXPECT_DOUBLE_EQ(r.responseKnots[1].first, 400.0 / 3.0);
  EXPECT_DOUBLE_EQ(r.responseKnots[1].second, 4.6 / 3.0);
  // Strictly falling, unlike the check on the three printers: the pooled run is a single knot on
  // the way from 3.0 over 1.533 to 0.1, not a flat stretch.
  for (int o = 1; o < 256; ++o) EXPECT_LT(r.responseDensity[o], r.responseDensity[o - 1]) << "output " << o;
  // No output range is left out of the table through the pooled run (a plateau there would
  // make the table jump over it).
  for (int i = 1; i < 256; ++i) {
    // Only neighbours whose outputs both lie in 90 to 160 are checked. That range encloses the
    // pooled levels 100 and 150.
    if (r.table[i - 1] >= 90 && r.table[i] <= 160) {
      EXPECT_LE(r.table[i] - r.table[i - 1], 2) << "input " << i;
    }
  }
}

TEST(Calibration, PooledNoiseAtTheEndsKeepsTheMeasuredRange) {
  CalibrationInput input;
  // The density rises at both ends, from 2.5 to 2.7 and from 0.1 to 0.2. Each pair is pooled to
  // its mean, 2.6 and 0.15.
  input.steps = {{0, 2.5}, {10, 2.7}, {128, 1.3}, {245, 0.1}, {255, 0.2}};
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.responseKnots.size(), 3u);
  // The pooled end knots sit at levels 0 and 255 and not at the mean levels 5 and 250, so the
  // response still spans all that was measured.
  EXPECT_EQ(r.responseKnots.front(), (std::pair<double, double>{0.0, 2.6}));
  // The pair is compared exactly. In doubles 0.1 + 0.2 is slightly more than 0.3, and half of it
  // is this value.
  EXPECT_EQ(r.responseKnots.back(), (std::pair<double, double>{255.0, 0.15000000000000002}));
  // The printer's reach is taken from the pooled response, so the single reading of 2.7 does not
  // count as Dmax.
  EXPECT_DOUBLE_EQ(r.measuredDmax, 2.6);
  EXPECT_EQ(r.table[0], 0);
  EXPECT_EQ(r.table[255], 255);
}

TEST(Calibration, BadInputIsRefused) {
  // NaN is false in every ordering comparison, so a test for a density below 0 would not be enough
  // to refuse it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    CalibrationInput input;
    const char* message;
  };
  // The default light is one that the standard's range allows, so a case that changes only the
  // steps fails because of them.
  auto input = [](std::vector<MeasuredStep> steps, double l0 = 2000, double la = 10) {
    CalibrationInput in;
    in.steps = std::move(steps);
    in.illumination = l0;
    in.ambient = la;
    return in;
  };
  CalibrationInput swapped = input({{0, 3.0}, {255, 0.1}});
  swapped.dmin = 2.0;
  swapped.dmax = 1.0;
  CalibrationInput negativeRequest = input({{0, 3.0}, {255, 0.1}});
  negativeRequest.dmin = -0.1;
  // The two range cases follow from La + L0 x 10^-D: "too bright" reaches 10 + 5000 = 5010 cd/m2
  // at density 0, and "too dark" gets down to 0 + 2000 x 10^-5 = 0.02 cd/m2 at density 5.
  const Case cases[] = {
      {"no steps", input({}), "at least two different levels"},
      {"one level twice", input({{128, 1.0}, {128, 1.1}}), "at least two different levels"},
      {"level above 255", input({{0, 3.0}, {256, 0.1}}), "level 256 lies outside 0..255"},
      {"negative level", input({{-1, 3.0}, {255, 0.1}}), "level -1 lies outside 0..255"},
      {"density no number", input({{0, nan}, {255, 0.1}}), "density of level 0 must be a number"},
      {"negative density", input({{0, 3.0}, {255, -0.1}}), "density of level 255 must be a number, 0 or more"},
      {"density no film reaches", input({{124, 145.5694}, {255, 0.1}}),
       "the density 145.569 of level 124 is more than film or paper reaches (at most 5)"},
      {"density rises", input({{0, 0.2}, {255, 3.0}}), "level 0 must print darkest"},
      {"flat", input({{0, 1.0}, {255, 1.0}}), "level 0 must print darkest"},
      {"no illumination", input({{0, 3.0}, {255, 0.1}}, 0.0), "illumination L0 must be a positive number"},
      {"negative ambient", input({{0, 3.0}, {255, 0.1}}, 2000, -1), "ambient light La"},
      {"too bright", input({{0, 3.0}, {255, 0.0}}, 5000, 10), "leave the standard's range"},
      {"too dark", input({{0, 5.0}, {255, 0.1}}, 2000, 0), "leave the standard's range"},
      {"Dmin above Dmax", swapped, "Dmin 2.000 must be below Dmax 1.000"},
      {"negative request", negativeRequest, "requested density"},
  };
  for (const Case& c : cases) {
    const CalibrationResult r = Calibrate(c.input);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    CCurve curve;
    // Applying a failed result must leave the curve as it was, so a refused calibration cannot
    // damage a curve in use.
    const std::vector<CurvePoint> before = curve.KeyPoints;
    ApplyCalibrationKeyPoints(r, curve);
    EXPECT_EQ(curve.KeyPoints, before) << c.what;
  }
}

// A level measured more than once counts with the mean of its densities; the warning says how
// far its measurements lie apart, so that a mistyped one shows.
TEST(Calibration, RepeatedLevelsAreAveragedAndNamed) {
  CalibrationInput input;
  input.steps = {{0, 3.0}, {128, 1.0}, {255, 0.1}, {128, 1.4}, {0, 3.0}};
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.steps.size(), 3u);
  EXPECT_DOUBLE_EQ(r.steps[1].density, 1.2);
  // The list is compared whole and in order. Warnings go by level and not by input: 128 is
  // repeated before 0 is, yet level 0 comes first. Level 0 has two equal readings and so gets no
  // range in brackets.
  EXPECT_EQ(r.warnings, (std::vector<std::string>{
                            "level 0 was measured 2 times: the mean density 3.000 is used",
                            "level 128 was measured 2 times: the mean density 1.200 is used (measured 1.000 to 1.400)"}));
}

// Where Dmax and Dmin lie close together the target spans a fraction of a JND, its luminances
// differ by rounding only, and the table once followed that rounding down and up.
TEST(Calibration, ANarrowDensityRangeStillGivesATableThatNeverFalls) {
  // The smallest span is near the limit of a double: close to 3.9 neighbouring values lie about
  // 4.4e-16 apart, so 1e-14 leaves only some 22 of them between Dmax and Dmin.
  for (double span : {1e-4, 1e-6, 1e-8, 1e-10, 1e-12, 1e-14}) {
    for (double dmax : {0.25, 1.0, 2.2, 3.9}) {
      SCOPED_TRACE("Dmax " + std::to_string(dmax) + ", span " + std::to_string(span));
      CalibrationInput input;
      // The densities still fall from level to level, so the input is valid and Calibrate has to
      // accept it.
      input.steps = {{0, dmax}, {100, dmax - span / 3}, {255, dmax - span}};
      const CalibrationResult r = Calibrate(input);
      ASSERT_TRUE(r.ok) << r.error;
      for (int i = 1; i < 256; ++i) {
        ASSERT_LE(r.table[i - 1], r.table[i]) << "input level " << i;
        ASSERT_LE(r.targetLuminance[i - 1], r.targetLuminance[i]) << "input level " << i;
      }
    }
  }
}

// Files of every kind the reader accepts, generated: levels in any order and repeated, densities
// from 0 to 5 (near-equal ones too), lum and amb from very dim to very bright. Whatever
// Calibrate makes of them, its table never falls, stays within the measured levels, its key
// points stay within one level of it, and the graduation curve written from it keeps the tone.
TEST(Calibration, EveryAcceptedFileGivesAToneThatNeverReverses) {
  // The seed is fixed so that a failure can be repeated. The standard fixes this generator's
  // sequence but not how the distributions use it, so the counts at the end are checked against
  // lower limits and not exact values.
  std::mt19937 rng(25);
  std::uniform_int_distribution<int> level(0, 255);
  std::uniform_int_distribution<int> pairs(2, 30);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int accepted = 0;
  int calibrated = 0;
  for (int file = 0; file < 1000; ++file) {
    std::ostringstream text;
    // 17 digits bring a double back unchanged. With the default of 6, the nearly flat files, whose
    // densities differ by 1e-9 at most, would be written as completely flat.
    text.precision(17);
    text << "max 255\n";
    // Spread evenly over the powers: 10 x 500^u runs from 10 to 5000 with 224 in the middle, so
    // dim light boxes are as frequent as bright ones. About three files in ten have no such line.
    if (unit(rng) < 0.7) text << "lum " << 10.0 * std::pow(500.0, unit(rng)) << "\n";
    if (unit(rng) < 0.7) text << "amb " << (unit(rng) < 0.2 ? 0.0 : 50.0 * unit(rng)) << "\n";
    const double base = 5.0 * unit(rng);
    const bool nearlyFlat = unit(rng) < 0.2;
    const int n = pairs(rng);
    for (int k = 0; k < n; ++k) {
      // About one pair in five is put at 253, 254 or 255, so that repeated and neighbouring levels
      // at the light end are common.
      const int l = unit(rng) < 0.2 && k > 0 ? 255 - level(rng) % 3 : level(rng);
      // The usual density has an upper limit that falls from 5 at level 0 to 0.75 at level 255,
      // with anything below it possible: the files tend to get lighter but are full of rises.
      double d = nearlyFlat ? base - (l / 255.0) * 1e-9 * unit(rng) : 5.0 * unit(rng) * (1.0 - l / 300.0);
      if (unit(rng) < 0.01) d = 5.0 + unit(rng);  // refused by the reader
      // A nearly flat file whose base is close to 0 could otherwise get a negative density.
      text << l << " " << std::max(0.0, d) << "\n";
    }
    MeasurementFile measurements;
    std::string error;
    // Refused files are skipped here and failed calibrations below, for instance where the density
    // does not fall from the lowest to the highest level. Only what is calibrated has to keep the
    // rules.
    if (!ParseMeasurementText(text.str(), measurements, error)) continue;
    ++accepted;
    const CalibrationResult r = Calibrate(MeasurementInput(measurements));
    if (!r.ok) continue;
    ++calibrated;
    // A failure prints the whole generated file, which can then be calibrated on its own.
    SCOPED_TRACE(text.str());
    // Two curves are checked: this one is rebuilt from the key points alone and may be one level
    // off, the other is the one that gets written.
    const LevelTable curve = CurveOutputLevels(r.keyPoints);
    const CCurve written = MakeCalibratedCurve(r);
    for (int i = 0; i < 256; ++i) {
      ASSERT_GE(r.table[i], r.lowLevel) << "input level " << i;
      ASSERT_LE(r.table[i], r.highLevel) << "input level " << i;
      ASSERT_LE(std::abs(curve[i] - r.table[i]), 1) << "input level " << i;
      if (i > 0) {
        ASSERT_LE(r.table[i - 1], r.table[i]) << "input level " << i;
        // y is 255 minus the output, so it must not rise where the output must not fall.
        ASSERT_GE(written.Table[i - 1].y, written.Table[i].y) << "input level " << i;
      }
    }
  }
  // The generator must reach the calibration often enough to mean something.
  EXPECT_GT(accepted, 500);
  EXPECT_GT(calibrated, 350);
  std::cout << "[ generated ] " << accepted << " files accepted, " << calibrated << " calibrated\n";
}

TEST(Calibration, StepLevelsAreTheGrayPatternsSteps) {
  // A step that the gray pattern does not contain could not be measured on its print.
  for (int level : kCalibrationStepLevels) {
    EXPECT_NE(std::find(kGrayPatternLevels.begin(), kGrayPatternLevels.end(), level), kGrayPatternLevels.end())
        << level;
  }
  for (int percent = 0; percent <= 100; percent += 10) {
    // Adding 50 before the whole-number division rounds halves up: 10 % gives 2600 / 100 = 26 for
    // 25.5, and 50 % gives 12800 / 100 = 128 for 127.5.
    const int level = (percent * 255 + 50) / 100;  // round(percent x 2.55)
    EXPECT_NE(std::find(kCalibrationStepLevels.begin(), kCalibrationStepLevels.end(), level),
              kCalibrationStepLevels.end())
        << percent << " %";
  }
}

TEST(Calibration, ReportListsRangesAndEveryStep) {
  const CalibrationResult r = Calibrate(PrinterInput("linear", ReadExpected("linear")));
  ASSERT_TRUE(r.ok);
  const std::string report = FormatCalibrationReport(r);
  EXPECT_NE(report.find("Density:   Dmax 3.000 to Dmin 0.150"), std::string::npos) << report;
  EXPECT_NE(report.find("Luminance: 12.000 to "), std::string::npos) << report;
  EXPECT_NE(report.find("JND index: "), std::string::npos);
  EXPECT_NE(report.find("Before calibration: max "), std::string::npos);
  EXPECT_NE(report.find("After calibration (predicted): max "), std::string::npos);
  EXPECT_NE(report.find("Key points: " + std::to_string(r.keyPoints.size()) + "\n"), std::string::npos);
  for (const StepDeviation& d : r.steps) {
    char line[64];
    // The line break in front ties the match to the start of a line, and the fixed widths check
    // the columns as well as the numbers.
    std::snprintf(line, sizeof line, "\n  %5d  %7.3f", d.level, d.density);
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace lumetra
