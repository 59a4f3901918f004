// Whether a printer follows the grayscale standard: measured densities of a pattern of gray
// bars (by default the standard's 32 P-values) turned into JND indices, and the JNDs per
// P-value step of each interval between neighbouring bars judged against their mean. No Qt here.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lumetra/calibration/calibration.h"

namespace lumetra {

// The P-values of the standard's conformance pattern: 32 bars, round(i * 255 / 31) for
// i = 0..31 (0, 8, 16, 25, 33, ... 247, 255), 31 intervals.
constexpr std::array<int, 32> kConformanceLevels = {0,   8,   16,  25,  33,  41,  49,  58,  66,  74,  82,
                                                    90,  99,  107, 115, 123, 132, 140, 148, 156, 165, 173,
                                                    181, 189, 197, 206, 214, 222, 230, 239, 247, 255};

// The default tolerance: every interval's JNDs per P-value step within +-20 % of their mean.
constexpr double kDefaultConformanceTolerance = 0.20;

struct ConformanceInput {
  std::vector<MeasuredStep> steps;  // any order; a level measured more than once is averaged
  double illumination = kDefaultIllumination;  // L0, cd/m2
  double ambient = kDefaultAmbient;            // La, cd/m2
  // The P-values judged, each of which must be measured; empty: every measured level. Measured
  // levels that are not listed are left out (a warning names them).
  std::vector<int> levels;
  double tolerance = kDefaultConformanceTolerance;  // largest relative deviation allowed (0.2: 20 %)
};

// One judged level.
struct ConformanceLevel {
  int level = 0;            // the P-value printed
  double density = 0.0;     // measured (mean of repeated measurements)
  double luminance = 0.0;   // under L0 and La
  double jnd = 0.0;         // JND index of the luminance
  double lineJnd = 0.0;     // the standard's line between the two end levels, at this level
  double deviation = 0.0;   // jnd - lineJnd
};

// One interval between neighbouring judged levels.
struct ConformanceInterval {
  int from = 0;
  int to = 0;
  double jndPerStep = 0.0;  // (JND at to - JND at from) / (to - from)
  double relative = 0.0;    // jndPerStep / mean - 1
  bool within = false;      // |relative| <= tolerance
};

struct ConformanceResult {
  bool ok = false;
  std::string error;                  // one line, when !ok
  std::vector<std::string> warnings;  // repeated levels, levels left out

  double illumination = 0.0;
  double ambient = 0.0;
  double tolerance = 0.0;
  std::vector<ConformanceLevel> levels;        // ascending
  std::vector<ConformanceInterval> intervals;  // levels.size() - 1 of them
  double meanJndPerStep = 0.0;                 // the mean of the intervals' JNDs per step
  size_t worst = 0;                            // the interval with the largest |relative|
  size_t outside = 0;                          // intervals beyond the tolerance
  double maxLineDeviation = 0.0;               // the deviation of the level farthest from the line
  int maxLineDeviationLevel = 0;               // that level
  bool conforms = false;                       // every interval within the tolerance
};

// The levels to judge in a measurement: the standard's 32 P-values when every one of them is
// measured, otherwise none listed (every measured level is judged).
std::vector<int> DefaultConformanceLevels(const std::vector<MeasuredStep>& steps);

// Judges the measurement. ok is false, with error saying why, for levels outside 0..255,
// densities that are negative, above kMaxDensity or no number, a listed level that is not
// measured, fewer than two judged levels, L0 not positive, La negative, a tolerance not
// above 0, luminances outside the standard's range or a luminance that does not rise from the
// first judged level to the last (level 0 must print darkest).
ConformanceResult JudgeConformance(const ConformanceInput& input);

// The judgement in words, as lumetra-calibrate --conformance prints it: the conditions, one line
// per level and per interval, the mean, the worst interval and the verdict.
std::string FormatConformanceReport(const ConformanceResult& result);

// The verdict in one line: "Conforms: ..." or "Does not conform: ..., the worst is ...".
std::string ConformanceVerdict(const ConformanceResult& result);

// The judgement as JSON: conforms, tolerance, mean_jnd_per_step, intervals (from, to,
// jnd_per_step, relative_deviation, within), worst (the interval with its index), levels
// (p, density, luminance, jnd, deviation), illumination, ambient, warnings. Relative values
// are fractions (0.2 is 20 %).
nlohmann::json ConformanceJson(const ConformanceResult& result);

}  // namespace lumetra
