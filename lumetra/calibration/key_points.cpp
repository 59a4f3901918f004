// Fewest key points within a tolerance of a table.
#include "lumetra/calibration/key_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lumetra {

namespace {

constexpr int kLast = kCurveTableSize - 1;

// The value CCurve::Recompute writes at offset f of a segment from a key point with y = ay
// and slope s (already rounded to single precision). The conversion truncates toward zero as
// trunc does: |f * s| stays far inside the range of int.
inline int SegmentEntry(int ay, int f, float s) {
  return ay + static_cast<int>(static_cast<double>(f) * static_cast<double>(s));
}

// The slope of a segment rising by n over width levels: divided in double precision, then
// rounded to single precision.
inline float SegmentSlope(int n, int width) {
  return static_cast<float>(static_cast<double>(n) / static_cast<double>(width));
}

// 1 / w for the widths of a segment, correctly rounded.
struct Reciprocals {
  constexpr Reciprocals() {
    for (int w = 1; w < kCurveTableSize; ++w) of[w] = 1.0 / w;
  }
  double of[kCurveTableSize] = {};
};
constexpr Reciprocals kReciprocal;

// The bounds of a slope range are fractions p / f with f below 256 and |p| at most 511 (levels
// and the tolerance, both held to 0..255). They are kept as doubles computed from 1 / f with a
// few roundings, within 1e-12 of the fraction, while two different fractions of that kind lie
// at least 1 / (255 * 254), about 1.5e-5, apart: comparing the doubles with this margin tells
// the fractions apart exactly, and values closer than it are the same fraction.
constexpr double kMargin = 1e-9;

// Two doubles in one register (the compilers' vector extension: SSE2 on x86-64, NEON on ARM):
// the lower bounds of the rising and the falling slopes side by side, and their upper bounds.
using Pair = double __attribute__((vector_size(16)));
inline Pair Max(Pair a, Pair b) { return a > b ? a : b; }
inline Pair Min(Pair a, Pair b) { return a < b ? a : b; }

// Per entry distance f: 1 / f, and what an entry's bounds lie below and above d / f (the
// entry's table value d above the segment's start over f): (tol, tol + 1) / f below for the
// rising and the falling slopes, (tol + 1, tol) / f above.
struct EntryScale {
  double reciprocal = 0.0;
  Pair below = {0.0, 0.0};
  Pair above = {0.0, 0.0};
};

// The sign of SegmentSlope(n, width) - bound. A slope that differs from the bound as a fraction
// stays on its side after the rounding to single precision, which moves n / width by less than
// |n / width| * 2^-23 (far below the gap above); only a slope that equals its bound is decided by
// the rounding, seen exactly in SegmentSlope(n, width) * width (a float times a level distance
// is exact in double precision).
inline int CompareSlope(int n, int width, double bound) {
  const double q = n * kReciprocal.of[width];
  if (q > bound + kMargin) return 1;
  if (q < bound - kMargin) return -1;
  const double v = static_cast<double>(SegmentSlope(n, width)) * width;
  return v > n ? 1 : (v < n ? -1 : 0);
}

// The slopes s for which every inner entry ay + trunc(f * s), f = 1 .. n, of a segment lies
// within the tolerance of the table: trunc(f * s) in [lo_f, hi_f] means lo_f <= f * s < hi_f + 1
// for s >= 0 and lo_f - 1 < f * s <= hi_f for s < 0. Both ranges shrink as entries are added;
// before the first, every slope is in.
class SlopeRange {
 public:
  // The entry at distance f whose table value lies d above the segment's start: lo_f = d - tol
  // and hi_f = d + tol.
  void Add(const EntryScale& f, int d) {
    const double centre = d * f.reciprocal;
    const Pair at = {centre, centre};
    low_ = Max(low_, at - f.below);
    high_ = Min(high_, at + f.above);
  }
  // True when no real slope is left: no farther end point can work either.
  bool Empty() const {
    const bool pos = low_[0] < high_[0] - kMargin && high_[0] > kMargin;
    const bool neg = low_[1] < high_[1] - kMargin && low_[1] < -kMargin;
    return !pos && !neg;
  }
  // Whether SegmentSlope(n, width) lies in the range (its sign is the sign of n).
  bool Contains(int n, int width) const {
    if (n >= 0) return CompareSlope(n, width, low_[0]) >= 0 && CompareSlope(n, width, high_[0]) < 0;
    return CompareSlope(n, width, low_[1]) > 0 && CompareSlope(n, width, high_[1]) <= 0;
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  Pair low_ = {-kInfinity, -kInfinity};  // rising slopes from, falling slopes above
  Pair high_ = {kInfinity, kInfinity};   // rising slopes below, falling slopes up to
};

// Four whole numbers in one register (the compilers' vector extension: SSE2 on x86-64, NEON on
// ARM), for the sums of segment errors.
using Lanes = std::int32_t __attribute__((vector_size(16)));
using ULanes = std::uint32_t __attribute__((vector_size(16)));
constexpr Lanes kLaneIndex = {0, 1, 2, 3};

constexpr int kChoices = 3;  // a key point at t[x] - 1, t[x] or t[x] + 1
constexpr int kUnset = std::numeric_limits<int>::max();

class Fitter {
 public:
  Fitter(const LevelTable& table, int tolerance) : tolerance_(tolerance) {
    for (int x = 0; x <= kLast; ++x) t_[x] = kLast - std::clamp(table[x], 0, kLast);
    for (int f = 1; f <= kLast; ++f) {
      const double r = kReciprocal.of[f];
      const double tol = tolerance_ * r;
      scale_[f] = EntryScale{r, {tol, tol + r}, {tol + r, tol}};
    }
    for (int x = 0; x <= kLast; ++x) {
      for (int c = 0; c < kChoices; ++c) {
        const int y = t_[x] + c - 1;
        usable_[static_cast<size_t>(x * kChoices + c)] =
            ((x != 0 && x != kLast) || c == 1) && std::abs(c - 1) <= tolerance_ && y >= 0 && y <= kLast;
      }
    }
  }

