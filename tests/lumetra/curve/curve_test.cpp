// Curve model: arithmetic, hit testing, adding, removing and reordering.
#include "lumetra/curve/curve.h"

#include <gtest/gtest.h>

#include "curve_print.h"
#include "tests/support/files.h"

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Output level of table entry i (output = 255 - y).
int Out(const CCurve& c, int i) { return 255 - c.Table.at(static_cast<size_t>(i)).y; }

// A curve whose key points are given as (x, output level) pairs, recomputed from a reset curve.
CCurve CurveFromLevels(const std::vector<std::pair<int, int>>& levels) {
  // The table starts as the identity, so entries that the given pairs don't cover keep output =
  // input. Levels are stored flipped as y = 255 - level, and Out() flips them back.
  CCurve c;
  // A new curve already holds (0, 255) and (255, 0); left in place they would come before the
  // given points and put the list out of x order.
  c.KeyPoints.clear();
  for (const auto& [x, level] : levels) {
    c.KeyPoints.push_back(CurvePoint{x, 255 - level});
  }
  // EXPECT rather than ASSERT, because ASSERT needs a void function. A list of fewer than two
  // levels fails here, since Recompute() then returns false.
  EXPECT_TRUE(c.Recompute());
  return c;
}

// The 256 table values of a fixture made by data/make_fixtures.py (an independent reference
// implementation in Python), read without the code under test.
std::vector<int> FixtureLevels(const std::string& name) {
  std::ifstream in(kvtest::DataPath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::vector<int> levels;
  std::string line;
  // The size is tested before the read, so reading stops after 256 values and later lines of the
  // fixture are ignored.
  while (levels.size() < 256 && std::getline(in, line)) {
    levels.push_back(std::stoi(line));
  }
  EXPECT_EQ(levels.size(), 256u);
  return levels;
}

// Returns void so that ASSERT_EQ compiles. A wrong table size then leaves this helper before the
// loop indexes the table, while the calling test goes on.
void ExpectIdentity(const CCurve& c) {
  ASSERT_EQ(c.Table.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(c.Table[static_cast<size_t>(i)], (CurvePoint{i, 255 - i})) << "entry " << i;
  }
}

// Gives the expected points a vector type and a pair of parentheses: a bare braced list inside
// EXPECT_EQ would be split at its commas by the preprocessor.
std::vector<CurvePoint> Points(std::initializer_list<CurvePoint> points) { return points; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction, Reset, identity

TEST(Curve, NewCurveHasDefaultsAndIsIdentity) {
  CCurve c;
  EXPECT_EQ(c.Name, "");
  EXPECT_EQ(c.Color, 0xFFFFFFu);
  EXPECT_EQ(c.PenStyle, 0);
  EXPECT_EQ(c.PenWidth, 1);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {255, 0}}));
  ExpectIdentity(c);
  // The same identity seen as output levels: entry 100 holds y 155, and 255 - 155 = 100.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(Out(c, i), i);
  }
}

TEST(Curve, ResetBringsIdentityBackAfterEdits) {
  CCurve c;
  c.Name = "Gray";
  c.Color = 0x0000FF;
  ASSERT_TRUE(c.AddKeyPoint({100, 20}));
  // AddKeyPoint() leaves the table as it is, so without this call the table would still be the
  // identity before Reset().
  ASSERT_TRUE(c.Recompute());
  // Both x and y are spoiled, so the test passes only if Reset() rewrites whole entries and not
  // just y.
  c.Table[3] = {77, 77};
  c.Reset();
  EXPECT_EQ(c.Name, "Gray");  // Reset touches only key points and table
  EXPECT_EQ(c.Color, 0x0000FFu);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {255, 0}}));
  ExpectIdentity(c);
}

