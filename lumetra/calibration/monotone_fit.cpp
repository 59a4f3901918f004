// Falling least-squares polynomials in Bernstein form.
#include "lumetra/calibration/monotone_fit.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace lumetra {

namespace {

using Column = std::vector<double>;
using Matrix = std::vector<Column>;  // by columns

// The Bernstein basis of degree n at t in [0, 1], by the stable recurrence.
std::vector<double> BernsteinBasis(int n, double t) {
  std::vector<double> b(static_cast<size_t>(n) + 1, 0.0);
  b[0] = 1.0;
  for (int d = 1; d <= n; ++d) {
    for (int k = d; k >= 0; --k) {
      const double left = k > 0 ? b[static_cast<size_t>(k) - 1] : 0.0;
      b[static_cast<size_t>(k)] = (1.0 - t) * b[static_cast<size_t>(k)] + t * left;
    }
  }
  return b;
}

// de Casteljau's evaluation of Bernstein coefficients at t.
double Casteljau(std::vector<double> c, double t) {
  for (size_t n = c.size(); n > 1; --n) {
    for (size_t k = 0; k + 1 < n; ++k) c[k] = (1.0 - t) * c[k] + t * c[k + 1];
  }
  return c.empty() ? 0.0 : c[0];
}

double Dot(const Column& a, const Column& b) { return std::inner_product(a.begin(), a.end(), b.begin(), 0.0); }

// The least-squares solution of min |A z - b| by Householder QR; false when A's columns are
// (numerically) dependent.
bool SolveLeastSquares(Matrix a, Column b, Column& z) {
  const size_t m = b.size();
  const size_t p = a.size();
  if (p == 0 || p > m) return false;
  double scale = 0.0;
  for (const Column& c : a) scale = std::max(scale, std::sqrt(Dot(c, c)));
  for (size_t j = 0; j < p; ++j) {
    Column& col = a[j];
    double norm = 0.0;
    for (size_t i = j; i < m; ++i) norm += col[i] * col[i];
    norm = std::sqrt(norm);
    if (!(norm > 1e-13 * scale)) return false;
    const double alpha = col[j] > 0.0 ? -norm : norm;
    Column v(m, 0.0);
    v[j] = col[j] - alpha;
    for (size_t i = j + 1; i < m; ++i) v[i] = col[i];
    const double vv = Dot(v, v);
    auto reflect = [&](Column& x) {
      const double f = 2.0 * Dot(v, x) / vv;
      for (size_t i = j; i < m; ++i) x[i] -= f * v[i];
    };
    for (size_t k = j; k < p; ++k) reflect(a[k]);
    reflect(b);
  }
  z.assign(p, 0.0);
  for (size_t j = p; j-- > 0;) {
    double s = b[j];
    for (size_t k = j + 1; k < p; ++k) s -= a[k][j] * z[k];
    z[j] = s / a[j][j];
  }
  return true;
}

Column Residual(const Matrix& a, const Column& b, const Column& z) {
  Column r = b;
  for (size_t k = 0; k < a.size(); ++k) {
    for (size_t i = 0; i < r.size(); ++i) r[i] -= a[k][i] * z[k];
  }
  return r;
}

// Lawson and Hanson's non-negative least squares: min |A z - b| with every z >= 0.
Column NonNegativeLeastSquares(const Matrix& a, const Column& b) {
  const size_t p = a.size();
  Column z(p, 0.0);
  std::vector<bool> passive(p, false);
  double tol = 0.0;
  for (const Column& c : a) tol = std::max(tol, std::sqrt(Dot(c, c)));
  tol *= 1e-12 * (std::sqrt(Dot(b, b)) + 1.0);

  auto solvePassive = [&](Column& s) {
    Matrix sub;
    std::vector<size_t> index;
    for (size_t k = 0; k < p; ++k) {
      if (passive[k]) {
        sub.push_back(a[k]);
        index.push_back(k);
      }
    }
    Column part;
    s.assign(p, 0.0);
    if (!SolveLeastSquares(sub, b, part)) return false;
    for (size_t i = 0; i < index.size(); ++i) s[index[i]] = part[i];
    return true;
  };

  for (size_t outer = 0; outer < 3 * p + 3; ++outer) {
    const Column r = Residual(a, b, z);
    size_t best = p;
    double bestGain = tol;
    for (size_t k = 0; k < p; ++k) {
      const double gain = Dot(a[k], r);
      if (!passive[k] && gain > bestGain) {
        best = k;
        bestGain = gain;
      }
    }
    if (best == p) break;
    passive[best] = true;
    for (size_t inner = 0; inner < 3 * p + 3; ++inner) {
      Column s;
      if (!solvePassive(s)) {
        passive[best] = false;  // a column dependent on the others adds nothing
        break;
      }
      bool feasible = true;
      double step = 1.0;
      for (size_t k = 0; k < p; ++k) {
        if (passive[k] && s[k] <= 0.0) {
          feasible = false;
          step = std::min(step, z[k] / (z[k] - s[k]));
        }
      }
      if (feasible) {
        z = s;
        break;
      }
      for (size_t k = 0; k < p; ++k) {
        z[k] += step * (s[k] - z[k]);
        if (passive[k] && z[k] <= tol) {
          passive[k] = false;
          z[k] = 0.0;
        }
      }
    }
  }
  return z;
}

// True when the polynomial does not rise anywhere on [0, 1] (its derivative, checked densely,
// is nowhere above rounding).
bool Falls(const std::vector<double>& c) {
  const size_t n = c.size() - 1;
  std::vector<double> slope(n);
  double size = 0.0;
  for (size_t k = 0; k < n; ++k) {
    slope[k] = c[k + 1] - c[k];
    size = std::max(size, std::fabs(c[k]));
  }
  const double allowed = 1e-12 * (size + 1.0);
  constexpr int kSamples = 4096;
  for (int i = 0; i <= kSamples; ++i) {
    if (Casteljau(slope, static_cast<double>(i) / kSamples) > allowed) return false;
  }
  return true;
}

}  // namespace

