// Gradation curve: key points and the 256-entry table built from them.
// No Qt here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A point of a curve in curve units: x is the input level (0 at the left, 255 at the
// right), y = 255 - output level, counted downwards as on screen.
struct CurvePoint {
  int32_t x = 0;
  int32_t y = 0;
};

inline bool operator==(const CurvePoint& a, const CurvePoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const CurvePoint& a, const CurvePoint& b) { return !(a == b); }

// Number of entries of a curve's table (input levels 0..255).
constexpr int kCurveTableSize = 256;
// AddKeyPoint refuses to add to a curve holding more than this many key points, and the
// editor does not draw such a curve.
constexpr int kCurveMaxKeyPoints = 256;
// A key point is hit when it lies closer than this many curve units (10 pixels on screen).
constexpr int kCurveHitRadius = 5;
// The pair (-1, -1) means "no point".
constexpr CurvePoint kCurveNoPoint{-1, -1};
// Initial colour of a curve: white, 0x00BBGGRR.
constexpr uint32_t kCurveDefaultColor = 0xFFFFFF;

// The five curve slots, in the order the curve editor control creates them.
constexpr int kCurveSlotCount = 5;
constexpr int kCurveSlotGray = 0;
constexpr int kCurveSlotRgb = 1;
constexpr int kCurveSlotRed = 2;
constexpr int kCurveSlotGreen = 3;
constexpr int kCurveSlotBlue = 4;
constexpr const char* kCurveSlotNames[kCurveSlotCount] = {"Gray", "RGB", "Red (RGB)", "Green (RGB)",
                                                          "Blue (RGB)"};

class CCurve {
 public:
  // Name empty, Color white, PenStyle 0, PenWidth 1, then Reset.
  CCurve();

  std::string Name;                     // display name of the curve slot
  uint32_t Color = kCurveDefaultColor;  // 0x00BBGGRR
  int32_t PenStyle = 0;                 // 0 = solid
  int32_t PenWidth = 1;                 // key-point marker radius is PenWidth + 1
  std::vector<CurvePoint> KeyPoints;    // normally in ascending x
  std::vector<CurvePoint> Table;        // 256 entries; entry i is (i, y at input i)

  // Makes the curve the identity: key points (0, 255) and (255, 0), entry i = (i, 255 - i).
  void Reset();

  // Rebuilds Table from KeyPoints by piecewise-linear interpolation. False, with nothing
  // changed, when there are fewer than two key points. Entries outside the key points keep
  // their values. A pair that would write past entry 255 is skipped.
  bool Recompute();

  // Finds the first key point closer than kCurveHitRadius to p (curve units).
  // index = -1 and false when there is none.
  bool HitTest(CurvePoint p, int& index) const;

  // Inserts p in x order, or replaces the key point with the same x. Does not recompute.
  bool AddKeyPoint(CurvePoint p);

  // Deletes the key point at index and recomputes. An index that does not exist changes
  // nothing.
  void RemoveKeyPoint(int index);

  // Restores ascending x order after the key point at dragIndex has moved; dragIndex
  // follows that key point. Does not recompute.
  void ReorderKeyPoints(int& dragIndex);
};