TEST(Curve, RecomputeOfIdentityIsExact) {
  CCurve c;
  // With x and y cleared everywhere, the test passes only if Recompute() writes both fields of all
  // 256 entries. The slope is -255/255 = -1, which float holds exactly, so truncation loses
  // nothing.
  for (auto& e : c.Table) e = {0, 0};
  ASSERT_TRUE(c.Recompute());
  ExpectIdentity(c);
}

TEST(Curve, SlotNamesAndConstants) {
  EXPECT_STREQ(kCurveSlotNames[kCurveSlotGray], "Gray");
  EXPECT_STREQ(kCurveSlotNames[kCurveSlotRgb], "RGB");
  EXPECT_STREQ(kCurveSlotNames[kCurveSlotRed], "Red (RGB)");
  EXPECT_STREQ(kCurveSlotNames[kCurveSlotGreen], "Green (RGB)");
  EXPECT_STREQ(kCurveSlotNames[kCurveSlotBlue], "Blue (RGB)");
  EXPECT_EQ(kCurveSlotCount, 5);
  // The radius is in curve units and a distance of exactly 5 is already a miss; see
  // RadiusBoundary.
  EXPECT_EQ(kCurveHitRadius, 5);
  EXPECT_EQ(kCurveNoPoint, (CurvePoint{-1, -1}));
}

// ---------------------------------------------------------------------------------------
// Arithmetic: the worked examples

TEST(CurveArithmetic, SingleSlopeRoundingAtTheLastKeyPoint) {
  // Output levels (0, 0), (252, 1), (255, 255): the slope -254/3 rounded to single
  // precision is slightly smaller in magnitude, so input 255 gives 254, not 255.
  CCurve c = CurveFromLevels({{0, 0}, {252, 1}, {255, 255}});
  // Input 252 ends the first pair and starts the second. The second pair writes it last, at offset
  // 0, so it is exactly 1 whatever the rounding of the first slope.
  EXPECT_EQ(Out(c, 252), 1);
  // From y = 254 at input 252: offset 1 gives 254 - trunc(84.67) = 170, output 85; offset 2 gives
  // 254 - trunc(169.33) = 85, output 170; offset 3 gives 254 - trunc(253.99999) = 1, output 254.
  EXPECT_EQ(Out(c, 253), 85);
  EXPECT_EQ(Out(c, 254), 170);
  EXPECT_EQ(Out(c, 255), 254);
  // In double precision the last entry would be exactly 255: the float rounding matters.
  const double exact = 254.0 - 254.0 / 3.0 * 3.0;
  EXPECT_EQ(exact, 0.0);
  const std::vector<int> reference = FixtureLevels("steep_end.grd");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Out(c, i), reference[static_cast<size_t>(i)]) << "input " << i;
}

TEST(CurveArithmetic, RisingOutputRoundsDownTowardTheSegmentStart) {
  CCurve c = CurveFromLevels({{0, 0}, {128, 200}, {255, 255}});
  // The output rises 200/128 = 1.5625 per input: 0, 1.56, 3.13, 4.69, 6.25, 7.81. The change in y
  // is negative and truncated toward zero, so y falls too little and the output loses its
  // fraction.
  const int first[] = {0, 1, 3, 4, 6, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Out(c, i), first[i]) << "input " << i;
  // The second pair rises 55/127 = 0.433 per input, so the offsets 0.43 and 0.87 still give 200
  // and only 1.30 reaches 201.
  const int middle[] = {200, 200, 200, 201};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Out(c, 128 + i), middle[i]) << "input " << 128 + i;
}

TEST(CurveArithmetic, FallingOutputRoundsUpTowardTheSegmentStart) {
  // Output 200 at 0 falling to 0 at 3: slope of y is +200/3; y = 55 + trunc(f * 66.666...)
  CCurve c = CurveFromLevels({{0, 200}, {3, 0}, {255, 0}});
  EXPECT_EQ(Out(c, 0), 200);
  // In terms of y: 55 + trunc(66.67) = 121, and 255 - 121 = 134.
  EXPECT_EQ(Out(c, 1), 134);  // 200 - 66.67 = 133.33 rounds up to 134
  EXPECT_EQ(Out(c, 2), 67);   // 200 - 133.33 = 66.67 rounds up to 67
  // Input 3 also starts the next pair, which writes y = 255 at offset 0, so rounding at the end of
  // the first pair can't show here.
  EXPECT_EQ(Out(c, 3), 0);
}

