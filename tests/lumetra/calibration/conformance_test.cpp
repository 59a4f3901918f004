// Conformance to the grayscale standard on printers simulated from its formulas: a printer on
// the standard conforms (also measured with a densitometer's noise), one laying density down in
// equal steps does not and its worst interval is named; the tolerance decides; any set of
// levels can be judged; what cannot be judged is refused. And lumetra-calibrate --conformance
// run as a process: exit status, report and JSON.
#include "lumetra/calibration/conformance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumetra/calibration/measurement_file.h"
#include "platform/run_program.h"
#include "simulated_printer.h"
#include "tests/support/files.h"
#include "tests/lumetra/calibration/calibrate_run.h"
#include "tests/support/temp_dir.h"

namespace lumetra {
namespace {

const std::vector<int> kStandardLevels(kConformanceLevels.begin(), kConformanceLevels.end());

ConformanceInput Judging(const std::vector<MeasuredStep>& steps, double tolerance = kDefaultConformanceTolerance) {
  ConformanceInput input;
  input.steps = steps;
  input.levels = kStandardLevels;
  input.tolerance = tolerance;
  return input;
}

// A printer whose JND index follows the standard's line bent by the power g: off the standard
// by an amount that grows with g (about 29 % in the darkest interval for g = 1.1).
simprinter::Response BentPrinter(double g) {
  const double j0 = GsdfJndIndex(HardcopyLuminance(3.0, kDefaultIllumination, kDefaultAmbient));
  const double j1 = GsdfJndIndex(HardcopyLuminance(0.2, kDefaultIllumination, kDefaultAmbient));
  return [=](double level) {
    const double j = j0 + (j1 - j0) * std::pow(level / 255.0, g);
    return HardcopyDensity(GsdfLuminance(j), kDefaultIllumination, kDefaultAmbient);
  };
}

TEST(Conformance, TheStandardPatternHas32LevelsEvenlySpaced) {
  for (size_t i = 0; i < kConformanceLevels.size(); ++i) {
    EXPECT_EQ(kConformanceLevels[i], static_cast<int>(std::lround(i * 255.0 / 31.0))) << i;
  }
}

TEST(Conformance, APrinterOnTheStandardConforms) {
  const simprinter::Response printer = simprinter::OnTheStandard(3.0, 0.2);

  // Measured exactly: every interval has the mean JNDs per step, every level lies on the line.
  const ConformanceResult exact = JudgeConformance(Judging(simprinter::Measure(printer, kStandardLevels)));
  ASSERT_TRUE(exact.ok) << exact.error;
  EXPECT_TRUE(exact.conforms);
  ASSERT_EQ(exact.intervals.size(), 31u);
  EXPECT_EQ(exact.levels.size(), 32u);
  for (const ConformanceInterval& i : exact.intervals) EXPECT_NEAR(i.relative, 0.0, 1e-9) << i.from;
  for (const ConformanceLevel& l : exact.levels) EXPECT_NEAR(l.deviation, 0.0, 1e-8) << l.level;
  const double expectedPerStep = (exact.levels.back().jnd - exact.levels.front().jnd) / 255.0;
  EXPECT_NEAR(exact.meanJndPerStep, expectedPerStep, 1e-9);

  // Read on a densitometer to 0.001 with +-0.004 of noise: still within the default 20 %.
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const ConformanceResult r =
        JudgeConformance(Judging(simprinter::Measure(printer, kStandardLevels, 0.004, seed, true)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.conforms) << "seed " << seed << ": " << ConformanceVerdict(r);
  }
  // With +-0.02 the light end, where a little density is many JND, is judged out: the verdict is
  // only as good as the measurement.
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const ConformanceResult r =
        JudgeConformance(Judging(simprinter::Measure(printer, kStandardLevels, 0.02, seed, true)));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.conforms) << "seed " << seed;
  }
}

TEST(Conformance, EqualDensityStepsDoNotConformAndTheWorstIntervalIsNamed) {
  const ConformanceResult r =
      JudgeConformance(Judging(simprinter::Measure(simprinter::EqualDensitySteps(3.0, 0.2), kStandardLevels)));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.conforms);
  // The darkest interval, where the ambient light swallows the density steps, gets the fewest
  // JND; the lightest the most.
  const ConformanceInterval& worst = r.intervals[r.worst];
  EXPECT_EQ(worst.from, 0);
  EXPECT_EQ(worst.to, 8);
  EXPECT_LT(worst.relative, -0.5);
  EXPECT_GT(r.intervals.back().relative, 0.2);
  for (const ConformanceInterval& i : r.intervals) EXPECT_LE(std::fabs(i.relative), std::fabs(worst.relative));
  EXPECT_GT(r.outside, 15u);
  // Levels in between lie far below the standard's line.
  EXPECT_LT(r.maxLineDeviation, -50.0);
  const std::string verdict = ConformanceVerdict(r);
  EXPECT_EQ(verdict.rfind("Does not conform: " + std::to_string(r.outside) + " of 31 intervals are outside \u00B120 %",
                          0),
            0u)
      << verdict;
  EXPECT_NE(verdict.find("the worst is P-value 0 to 8 (-"), std::string::npos) << verdict;
  const std::string report = FormatConformanceReport(r);
  EXPECT_NE(report.find(verdict), std::string::npos);
  EXPECT_NE(report.find("32 levels from P-value 0 to 255, 31 intervals"), std::string::npos) << report;
}

