// Grayscale calibration of a printer from measured optical densities: the printer's
// response, the target spaced evenly in JND between its darkest and lightest luminance,
// the calibrated table and the key points for the gray curve. No Qt here.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lumetra/calibration/gsdf.h"
#include "lumetra/calibration/key_points.h"
#include "lumetra/curve/curve.h"

namespace lumetra {

// The gray steps of the built-in gray test pattern: 0 % to 100 % in 10 % steps with the 5 % and
// 95 % patches, ascending. (The Calibrate dialog's rows follow the printed target instead.)
constexpr std::array<int, 13> kCalibrationStepLevels = {0, 13, 26, 51, 77, 102, 128, 153, 179, 204, 230, 242, 255};

// The highest optical density a measurement may have: no film or paper gets darker (film
// reaches about 4, paper about 2.5; densitometers read up to about 5). A higher value is a
// typing or reading error and is refused.
constexpr double kMaxDensity = 5.0;

// One measurement: the level that was printed and the optical density measured on it.
struct MeasuredStep {
  int level = 0;
  double density = 0.0;
};

struct CalibrationInput {
  std::vector<MeasuredStep> steps;  // any order; a level measured more than once is averaged
  double illumination = kDefaultIllumination;  // L0, cd/m2
  double ambient = kDefaultAmbient;            // La, cd/m2
  std::optional<double> dmin;  // lightest density wanted (input 255); held to what the printer reaches
  std::optional<double> dmax;  // darkest density wanted (input 0); held to what the printer reaches
  // "ord" of the measurement file: 0 interpolates the measured densities monotonically; n > 0
  // smooths them by a least-squares polynomial of order n that keeps falling with the level.
  int order = 0;
};

// The highest polynomial order used for smoothing; a higher "ord" is lowered to it (and to one
// less than the number of measured levels), with a warning.
constexpr int kMaxSmoothingOrder = 15;

// A measured level before and after calibration. JND values are indices of the standard's
// function; deviations are signed (positive: lighter than the standard asks).
struct StepDeviation {
  int level = 0;                     // the measured (input) level
  double density = 0.0;              // measured density (mean of repeated measurements)
  double luminance = 0.0;            // luminance of the measured density
  double targetJnd = 0.0;            // the JND index the standard asks for at this input
  double jnd = 0.0;                  // JND index of the measured luminance
  double before = 0.0;               // jnd - targetJnd: deviation without calibration
  int output = 0;                    // calibrated output level for this input
  double predictedLuminance = 0.0;   // luminance the printer gives at that output (response)
  double after = 0.0;                // predicted deviation with calibration
  double fitted = 0.0;               // density of the printer's response at this level
  double residual = 0.0;             // density - fitted
};

struct CalibrationResult {
  bool ok = false;
  std::string error;                  // one line, when !ok
  std::vector<std::string> warnings;  // smoothed noise, clamped densities, partial level range

  int lowLevel = 0;    // lowest measured level; outputs are held to lowLevel..highLevel
  int highLevel = 0;   // highest measured level
  double measuredDmin = 0.0;  // lightest density of the smoothed response
  double measuredDmax = 0.0;  // darkest density of the smoothed response
  double dmin = 0.0;          // density the target ends at (input 255)
  double dmax = 0.0;          // density the target starts at (input 0)
  double minLuminance = 0.0;  // luminance of dmax
  double maxLuminance = 0.0;  // luminance of dmin
  double minJnd = 0.0;        // JND index of minLuminance
  double maxJnd = 0.0;        // JND index of maxLuminance

  // How the response was made from the measurements: smoothingOrder 0 is the monotone
  // interpolation, n > 0 the falling least-squares polynomial of order n (smoothingConstrained:
  // the plain least-squares one rose and was held falling). The residuals are those of the
  // measured levels (mean densities) against the response.
  int smoothingOrder = 0;
  bool smoothingConstrained = false;
  double maxResidual = 0.0;
  double rmsResidual = 0.0;

  // The knots of the smoothed response, (level, density), ascending in level: the measured
  // levels, where noise was pooled one knot per pooled run (for a polynomial: every measured
  // level with its fitted density).
  std::vector<std::pair<double, double>> responseKnots;
  // The printer's response per output level: smoothed, monotonically interpolated density
  // (held at the end values outside the measured levels) and its luminance.
  std::array<double, kCurveTableSize> responseDensity{};
  std::array<double, kCurveTableSize> responseLuminance{};
  // The target per input level: evenly spaced JND indices and their luminances.
  std::array<double, kCurveTableSize> targetJnd{};
  std::array<double, kCurveTableSize> targetLuminance{};

  // The calibrated table: for each input level, the output level whose predicted luminance
  // is nearest the target (the lower level on a tie).
  LevelTable table{};
  // The fewest key points (CCurve form: y = 255 - output) whose curve stays within one output
  // level of table.
  std::vector<CurvePoint> keyPoints;

  // The predicted deviation with calibration at every input level: the JND index of the
  // response at the table's output minus the target.
  std::array<double, kCurveTableSize> afterJnd{};

  // One entry per distinct measured level, ascending, with the largest and mean absolute
  // deviation before calibration (at the measured levels) and after it (predicted, over all
  // 256 input levels; maxAfterLevel is where the largest lies).
  std::vector<StepDeviation> steps;
  double maxBefore = 0.0;
  double meanBefore = 0.0;
  double maxAfter = 0.0;
  double meanAfter = 0.0;
  int maxAfterLevel = 0;
};

// A measured level with the mean of its densities and how often it was measured.
struct MeanDensity {
  int level = 0;
  double density = 0.0;
  int count = 0;
};

// Checks the steps (levels 0..255; densities numbers from 0 to kMaxDensity) and gives one mean
// per measured level, ascending, with a warning for each level measured more than once. False,
// with error saying why, on bad input.
bool MeanDensities(const std::vector<MeasuredStep>& steps, std::vector<MeanDensity>& means,
                   std::vector<std::string>& warnings, std::string& error);

// False, with error saying why, when L0 is not a positive number or La not a number, 0 or more.
bool CheckViewingConditions(double illumination, double ambient, std::string& error);

// False, with error naming them, when the luminances leave the standard's range.
bool LuminancesInRange(double lowest, double highest, std::string& error);

// Computes the calibration. On bad input ok is false and error says why (levels outside
// 0..255, a density that is negative, above kMaxDensity or no number, fewer than two distinct
// levels, L0 not positive, La negative, a response without density range or rising with the
// level, a requested Dmin not below Dmax, luminances outside the standard's range). A level
// measured more than once counts with the mean of its densities, weighted by their number
// where noise is smoothed; a warning names it. Whatever is accepted, the table never falls
// and stays within lowLevel..highLevel.
CalibrationResult Calibrate(const CalibrationInput& input);

// Puts the calibrated key points into curve (KeyPoints replaced, then Recompute), so that
// they can be refined by hand. Name, colour and pen are kept. Nothing happens when !result.ok.
void ApplyCalibrationKeyPoints(const CalibrationResult& result, CCurve& curve);

// A curve holding the exact calibrated table and the calibrated key points, as written to a
// graduation file. The identity curve when !result.ok.
CCurve MakeCalibratedCurve(const CalibrationResult& result);

// The report lumetra-calibrate prints: density, luminance and JND ranges, how the response was
// made (with the residuals of a polynomial smoothing), one line per measured level with its
// deviation before and after calibration, the maximum and mean, and the number of key points.
// Warnings are not included.
std::string FormatCalibrationReport(const CalibrationResult& result);

}  // namespace lumetra