TEST(CurveArithmetic, FivePointsMatchTheIndependentReference) {
  CCurve c = CurveFromLevels({{0, 10}, {40, 90}, {100, 100}, {180, 230}, {255, 240}});
  const std::vector<int> reference = FixtureLevels("five_points.grd");
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(c.Table[static_cast<size_t>(i)].x, i);
    EXPECT_EQ(Out(c, i), reference[static_cast<size_t>(i)]) << "input " << i;
  }
  // Every inner key point lands exactly on its own y.
  for (size_t k = 1; k + 1 < c.KeyPoints.size(); ++k) {
    // Exact because the pair that starts at an inner key point writes its entry last, at offset 0.
    // The last key point is left out of the loop: it only ends a pair and may be off by one, as in
    // SingleSlopeRoundingAtTheLastKeyPoint.
    EXPECT_EQ(c.Table[static_cast<size_t>(c.KeyPoints[k].x)].y, c.KeyPoints[k].y);
  }
}

TEST(CurveArithmetic, EveryStraightSegmentAgreesWithSinglePrecisionFormula) {
  // For every slope from a point at 0 to every end point: entry = a.y + trunc(f * float(s)).
  for (int bx = 1; bx <= 255; bx += 7) {
    for (int by = 0; by <= 255; by += 3) {
      CCurve c;
      // Only one pair, so nothing overwrites the entry at bx and the loop below can check the
      // rounded end value too.
      c.KeyPoints = {{0, 255}, {bx, by}};
      ASSERT_TRUE(c.Recompute());
      const float s = static_cast<float>((by - 255) / static_cast<double>(bx));
      for (int f = 0; f <= bx; ++f) {
        // The slope is narrowed to float but the product is taken in double, which keeps the
        // slope's rounding error. For -254/3 times 3 a float product would round back to -254 and
        // give a different entry.
        const int expected = 255 + static_cast<int>(static_cast<double>(f) * static_cast<double>(s));
        ASSERT_EQ(c.Table[static_cast<size_t>(f)].y, expected) << bx << "," << by << " f=" << f;
      }
    }
  }
}

TEST(CurveArithmetic, ZeroWidthPairIsSkipped) {
  CCurve c;
  // The middle pair has no width and its slope would divide by zero. It is passed over, which
  // splits the curve into a left and a right part, each computed alone below for comparison.
  c.KeyPoints = {{0, 255}, {100, 100}, {100, 50}, {255, 0}};
  ASSERT_TRUE(c.Recompute());
  CCurve left;
  left.KeyPoints = {{0, 255}, {100, 100}};
  ASSERT_TRUE(left.Recompute());
  CCurve right;
  right.KeyPoints = {{100, 50}, {255, 0}};
  ASSERT_TRUE(right.Recompute());
  // Stops before 100: the left part ends there with y = 100, but the right part overwrites that
  // entry with y = 50.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], left.Table[static_cast<size_t>(i)]);
  for (int i = 100; i < 256; ++i) {
    EXPECT_EQ(c.Table[static_cast<size_t>(i)], right.Table[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(c.Table[100], (CurvePoint{100, 50}));  // the later pair writes the shared entry last
}

TEST(CurveArithmetic, OnlyZeroWidthPairsLeaveTheTable) {
  CCurve c;
  const auto before = c.Table;
  c.KeyPoints = {{80, 10}, {80, 200}};
  // The result is true because two key points are present, even though no pair writes an entry.
  EXPECT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table, before);
}

TEST(CurveArithmetic, EntriesOutsideTheKeyPointsKeepTheirValues) {
  CCurve c;
  // y = 7 marks untouched entries; neither the identity nor the new segment would give it across
  // these ranges.
  for (int i = 0; i < 256; ++i) c.Table[static_cast<size_t>(i)] = {i, 7};
  c.KeyPoints = {{50, 200}, {200, 10}};
  ASSERT_TRUE(c.Recompute());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], (CurvePoint{i, 7}));
  for (int i = 201; i < 256; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], (CurvePoint{i, 7}));
  EXPECT_EQ(c.Table[50], (CurvePoint{50, 200}));
  // Inside the segment: 200 + trunc(70 * -190/150) = 200 - 88 = 112.
  EXPECT_NE(c.Table[120].y, 7);
}

