// Expected calibration results written by data/make_fixtures.py.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace calibration_test {

struct ExpectedDeviation {
  int level = 0;
  double before = 0.0;
  double after = 0.0;
};

struct Expected {
  std::optional<double> requestDmin;
  std::optional<double> requestDmax;
  double dmin = 0.0;
  double dmax = 0.0;
  double jmin = 0.0;
  double jmax = 0.0;
  std::vector<double> response;  // density per output level 0..255
  std::vector<int> table;        // output level per input level 0..255
  std::vector<ExpectedDeviation> deviations;
};

// Reads data/NAME.expected; throws std::runtime_error when the file is missing or malformed.
Expected ReadExpected(const std::string& name);

}  // namespace calibration_test