  int Y(int node) const { return t_[node / kChoices] + node % kChoices - 1; }

  // The first and the last key point sit on the table, so that the curve's ends are where
  // the table puts them; others may be off by the tolerance.
  bool Usable(int x, int c) const { return usable_[static_cast<size_t>(x * kChoices + c)]; }

  // Calls visit(endNode) for every key point b > a that can follow the key point `from`
  // with all entries in between within the tolerance (and, at b = 255, the entry there), and
  // for which levelWanted(b) and wanted(endNode) hold. Both are asked first, as they are much
  // cheaper than the slope test: they skip the key points that could change nothing.
  // horizon(b) is the lowest level from b on where levelWanted may still hold (above 255: none):
  // once no segment can get past the entry before it, nothing more is visited.
  template <typename Horizon, typename LevelWanted, typename Wanted, typename Visit>
  void ForEachNext(int from, Horizon horizon, LevelWanted levelWanted, Wanted wanted, Visit visit) const {
    const int a = from / kChoices;
    const int ay = Y(from);
    SlopeRange range;
    for (int b = a + 1; b <= kLast; ++b) {
      const int width = b - a;
      if (width >= 2) {
        const int e = b - 1;
        range.Add(scale_[width - 1], t_[e] - ay);
        // An empty range contains no slope, so the tests may come a few levels late.
        if (width % 4 == 0) {
          if (range.Empty()) return;
          const int h = horizon(b);
          if (h > kLast) return;
          if (h > b) {
            SlopeRange ahead = range;
            ahead.Add(scale_[h - 1 - a], t_[h - 1] - ay);
            if (ahead.Empty()) return;
          }
        }
      }
      if (!levelWanted(b)) continue;
      for (int cb = 0; cb < kChoices; ++cb) {
        const int node = b * kChoices + cb;
        if (!Usable(b, cb) || !wanted(node)) continue;
        const int n = t_[b] + cb - 1 - ay;
        if (!range.Contains(n, width)) continue;
        if (b == kLast && std::abs(SegmentEntry(ay, width, SegmentSlope(n, width)) - t_[b]) > tolerance_) continue;
        visit(node);
      }
    }
  }