TEST(CurveArithmetic, FewerThanTwoKeyPointsLeaveTheTableAlone) {
  CCurve c;
  // An odd entry that a recompute or a reset to the identity would wipe out.
  c.Table[10] = {99, 99};
  const auto before = c.Table;
  c.KeyPoints = {{0, 0}};
  EXPECT_FALSE(c.Recompute());
  EXPECT_EQ(c.Table, before);
  c.KeyPoints.clear();
  EXPECT_FALSE(c.Recompute());
  EXPECT_EQ(c.Table, before);
}

TEST(CurveArithmetic, ShortTableIsMadeWholeAgain) {
  CCurve c;
  c.Table.resize(10);
  // The key points span 0 to 255, so the entries regained by resizing are all written and the
  // result is the full identity.
  ASSERT_TRUE(c.Recompute());
  ExpectIdentity(c);
  c.Table.resize(300, CurvePoint{1, 1});
  ASSERT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table.size(), 256u);
}

TEST(CurveArithmetic, PairsOutsideTheTableAreSkipped) {
  // x = 256 passes the key-point check but would write entry 256: skipped here.
  CCurve c;
  // A pair that reaches outside 0..255 or runs backwards is dropped whole, not clipped to the
  // valid part, and the call still returns true.
  const auto before = c.Table;
  c.KeyPoints = {{0, 255}, {256, 0}};
  EXPECT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table, before);
  c.KeyPoints = {{-1, 255}, {255, 0}};
  EXPECT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table, before);
  c.KeyPoints = {{200, 255}, {100, 0}};  // out of x order
  EXPECT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table, before);
  // The other pairs still count.
  c.KeyPoints = {{0, 0}, {100, 0}, {256, 255}};
  EXPECT_TRUE(c.Recompute());
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], (CurvePoint{i, 0}));
  // The pair from 100 to 256 is dropped, so input 101 still holds the identity value y = 154.
  for (int i = 101; i < 256; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], before[static_cast<size_t>(i)]);
}

TEST(CurveArithmetic, ExtremeYValuesDoNotOverflow) {
  CCurve c;
  // The y difference is 4294967295, which doesn't fit in 32 bits, so it must be formed in a wider
  // type.
  c.KeyPoints = {{0, INT32_MIN}, {255, INT32_MAX}};
  ASSERT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table[0].y, INT32_MIN);
  // Checks order, not exact values: the slope 4294967295/255 = 16843009 needs 25 bits, one more
  // than float holds, so the far end isn't exact.
  for (int i = 1; i < 256; ++i) EXPECT_GE(c.Table[static_cast<size_t>(i)].y, c.Table[static_cast<size_t>(i - 1)].y);
  c.KeyPoints = {{0, INT32_MAX}, {1, INT32_MIN}};
  ASSERT_TRUE(c.Recompute());
  // Only the start is checked. As a float the slope becomes -4294967296, which would carry the end
  // one below INT32_MIN.
  EXPECT_EQ(c.Table[0].y, INT32_MAX);
}

// ---------------------------------------------------------------------------------------
// HitTest

