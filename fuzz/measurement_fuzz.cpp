// libFuzzer target: the measurement file parser on memory, then the calibration of what it
// accepts. Any violated invariant aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/key_points.h"
#include "lumetra/calibration/measurement_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lumetra::MeasurementFile file;
  std::string error;
  if (!lumetra::ParseMeasurementText(text, file, error)) {
    // Searching backwards from position 0 tests only the start of the text, where a refusal must
    // say "line ".
    Check(error.rfind("line ", 0) == 0);
    // A refused text must leave no half-read steps behind.
    Check(file.steps.empty());
    return 0;
  }
  Check(file.maxLevel == 255 && file.steps.size() >= 1);
  for (const lumetra::MeasuredStep& s : file.steps) {
    Check(s.level >= 0 && s.level <= 255 && std::isfinite(s.density) && s.density >= 0.0);
  }
  // What was read writes back to the same data.
  lumetra::MeasurementFile again;
  Check(lumetra::ParseMeasurementText(lumetra::FormatMeasurementText(file), again, error));
  Check(again.steps.size() == file.steps.size());
  for (size_t k = 0; k < file.steps.size(); ++k) {
    // Densities are compared exactly, so the written text must carry enough digits to restore the
    // same double.
    Check(again.steps[k].level == file.steps[k].level && again.steps[k].density == file.steps[k].density);
  }

  const lumetra::CalibrationResult r = lumetra::Calibrate(lumetra::MeasurementInput(file));
  // Text that parses can still be unfit for calibration; that passes as long as a reason is given.
  if (!r.ok) {
    Check(!r.error.empty());
    return 0;
  }
  for (int i = 0; i < 256; ++i) {
    Check(r.table[i] >= r.lowLevel && r.table[i] <= r.highLevel);
    // The table may stay level but must not fall from one entry to the next.
    if (i > 0) Check(r.table[i] >= r.table[i - 1]);
  }
  const lumetra::LevelTable curve = lumetra::CurveOutputLevels(r.keyPoints);
  // The key points may miss the table by one level: 120 in the table allows 119 to 121 from the
  // curve.
  for (int i = 0; i < 256; ++i) Check(std::abs(curve[i] - r.table[i]) <= 1);
  Check(std::isfinite(r.maxBefore) && std::isfinite(r.maxAfter));
  return 0;
}
