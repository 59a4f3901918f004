// Gradation curve.
#include "lumetra/curve/curve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// a + trunc(f * s), where s is the slope rounded to single precision and the product is
// formed in double precision (exact for f <= 256). Key points in 0..255 always give a
// result in 0..255; key points of any size (programming interface only) are kept in the
// int32_t range instead of overflowing.
int32_t SegmentValue(int32_t a, int32_t f, float s) {
  const double value = static_cast<double>(a) + std::trunc(static_cast<double>(f) * static_cast<double>(s));
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

}  // namespace

CCurve::CCurve() { Reset(); }

void CCurve::Reset() {
  KeyPoints.clear();
  Table.clear();
  Table.assign(kCurveTableSize, CurvePoint{0, 0});
  KeyPoints.push_back(CurvePoint{0, 255});
  KeyPoints.push_back(CurvePoint{255, 0});
  Recompute();
}

bool CCurve::Recompute() {
  if (KeyPoints.size() < 2) {
    return false;
  }
  // Entries keep their values; entries that were missing start as (0, 0).
  Table.resize(kCurveTableSize, CurvePoint{0, 0});
  for (size_t k = 0; k + 1 < KeyPoints.size(); ++k) {
    const CurvePoint a = KeyPoints[k];
    const CurvePoint b = KeyPoints[k + 1];
    // A key point may have x = 256 (reachable only through the programming interface),
    // which would write past entry 255: such a pair is skipped.
    if (a.x < 0 || a.x > 255 || b.x < 0 || b.x > 255 || b.x <= a.x) {
      continue;
    }
    const int32_t width = b.x - a.x;
    // Divided in double precision, then rounded to single precision (round to nearest).
    const float s = static_cast<float>((static_cast<double>(b.y) - static_cast<double>(a.y)) /
                                       static_cast<double>(width));
    for (int32_t f = 0; f <= width; ++f) {
      const int32_t e = a.x + f;
      Table[static_cast<size_t>(e)] = CurvePoint{e, SegmentValue(a.y, f, s)};
    }
  }
  return true;
}

bool CCurve::HitTest(CurvePoint p, int& index) const {
  index = -1;
  for (size_t i = 0; i < KeyPoints.size(); ++i) {
    const int64_t dx = std::llabs(static_cast<int64_t>(p.x) - KeyPoints[i].x);
    const int64_t dy = std::llabs(static_cast<int64_t>(p.y) - KeyPoints[i].y);
    if (dx >= kCurveHitRadius || dy >= kCurveHitRadius) {
      continue;  // the distance is at least 5 (and the squares could overflow)
    }
    // Single-precision root compared with 5.0, as the editor always has.
    if (std::sqrt(static_cast<float>(dx * dx + dy * dy)) < static_cast<float>(kCurveHitRadius)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool CCurve::AddKeyPoint(CurvePoint p) {
  const size_t count = KeyPoints.size();
  if (count > static_cast<size_t>(kCurveMaxKeyPoints)) {
    return false;
  }
  if (p == kCurveNoPoint) {
    return false;
  }
  if (count > 0 && p.x > KeyPoints.back().x) {
    KeyPoints.push_back(p);
    return true;
  }
  if (count > 0 && p.x < KeyPoints.front().x) {
    KeyPoints.insert(KeyPoints.begin(), p);
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    if (p.x == KeyPoints[i].x) {
      KeyPoints[i] = p;
      return true;
    }
    if (i + 1 < count && KeyPoints[i].x < p.x && p.x < KeyPoints[i + 1].x) {
      KeyPoints.insert(KeyPoints.begin() + static_cast<std::ptrdiff_t>(i + 1), p);
      return true;
    }
  }
  return false;
}

void CCurve::RemoveKeyPoint(int index) {
  // An index that does not exist changes nothing.
  if (index < 0 || static_cast<size_t>(index) >= KeyPoints.size()) {
    return;
  }
  KeyPoints.erase(KeyPoints.begin() + index);
  Recompute();
}

void CCurve::ReorderKeyPoints(int& dragIndex) {
  if (dragIndex < 0 || static_cast<size_t>(dragIndex) >= KeyPoints.size()) {
    return;
  }
  size_t i = static_cast<size_t>(dragIndex);
  while (i > 0 && KeyPoints[i].x < KeyPoints[i - 1].x) {
    std::swap(KeyPoints[i], KeyPoints[i - 1]);
    --i;
  }
  while (i + 1 < KeyPoints.size() && KeyPoints[i].x > KeyPoints[i + 1].x) {
    std::swap(KeyPoints[i], KeyPoints[i + 1]);
    ++i;
  }
  dragIndex = static_cast<int>(i);
}