TEST(CurveHitTest, RadiusBoundary) {
  CCurve c;
  c.KeyPoints = {{100, 100}};
  // A stale value, to show that a miss sets the index to -1 rather than leaving it alone.
  int index = 42;
  EXPECT_FALSE(c.HitTest({103, 104}, index));  // distance exactly 5
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(c.HitTest({97, 96}, index));
  EXPECT_FALSE(c.HitTest({105, 100}, index));
  EXPECT_FALSE(c.HitTest({100, 95}, index));
  EXPECT_FALSE(c.HitTest({104, 103}, index));  // 16 + 9 = 25
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(c.HitTest({104, 102}, index));  // 16 + 4 = 20
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(c.HitTest({96, 98}, index));
  EXPECT_TRUE(c.HitTest({100, 104}, index));
  EXPECT_TRUE(c.HitTest({100, 100}, index));
  EXPECT_TRUE(c.HitTest({103, 103}, index));  // 18
  EXPECT_EQ(index, 0);
}

TEST(CurveHitTest, LowestIndexWinsWhereMarkersOverlap) {
  CCurve c;
  c.KeyPoints = {{10, 10}, {14, 10}, {18, 10}};
  int index = -1;
  // x = 12 is 2 away from both 10 and 14, so the index decides. x = 15 is exactly 5 from the first
  // point, a miss, and within reach of the other two, so index 1 wins.
  EXPECT_TRUE(c.HitTest({12, 10}, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(c.HitTest({15, 10}, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(c.HitTest({22, 10}, index));
  EXPECT_EQ(index, 2);
}

TEST(CurveHitTest, MissesAndExtremes) {
  CCurve c;
  int index = 7;
  // This point lies one unit from the drawn identity line, but only key points are tested, not the
  // curve between them.
  EXPECT_FALSE(c.HitTest({128, 128}, index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(c.HitTest({0, 255}, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(c.HitTest({255, 0}, index));
  EXPECT_EQ(index, 1);
  // Differences from such coordinates overflow 32 bits, and so would their squares; the distance
  // must be computed in a wider type.
  EXPECT_FALSE(c.HitTest({INT32_MIN, INT32_MAX}, index));
  EXPECT_EQ(index, -1);
  c.KeyPoints.clear();
  index = 3;
  EXPECT_FALSE(c.HitTest({0, 255}, index));
  EXPECT_EQ(index, -1);
}

// ---------------------------------------------------------------------------------------
// AddKeyPoint

TEST(CurveAddKeyPoint, SameXOnlyChangesY) {
  CCurve c;
  const auto table = c.Table;
  EXPECT_TRUE(c.AddKeyPoint({0, 200}));
  EXPECT_EQ(c.KeyPoints, Points({{0, 200}, {255, 0}}));
  // A caller that wants the change in the table must call Recompute() itself, unlike with
  // RemoveKeyPoint().
  EXPECT_EQ(c.Table, table);  // does not recompute
  EXPECT_TRUE(c.AddKeyPoint({255, 30}));
  EXPECT_EQ(c.KeyPoints, Points({{0, 200}, {255, 30}}));
  ASSERT_TRUE(c.AddKeyPoint({100, 50}));
  EXPECT_TRUE(c.AddKeyPoint({100, 60}));
  EXPECT_EQ(c.KeyPoints, Points({{0, 200}, {100, 60}, {255, 30}}));
}

TEST(CurveAddKeyPoint, InsertsInXOrder) {
  CCurve c;
  EXPECT_TRUE(c.AddKeyPoint({100, 50}));
  EXPECT_TRUE(c.AddKeyPoint({50, 60}));
  EXPECT_TRUE(c.AddKeyPoint({200, 70}));
  EXPECT_TRUE(c.AddKeyPoint({150, 80}));
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {50, 60}, {100, 50}, {150, 80}, {200, 70}, {255, 0}}));
}

TEST(CurveAddKeyPoint, AppendsAndPrependsOutsideTheEnds) {
  CCurve c;
  c.KeyPoints = {{50, 10}, {60, 20}};
  EXPECT_TRUE(c.AddKeyPoint({70, 30}));
  EXPECT_TRUE(c.AddKeyPoint({40, 5}));
  EXPECT_EQ(c.KeyPoints, Points({{40, 5}, {50, 10}, {60, 20}, {70, 30}}));
  c.KeyPoints = {{50, 10}};
  // With a single key point it is both first and last: an equal x replaces its y, a smaller x goes
  // in front.
  EXPECT_TRUE(c.AddKeyPoint({50, 11}));
  EXPECT_TRUE(c.AddKeyPoint({10, 12}));
  EXPECT_EQ(c.KeyPoints, Points({{10, 12}, {50, 11}}));
}

TEST(CurveAddKeyPoint, RefusesNoPointAndEmptyCurve) {
  CCurve c;
  EXPECT_FALSE(c.AddKeyPoint({-1, -1}));
  EXPECT_EQ(c.KeyPoints.size(), 2u);
  // x = -1 is below the first key point's x, so the point is put in front; AddKeyPoint() doesn't
  // limit x to 0..255.
  EXPECT_TRUE(c.AddKeyPoint({-1, 5}));  // only the exact pair (-1, -1) means "no point"
  EXPECT_EQ(c.KeyPoints.front(), (CurvePoint{-1, 5}));
  c.KeyPoints.clear();
  EXPECT_FALSE(c.AddKeyPoint({10, 10}));
  EXPECT_TRUE(c.KeyPoints.empty());
}

TEST(CurveAddKeyPoint, UnorderedKeyPointsCompareInArrayOrder) {
  // Key points from a file may be in any order: the ends are the first and last entries.
  CCurve c;
  c.KeyPoints = {{10, 0}, {200, 0}, {100, 0}};
  EXPECT_TRUE(c.AddKeyPoint({150, 5}));  // greater than the last entry's x: appended
  EXPECT_EQ(c.KeyPoints, Points({{10, 0}, {200, 0}, {100, 0}, {150, 5}}));
  EXPECT_TRUE(c.AddKeyPoint({50, 6}));  // first gap that holds it
  EXPECT_EQ(c.KeyPoints, Points({{10, 0}, {50, 6}, {200, 0}, {100, 0}, {150, 5}}));
  // The gaps are searched from the front and the search stops at the first fit, so the list now
  // holds two entries with x = 100.
  EXPECT_TRUE(c.AddKeyPoint({100, 7}));  // a gap (50, 200) comes before the equal x
  EXPECT_EQ(c.KeyPoints, Points({{10, 0}, {50, 6}, {100, 7}, {200, 0}, {100, 0}, {150, 5}}));
  EXPECT_TRUE(c.AddKeyPoint({200, 8}));  // greater than the last entry's x (150): appended
  EXPECT_EQ(c.KeyPoints, Points({{10, 0}, {50, 6}, {100, 7}, {200, 0}, {100, 0}, {150, 5}, {200, 8}}));
  EXPECT_TRUE(c.AddKeyPoint({10, 9}));  // equal to the first: replaced
  EXPECT_EQ(c.KeyPoints.front(), (CurvePoint{10, 9}));
  EXPECT_EQ(c.KeyPoints.size(), 7u);
}

TEST(CurveAddKeyPoint, LimitOnTheNumberOfKeyPoints) {
  CCurve c;
  c.KeyPoints.clear();
  for (int i = 0; i < 256; ++i) c.KeyPoints.push_back({i, 0});
  EXPECT_TRUE(c.AddKeyPoint({5, 9}));      // 256 key points: still allowed
  // The limit looks at the count before adding: 256 passes, so a curve can grow to 257 but no
  // further.
  EXPECT_TRUE(c.AddKeyPoint({256, 0}));    // now 257
  EXPECT_FALSE(c.AddKeyPoint({257, 0}));   // more than 256: refused
  // Refused although x = 5 exists and only its y would change; the count is checked before any
  // match.
  EXPECT_FALSE(c.AddKeyPoint({5, 10}));
  EXPECT_EQ(c.KeyPoints.size(), 257u);
  EXPECT_EQ(c.KeyPoints[5], (CurvePoint{5, 9}));
}

// ---------------------------------------------------------------------------------------
// RemoveKeyPoint

TEST(CurveRemoveKeyPoint, RemovingAnInnerPointRecomputes) {
  CCurve c;
  ASSERT_TRUE(c.AddKeyPoint({100, 20}));
  ASSERT_TRUE(c.Recompute());
  EXPECT_EQ(c.Table[100].y, 20);
  // No Recompute() call follows: RemoveKeyPoint() refreshes the table itself.
  c.RemoveKeyPoint(1);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {255, 0}}));
  ExpectIdentity(c);
}

TEST(CurveRemoveKeyPoint, RemovingTheFirstKeepsEntriesBelowTheNewFirst) {
  CCurve c = CurveFromLevels({{0, 50}, {100, 60}, {255, 255}});
  const auto before = c.Table;
  c.RemoveKeyPoint(0);
  EXPECT_EQ(c.KeyPoints, Points({{100, 195}, {255, 0}}));
  // Entries 0 to 99 no longer lie between key points and keep their old values. Entry 100 starts
  // the remaining pair, as it started the second pair before, so it is 195 both times.
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], before[static_cast<size_t>(i)]);
  const CCurve alone = CurveFromLevels({{100, 60}, {255, 255}});
  // Starts at 100 because below it the separately built curve holds the identity, not the old
  // segment.
  for (int i = 100; i < 256; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)], alone.Table[static_cast<size_t>(i)]);
}

