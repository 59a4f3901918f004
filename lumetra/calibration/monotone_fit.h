// A least-squares polynomial that never rises: the smoothing of a printer's measured densities
// ("ord n" of a measurement file), whose density must fall with the level. No Qt here.
#pragma once

#include <vector>

namespace lumetra {

// A polynomial on [lo, hi] in Bernstein form: p(x) = sum of coefficients[k] * B(k, n, t) with
// t = (x - lo) / (hi - lo) and n = coefficients.size() - 1.
struct FallingPolynomial {
  bool ok = false;
  double lo = 0.0;
  double hi = 1.0;
  std::vector<double> coefficients;
  // The plain least-squares polynomial rose somewhere in [lo, hi]: the fit was made among the
  // polynomials whose Bernstein coefficients do not rise (all of them fall), which is the
  // closest falling fit of that form.
  bool constrained = false;

  int Degree() const { return static_cast<int>(coefficients.size()) - 1; }
  // The value at x, held at the end values outside [lo, hi].
  double operator()(double x) const;
};

// The weighted least-squares polynomial of the given degree through the points (x[i], y[i])
// with weights w[i] > 0, over [min x, max x], that does not rise there. Needs at least
// degree + 1 distinct x and degree >= 1; ok is false otherwise (or when the sizes differ).
FallingPolynomial FitFallingPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<double>& w, int degree);

}  // namespace lumetra