  // Summed |curve - table| over the entries a segment decides: a + 1 .. b - 1, and b itself
  // (the key point's own y, or at b = 255 the segment's entry there). Counting stops once the
  // sum reaches limit: the caller only needs to know that it is not below.
  long SegmentError(int from, int to, long limit) const {
    const int a = from / kChoices;
    const int b = to / kChoices;
    const int ay = Y(from);
    const float s = SegmentSlope(Y(to) - ay, b - a);
    long error = std::abs((b == kLast ? SegmentEntry(ay, b - a, s) : Y(to)) - t_[b]);
    // The inner entries in whole numbers: a float s is m * 2^-shift with a whole m of 24 bits,
    // so trunc(f * s) is (f * m) >> shift with the sign of s, exactly what SegmentEntry gives.
    // s is 0 or at least 1/255 in size, so it is a normal number and the shift stays below 32;
    // f * m stays below 2^32 for f below 256.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &s, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint32_t m = biased == 0 ? 0 : (bits & 0x7FFFFF) | 0x800000;
    const int shift = biased == 0 ? 0 : 150 - biased;  // 127 + 23 - biased exponent
    const std::int32_t negate = (bits >> 31) != 0 ? -1 : 0;
    const int inner = b - a - 1;
    const int* table = t_.data() + a + 1;
    const ULanes step = {4 * m, 4 * m, 4 * m, 4 * m};
    const Lanes first = {ay, ay, ay, ay};
    ULanes product = {m, 2 * m, 3 * m, 4 * m};
    // |curve - table| of the four entries from table[f] on; product moves on to the next four.
    auto distances = [&](int f) {
      Lanes q = reinterpret_cast<Lanes>(product >> shift);
      q = (q ^ negate) - negate;
      Lanes expected;
      std::memcpy(&expected, table + f, sizeof expected);
      const Lanes d = first + q - expected;
      const Lanes below = d >> 31;
      product += step;
      return (d ^ below) - below;
    };
    auto total = [](Lanes v) { return static_cast<long>(v[0]) + v[1] + v[2] + v[3]; };
    // Sixteen entries at a time between looks at the limit, then the rest four at a time with
    // the lanes past the last entry masked off.
    int f = 0;
    for (; f + 16 <= inner && error < limit; f += 16) {
      Lanes sum = distances(f);
      sum += distances(f + 4);
      sum += distances(f + 8);
      sum += distances(f + 12);
      error += total(sum);
    }
    if (error >= limit) return error;
    Lanes sum = {0, 0, 0, 0};
    for (; f < inner; f += 4) {
      const int left = inner - f;
      sum += distances(f) & (kLaneIndex < Lanes{left, left, left, left});
    }
    return error + total(sum);
  }

