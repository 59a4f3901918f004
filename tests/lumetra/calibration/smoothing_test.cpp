// The predicted deviation after calibration over all 256 levels, checked against the true
// deviation of a known printer; "ord n" as a least-squares polynomial that keeps falling: what
// it gains on noisy measurements, its residuals, and the fit itself against the best falling
// fit found by trying every set of equal coefficients.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/monotone_fit.h"
#include "simulated_printer.h"

namespace lumetra {
namespace {

const std::vector<int> kSteps13(kCalibrationStepLevels.begin(), kCalibrationStepLevels.end());

std::vector<int> Levels32() {
  std::vector<int> out;
  for (int i = 0; i < 32; ++i) out.push_back(static_cast<int>(std::lround(i * 255.0 / 31.0)));
  return out;
}

TEST(AllLevelPrediction, AgreesWithTheTrueDeviationOfAKnownResponse) {
  const simprinter::Response film = simprinter::FilmLike(3.1, 0.18, 1.6);
  CalibrationInput input;
  input.steps = simprinter::Measure(film, kSteps13);
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<double> truth = simprinter::TrueDeviation(r, film);

  // Between the measured levels the fitted response is an interpolation: the prediction stays
  // within about half a JND of what the printer really does, at every level.
  double stepsOnly = 0.0;
  for (const StepDeviation& s : r.steps) stepsOnly = std::max(stepsOnly, std::fabs(s.after));
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(r.afterJnd[i], truth[i], 0.75) << "input level " << i;
  EXPECT_NEAR(r.maxAfter, simprinter::MaxAbs(truth), 0.25);
  EXPECT_NEAR(std::fabs(r.afterJnd[r.maxAfterLevel]), r.maxAfter, 1e-12);
  // Read only at the 13 measured levels the largest deviation would be understated.
  EXPECT_LT(stepsOnly, 0.75 * r.maxAfter);

  const std::string report = FormatCalibrationReport(r);
  char line[160];
  std::snprintf(line, sizeof line,
                "After calibration (predicted): max %.2f JND, mean %.2f JND over all 256 levels (largest at level %d)\n",
                r.maxAfter, r.meanAfter, r.maxAfterLevel);
  EXPECT_NE(report.find(line), std::string::npos) << report;
  EXPECT_EQ(report.find("residual"), std::string::npos) << "no smoothing, no residuals";
}

TEST(Smoothing, APolynomialBringsTheTrueDeviationDownOnNoisyMeasurements) {
  // A film-like printer measured at 32 levels with +-0.03 of noise: interpolating the noise
  // calibrates to it; a polynomial of order 4 averages it out.
  const simprinter::Response film = simprinter::FilmLike(3.1, 0.18, 1.6);
  const double sigma = 0.03 / std::sqrt(3.0);  // of the uniform noise
  double interpolated = 0.0;
  double smoothed = 0.0;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    CalibrationInput input;
    input.steps = simprinter::Measure(film, Levels32(), 0.03, seed, true);
    const CalibrationResult plain = Calibrate(input);
    input.order = 4;
    const CalibrationResult r = Calibrate(input);
    ASSERT_TRUE(plain.ok && r.ok) << plain.error << r.error;
    interpolated += simprinter::MaxAbs(simprinter::TrueDeviation(plain, film)) / 10;
    smoothed += simprinter::MaxAbs(simprinter::TrueDeviation(r, film)) / 10;

    EXPECT_EQ(r.smoothingOrder, 4);
    // The residuals are the noise: their RMS is near its standard deviation.
    EXPECT_GT(r.rmsResidual, 0.6 * sigma) << seed;
    EXPECT_LT(r.rmsResidual, 1.4 * sigma) << seed;
    EXPECT_LE(r.maxResidual, 0.03 + 0.015) << seed;
    for (int o = 1; o < 256; ++o) EXPECT_LE(r.responseDensity[o], r.responseDensity[o - 1]) << o;
    for (const StepDeviation& s : r.steps) EXPECT_NEAR(s.residual, s.density - r.responseDensity[s.level], 1e-12);
  }
  EXPECT_LT(smoothed, 0.7 * interpolated) << "mean true max: interpolated " << interpolated << ", smoothed "
                                          << smoothed;
  RecordProperty("true_max_interpolated", std::to_string(interpolated));
  RecordProperty("true_max_order_4", std::to_string(smoothed));
}

TEST(Smoothing, TheReportNamesTheFitAndItsResiduals) {
  CalibrationInput input;
  input.steps = simprinter::Measure(simprinter::FilmLike(3.0, 0.2, 1.3), kSteps13, 0.01, 3, true);
  input.order = 3;
  const CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  const std::string report = FormatCalibrationReport(r);
  char line[160];
  std::snprintf(line, sizeof line, "Response:  least-squares polynomial of order 3; residuals max %.4f, RMS %.4f",
                r.maxResidual, r.rmsResidual);
  EXPECT_NE(report.find(line), std::string::npos) << report;
  EXPECT_NE(report.find("   fitted  residual\n"), std::string::npos) << report;
  std::snprintf(line, sizeof line, "  %7.3f  %+8.4f\n", r.steps[6].fitted, r.steps[6].residual);
  EXPECT_NE(report.find(line), std::string::npos) << report;
}

TEST(Smoothing, TheOrderIsHeldToWhatTheLevelsAllowAndTheFitKeepsFalling) {
  // Three levels allow order 2 at most.
  CalibrationInput input;
  input.steps = {{0, 3.0}, {128, 1.2}, {255, 0.1}};
  input.order = 5;
  CalibrationResult r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.smoothingOrder, 2);
  EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(),
                      "\"ord 5\" is more than 3 measured levels allow: order 2 is used"),
            r.warnings.end());
  // Through three points order 2 interpolates them.
  EXPECT_LT(r.maxResidual, 1e-9);

  // A response that stays flat in the dark and then falls: the plain cubic would rise at the
  // start; the fit is held falling and said so.
  input.steps.clear();
  for (int level : kSteps13) input.steps.push_back({level, level < 100 ? 2.9 : 2.9 - 2.7 * (level - 100) / 155.0});
  input.order = 3;
  r = Calibrate(input);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.smoothingConstrained);
  EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(),
                      "the least-squares polynomial of order 3 rises between the measured levels: the closest one "
                      "that keeps falling is used"),
            r.warnings.end());
  for (int o = 1; o < 256; ++o) EXPECT_LE(r.responseDensity[o], r.responseDensity[o - 1]) << o;
  for (int i = 1; i < 256; ++i) EXPECT_GE(r.table[i], r.table[i - 1]) << i;

  input.order = -1;
  EXPECT_FALSE(Calibrate(input).ok);
}

