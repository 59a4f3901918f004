// Grayscale Standard Display Function and hardcopy luminance.
#include "lumetra/calibration/gsdf.h"

#include <cmath>
#include <limits>

namespace lumetra {

namespace {

// log10 L(j) = (a + c x + e x^2 + g x^3 + m x^4) / (1 + b x + d x^2 + f x^3 + h x^4 + k x^5),
// x = ln j.
constexpr double kA = -1.3011877;
constexpr double kB = -2.5840191e-2;
constexpr double kC = 8.0242636e-2;
constexpr double kD = -1.0320229e-1;
constexpr double kE = 1.3646699e-1;
constexpr double kF = 2.8745620e-2;
constexpr double kG = -2.5468404e-2;
constexpr double kH = -3.1978977e-3;
constexpr double kK = 1.2992634e-4;
constexpr double kM = 1.3635334e-3;

// j(L) = sum of P[n] (log10 L)^n, n = 0..8.
constexpr double kP[9] = {71.498068,   94.593053,   41.912053,  9.8247004,   0.28175407,
                          -1.1878455,  -0.18014349, 0.14710899, -0.017046845};

// log10 L as a function of x = ln j, and its derivative with respect to x.
void Log10Luminance(double x, double& value, double& derivative) {
  const double num = kA + x * (kC + x * (kE + x * (kG + x * kM)));
  const double den = 1.0 + x * (kB + x * (kD + x * (kF + x * (kH + x * kK))));
  const double dnum = kC + x * (2.0 * kE + x * (3.0 * kG + x * 4.0 * kM));
  const double dden = kB + x * (2.0 * kD + x * (3.0 * kF + x * (4.0 * kH + x * 5.0 * kK)));
  value = num / den;
  derivative = (dnum * den - num * dden) / (den * den);
}

}  // namespace

double GsdfLuminance(double j) {
  double value = 0.0;
  double derivative = 0.0;
  Log10Luminance(std::log(j), value, derivative);
  return std::pow(10.0, value);
}

double GsdfJndIndexPolynomial(double luminance) {
  const double l = std::log10(luminance);
  double j = 0.0;
  for (int n = 8; n >= 0; --n) j = j * l + kP[n];
  return j;
}

double GsdfJndIndex(double luminance) {
  if (!(luminance > 0.0) || !std::isfinite(luminance)) return std::numeric_limits<double>::quiet_NaN();
  const double target = std::log10(luminance);
  double j = GsdfJndIndexPolynomial(luminance);
  if (!(j > 0.01)) j = 0.01;  // far below the function's range the polynomial turns back
  // Newton steps in x = ln j on log10 L(x) - log10 L = 0. The function rises steadily over
  // the range, and the polynomial starts within a fraction of a JND, so a few steps suffice.
  double x = std::log(j);
  for (int step = 0; step < 50; ++step) {
    double value = 0.0;
    double derivative = 0.0;
    Log10Luminance(x, value, derivative);
    if (!(derivative > 0.0)) break;
    const double dx = (value - target) / derivative;
    x -= dx;
    if (std::fabs(dx) < 1e-15) break;
  }
  return std::exp(x);
}

double HardcopyLuminance(double density, double illumination, double ambient) {
  return ambient + illumination * std::pow(10.0, -density);
}

double HardcopyDensity(double luminance, double illumination, double ambient) {
  if (!(luminance > ambient) || !(illumination > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return -std::log10((luminance - ambient) / illumination);
}

}  // namespace lumetra