TEST(CurveRemoveKeyPoint, RemovingTheLast) {
  CCurve c = CurveFromLevels({{0, 0}, {100, 60}, {255, 255}});
  const auto before = c.Table;
  c.RemoveKeyPoint(2);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {100, 195}}));
  // Entry 100 used to be written as a start and is now a segment end. It still comes to 195
  // because float rounds 0.6 slightly up, so 100 times the slope truncates to 60 and not 59.
  // Entries above 100 are no longer written and keep their values.
  EXPECT_EQ(c.Table, before);  // the remaining pair writes the same entries again
}

TEST(CurveRemoveKeyPoint, RemovingAllThenAddingDoesNothingUntilReset) {
  CCurve c = CurveFromLevels({{0, 0}, {100, 60}, {255, 255}});
  const auto before = c.Table;
  c.RemoveKeyPoint(1);
  const auto afterFirst = c.Table;
  // The last key point has moved down from index 2 to 1 after the first removal.
  c.RemoveKeyPoint(1);  // one key point left: the table stays
  EXPECT_EQ(c.Table, afterFirst);
  c.RemoveKeyPoint(0);
  EXPECT_TRUE(c.KeyPoints.empty());
  EXPECT_EQ(c.Table, afterFirst);
  EXPECT_FALSE(c.AddKeyPoint({100, 100}));
  EXPECT_TRUE(c.KeyPoints.empty());
  // Reset() is the way back from an empty curve, since AddKeyPoint() refuses one.
  c.Reset();
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {255, 0}}));
  ExpectIdentity(c);
  (void)before;
}

