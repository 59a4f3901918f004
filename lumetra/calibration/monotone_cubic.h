// Shape-preserving piecewise cubic Hermite interpolation (Fritsch and Butland's weighted
// harmonic mean of the neighbouring secants at inner knots, the three-point end formula held
// to the secant's sign): monotone wherever the knots are. No Qt here.
#pragma once

#include <vector>

namespace lumetra {

class MonotoneCubic {
 public:
  // x strictly ascending, at least two knots, y of the same length.
  MonotoneCubic(std::vector<double> x, std::vector<double> y);

  // The interpolated value; the end values outside the knots.
  double operator()(double x) const;

 private:
  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<double> d_;
};

}  // namespace lumetra
