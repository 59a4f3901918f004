// Key points for a table: within the tolerance as the curve model computes the curve, no more
// than a plain greedy fit needs, and exactly those of the plain form of the search.
#include "lumetra/calibration/key_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "key_points_reference.h"

namespace lumetra {
namespace {

LevelTable Identity() {
  LevelTable t{};
  for (int i = 0; i < 256; ++i) t[i] = i;
  return t;
}

int MaxDifference(const LevelTable& a, const LevelTable& b) {
  int worst = 0;
  for (int i = 0; i < 256; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// The output levels of a curve built by the curve model from key points given as output levels.
LevelTable CurveOf(std::vector<std::pair<int, int>> outputs) {
  std::vector<CurvePoint> points;
  for (auto [x, out] : outputs) points.push_back(CurvePoint{x, 255 - out});
  return CurveOutputLevels(points);
}

// A plain fit to compare with: from each key point (on the table) the farthest next one on
// the table whose segment stays within one level.
size_t GreedyCount(const LevelTable& table) {
  size_t count = 1;
  int a = 0;
  while (a < 255) {
    int best = a + 1;
    for (int b = a + 1; b <= 255; ++b) {
      const LevelTable c = CurveOf({{a, table[a]}, {b, table[b]}});
      bool ok = true;
      for (int e = a; e <= b && ok; ++e) ok = std::abs(c[e] - table[e]) <= 1 || (e == b && b != 255);
      if (ok) best = b;
    }
    a = best;
    ++count;
  }
  return count;
}

LevelTable RandomMonotoneTable(std::mt19937& rng) {
  // A smooth rising curve with random bends: gamma-like pieces joined.
  std::uniform_real_distribution<double> gamma(0.3, 3.0);
  const double g1 = gamma(rng);
  const double g2 = gamma(rng);
  LevelTable t{};
  for (int i = 0; i < 256; ++i) {
    const double x = i / 255.0;
    const double y = 0.5 * std::pow(x, g1) + 0.5 * (1 - std::pow(1 - x, g2));
    t[i] = static_cast<int>(std::lround(255 * y));
  }
  return t;
}

TEST(KeyPoints, IdentityNeedsTwo) {
  const std::vector<CurvePoint> points = FitKeyPoints(Identity());
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (CurvePoint{0, 255}));
  EXPECT_EQ(points[1], (CurvePoint{255, 0}));
}

TEST(KeyPoints, CurveOfAFewKeyPointsNeedsNoMore) {
  // Tables the curve model makes from 3 and 4 key points, including the rounding of its
  // single-precision slope at the last key point.
  const LevelTable tables[] = {
      CurveOf({{0, 0}, {128, 200}, {255, 255}}),
      CurveOf({{0, 0}, {252, 1}, {255, 255}}),
      CurveOf({{0, 30}, {60, 40}, {190, 220}, {255, 250}}),
  };
  const size_t most[] = {3, 3, 4};
  for (size_t k = 0; k < 3; ++k) {
    const std::vector<CurvePoint> points = FitKeyPoints(tables[k]);
    EXPECT_LE(points.size(), most[k]) << "table " << k;
    EXPECT_LE(MaxDifference(CurveOutputLevels(points), tables[k]), 1) << "table " << k;
  }
}

TEST(KeyPoints, ToleranceZeroReproducesTheTable) {
  std::mt19937 rng(7);
  const LevelTable t = RandomMonotoneTable(rng);
  const std::vector<CurvePoint> points = FitKeyPoints(t, 0);
  EXPECT_EQ(CurveOutputLevels(points), t);
  EXPECT_LT(FitKeyPoints(t, 1).size(), points.size());
}

TEST(KeyPoints, RandomCurvesStayWithinOneAndBeatAGreedyFit) {
  std::mt19937 rng(15);
  for (int n = 0; n < 8; ++n) {
    const LevelTable t = RandomMonotoneTable(rng);
    const std::vector<CurvePoint> points = FitKeyPoints(t);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front().x, 0);
    EXPECT_EQ(points.back().x, 255);
    for (size_t k = 1; k < points.size(); ++k) EXPECT_LT(points[k - 1].x, points[k].x);
    EXPECT_LE(MaxDifference(CurveOutputLevels(points), t), 1) << "curve " << n;
    EXPECT_LE(points.size(), GreedyCount(t)) << "curve " << n;
  }
}

// The fit passes levels over, ends searches early and tests slopes without dividing; it must
// still give point for point what the plain search gives, on tables of every kind: smooth,
// jittered, random and falling ones over part of the levels, at several tolerances.
TEST(KeyPoints, TheFitGivesExactlyThePlainSearchsKeyPoints) {
  std::mt19937 rng(26);
  std::uniform_int_distribution<int> level(0, 255);
  std::uniform_int_distribution<int> jitter(-3, 3);
  for (int n = 0; n < 40; ++n) {
    const LevelTable smooth = RandomMonotoneTable(rng);
    int low = level(rng), high = level(rng);
    if (low > high) std::swap(low, high);
    LevelTable t{};
    for (int i = 0; i < 256; ++i) {
      t[i] = low + (high - low) * smooth[i] / 255;
      if (n % 4 == 1) t[i] += jitter(rng);
      if (n % 4 == 2) t[i] = level(rng);
      if (n % 4 == 3) t[i] = 255 - t[i];
    }
    for (int tolerance : {0, 1, 2, 5}) {
      EXPECT_EQ(FitKeyPoints(t, tolerance), calibration_test::ReferenceFitKeyPoints(t, tolerance))
          << "table " << n << ", tolerance " << tolerance;
    }
  }
}

TEST(KeyPoints, JaggedTableStillFits) {
  // A table no short set of segments follows: alternating steps of 0 and 5 levels.
  LevelTable t{};
  for (int i = 0; i < 256; ++i) t[i] = std::min(255, (i / 2) * 5 % 256);
  const std::vector<CurvePoint> points = FitKeyPoints(t);
  EXPECT_LE(MaxDifference(CurveOutputLevels(points), t), 1);
}

}  // namespace
}  // namespace lumetra