TEST(CurveRemoveKeyPoint, IndexThatDoesNotExistChangesNothing) {
  CCurve c = CurveFromLevels({{0, 0}, {100, 60}, {255, 255}});
  c.Table[0] = {0, 1};  // would be rewritten by a recompute
  const auto keys = c.KeyPoints;
  const auto table = c.Table;
  // With three key points, 3 is the first index past the end; the extremes show that the check
  // covers negative and very large values.
  for (int index : {-1, 3, 4, 1000, INT_MIN, INT_MAX}) {
    c.RemoveKeyPoint(index);
    EXPECT_EQ(c.KeyPoints, keys) << index;
    EXPECT_EQ(c.Table, table) << index;
  }
}

// ---------------------------------------------------------------------------------------
// ReorderKeyPoints

TEST(CurveReorder, DragRightPastSeveralNeighbours) {
  CCurve c;
  c.KeyPoints = {{0, 255}, {50, 1}, {100, 2}, {150, 3}, {200, 4}, {255, 0}};
  int drag = 1;
  // The caller first stores the new position and then reorders. 170 passes 100 and 150 and stops
  // before 200, so the index goes from 1 to 3, written back through the reference.
  c.KeyPoints[1] = {170, 9};
  c.ReorderKeyPoints(drag);
  EXPECT_EQ(drag, 3);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {100, 2}, {150, 3}, {170, 9}, {200, 4}, {255, 0}}));
  // The drag continues on the same key point.
  c.KeyPoints[static_cast<size_t>(drag)] = {230, 8};
  c.ReorderKeyPoints(drag);
  EXPECT_EQ(drag, 4);
  EXPECT_EQ(c.KeyPoints[4], (CurvePoint{230, 8}));
  for (size_t k = 1; k < c.KeyPoints.size(); ++k) EXPECT_LE(c.KeyPoints[k - 1].x, c.KeyPoints[k].x);
}

