// Printers simulated from the standard's formulas, for the conformance, calibration and QA
// tests: a response (density per printed level) and its measurement, exact or with the noise
// of a densitometer.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/gsdf.h"

namespace simprinter {

// Density printed at a level (0 darkest .. 255 lightest); continuous, so that the true response
// is known between the measured levels.
using Response = std::function<double(double level)>;

struct Viewing {
  double illumination = lumetra::kDefaultIllumination;
  double ambient = lumetra::kDefaultAmbient;
};

// A printer on the standard: its JND index rises evenly from the JND of dmax (level 0) to that
// of dmin (level 255) under the viewing conditions.
inline Response OnTheStandard(double dmax, double dmin, Viewing v = {}) {
  const double j0 = lumetra::GsdfJndIndex(lumetra::HardcopyLuminance(dmax, v.illumination, v.ambient));
  const double j1 = lumetra::GsdfJndIndex(lumetra::HardcopyLuminance(dmin, v.illumination, v.ambient));
  return [=](double level) {
    const double j = j0 + (j1 - j0) * level / 255.0;
    return lumetra::HardcopyDensity(lumetra::GsdfLuminance(j), v.illumination, v.ambient);
  };
}

// A printer that lays density down in equal steps from dmax to dmin.
inline Response EqualDensitySteps(double dmax, double dmin) {
  return [=](double level) { return dmax - (dmax - dmin) * level / 255.0; };
}

// A film-like printer: dmin + (dmax - dmin) (1 - level/255)^gamma.
inline Response FilmLike(double dmax, double dmin, double gamma) {
  return [=](double level) { return dmin + (dmax - dmin) * std::pow(1.0 - level / 255.0, gamma); };
}

// The response measured at the levels, each density with uniform noise in [-noise, +noise]
// drawn from the seed, and rounded as a densitometer shows it (to 0.001 when rounding is set).
inline std::vector<lumetra::MeasuredStep> Measure(const Response& r, const std::vector<int>& levels, double noise = 0.0,
                                                  std::uint32_t seed = 1, bool rounding = false) {
  std::mt19937 random(seed);
  std::vector<lumetra::MeasuredStep> steps;
  for (int level : levels) {
    // A uniform draw from the generator's bits, the same on every library.
    const double u = static_cast<double>(random()) / 4294967295.0 * 2.0 - 1.0;
    double d = r(level) + noise * u;
    if (rounding) d = std::round(d * 1000.0) / 1000.0;
    steps.push_back(lumetra::MeasuredStep{level, std::max(0.0, d)});
  }
  return steps;
}

// The true deviation from the calibration's target at every input level when the printer
// really has response r: JND of the printed output's luminance minus the target JND.
inline std::vector<double> TrueDeviation(const lumetra::CalibrationResult& c, const Response& r, Viewing v = {}) {
  std::vector<double> out;
  for (int i = 0; i < 256; ++i) {
    const double l = lumetra::HardcopyLuminance(r(c.table[i]), v.illumination, v.ambient);
    out.push_back(lumetra::GsdfJndIndex(l) - c.targetJnd[i]);
  }
  return out;
}

inline double MaxAbs(const std::vector<double>& v) {
  double m = 0.0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace simprinter
