// The plain form of the key-point fit: every candidate slope divided and rounded as the curve
// model does it, then tested against exact fractions, with no level passed over and no bound on
// the search. Slow; the fast fit must give exactly its key points.
#include "key_points_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace calibration_test {

using lumetra::LevelTable;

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

// A rational bound num / den with den > 0, compared exactly: a product of a single-precision
// slope and a level distance is exact in double precision.
struct Bound {
  long num = 0;
  long den = 1;
};
inline bool Less(const Bound& a, const Bound& b) { return a.num * b.den < b.num * a.den; }

// The slopes s for which every inner entry ay + trunc(f * s), f = 1 .. n, of a segment lies
// within the tolerance of the table: trunc(f * s) in [lo_f, hi_f] means lo_f <= f * s < hi_f + 1
// for s >= 0 and lo_f - 1 < f * s <= hi_f for s < 0. Both ranges shrink as entries are added.
class SlopeRange {
 public:
  void Add(int f, int lo, int hi) {
    const Bound posLow{lo, f};
    const Bound posHigh{hi + 1, f};
    const Bound negLow{lo - 1, f};
    const Bound negHigh{hi, f};
    if (first_ || Less(posLow_, posLow)) posLow_ = posLow;
    if (first_ || Less(posHigh, posHigh_)) posHigh_ = posHigh;
    if (first_ || Less(negLow_, negLow)) negLow_ = negLow;
    if (first_ || Less(negHigh, negHigh_)) negHigh_ = negHigh;
    first_ = false;
  }
  // True when no real slope is left: no farther end point can work either.
  bool Empty() const {
    if (first_) return false;
    const bool pos = Less(posLow_, posHigh_) && posHigh_.num > 0;
    const bool neg = Less(negLow_, negHigh_) && negLow_.num < 0;
    return !pos && !neg;
  }
  bool Contains(float s) const {
    if (first_) return true;
    const double v = static_cast<double>(s);
    if (v >= 0.0) return v * posLow_.den >= posLow_.num && v * posHigh_.den < posHigh_.num;
    return v * negLow_.den > negLow_.num && v * negHigh_.den <= negHigh_.num;
  }

 private:
  bool first_ = true;
  Bound posLow_, posHigh_, negLow_, negHigh_;
};

constexpr int kChoices = 3;  // a key point at t[x] - 1, t[x] or t[x] + 1
constexpr int kUnset = std::numeric_limits<int>::max();

class Fitter {
 public:
  Fitter(const LevelTable& table, int tolerance) : tolerance_(tolerance) {
    for (int x = 0; x <= kLast; ++x) t_[x] = kLast - std::clamp(table[x], 0, kLast);
  }

  int Y(int node) const { return t_[node / kChoices] + node % kChoices - 1; }

  // The first and the last key point sit on the table, so that the curve's ends are where
  // the table puts them; others may be off by the tolerance.
  bool Usable(int x, int c) const {
    const int y = t_[x] + c - 1;
    if ((x == 0 || x == kLast) && c != 1) return false;
    return std::abs(c - 1) <= tolerance_ && y >= 0 && y <= kLast;
  }

  // Calls visit(endNode) for every key point b > a that can follow the key point `from`
  // with all entries in between within the tolerance (and, at b = 255, the entry there).
  template <typename Visit>
  void ForEachNext(int from, Visit visit) const {
    const int a = from / kChoices;
    const int ay = Y(from);
    SlopeRange range;
    for (int b = a + 1; b <= kLast; ++b) {
      const int width = b - a;
      if (width >= 2) {
        const int e = b - 1;
        range.Add(width - 1, t_[e] - tolerance_ - ay, t_[e] + tolerance_ - ay);
        if (range.Empty()) return;
      }
      for (int cb = 0; cb < kChoices; ++cb) {
        if (!Usable(b, cb)) continue;
        const int by = t_[b] + cb - 1;
        const float s = SegmentSlope(ay, by, width);
        if (!range.Contains(s)) continue;
        if (b == kLast && std::abs(SegmentEntry(ay, width, s) - t_[b]) > tolerance_) continue;
        visit(b * kChoices + cb);
      }
    }
  }

