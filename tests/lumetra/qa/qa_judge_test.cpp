// Judging acceptance and constancy tests on simulated printers: the steps tracked from the
// baseline, a table of constancy tests (a printer unchanged, its lightest step, its mid density,
// its contrast moved within and beyond their tolerances, one that stops conforming), the
// tolerances of a printer, and what cannot be judged.
#include "lumetra/qa/qa_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/lumetra/calibration/simulated_printer.h"

namespace lumetra::qa {
namespace {

// Calls the judging functions directly on simulated densities, with no database. Accepted turns a
// set of steps into a baseline, ChooseTrackedSteps picks the levels to follow in it, and Judge
// compares a new measurement with them and with the standard. Two kinds of failure must be kept
// apart: Judge returns false with an error when the input cannot be judged, and returns true with
// passed unset when it was judged and failed.
const std::vector<int> kLevels(kConformanceLevels.begin(), kConformanceLevels.end());

// A printer on the standard from Dmax 3.0 to Dmin 0.20, measured at the 32 P-values.
std::vector<MeasuredStep> Standard(double noise = 0.0, std::uint32_t seed = 1) {
  return simprinter::Measure(simprinter::OnTheStandard(3.0, 0.2), kLevels, noise, seed, true);
}

// Marked as passed by hand, without verdicts, which Judge does not need from a baseline. The id 7
// has no meaning beyond being recognised later as baselineId.
Record Accepted(const std::vector<MeasuredStep>& steps) {
  Record r;
  r.id = 7;
  r.kind = eKind::Acceptance;
  r.steps = steps;
  r.passed = true;
  return r;
}

// The density of the step at level in steps.
double At(const std::vector<MeasuredStep>& steps, int level) {
  for (const MeasuredStep& s : steps)
    if (s.level == level) return s.density;
  // No density used here is negative, so -1 marks a level that is not in steps.
  return -1;
}

TEST(QaJudge, AnAcceptanceTestPassesWhenItConforms) {
  Verdicts v;
  std::string error;
  // An acceptance test is held against the standard alone, so it may go without a baseline. It
  // yields no tracked checks and no baseline id.
  ASSERT_TRUE(Judge(eKind::Acceptance, Standard(0.003), 2000, 10, Tolerances(), nullptr, v, error)) << error;
  EXPECT_TRUE(v.passed);
  EXPECT_TRUE(v.conformance.judged && v.conformance.conforms);
  // The 32 steps have 31 intervals between neighbours.
  EXPECT_EQ(v.conformance.intervals, 31u);
  EXPECT_TRUE(v.checks.empty());
  EXPECT_FALSE(v.baselineId);

  const std::vector<MeasuredStep> equal = simprinter::Measure(simprinter::EqualDensitySteps(3.0, 0.2), kLevels);
  ASSERT_TRUE(Judge(eKind::Acceptance, equal, 2000, 10, Tolerances(), nullptr, v, error)) << error;
  EXPECT_FALSE(v.passed);
  EXPECT_FALSE(v.conformance.conforms);
  EXPECT_EQ(v.conformance.worstFrom, 0);
  EXPECT_EQ(v.conformance.worstTo, 8);

  // Level 0 lighter than 255 cannot conform: recorded as failing, not refused.
  ASSERT_TRUE(Judge(eKind::Acceptance, {{0, 0.2}, {255, 3.0}}, 2000, 10, Tolerances(), nullptr, v, error)) << error;
  EXPECT_FALSE(v.passed);
  // Judge returned true here, so a caller must look at judged and error in the conformance to
  // learn why the test failed.
  EXPECT_FALSE(v.conformance.judged);
  EXPECT_NE(v.conformance.error.find("level 0 must print darkest"), std::string::npos);
}

TEST(QaJudge, TheTrackedStepsAreChosenFromTheBaseline) {
  const std::vector<MeasuredStep> baseline = Standard();
  TrackedSteps steps;
  std::string error;
  ASSERT_TRUE(ChooseTrackedSteps(baseline, Tolerances(), steps, error)) << error;
  EXPECT_EQ(steps.light, 255);
  // Found by looking at every step: the nearest density to 1.20, to 2.20, and to 0.45 not below.
  int mid = -1, high = -1, low = -1;
  for (const MeasuredStep& s : baseline) {
    // The comparison is strict, so of two steps equally near the first one in the list is kept.
    // The test for a negative value comes first and takes the first step as it is, before any
    // level is known to look up.
    if (mid < 0 || std::fabs(s.density - kMidDensity) < std::fabs(At(baseline, mid) - kMidDensity)) mid = s.level;
    if (high < 0 || std::fabs(s.density - kHighDensity) < std::fabs(At(baseline, high) - kHighDensity)) high = s.level;
    // Only steps at or above the limit take part, and the least dense of them wins. A step just
    // below 0.45 loses even if it is nearer.
    if (s.density >= kLowDensity && (low < 0 || s.density < At(baseline, low))) low = s.level;
  }
  EXPECT_EQ(steps.mid, mid);
  EXPECT_EQ(steps.high, high);
  EXPECT_EQ(steps.low, low);
  // Low levels print dark, so the order of levels is the reverse of the order of densities.
  EXPECT_LT(steps.high, steps.mid);
  EXPECT_LT(steps.mid, steps.low);

  // Set levels win; one the baseline lacks is refused.
  Tolerances t;
  t.midLevel = 132;
  t.lowLevel = 222;
  ASSERT_TRUE(ChooseTrackedSteps(baseline, t, steps, error)) << error;
  EXPECT_EQ(steps.mid, 132);
  EXPECT_EQ(steps.low, 222);
  // Level 13 is not among the measured levels, and no nearby step is taken in its place.
  t.highLevel = 13;
  EXPECT_FALSE(ChooseTrackedSteps(baseline, t, steps, error));
  EXPECT_EQ(error, "the high-density step, level 13, is not in the baseline");
}

TEST(QaJudge, ConstancyTestsAgainstTheBaseline) {
  const std::vector<MeasuredStep> base = Standard(0.002, 3);
  const Record baseline = Accepted(base);
  TrackedSteps tracked;
  std::string error;
  ASSERT_TRUE(ChooseTrackedSteps(base, Tolerances(), tracked, error));

  // Each case changes the baseline's densities; expected: passed and which checks fail.
  using Change = std::function<double(int level, double density)>;
  // With the default tolerances 0.05, 0.15 and 0.15, a shift of 0.07 fails the lightest step
  // alone, as a difference does not feel a shift. Contrast 20 % higher leaves 0.2 where it is,
  // moves a mid density of 1.2 to 1.4 and widens a difference of 1.75 to 2.10, so the last two
  // checks fail. Contrast 4 % lower moves them by 0.04 and 0.07 and passes. The mid case spares
  // the high and low steps themselves, so their difference stays.
  const struct {
    const char* what;
    Change change;
    bool passed;
    std::vector<bool> within;  // light, mid, difference
  } cases[] = {
      {"unchanged, measured again", [](int, double d) { return d + 0.003; }, true, {true, true, true}},
      {"base and fog up 0.04", [](int, double d) { return d + 0.04; }, true, {true, true, true}},
      {"base and fog up 0.07", [](int, double d) { return d + 0.07; }, false, {false, true, true}},
      {"mid densities up 0.2", [&](int level, double d) { return level > tracked.high && level < tracked.low ? d + 0.2 : d; },
       false, {true, false, true}},
      {"contrast 20 % higher", [](int, double d) { return 0.2 + (d - 0.2) * 1.2; }, false, {true, false, false}},
      {"contrast 4 % lower", [](int, double d) { return 0.2 + (d - 0.2) * 0.96; }, true, {true, true, true}},
  };
  for (const auto& c : cases) {
    std::vector<MeasuredStep> now = base;
    for (MeasuredStep& s : now) s.density = c.change(s.level, s.density);
    Verdicts v;
    ASSERT_TRUE(Judge(eKind::Constancy, now, 2000, 10, Tolerances(), &baseline, v, error)) << c.what << ": " << error;
    EXPECT_EQ(v.passed, c.passed) << c.what;
    ASSERT_EQ(v.checks.size(), 3u);
    EXPECT_EQ(v.baselineId, 7);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(v.checks[i].within, c.within[i]) << c.what << ": " << v.checks[i].name;
    EXPECT_EQ(v.checks[0].level, tracked.light);
    // The deviation is signed: the density now minus that of the baseline.
    EXPECT_NEAR(v.checks[0].deviation, c.change(tracked.light, At(base, tracked.light)) - At(base, tracked.light), 1e-12);
    EXPECT_EQ(v.checks[2].lowLevel, tracked.low);
    EXPECT_TRUE(v.conformance.judged) << c.what;
  }

  // Densities that stay within their tolerances but no longer conform fail on the conformance.
  std::vector<MeasuredStep> bent = base;
  // The lightest step is untouched and 0.06 is below the 0.15 of the other two checks. The
  // interval from 0 to 8 grows by 0.06 and the one after 16 shrinks by as much, while the one
  // between 8 and 16 keeps its size, so the curve leaves the standard where no check looks.
  for (MeasuredStep& s : bent) {
    if (s.level == 8 || s.level == 16) s.density -= 0.06;
  }
  Verdicts v;
  ASSERT_TRUE(Judge(eKind::Constancy, bent, 2000, 10, Tolerances(), &baseline, v, error)) << error;
  EXPECT_TRUE(v.checks[0].within && v.checks[1].within && v.checks[2].within);
  EXPECT_FALSE(v.conformance.conforms);
  EXPECT_FALSE(v.passed);
  Record r;
  r.verdicts = v;
  r.passed = false;
  // rfind from position 0 asks whether the text begins this way; the rest depends on the noise.
  EXPECT_EQ(VerdictText(r).rfind("FAIL: does not conform (worst ", 0), 0u) << VerdictText(r);
}

TEST(QaJudge, APrintersTolerancesDecide) {
  const std::vector<MeasuredStep> base = Standard();
  const Record baseline = Accepted(base);
  std::vector<MeasuredStep> now = base;
  // The same 0.07 fails at the default tolerance of 0.05 in the table of the test before; here
  // 0.08 is allowed.
  for (MeasuredStep& s : now) s.density += 0.07;
  Tolerances wide;
  wide.light = 0.08;
  Verdicts v;
  std::string error;
  ASSERT_TRUE(Judge(eKind::Constancy, now, 2000, 10, wide, &baseline, v, error)) << error;
  EXPECT_TRUE(v.passed);
  EXPECT_DOUBLE_EQ(v.checks[0].tolerance, 0.08);

  const struct {
    Tolerances t;
    const char* error;
  } bad[] = {{[] { Tolerances t; t.light = 0; return t; }(), "the tolerance of the lightest step must be a number above 0 and at most 5"},
             {[] { Tolerances t; t.conformance = -0.1; return t; }(), "the conformance tolerance must be a number above 0 and at most 10 (1000 %)"},
             {[] { Tolerances t; t.midLevel = 300; return t; }(), "level 300 lies outside 0..255"},
             {[] { Tolerances t; t.highLevel = 40; t.lowLevel = 40; return t; }(), "the density difference needs two different steps"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(CheckTolerances(b.t, error));
    EXPECT_EQ(error, b.error);
    // Judge checks the tolerances itself, so bad ones are refused even for densities that conform,
    // and also when a caller did not run CheckTolerances first.
    EXPECT_FALSE(Judge(eKind::Acceptance, base, 2000, 10, b.t, nullptr, v, error));
  }
}

TEST(QaJudge, WhatCannotBeJudgedIsRefused) {
  const std::vector<MeasuredStep> base = Standard();
  const Record baseline = Accepted(base);
  Verdicts v;
  std::string error;
  EXPECT_FALSE(Judge(eKind::Constancy, base, 2000, 10, Tolerances(), nullptr, v, error));
  EXPECT_EQ(error.rfind("there is no acceptance test that passed", 0), 0u) << error;

  // The constancy test must measure the tracked steps.
  std::vector<MeasuredStep> partial;
  for (const MeasuredStep& s : base)
    if (s.level != 255) partial.push_back(s);
  EXPECT_FALSE(Judge(eKind::Constancy, partial, 2000, 10, Tolerances(), &baseline, v, error));
  // Level 255 is the lightest step and so is tracked. A missing step is refused rather than passed
  // over, since a check left out would look like one that passed.
  EXPECT_EQ(error, "level 255, a step tracked against the baseline, is not measured");

  EXPECT_FALSE(Judge(eKind::Acceptance, {{0, 3.0}, {255, 6.0}}, 2000, 10, Tolerances(), nullptr, v, error));
  EXPECT_EQ(error, "the density 6.000 of level 255 is more than film or paper reaches (at most 5)");
  // One step has no interval to judge, so this is refused, unlike the reversed pair of steps in
  // the acceptance test, which is judged as failing.
  EXPECT_FALSE(Judge(eKind::Acceptance, {{0, 3.0}}, 2000, 10, Tolerances(), nullptr, v, error));
}

TEST(QaJudge, VerdictsKeepEverythingThroughJson) {
  const Record baseline = Accepted(Standard());
  std::vector<MeasuredStep> now = Standard(0.01, 5);
  Verdicts v;
  std::string error;
  ASSERT_TRUE(Judge(eKind::Constancy, now, 1800, 12, Tolerances(), &baseline, v, error)) << error;
  Verdicts back;
  // Written out as text and parsed again, so the numbers must also survive being printed.
  ASSERT_TRUE(VerdictsFromJson(nlohmann::json::parse(VerdictsJson(v).dump()), back));
  EXPECT_EQ(VerdictsJson(back), VerdictsJson(v));
  EXPECT_EQ(back.checks.size(), 3u);
  EXPECT_EQ(back.baselineId, 7);
  // Valid JSON that lacks most of the fields is reported by the return value.
  EXPECT_FALSE(VerdictsFromJson(nlohmann::json::parse("{\"passed\": true}"), back));
}

TEST(QaJudge, PrinterNamesAreAeTitles) {
  const struct {
    const char* text;
    const char* trimmed;  // nullptr: refused
  } cases[] = {{"PRINTER1", "PRINTER1"}, {"  FILM PRINT 2 ", "FILM PRINT 2"}, {"", nullptr},         {"   ", nullptr},
               {"A23456789ABCDEF01", nullptr}, {"BACK\\SLASH", nullptr}, {"TAB\tS", nullptr}, {"\xC3\x84RZTE", nullptr}};
  // Spaces at the ends go and those inside stay. Refused are a name with nothing left after
  // trimming, one of 17 characters where an AE title has at most 16, the backslash, a control
  // character and bytes outside ASCII.
  for (const auto& c : cases) {
    std::string trimmed, error;
    EXPECT_EQ(CheckPrinterName(c.text, trimmed, error), c.trimmed != nullptr) << c.text;
    if (c.trimmed) {
      EXPECT_EQ(trimmed, c.trimmed);
    }
  }
}

}  // namespace
}  // namespace lumetra::qa