// The best polynomial of degree n whose Bernstein coefficients do not rise, found by brute force:
// the least-squares solution on every face of that set (every choice of neighbouring
// coefficients held equal), the best of those that do not rise. Written apart from the fit.
struct BruteForce {
  double sse = HUGE_VAL;
};

double Binomial(int n, int k) {
  double b = 1.0;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

// Solves the normal equations (small, long double) for the group values; false if singular.
bool SolveNormal(std::vector<std::vector<long double>> a, std::vector<long double> b, std::vector<long double>& x) {
  const size_t n = b.size();
  for (size_t c = 0; c < n; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-18L) return false;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      const long double f = a[r][c] / a[c][c];
      for (size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  x.resize(n);
  for (size_t c = 0; c < n; ++c) x[c] = b[c] / a[c][c];
  return true;
}

double BestFallingFit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& w,
                      int n) {
  const double lo = *std::min_element(x.begin(), x.end());
  const double hi = *std::max_element(x.begin(), x.end());
  std::vector<std::vector<double>> basis;  // per point, per coefficient
  for (double xi : x) {
    const double t = (xi - lo) / (hi - lo);
    std::vector<double> row;
    for (int k = 0; k <= n; ++k) row.push_back(Binomial(n, k) * std::pow(t, k) * std::pow(1 - t, n - k));
    basis.push_back(row);
  }
  double best = HUGE_VAL;
  for (unsigned mask = 0; mask < (1u << n); ++mask) {  // bit k: coefficient k+1 equals coefficient k
    std::vector<int> group(static_cast<size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) group[k] = group[k - 1] + ((mask >> (k - 1)) & 1u ? 0 : 1);
    const size_t groups = static_cast<size_t>(group[n]) + 1;
    std::vector<std::vector<long double>> a(groups, std::vector<long double>(groups, 0.0L));
    std::vector<long double> b(groups, 0.0L);
    for (size_t i = 0; i < x.size(); ++i) {
      std::vector<long double> col(groups, 0.0L);
      for (int k = 0; k <= n; ++k) col[group[k]] += basis[i][k];
      for (size_t r = 0; r < groups; ++r) {
        for (size_t c = 0; c < groups; ++c) a[r][c] += w[i] * col[r] * col[c];
        b[r] += w[i] * col[r] * y[i];
      }
    }
    std::vector<long double> v;
    if (!SolveNormal(a, b, v)) continue;
    bool falls = true;
    for (size_t g = 1; g < groups; ++g) falls = falls && v[g] <= v[g - 1] + 1e-12L;
    if (!falls) continue;
    double sse = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
      long double p = 0.0L;
      for (int k = 0; k <= n; ++k) p += v[group[k]] * basis[i][k];
      sse += w[i] * static_cast<double>((p - y[i]) * (p - y[i]));
    }
    best = std::min(best, sse);
  }
  return best;
}