  // Summed |curve - table| over the entries a segment decides: a + 1 .. b - 1, and b itself
  // (the key point's own y, or at b = 255 the segment's entry there).
  long SegmentError(int from, int to) const {
    const int a = from / kChoices;
    const int b = to / kChoices;
    const int ay = Y(from);
    const float s = SegmentSlope(ay, Y(to), b - a);
    long error = 0;
    for (int f = 1; f < b - a; ++f) error += std::abs(SegmentEntry(ay, f, s) - t_[a + f]);
    error += std::abs((b == kLast ? SegmentEntry(ay, b - a, s) : Y(to)) - t_[b]);
    return error;
  }

  std::vector<CurvePoint> Fit() const {
    const int nodes = kCurveTableSize * kChoices;
    // Fewest key points from each node to the end (backwards), then, along the edges of
    // fewest key points only, the least summed error from the start.
    std::vector<int> rest(static_cast<size_t>(nodes), kUnset);
    for (int c = 0; c < kChoices; ++c) {
      if (Usable(kLast, c)) rest[static_cast<size_t>(kLast * kChoices + c)] = 1;
    }
    for (int a = kLast - 1; a >= 0; --a) {
      for (int c = 0; c < kChoices; ++c) {
        if (!Usable(a, c)) continue;
        int& best = rest[static_cast<size_t>(a * kChoices + c)];
        ForEachNext(a * kChoices + c, [&](int next) {
          const int r = rest[static_cast<size_t>(next)];
          if (r != kUnset) best = std::min(best, r + 1);
        });
      }
    }
    int start = -1;
    for (int c = 0; c < kChoices; ++c) {
      const int r = rest[static_cast<size_t>(c)];
      if (Usable(0, c) && r != kUnset && (start < 0 || r < rest[static_cast<size_t>(start)])) start = c;
    }
    if (start < 0) return {};

    std::vector<long> error(static_cast<size_t>(nodes), std::numeric_limits<long>::max());
    std::vector<int> from(static_cast<size_t>(nodes), -1);
    error[static_cast<size_t>(start)] = 0;
    for (int c = 0; c < kChoices; ++c) {
      if (c != start && rest[static_cast<size_t>(c)] == rest[static_cast<size_t>(start)]) {
        error[static_cast<size_t>(c)] = 0;
      }
    }
    int end = -1;
    for (int node = 0; node < nodes; ++node) {
      const long e = error[static_cast<size_t>(node)];
      if (e == std::numeric_limits<long>::max()) continue;
      if (node / kChoices == kLast) {
        if (end < 0 || e < error[static_cast<size_t>(end)]) end = node;
        continue;
      }
      const int r = rest[static_cast<size_t>(node)];
      ForEachNext(node, [&](int next) {
        if (rest[static_cast<size_t>(next)] != r - 1) return;
        const long total = e + SegmentError(node, next);
        if (total < error[static_cast<size_t>(next)]) {
          error[static_cast<size_t>(next)] = total;
          from[static_cast<size_t>(next)] = node;
        }
      });
    }
    std::vector<CurvePoint> points;
    for (int at = end; at >= 0; at = from[static_cast<size_t>(at)]) {
      points.push_back(CurvePoint{at / kChoices, Y(at)});
    }
    std::reverse(points.begin(), points.end());
    return points;
  }

 private:
  int tolerance_ = 1;
  std::array<int, kCurveTableSize> t_{};
};

}  // namespace

std::vector<CurvePoint> ReferenceFitKeyPoints(const LevelTable& table, int tolerance) {
  const Fitter fitter(table, std::max(tolerance, 0));
  std::vector<CurvePoint> points = fitter.Fit();
  // One key point per level always reproduces the table exactly; it is the answer should the
  // search above ever find nothing.
  if (points.size() < 2 || points.front().x != 0 || points.back().x != kLast) {
    points.clear();
    for (int x = 0; x <= kLast; ++x) points.push_back(CurvePoint{x, kLast - std::clamp(table[x], 0, kLast)});
  }
  return points;
}

}  // namespace calibration_test
