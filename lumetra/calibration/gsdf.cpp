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

// The numerator and denominator of log10 L as a function of x = ln j.
struct Rational {
  double num;
  double den;
};
Rational Log10LuminanceParts(double x) {
  return {kA + x * (kC + x * (kE + x * (kG + x * kM))), 1.0 + x * (kB + x * (kD + x * (kF + x * (kH + x * kK))))};
}

// j(L) = sum of P[n] l^n with l = log10 L.
double JndIndexPolynomial(double l) {
  double j = 0.0;
  for (int n = 8; n >= 0; --n) j = j * l + kP[n];
  return j;
}

}  // namespace

double GsdfLuminance(double j) {
  const Rational r = Log10LuminanceParts(std::log(j));
  return std::pow(10.0, r.num / r.den);
}

double GsdfJndIndexPolynomial(double luminance) { return JndIndexPolynomial(std::log10(luminance)); }

double GsdfJndIndex(double luminance) {
  if (!(luminance > 0.0) || !std::isfinite(luminance)) return std::numeric_limits<double>::quiet_NaN();
  const double target = std::log10(luminance);
  double j = JndIndexPolynomial(target);
  if (!(j > 0.01)) j = 0.01;  // far below the function's range the polynomial turns back
  // Newton steps in x = ln j on log10 L(x) - log10 L = 0, that is on num(x) - target den(x) = 0
  // divided by den(x): the step is (num - target den) den / (num' den - num den'). The function
  // rises steadily over the range, and the polynomial starts within a fraction of a JND, so a
  // few steps suffice: the convergence is quadratic, so a step below 1e-8 leaves x within
  // rounding of the root. Steps that stop shrinking while tiny are rounding noise.
  double x = std::log(j);
  double previous = std::numeric_limits<double>::infinity();
  for (int step = 0; step < 50; ++step) {
    const Rational r = Log10LuminanceParts(x);
    const double dnum = kC + x * (2.0 * kE + x * (3.0 * kG + x * 4.0 * kM));
    const double dden = kB + x * (2.0 * kD + x * (3.0 * kF + x * (4.0 * kH + x * 5.0 * kK)));
    const double slope = dnum * r.den - r.num * dden;  // the derivative times den^2
    if (!(slope > 0.0)) break;
    const double dx = (r.num - target * r.den) * r.den / slope;
    const double size = std::fabs(dx);
    if (previous < 1e-9 && !(size < previous)) break;
    x -= dx;
    if (size < 1e-8) break;
    previous = size;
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
