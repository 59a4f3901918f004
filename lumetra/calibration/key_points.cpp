// Fewest key points within a tolerance of a table.
#include "lumetra/calibration/key_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace lumetra {

namespace {

constexpr int kLast = kCurveTableSize - 1;

// The value CCurve::Recompute writes at offset f of a segment from a key point with y = ay
// and slope s (already rounded to single precision).
inline int SegmentEntry(int ay, int f, float s) {
  return ay + static_cast<int>(std::trunc(static_cast<double>(f) * static_cast<double>(s)));
}

inline float SegmentSlope(int ay, int by, int width) {
  return static_cast<float>((static_cast<double>(by) - static_cast<double>(ay)) / static_cast<double>(width));
}

struct Node {
  int count = std::numeric_limits<int>::max();  // key points from x = 0 up to this one
  long error = 0;                               // summed |curve - table| up to here
  int from = -1;                                // previous node (x * 3 + choice)
};

}  // namespace

std::vector<CurvePoint> FitKeyPoints(const LevelTable& table, int tolerance) {
  if (tolerance < 0) tolerance = 0;
  // Work in curve units: t[x] = 255 - output.
  std::array<int, kCurveTableSize> t{};
  for (int x = 0; x <= kLast; ++x) t[x] = kLast - std::clamp(table[x], 0, kLast);

  // A key point at x may sit at t[x] - 1, t[x] or t[x] + 1 (within the tolerance): choice
  // 0, 1, 2. Offsets beyond the tolerance or outside 0..255 are not used.
  const int choices = 3;
  auto yOf = [&](int x, int c) { return t[x] + (c - 1); };
  // The first and the last key point sit on the table, so that the curve's ends are where
  // the table puts them.
  auto usable = [&](int x, int c) {
    const int y = yOf(x, c);
    if ((x == 0 || x == kLast) && c != 1) return false;
    return std::abs(c - 1) <= tolerance && y >= 0 && y <= kLast;
  };

  std::vector<Node> nodes(static_cast<size_t>(kCurveTableSize * choices));
  for (int c = 0; c < choices; ++c) {
    if (usable(0, c)) nodes[static_cast<size_t>(c)] = Node{1, std::abs(c - 1), -1};
  }

  for (int a = 0; a < kLast; ++a) {
    for (int ca = 0; ca < choices; ++ca) {
      const Node& start = nodes[static_cast<size_t>(a * choices + ca)];
      if (start.count == std::numeric_limits<int>::max()) continue;
      const int ay = yOf(a, ca);
      // Real slopes s with ay + trunc(f * s) within the tolerance of t[a + f] for every
      // inner offset seen so far: a necessary condition, so once the interval is empty no
      // farther end point can work. A small margin covers the single-precision slope.
      double low = -std::numeric_limits<double>::infinity();
      double high = std::numeric_limits<double>::infinity();
      for (int b = a + 1; b <= kLast; ++b) {
        if (b - a >= 2) {
          const int f = b - a - 1;
          const int e = a + f;
          low = std::max(low, (static_cast<double>(t[e] - tolerance - 1 - ay)) / f);
          high = std::min(high, (static_cast<double>(t[e] + tolerance + 1 - ay)) / f);
          if (low >= high + 1e-9) break;
        }
        for (int cb = 0; cb < choices; ++cb) {
          if (!usable(b, cb)) continue;
          const int by = yOf(b, cb);
          const int width = b - a;
          const float s = SegmentSlope(ay, by, width);
          if (static_cast<double>(s) <= low - 1e-6 || static_cast<double>(s) >= high + 1e-6) continue;
          long error = 0;
          bool ok = true;
          // Inner entries; at b < 255 the next segment writes the key point's own y at b,
          // at b = 255 the entry is what this segment computes there.
          const int lastF = (b == kLast) ? width : width - 1;
          for (int f = 1; f <= lastF; ++f) {
            const int d = std::abs(SegmentEntry(ay, f, s) - t[a + f]);
            if (d > tolerance) {
              ok = false;
              break;
            }
            error += d;
          }
          if (!ok) continue;
          if (b != kLast) error += std::abs(by - t[b]);
          Node& end = nodes[static_cast<size_t>(b * choices + cb)];
          const int count = start.count + 1;
          const long total = start.error + error;
          if (count < end.count || (count == end.count && total < end.error)) {
            end = Node{count, total, a * choices + ca};
          }
        }
      }
    }
  }

  int best = -1;
  for (int c = 0; c < choices; ++c) {
    const Node& n = nodes[static_cast<size_t>(kLast * choices + c)];
    if (n.count == std::numeric_limits<int>::max()) continue;
    if (best < 0) {
      best = kLast * choices + c;
      continue;
    }
    const Node& b = nodes[static_cast<size_t>(best)];
    if (n.count < b.count || (n.count == b.count && n.error < b.error)) best = kLast * choices + c;
  }

  std::vector<CurvePoint> points;
  for (int at = best; at >= 0; at = nodes[static_cast<size_t>(at)].from) {
    points.push_back(CurvePoint{at / choices, yOf(at / choices, at % choices)});
  }
  std::reverse(points.begin(), points.end());

  // One key point per level always reproduces the table exactly; it is the answer should the
  // search above ever find nothing.
  if (points.size() < 2) {
    points.clear();
    for (int x = 0; x <= kLast; ++x) points.push_back(CurvePoint{x, t[x]});
  }
  return points;
}

LevelTable CurveOutputLevels(const std::vector<CurvePoint>& keyPoints) {
  CCurve curve;
  curve.KeyPoints = keyPoints;
  curve.Recompute();
  LevelTable out{};
  for (int x = 0; x <= kLast; ++x) out[x] = kLast - curve.Table[static_cast<size_t>(x)].y;
  return out;
}

}  // namespace lumetra