TEST(CurveReorder, DragLeft) {
  CCurve c;
  c.KeyPoints = {{0, 255}, {50, 1}, {100, 2}, {150, 3}, {255, 0}};
  int drag = 3;
  // 20 is below 100 and 50 but not below 0, so the point moves two places down.
  c.KeyPoints[3] = {20, 7};
  c.ReorderKeyPoints(drag);
  EXPECT_EQ(drag, 1);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {20, 7}, {50, 1}, {100, 2}, {255, 0}}));
}

TEST(CurveReorder, EqualXIsNotExchanged) {
  CCurve c;
  c.KeyPoints = {{0, 255}, {50, 1}, {100, 2}, {150, 3}, {255, 0}};
  int drag = 2;
  // Only a strictly smaller or greater x causes an exchange. Here the point ties with its right
  // neighbour, further down with its left one, and keeps its index both times.
  c.KeyPoints[2] = {150, 9};
  c.ReorderKeyPoints(drag);
  EXPECT_EQ(drag, 2);
  EXPECT_EQ(c.KeyPoints, Points({{0, 255}, {50, 1}, {150, 9}, {150, 3}, {255, 0}}));
  c.KeyPoints[2] = {50, 9};
  c.ReorderKeyPoints(drag);
  EXPECT_EQ(drag, 2);
}

TEST(CurveReorder, InOrderAndInvalidIndexChangeNothing) {
  CCurve c;
  c.KeyPoints = {{0, 255}, {50, 1}, {255, 0}};
  const auto keys = c.KeyPoints;
  const auto table = c.Table;
  for (int index : {0, 1, 2}) {
    int drag = index;
    c.ReorderKeyPoints(drag);
    EXPECT_EQ(drag, index);
  }
  // An index outside the list is left as it was, not reset or clamped.
  for (int index : {-1, 3, INT_MAX}) {
    int drag = index;
    c.ReorderKeyPoints(drag);
    EXPECT_EQ(drag, index);
  }
  EXPECT_EQ(c.KeyPoints, keys);
  EXPECT_EQ(c.Table, table);  // does not recompute
}

TEST(CurveReorder, OtherKeyPointsKeepTheirRelativeOrder) {
  CCurve c;
  // Unordered neighbours (as from a file): only the dragged point moves.
  c.KeyPoints = {{10, 1}, {30, 2}, {20, 3}, {40, 4}};
  int drag = 0;
  c.KeyPoints[0] = {35, 5};
  // Only neighbours of the dragged point are exchanged. A full sort would also have put 20 before
  // 30.
  c.ReorderKeyPoints(drag);
  EXPECT_EQ(drag, 2);  // past 30 and then past 20, stops before 40
  EXPECT_EQ(c.KeyPoints, Points({{30, 2}, {20, 3}, {35, 5}, {40, 4}}));
}
