/*
 * Applies edits to a curve's key points and reports where its output falls. Key points store y
 * counting downwards, so an output level is 255 - y; callers that pass levels get that conversion
 * here, while a drag passes curve coordinates straight through. Setting levels or adding a key
 * point leaves the table as it was, so the caller has to recompute before the table is read again,
 * whereas a drag that is applied recomputes by itself.
 */
#include "lumetra/curve/curve_edit.h"

#include <algorithm>

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

bool IsKeyPoint(const CCurve& curve, int k) { return k >= 0 && k < static_cast<int>(curve.KeyPoints.size()); }

}  // namespace

int SelectableIndex(const CCurve& curve, int selected) {
  if (curve.KeyPoints.empty() || selected < 0) return -1;
  return std::min(selected, static_cast<int>(curve.KeyPoints.size()) - 1);
}

const char* const kKeepsInputLevelNote = "The first and the last key point keep their input level.";

bool KeepsInputLevel(const CCurve& curve, int k) {
  return IsKeyPoint(curve, k) && (k == 0 || k == static_cast<int>(curve.KeyPoints.size()) - 1);
}

bool SetKeyPointLevels(CCurve& curve, int k, int input, int output) {
  if (!IsKeyPoint(curve, k)) return false;
  auto& points = curve.KeyPoints;
  CurvePoint& p = points[static_cast<size_t>(k)];
  int x = p.x;
  if (!KeepsInputLevel(curve, k)) {
    // Within the neighbours, so that the key points stay in x order.
    const int low = std::max(0, static_cast<int>(points[static_cast<size_t>(k - 1)].x));
    const int high = std::min(255, static_cast<int>(points[static_cast<size_t>(k + 1)].x));
    // Neighbours out of x order would give low > high, for which std::clamp is undefined; the key
    // point then keeps its input and only its output changes.
    if (low <= high) x = std::clamp(input, low, high);
  }
  // Output 205 is stored as y = 50.
  const CurvePoint moved{x, 255 - Clamp255(output)};
  if (moved == p) return false;
  p = moved;
  return true;
}

int AddKeyPointAfter(CCurve& curve, int k) {
  if (!IsKeyPoint(curve, k) || curve.KeyPoints.size() < 2) return -1;
  const int last = static_cast<int>(curve.KeyPoints.size()) - 1;
  const int left = k == last ? k - 1 : k;
  const CurvePoint a = curve.KeyPoints[static_cast<size_t>(left)];
  const CurvePoint b = curve.KeyPoints[static_cast<size_t>(left + 1)];
  const int x = (a.x + b.x) / 2;
  // Needs a whole input level strictly between the two: inputs 100 and 101 give x = 100, which is
  // a.x, so nothing is added.
  if (x <= a.x || x >= b.x || x < 0 || x >= static_cast<int>(curve.Table.size())) return -1;
  // Read from the table, so it must match the key points at this moment.
  const int y = curve.Table[static_cast<size_t>(x)].y;  // the output on the curve there
  if (y < 0 || y > 255) return -1;
  if (!curve.AddKeyPoint(CurvePoint{x, y})) return -1;
  return left + 1;
}

int RemoveKeyPointAt(CCurve& curve, int k) {
  if (!IsKeyPoint(curve, k)) return -1;
  curve.RemoveKeyPoint(k);
  const int count = static_cast<int>(curve.KeyPoints.size());
  // Removing index 2 of 3 leaves count 2 and selects index 1; removing index 0 selects the former
  // index 1.
  return count == 0 ? -1 : std::min(k, count - 1);
}

bool DragKeyPoint(CCurve& curve, int& dragIndex, CurvePoint p) {
  if (!IsKeyPoint(curve, dragIndex)) return false;
  auto& points = curve.KeyPoints;
  CurvePoint& point = points[static_cast<size_t>(dragIndex)];
  if (KeepsInputLevel(curve, dragIndex)) {
    point.y = Clamp255(p.y);
  } else {
    const CurvePoint& left = points[static_cast<size_t>(dragIndex - 1)];
    const CurvePoint& right = points[static_cast<size_t>(dragIndex + 1)];
    // Tests the position before the move, so p itself may lie beyond a neighbour.
    if (!(left.x <= point.x && point.x <= right.x)) return false;
    point = CurvePoint{Clamp255(p.x), Clamp255(p.y)};
    curve.ReorderKeyPoints(dragIndex);
  }
  curve.Recompute();
  return true;
}

std::vector<FallingRange> FallingRanges(const CCurve& curve) {
  std::vector<FallingRange> ranges;
  const auto& points = curve.KeyPoints;
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const CurvePoint a = points[k], b = points[k + 1];
    // The pairs the table is built from (Recompute skips the others); y counts downwards, so the
    // output falls where y grows.
    if (b.x <= a.x || b.y <= a.y) continue;
    // Falling pairs 0 to 100 and 100 to 200 become one range 0 to 200; a flat or rising pair
    // between them keeps them apart.
    if (!ranges.empty() && ranges.back().last == a.x) ranges.back().last = b.x;
    else ranges.push_back({a.x, b.x});
  }
  return ranges;
}

std::string FallingNote(const CCurve& curve) {
  const std::vector<FallingRange> ranges = FallingRanges(curve);
  if (ranges.empty()) return std::string();
  auto span = [](const FallingRange& r) { return std::to_string(r.first) + " and " + std::to_string(r.last); };
  std::string where = "between input " + span(ranges[0]);
  if (ranges.size() == 2) where += " and between " + span(ranges[1]);
  // Four ranges read as the first one "and in 3 more places".
  if (ranges.size() > 2) where += " and in " + std::to_string(ranges.size() - 1) + " more places";
  return "The curve falls " + where + ": these levels come out in reverse order.";
}