TEST(FallingPolynomial, IsTheBestFallingFitOfItsForm) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-0.15, 0.15);
  int constrained = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 2 + trial % 4;
    const int points = n + 2 + trial % 7;
    std::vector<double> x, y, w;
    for (int i = 0; i < points; ++i) {
      const double level = 255.0 * i / (points - 1);
      x.push_back(level);
      // Curves with flat parts and noise, so that many plain fits rise somewhere.
      y.push_back(std::max(0.2, 3.0 - 3.5 * std::pow(level / 255.0, 0.5 + trial % 3)) + noise(random));
      w.push_back(1.0 + trial % 2 * (i % 3));
    }
    const FallingPolynomial fit = FitFallingPolynomial(x, y, w, n);
    ASSERT_TRUE(fit.ok) << trial;
    ASSERT_EQ(fit.Degree(), n);
    double sse = 0.0;
    for (size_t i = 0; i < x.size(); ++i) sse += w[i] * (fit(x[i]) - y[i]) * (fit(x[i]) - y[i]);
    for (int i = 1; i <= 1000; ++i) EXPECT_LE(fit(2.55 * i), fit(2.55 * (i - 1)) + 1e-12) << trial;
    const double best = BestFallingFit(x, y, w, n);
    if (fit.constrained) {
      ++constrained;
      for (int k = 1; k <= n; ++k) EXPECT_LE(fit.coefficients[k], fit.coefficients[k - 1] + 1e-12) << trial;
      EXPECT_NEAR(sse, best, 1e-9 * (1 + best)) << "trial " << trial << " degree " << n;
    } else {
      // The plain least-squares fit falls: nothing constrained can be better.
      EXPECT_LE(sse, best + 1e-9 * (1 + best)) << "trial " << trial;
    }
  }
  EXPECT_GT(constrained, 10) << "the cases should exercise the held fit";
}

TEST(FallingPolynomial, RefusesWhatCannotBeFitted) {
  EXPECT_FALSE(FitFallingPolynomial({0, 255}, {3, 0.1}, {1, 1}, 2).ok);        // too few distinct levels
  EXPECT_FALSE(FitFallingPolynomial({0, 0, 255}, {3, 3, 0.1}, {1, 1, 1}, 2).ok);
  EXPECT_FALSE(FitFallingPolynomial({0, 128, 255}, {3, 1, 0.1}, {1, 1, 1}, 0).ok);
  EXPECT_FALSE(FitFallingPolynomial({0, 128, 255}, {3, 1, 0.1}, {1, 0, 1}, 1).ok);  // a weight of 0
  EXPECT_FALSE(FitFallingPolynomial({0, 128}, {3, 1, 0.1}, {1, 1, 1}, 1).ok);       // sizes differ
  // Points on a line give the line, held at its end values outside.
  const FallingPolynomial line = FitFallingPolynomial({0, 127.5, 255}, {3, 2, 1}, {1, 1, 1}, 1);
  ASSERT_TRUE(line.ok);
  EXPECT_FALSE(line.constrained);
  EXPECT_NEAR(line(64), 3.0 - 64 * 2.0 / 255, 1e-12);
  EXPECT_NEAR(line(-10), 3.0, 1e-12);
  EXPECT_NEAR(line(300), 1.0, 1e-12);
}

}  // namespace
}  // namespace lumetra
