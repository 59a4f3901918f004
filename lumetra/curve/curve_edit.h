// The editing rules of a curve's key points, as the curve editor applies them to the mouse, the
// keyboard and the point fields: levels stay in 0..255, the first and the last key point keep
// their input level, an inner key point stays within its neighbours (a drag may carry it past
// them, and the key points are put in x order again). No Qt here.
//
// A selection is an index into the curve's key points; -1 means none.
#pragma once

#include <string>
#include <vector>

#include "lumetra/curve/curve.h"

// The selection as it applies to the curve: clamped to its last key point; -1 when the curve has
// no key points or nothing is selected (selected < 0).
int SelectableIndex(const CCurve& curve, int selected);

// Whether key point k keeps its input level: the first and the last key point do.
bool KeepsInputLevel(const CCurve& curve, int k);
// What says so: "The first and the last key point keep their input level."
extern const char* const kKeepsInputLevelNote;

// Puts key point k at these levels: each level clamped to 0..255, the input of the first and the
// last key point kept, an inner key point's within its neighbours. False, with nothing changed,
// when k is no key point or the key point is already there. Does not recompute.
bool SetKeyPointLevels(CCurve& curve, int k, int input, int output);

// Adds a key point halfway to the right neighbour of key point k (from the last key point,
// halfway to its left neighbour), input rounded down, output on the curve there. Returns the new
// key point's index; -1, with nothing changed, when there is no room or k is no key point. Does
// not recompute.
int AddKeyPointAfter(CCurve& curve, int k);

// Removes key point k and recomputes. Returns the selection afterwards: the key point that took
// its place, else the new last one; -1 when none is left or k was no key point.
int RemoveKeyPointAt(CCurve& curve, int k);

// One mouse move of a drag of key point dragIndex to curve point p (not clamped). The first and
// the last key point move only vertically; an inner key point that is still in x order with its
// neighbours goes to p clamped to 0..255, and dragIndex follows it when it passes a neighbour. A
// key point out of order with its neighbours (possible only in a loaded file) does not move.
// True when the rule moved the key point (also to where it was), then the curve is recomputed.
bool DragKeyPoint(CCurve& curve, int& dragIndex, CurvePoint p);

// A stretch of input levels over which the curve's output falls: from `first` to `last`, the
// output at `last` below the output at `first`.
struct FallingRange {
  int first = 0;
  int last = 0;
  bool operator==(const FallingRange& o) const { return first == o.first && last == o.last; }
};

// Where the curve falls, in key-point order: each pair of neighbouring key points whose right one
// has the higher input and the lower output, neighbouring pairs joined into one range. (The
// table's steps are not looked at: within a falling pair, rounding makes some of them flat.)
std::vector<FallingRange> FallingRanges(const CCurve& curve);

// The note that says where the curve falls ("The curve falls between input 127 and 255: ..."),
// empty when it falls nowhere.
std::string FallingNote(const CCurve& curve);