TEST(Conformance, TheToleranceDecides) {
  const std::vector<MeasuredStep> steps = simprinter::Measure(BentPrinter(1.1), kStandardLevels);
  const struct {
    double tolerance;
    bool conforms;
  } cases[] = {{0.10, false}, {0.20, false}, {0.30, true}, {1.0, true}};
  size_t lastOutside = 32;
  for (const auto& c : cases) {
    const ConformanceResult r = JudgeConformance(Judging(steps, c.tolerance));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.conforms, c.conforms) << c.tolerance;
    EXPECT_DOUBLE_EQ(r.tolerance, c.tolerance);
    EXPECT_LE(r.outside, lastOutside);
    lastOutside = r.outside;
    for (const ConformanceInterval& i : r.intervals) EXPECT_EQ(i.within, std::fabs(i.relative) <= c.tolerance);
  }
}

TEST(Conformance, AnySetOfLevelsIsJudged) {
  const simprinter::Response printer = simprinter::OnTheStandard(2.8, 0.15);
  const std::vector<int> calibrationSteps(kCalibrationStepLevels.begin(), kCalibrationStepLevels.end());

  // Every measured level: the 13 steps of the gray pattern give 12 intervals of unequal width.
  ConformanceInput all;
  all.steps = simprinter::Measure(printer, calibrationSteps);
  ConformanceResult r = JudgeConformance(all);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.intervals.size(), 12u);
  EXPECT_TRUE(r.conforms);
  EXPECT_EQ(r.intervals[2].from, 26);
  EXPECT_EQ(r.intervals[2].to, 51);

  // A chosen set: the others are left out with a warning; a level measured twice counts with
  // its mean.
  ConformanceInput some = all;
  some.levels = {0, 128, 255};
  some.steps.push_back(MeasuredStep{128, some.steps[6].density + 0.02});
  r = JudgeConformance(some);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.levels.size(), 3u);
  EXPECT_NEAR(r.levels[1].density, printer(128) + 0.01, 1e-12);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_NE(r.warnings[0].find("level 128 was measured 2 times"), std::string::npos) << r.warnings[0];
  EXPECT_EQ(r.warnings[1], "levels 13, 26, 51, 77, 102, 153, 179, 204, 230 and 242 are measured but not judged");

  // The standard's levels on a file that does not have them.
  some.levels = kStandardLevels;
  r = JudgeConformance(some);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("levels 8, 16, 25, ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(" and 247 are not measured"), std::string::npos) << r.error;
}

TEST(Conformance, RefusesWhatCannotBeJudged) {
  const struct {
    const char* what;
    std::vector<MeasuredStep> steps;
    double illumination;
    double tolerance;
    const char* error;
  } cases[] = {
      {"one level", {{0, 3.0}, {0, 3.1}}, 2000, 0.2, "at least two different levels must be judged"},
      {"lighter at 0", {{0, 0.2}, {255, 3.0}}, 2000, 0.2,
       "the luminance does not rise from level 0 (density 0.200) to level 255 (density 3.000): level 0 must print "
       "darkest"},
      {"no tolerance", {{0, 3.0}, {255, 0.2}}, 2000, 0.0, "the tolerance must be a number above 0"},
      {"too dense", {{0, 5.5}, {255, 0.2}}, 2000, 0.2,
       "the density 5.500 of level 0 is more than film or paper reaches (at most 5)"},
      {"level outside", {{0, 3.0}, {256, 0.2}}, 2000, 0.2, "level 256 lies outside 0..255"},
      {"no light", {{0, 3.0}, {255, 0.2}}, 0, 0.2, "the illumination L0 must be a positive number of cd/m2"},
      {"too bright", {{0, 3.0}, {255, 0.0}}, 5000, 0.2,
       "the luminances 15.0000 to 5010.00 cd/m2 leave the standard's range of 0.05 to 3993.4 cd/m2"},
  };
  for (const auto& c : cases) {
    ConformanceInput input;
    input.steps = c.steps;
    input.illumination = c.illumination;
    input.tolerance = c.tolerance;
    const ConformanceResult r = JudgeConformance(input);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_EQ(ConformanceVerdict(r), std::string("Not judged: ") + c.error + ".") << c.what;
  }
}

// lumetra-calibrate --conformance as a process.
using kvtest::ProgramRun;
const auto RunConformance = kvtest::RunCalibrate;

