// The editing rules of key points without a widget: selecting, setting levels, adding after the
// selection, removing, dragging with its clamps, and where a curve falls.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "lumetra/curve/curve.h"
#include "lumetra/curve/curve_edit.h"
#include "tests/lumetra/curve/curve_print.h"

// Checks the key point operations directly on a CCurve. Each test builds its curve with Levels,
// applies one operation, and reads the result back through LevelsOf, so cases are written as
// output levels that rise upwards while the curve stores y downwards. Besides the key points, the
// tests check what the operations return: a changed flag, the index to select next, or -1 when
// nothing can be selected or added. Where a table is compared, it must match a fresh
// recomputation. PrintTo stays outside the unnamed namespace so that GoogleTest finds it by
// argument-dependent lookup and prints a failing range as "127..255".
inline void PrintTo(const FallingRange& r, std::ostream* os) { *os << r.first << ".." << r.last; }

namespace {

// A curve with these key points, given as (input, output) levels, and its table recomputed.
CCurve Levels(std::vector<std::pair<int, int>> levels) {
  CCurve curve;
  // A new curve already has key points of its own, which would otherwise stay in front of the
  // given ones.
  curve.KeyPoints.clear();
  // Output is flipped into y: level 205 is stored as y 50.
  for (auto [in, out] : levels) curve.KeyPoints.push_back({in, 255 - out});
  curve.Recompute();
  return curve;
}

std::vector<std::pair<int, int>> LevelsOf(const CCurve& curve) {
  std::vector<std::pair<int, int>> levels;
  // Undoes the flip in Levels and keeps the stored order, so key points that changed places show
  // up in a comparison.
  for (const CurvePoint& p : curve.KeyPoints) levels.emplace_back(p.x, 255 - p.y);
  return levels;
}

// The inner key point lies off the diagonal, so a point added on the curve at input 177 gets
// output 229, not 177.
const std::vector<std::pair<int, int>> kThree = {{0, 0}, {100, 205}, {255, 255}};

TEST(CurveEdit, TheSelectionIsClampedToTheKeyPoints) {
  struct Case {
    size_t count;
    int selected;
    int expected;
  };
  for (const Case& c : {Case{3, 1, 1}, Case{3, 7, 2}, Case{3, -1, -1}, Case{0, 0, -1}, Case{1, 0, 0}}) {
    CCurve curve;
    // Only the number of key points matters here; their positions stay at the defaults.
    curve.KeyPoints.resize(c.count);
    EXPECT_EQ(SelectableIndex(curve, c.selected), c.expected) << c.count << " key points, " << c.selected;
  }
  const CCurve three = Levels(kThree);
  EXPECT_TRUE(KeepsInputLevel(three, 0));
  EXPECT_FALSE(KeepsInputLevel(three, 1));
  EXPECT_TRUE(KeepsInputLevel(three, 2));
  // Index 3 is one past the last key point: it counts as no end.
  EXPECT_FALSE(KeepsInputLevel(three, 3));
}

TEST(CurveEdit, LevelsAreClampedAndTheEndsKeepTheirInput) {
  struct Case {
    const char* what;
    int k, input, output;
    std::vector<std::pair<int, int>> expected;
    bool changed;
  };
  // Input and output are limited separately. Input 300 for the inner key point stops at its right
  // neighbour's 255, so two key points may share an input, while an end ignores the input 64 and
  // still takes the new output.
  const Case cases[] = {
      {"an inner key point moves", 1, 120, 30, {{0, 0}, {120, 30}, {255, 255}}, true},
      {"levels beyond 0..255 are clamped", 1, 100, 999, {{0, 0}, {100, 255}, {255, 255}}, true},
      {"an inner input stays within its neighbours", 1, 300, -4, {{0, 0}, {255, 0}, {255, 255}}, true},
      {"the last key point keeps input 255", 2, 64, 40, {{0, 0}, {100, 205}, {255, 40}}, true},
      {"the first key point keeps input 0", 0, 64, 10, {{0, 10}, {100, 205}, {255, 255}}, true},
      {"the same levels change nothing", 1, 100, 205, kThree, false},
      {"no such key point", 3, 10, 10, kThree, false},
  };
  for (const Case& c : cases) {
    // A fresh curve for each case, so no edit carries over into the next.
    CCurve curve = Levels(kThree);
    EXPECT_EQ(SetKeyPointLevels(curve, c.k, c.input, c.output), c.changed) << c.what;
    EXPECT_EQ(LevelsOf(curve), c.expected) << c.what;
  }
}

TEST(CurveEdit, AddingGoesHalfwayToTheNeighbourOnTheCurve) {
  CCurve curve = Levels(kThree);
  const int rightOf1 = AddKeyPointAfter(curve, 1);  // halfway from 100 to 255: 177
  EXPECT_EQ(rightOf1, 2);
  // The expected y comes from the table of an unedited curve, since adding has already changed
  // this one.
  EXPECT_EQ(curve.KeyPoints[2], (CurvePoint{177, Levels(kThree).Table[177].y}));
  curve = Levels(kThree);
  // The new key point goes in before the old last one, so it takes index 2 and the old last moves
  // to 3.
  EXPECT_EQ(AddKeyPointAfter(curve, 2), 2) << "from the last key point, halfway to the left one";
  EXPECT_EQ(curve.KeyPoints[2].x, 177);

  // Inputs 0 and 1 have no whole input between them, and a single key point has no neighbour to go
  // towards.
  for (auto levels : {std::vector<std::pair<int, int>>{{0, 0}, {1, 50}, {255, 255}},
                      std::vector<std::pair<int, int>>{{0, 0}}}) {
    curve = Levels(levels);
    EXPECT_EQ(AddKeyPointAfter(curve, 0), -1) << levels.size() << " key points: no room";
    EXPECT_EQ(LevelsOf(curve), levels);
  }
  EXPECT_EQ(AddKeyPointAfter(curve, 5), -1);
}

TEST(CurveEdit, RemovingSelectsTheKeyPointThatTookItsPlace) {
  CCurve curve = Levels(kThree);
  // Index 1 now holds the former last key point, (255, 255).
  EXPECT_EQ(RemoveKeyPointAt(curve, 1), 1);
  EXPECT_EQ(LevelsOf(curve), (std::vector<std::pair<int, int>>{{0, 0}, {255, 255}}));
  EXPECT_EQ(curve.Table, Levels({{0, 0}, {255, 255}}).Table) << "recomputed";
  EXPECT_EQ(RemoveKeyPointAt(curve, 1), 0) << "the last one gone: the new last";
  EXPECT_EQ(RemoveKeyPointAt(curve, 0), -1) << "none left";
  EXPECT_TRUE(curve.KeyPoints.empty());
  // Removing from an empty curve is allowed and again selects nothing.
  EXPECT_EQ(RemoveKeyPointAt(curve, 0), -1);
}

TEST(CurveEdit, DragsMoveEndsVerticallyAndCarryAnInnerKeyPointPastItsNeighbours) {
  struct Case {
    const char* what;
    int drag;
    std::vector<CurvePoint> to;  // curve units, y downwards
    std::vector<std::pair<int, int>> expected;
    int dragAfter;
  };
  const std::vector<std::pair<int, int>> four = {{0, 0}, {60, 100}, {120, 150}, {255, 255}};
  // Targets are in y, so y 200 gives output 55 and y -30 is clamped to 0, output 255. In the third
  // case the key point lands on input 0 beside the first one and still keeps index 1: an equal
  // input does not swap them. In the last case input 130 lies beyond the neighbour at 120, so the
  // dragged key point ends at index 2.
  const Case cases[] = {
      {"the first key point only up and down", 0, {{40, 200}}, {{0, 55}, {60, 100}, {120, 150}, {255, 255}}, 0},
      {"the last key point only up and down, clamped", 3, {{200, -30}}, {{0, 0}, {60, 100}, {120, 150}, {255, 255}}, 3},
      {"an inner key point anywhere, clamped", 1, {{-9, 300}}, {{0, 0}, {0, 0}, {120, 150}, {255, 255}}, 1},
      {"past its right neighbour it stays the dragged one", 1, {{130, 55}, {200, 55}},
       {{0, 0}, {120, 150}, {200, 200}, {255, 255}}, 2},
  };
  for (const Case& c : cases) {
    CCurve curve = Levels(four);
    // DragKeyPoint updates the index it is given, and the next move of the same drag has to use
    // the updated one.
    int drag = c.drag;
    for (CurvePoint p : c.to) EXPECT_TRUE(DragKeyPoint(curve, drag, p)) << c.what;
    EXPECT_EQ(LevelsOf(curve), c.expected) << c.what;
    EXPECT_EQ(drag, c.dragAfter) << c.what;
    // Recomputing a copy shows whether the drag left the table in step with the moved key points.
    CCurve recomputed = curve;
    recomputed.Recompute();
    EXPECT_EQ(curve.Table, recomputed.Table) << c.what;
  }
  // An inner key point out of order with its neighbours (as a file may hold them) stays.
  CCurve loaded = Levels({{0, 0}, {200, 100}, {120, 150}, {255, 255}});
  // Key point 1 has input 200, beyond its right neighbour's 120, so the drag is refused and the
  // key point is left where it was.
  int drag = 1;
  EXPECT_FALSE(DragKeyPoint(loaded, drag, {10, 10}));
  EXPECT_EQ(loaded.KeyPoints[1], (CurvePoint{200, 155}));
  drag = 9;
  EXPECT_FALSE(DragKeyPoint(loaded, drag, {10, 10}));
}

TEST(CurveEdit, FallingStretchesAreFoundAndNamed) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> levels;
    std::vector<FallingRange> expected;
  };
  // Each range runs from the input of the key point where the fall starts to the one where it
  // ends. The gentle fall loses 50 levels over 100 inputs, so neighbouring table entries often
  // repeat; that must not split it.
  const Case cases[] = {
      {"the identity rises everywhere", {{0, 0}, {255, 255}}, {}},
      {"flat is not falling", {{0, 90}, {255, 90}}, {}},
      {"the end point pulled down", {{0, 0}, {127, 127}, {255, 40}}, {{127, 255}}},
      {"a gentle fall with flat steps is one stretch", {{0, 0}, {100, 200}, {200, 150}, {255, 255}}, {{100, 200}}},
      {"two stretches", {{0, 0}, {50, 100}, {60, 90}, {150, 200}, {160, 10}, {255, 255}}, {{50, 60}, {150, 160}}},
      {"falling everywhere", {{0, 255}, {255, 0}}, {{0, 255}}},
  };
  for (const Case& c : cases) EXPECT_EQ(FallingRanges(Levels(c.levels)), c.expected) << c.what;

  EXPECT_EQ(FallingNote(Levels({{0, 0}, {255, 255}})), "");
  EXPECT_EQ(FallingNote(Levels({{0, 0}, {127, 127}, {255, 40}})),
            "The curve falls between input 127 and 255: these levels come out in reverse order.");
  EXPECT_EQ(FallingNote(Levels({{0, 0}, {50, 100}, {60, 90}, {150, 200}, {160, 10}, {255, 255}})),
            "The curve falls between input 50 and 60 and between 150 and 160: these levels come out in reverse "
            "order.");
  // With three stretches only the first is named, and the other two are counted.
  EXPECT_EQ(FallingNote(Levels({{0, 0}, {50, 100}, {60, 90}, {100, 200}, {110, 10}, {200, 250}, {210, 0}})),
            "The curve falls between input 50 and 60 and in 2 more places: these levels come out in reverse order.");

  // Neighbouring falling pairs are one stretch; pairs the table skips (out of x order) are not
  // looked at.
  EXPECT_EQ(FallingRanges(Levels({{0, 0}, {100, 200}, {150, 100}, {200, 50}, {255, 255}})),
            (std::vector<FallingRange>{{100, 200}}));
  // From (200, 200) to (120, 100) the output drops, but the input runs backwards, so the pair
  // yields no range.
  EXPECT_EQ(FallingRanges(Levels({{0, 0}, {200, 200}, {120, 100}, {255, 255}})), std::vector<FallingRange>{});
}

}  // namespace
