// libFuzzer target: LoadGraduationFile's line parsing on memory, then the curve
// operations on what was loaded. Any violated invariant aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumetra/curve/curve.h"
#include "lumetra/curve/graduation_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool InLevels(const CurvePoint& p) { return p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255; }

void CheckTable(const CCurve& c) {
  Check(c.Table.size() == 256);
  for (int i = 0; i < 256; ++i) {
    Check(c.Table[static_cast<size_t>(i)].x == i);
    Check(c.Table[static_cast<size_t>(i)].y >= 0 && c.Table[static_cast<size_t>(i)].y <= 255);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  CCurve curve;
  curve.Name = "Gray";
  const CCurve before = curve;
  if (!ParseGraduationText(curve, text)) {
    // On failure the curve is unchanged.
    Check(curve.Table == before.Table && curve.KeyPoints == before.KeyPoints && curve.Name == "Gray");
    return 0;
  }
  CheckTable(curve);
  Check(!curve.KeyPoints.empty());
  for (const CurvePoint& p : curve.KeyPoints) Check(InLevels(p));

  // What is saved loads back to the same curve.
  const std::string saved = FormatGraduationText(curve);
  CCurve again;
  Check(ParseGraduationText(again, saved));
  Check(again.Table == curve.Table && again.KeyPoints == curve.KeyPoints);
  Check(FormatGraduationText(again) == saved);

  // Key points in 0..255 keep the recomputed table in 0..255 and x order in place.
  Check(curve.KeyPoints.size() < 2 || curve.Recompute());
  CheckTable(curve);
  bool ascending = true;
  for (size_t k = 0; k + 1 < curve.KeyPoints.size(); ++k) {
    ascending = ascending && curve.KeyPoints[k].x < curve.KeyPoints[k + 1].x;
  }
  if (ascending) {
    for (size_t k = 1; k + 1 < curve.KeyPoints.size(); ++k) {
      const CurvePoint p = curve.KeyPoints[k];
      Check(curve.Table[static_cast<size_t>(p.x)].y == p.y);  // inner key points land exactly
    }
  }

  // The editor's operations on the loaded key points.
  const CurvePoint probe = curve.Table[size % 256];
  int index = -1;
  if (curve.HitTest(probe, index)) {
    Check(index >= 0 && static_cast<size_t>(index) < curve.KeyPoints.size());
    int drag = index;
    curve.KeyPoints[static_cast<size_t>(drag)].x = static_cast<int32_t>((size * 7) % 256);
    curve.ReorderKeyPoints(drag);
    Check(drag >= 0 && static_cast<size_t>(drag) < curve.KeyPoints.size());
    Check(curve.KeyPoints[static_cast<size_t>(drag)].x == static_cast<int32_t>((size * 7) % 256));
    curve.Recompute();
    CheckTable(curve);
    curve.RemoveKeyPoint(drag);
  } else {
    Check(index == -1);
  }
  const size_t count = curve.KeyPoints.size();
  const bool added = curve.AddKeyPoint(CurvePoint{static_cast<int32_t>(size % 256), static_cast<int32_t>((size / 256) % 256)});
  Check(curve.KeyPoints.size() == count || curve.KeyPoints.size() == count + 1);
  Check(added || curve.KeyPoints.size() == count);
  curve.Recompute();
  CheckTable(curve);
  return 0;
}
