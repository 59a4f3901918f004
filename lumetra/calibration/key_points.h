// Key points for a table of output levels: the fewest whose curve, as CCurve::Recompute
// builds it, stays within one output level of the table everywhere. No Qt here.
#pragma once

#include <array>
#include <vector>

#include "lumetra/curve/curve.h"

namespace lumetra {

// A table of output levels (0..255) for the input levels 0..255.
using LevelTable = std::array<int, kCurveTableSize>;

// The key points, in CCurve form (x = input level, y = 255 - output level), ascending in x,
// the first at x = 0 and the last at x = 255. The curve CCurve::Recompute builds from them
// differs from table by at most `tolerance` output levels at every input (tolerance 0 gives
// a curve equal to the table). Among the smallest sets it takes one with the least total
// difference. Values of table outside 0..255 are clamped first.
std::vector<CurvePoint> FitKeyPoints(const LevelTable& table, int tolerance = 1);

// The output levels (255 - y) CCurve::Recompute gives for key points on a fresh curve.
LevelTable CurveOutputLevels(const std::vector<CurvePoint>& keyPoints);

}  // namespace lumetra