  std::vector<CurvePoint> Fit() const {
    const int nodes = kCurveTableSize * kChoices;
    // Fewest key points from each node to the end (backwards), then, along the edges of
    // fewest key points only, the least summed error from the start.
    std::vector<int> rest(static_cast<size_t>(nodes), kUnset);
    // The smallest and the largest count of the key points at each level (kUnset and 0 for a
    // level without any), so that a whole level can be passed over.
    std::array<int, kCurveTableSize> fewest{};
    std::array<int, kCurveTableSize> most{};
    // The lowest level done so far with a count of k or less, per k (kUnset: none yet).
    std::array<int, kCurveTableSize + 2> lowestWithAtMost{};
    lowestWithAtMost.fill(kUnset);
    int largest = 0;  // the largest count so far
    auto summarize = [&](int level) {
      fewest[level] = kUnset;
      most[level] = 0;
      for (int c = 0; c < kChoices; ++c) {
        const int r = rest[static_cast<size_t>(level * kChoices + c)];
        if (r == kUnset) continue;
        fewest[level] = std::min(fewest[level], r);
        most[level] = std::max(most[level], r);
      }
      if (fewest[level] == kUnset) return;
      largest = std::max(largest, most[level]);
      for (int k = fewest[level]; k <= largest; ++k) lowestWithAtMost[static_cast<size_t>(k)] = level;
    };
    for (int c = 0; c < kChoices; ++c) {
      if (Usable(kLast, c)) rest[static_cast<size_t>(kLast * kChoices + c)] = 1;
    }
    summarize(kLast);
    for (int a = kLast - 1; a >= 0; --a) {
      for (int c = 0; c < kChoices; ++c) {
        if (!Usable(a, c)) continue;
        int& best = rest[static_cast<size_t>(a * kChoices + c)];
        // The lowest level with a count that would lower best, when it lies from b on; else b.
        auto horizon = [&](int b) {
          if (best < 2) return kLast + 1;
          const int k = std::min(best - 2, largest);
          const int level = lowestWithAtMost[static_cast<size_t>(k)];
          return level >= b ? level : b;
        };
        ForEachNext(
            a * kChoices + c, horizon, [&](int level) { return fewest[level] < best - 1; },
            [&](int next) { return rest[static_cast<size_t>(next)] < best - 1; },
            [&](int next) { best = rest[static_cast<size_t>(next)] + 1; });
      }
      summarize(a);
    }
    int start = -1;
    for (int c = 0; c < kChoices; ++c) {
      const int r = rest[static_cast<size_t>(c)];
      if (Usable(0, c) && r != kUnset && (start < 0 || r < rest[static_cast<size_t>(start)])) start = c;
    }
    if (start < 0) return {};

    // The least summed error from the start, along the edges of fewest key points only; of equal
    // totals the first predecessor is kept.
    constexpr long kNone = std::numeric_limits<long>::max();
    std::vector<long> error(static_cast<size_t>(nodes), kNone);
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
      if (e == kNone) continue;
      if (node / kChoices == kLast) {
        if (end < 0 || e < error[static_cast<size_t>(end)]) end = node;
        continue;
      }
      const int r = rest[static_cast<size_t>(node)];
      ForEachNext(
          node, [](int b) { return b; }, [&](int level) { return fewest[level] <= r - 1 && r - 1 <= most[level]; },
          [&](int next) {
            // A segment's error is never below 0: next is only worth a look while it can improve.
            return rest[static_cast<size_t>(next)] == r - 1 && e < error[static_cast<size_t>(next)];
          },
          [&](int next) {
            const long best = error[static_cast<size_t>(next)];
            const long total = e + SegmentError(node, next, best - e);
            if (total < best) {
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
  // The table, and room behind it for the masked lanes of the last entries.
  std::array<int, kCurveTableSize + 4> t_{};
  std::array<bool, kCurveTableSize * kChoices> usable_{};
  std::array<EntryScale, kCurveTableSize> scale_{};
};

}  // namespace

std::vector<CurvePoint> FitKeyPoints(const LevelTable& table, int tolerance) {
  // Entries lie within 0..255, as the table does after clamping: any tolerance from 255 up
  // allows every segment.
  const Fitter fitter(table, std::clamp(tolerance, 0, kLast));
  std::vector<CurvePoint> points = fitter.Fit();
  // One key point per level always reproduces the table exactly; it is the answer should the
  // search above ever find nothing.
  if (points.size() < 2 || points.front().x != 0 || points.back().x != kLast) {
    points.clear();
    for (int x = 0; x <= kLast; ++x) points.push_back(CurvePoint{x, kLast - std::clamp(table[x], 0, kLast)});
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