std::string WriteMeasurements(const kvtest::TempDir& dir, const std::string& name,
                              const std::vector<MeasuredStep>& steps) {
  MeasurementFile file;
  file.illumination = 2000;
  file.ambient = 10;
  file.steps = steps;
  std::string error;
  const std::string path = dir / name;
  EXPECT_TRUE(SaveMeasurementFile(path, file, error)) << error;
  return path;
}

TEST(LumetraCalibrateConformance, ExitStatusReportAndJson) {
  kvtest::TempDir dir("kv-conformance-");
  const std::string good =
      WriteMeasurements(dir, "good.txt", simprinter::Measure(simprinter::OnTheStandard(3.0, 0.2), kStandardLevels, 0.003, 7, true));
  const std::string equal =
      WriteMeasurements(dir, "equal.txt", simprinter::Measure(simprinter::EqualDensitySteps(3.0, 0.2), kStandardLevels));

  ProgramRun run = RunConformance(dir, {"--conformance", good});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Measurements: " + good + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\nConforms: every interval is within \u00B120 %"), std::string::npos) << run.output;

  run = RunConformance(dir, {"--conformance", equal});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("\nDoes not conform: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("the worst is P-value 0 to 8"), std::string::npos) << run.output;

  run = RunConformance(dir, {"--conformance=" + equal, "--json"});
  EXPECT_EQ(run.status, 1) << run.output;
  const nlohmann::json j = nlohmann::json::parse(run.output);
  EXPECT_EQ(j.at("conforms"), false);
  EXPECT_DOUBLE_EQ(j.at("tolerance").get<double>(), 0.2);
  ASSERT_EQ(j.at("intervals").size(), 31u);
  EXPECT_EQ(j.at("intervals")[0].at("from"), 0);
  EXPECT_EQ(j.at("intervals")[0].at("to"), 8);
  EXPECT_EQ(j.at("intervals")[0].at("within"), false);
  EXPECT_EQ(j.at("worst").at("from"), 0);
  EXPECT_EQ(j.at("worst").at("to"), 8);
  EXPECT_LT(j.at("worst").at("relative_deviation").get<double>(), -0.5);
  EXPECT_EQ(j.at("levels").size(), 32u);

  // A tolerance wide enough lets it pass; the tolerance is given in percent.
  run = RunConformance(dir, {"--conformance", equal, "--json", "--tolerance", "90"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_DOUBLE_EQ(nlohmann::json::parse(run.output).at("tolerance").get<double>(), 0.9);
}

TEST(LumetraCalibrateConformance, LevelsAndWhatCannotBeJudged) {
  kvtest::TempDir dir("kv-conformance-");
  const std::vector<int> steps13(kCalibrationStepLevels.begin(), kCalibrationStepLevels.end());
  const std::string thirteen =
      WriteMeasurements(dir, "13.txt", simprinter::Measure(simprinter::OnTheStandard(3.0, 0.2), steps13));

  // The standard's 32 levels are asked for by default: a file of 13 is not judged, and the
  // message says how to judge the levels it has.
  ProgramRun run = RunConformance(dir, {"--conformance", thirteen});
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("are not measured (the standard's 32 P-values are judged; --levels measured judges the "
                            "levels the file has)"),
            std::string::npos)
      << run.output;

  run = RunConformance(dir, {"--conformance", thirteen, "--levels", "measured", "--json"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(nlohmann::json::parse(run.output).at("intervals").size(), 12u);

  // Levels left out are named on standard error; the JSON on standard output has them too.
  run = RunConformance(dir, {"--conformance", thirteen, "--levels=0,128,255", "--json"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string warning = "lumetra-calibrate: warning: levels 13, 26, 51, 77, 102, 153, 179, 204, 230 and 242 are "
                              "measured but not judged\n";
  ASSERT_NE(run.output.find(warning), std::string::npos) << run.output;
  const nlohmann::json j = nlohmann::json::parse(run.output.substr(run.output.find('{')));
  EXPECT_EQ(j.at("intervals").size(), 2u);
  EXPECT_EQ(j.at("warnings").size(), 1u);

  const struct {
    std::vector<std::string> args;
    const char* message;
  } usage[] = {
      {{"--conformance"}, "--conformance needs a value"},
      {{"--conformance", thirteen, "--tolerance", "0"}, "--tolerance: the percentage must be above 0"},
      {{"--conformance", thirteen, "--tolerance", "ten"}, "--tolerance: \"ten\" is no number"},
      {{"--conformance", thirteen, "--levels", "7"}, "is neither standard, measured nor a list of at least two levels"},
      {{"--conformance", thirteen, "-o", "x.grd"}, "unknown option with --conformance: -o"},
      {{"--conformance", dir / "missing.txt"}, "missing.txt: cannot be opened"},
  };
  for (const auto& c : usage) {
    run = RunConformance(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace lumetra