double FallingPolynomial::operator()(double x) const {
  if (coefficients.empty()) return 0.0;
  if (x <= lo) return coefficients.front();
  if (x >= hi) return coefficients.back();
  return Casteljau(coefficients, (x - lo) / (hi - lo));
}

FallingPolynomial FitFallingPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                                       const std::vector<double>& w, int degree) {
  FallingPolynomial fit;
  if (degree < 1 || x.size() != y.size() || x.size() != w.size() || x.empty()) return fit;
  if (std::set<double>(x.begin(), x.end()).size() < static_cast<size_t>(degree) + 1) return fit;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !(w[i] > 0.0)) return fit;
  }
  fit.lo = *std::min_element(x.begin(), x.end());
  fit.hi = *std::max_element(x.begin(), x.end());

  // The weighted design matrix by columns: sqrt(w) * B(k, n, t).
  const size_t m = x.size();
  const size_t p = static_cast<size_t>(degree) + 1;
  Matrix a(p, Column(m, 0.0));
  Column b(m, 0.0);
  for (size_t i = 0; i < m; ++i) {
    const double root = std::sqrt(w[i]);
    const std::vector<double> basis = BernsteinBasis(degree, (x[i] - fit.lo) / (fit.hi - fit.lo));
    for (size_t k = 0; k < p; ++k) a[k][i] = root * basis[k];
    b[i] = root * y[i];
  }

  Column plain;
  if (!SolveLeastSquares(a, b, plain)) return fit;
  if (Falls(plain)) {
    fit.coefficients = plain;
    fit.ok = true;
    return fit;
  }

  // Coefficients c - s1, c - s1 - s2, ... with every s >= 0: the first, c, is free. It is
  // eliminated by projecting the columns of the steps (and b) off its column u = sum of all
  // columns (= sqrt(w)), which leaves a non-negative least-squares problem in s.
  Column u(m, 0.0);
  for (const Column& c : a) {
    for (size_t i = 0; i < m; ++i) u[i] += c[i];
  }
  const double uu = Dot(u, u);
  auto project = [&](Column v) {
    const double f = Dot(u, v) / uu;
    for (size_t i = 0; i < m; ++i) v[i] -= f * u[i];
    return v;
  };
  Matrix steps(p - 1, Column(m, 0.0));
  for (size_t s = 1; s < p; ++s) {
    for (size_t k = s; k < p; ++k) {
      for (size_t i = 0; i < m; ++i) steps[s - 1][i] -= a[k][i];
    }
  }
  Matrix projected;
  for (const Column& c : steps) projected.push_back(project(c));
  const Column s = NonNegativeLeastSquares(projected, project(b));
  Column rest = b;
  for (size_t k = 0; k + 1 < p; ++k) {
    for (size_t i = 0; i < m; ++i) rest[i] -= steps[k][i] * s[k];
  }
  double level = Dot(u, rest) / uu;
  fit.coefficients.assign(p, 0.0);
  for (size_t k = 0; k < p; ++k) {
    if (k > 0) level -= s[k - 1];
    fit.coefficients[k] = level;
  }
  fit.constrained = true;
  fit.ok = true;
  return fit;
}

}  // namespace lumetra
