// Monotone cubic interpolation.
#include "lumetra/calibration/monotone_cubic.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumetra {

namespace {

double Sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// h0 and del0 belong to the interval at the end, h1 and del1 to the next one in. With widths of 1,
// secants 1 and 4 give -0.5, which becomes 0; secants 1 and -5 give 4, which is held to 3.
double EndSlope(double h0, double h1, double del0, double del1) {
  double d = ((2.0 * h0 + h1) * del0 - h0 * del1) / (h0 + h1);
  if (Sign(d) != Sign(del0)) {
    d = 0.0;
  } else if (Sign(del0) != Sign(del1) && std::fabs(d) > std::fabs(3.0 * del0)) {
    d = 3.0 * del0;
  }
  return d;
}

}  // namespace

MonotoneCubic::MonotoneCubic(std::vector<double> x, std::vector<double> y) : x_(std::move(x)), y_(std::move(y)) {
  const size_t n = x_.size();
  d_.assign(n, 0.0);
  std::vector<double> h(n - 1);
  std::vector<double> del(n - 1);
  for (size_t k = 0; k + 1 < n; ++k) {
    h[k] = x_[k + 1] - x_[k];
    del[k] = (y_[k + 1] - y_[k]) / h[k];
  }
  if (n == 2) {
    d_[0] = d_[1] = del[0];
    return;
  }
  for (size_t k = 1; k + 1 < n; ++k) {
    // At a peak, a dip or a flat stretch the slope stays 0, which also keeps zero secants out of
    // the divisions. With widths of 1, secants 1 and 3 give 6 / (3 + 1) = 1.5.
    if (Sign(del[k - 1]) * Sign(del[k]) > 0.0) {
      const double w1 = 2.0 * h[k] + h[k - 1];
      const double w2 = h[k] + 2.0 * h[k - 1];
      d_[k] = (w1 + w2) / (w1 / del[k - 1] + w2 / del[k]);
    }
  }
  d_[0] = EndSlope(h[0], h[1], del[0], del[1]);
  d_[n - 1] = EndSlope(h[n - 2], h[n - 3], del[n - 2], del[n - 3]);
}

double MonotoneCubic::operator()(double x) const {
  if (x <= x_.front()) return y_.front();
  if (x >= x_.back()) return y_.back();
  // upper_bound finds the first knot beyond x: with knots 0, 10, 20 an x of 10 gives k = 1. The
  // two returns above keep k + 1 within the knots.
  const size_t k = static_cast<size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin()) - 1;
  const double h = x_[k + 1] - x_[k];
  const double s = (x - x_[k]) / h;
  const double s2 = s * s;
  const double s3 = s2 * s;
  return (2.0 * s3 - 3.0 * s2 + 1.0) * y_[k] + (s3 - 2.0 * s2 + s) * h * d_[k] + (-2.0 * s3 + 3.0 * s2) * y_[k + 1] +
         (s3 - s2) * h * d_[k + 1];
}

}  // namespace lumetra
