// The plain form of the key-point fit, the reference the fast one (lumetra::FitKeyPoints) must
// match point for point.
#pragma once

#include <vector>

#include "lumetra/calibration/key_points.h"

namespace calibration_test {

std::vector<CurvePoint> ReferenceFitKeyPoints(const lumetra::LevelTable& table, int tolerance);

}  // namespace calibration_test
