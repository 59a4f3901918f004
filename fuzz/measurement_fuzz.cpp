// libFuzzer target: the measurement file parser on memory, then the calibration of what it
// accepts, once as the file has it (its "ord" smoothing included) and once with a requested Dmin
// and Dmax taken from its own densities, and the conformance of its levels. Any violated invariant aborts; the one that matters most: whatever the reader
// accepts, the calibrated table never falls and stays within the measured levels, and so does
// the graduation curve written from it.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/conformance.h"
#include "lumetra/calibration/key_points.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/curve/graduation_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckCalibration(const lumetra::CalibrationInput& input) {
  const lumetra::CalibrationResult r = lumetra::Calibrate(input);
  if (!r.ok) {
    Check(!r.error.empty());
    return;
  }
  for (int i = 0; i < 256; ++i) {
    Check(r.table[i] >= r.lowLevel && r.table[i] <= r.highLevel);
    if (i > 0) Check(r.table[i] >= r.table[i - 1]);
  }
  const lumetra::LevelTable curve = lumetra::CurveOutputLevels(r.keyPoints);
  for (int i = 0; i < 256; ++i) Check(std::abs(curve[i] - r.table[i]) <= 1);
  Check(std::isfinite(r.maxBefore) && std::isfinite(r.maxAfter));
  for (int o = 1; o < 256; ++o) Check(r.responseDensity[o] <= r.responseDensity[o - 1]);
  Check(std::isfinite(r.maxResidual) && std::isfinite(r.rmsResidual));

  // The graduation file keeps the tone: y = 255 - output never rises, and it reads back.
  const CCurve written = lumetra::MakeCalibratedCurve(r);
  for (size_t i = 1; i < written.Table.size(); ++i) Check(written.Table[i].y <= written.Table[i - 1].y);
  CCurve back;
  Check(ParseGraduationText(back, FormatGraduationText(written)));
  Check(back.Table == written.Table && back.KeyPoints == written.KeyPoints);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lumetra::MeasurementFile file;
  std::string error;
  if (!lumetra::ParseMeasurementText(text, file, error)) {
    Check(error.rfind("line ", 0) == 0);
    Check(file.steps.empty());
    return 0;
  }
  Check(file.maxLevel == 255 && file.steps.size() >= 1);
  for (const lumetra::MeasuredStep& s : file.steps) {
    Check(s.level >= 0 && s.level <= 255 && std::isfinite(s.density) && s.density >= 0.0 &&
          s.density <= lumetra::kMaxDensity);
  }
  // What was read writes back to the same data, in plain decimals.
  const std::string written = lumetra::FormatMeasurementText(file);
  for (size_t start = 0; start < written.size();) {
    const size_t end = written.find('\n', start);  // every line ends with LF
    const std::string_view line = std::string_view(written).substr(start, end - start);
    if (line[0] != '#') Check(line.find_first_of("eE,") == std::string_view::npos);
    start = end + 1;
  }
  lumetra::MeasurementFile again;
  Check(lumetra::ParseMeasurementText(written, again, error));
  Check(again.steps.size() == file.steps.size());
  for (size_t k = 0; k < file.steps.size(); ++k) {
    Check(again.steps[k].level == file.steps[k].level && again.steps[k].density == file.steps[k].density);
  }

  lumetra::CalibrationInput input = lumetra::MeasurementInput(file);
  CheckCalibration(input);
  // Requested densities from the file itself: the lightest but one and the darkest but one.
  std::vector<double> densities;
  for (const lumetra::MeasuredStep& s : file.steps) densities.push_back(s.density);
  std::sort(densities.begin(), densities.end());
  if (densities.size() >= 4) {
    input.dmin = densities[1];
    input.dmax = densities[densities.size() - 2];
    CheckCalibration(input);
  }

  // Every measured level judged: one interval fewer than levels, the worst one the largest.
  lumetra::ConformanceInput judged;
  judged.steps = file.steps;
  judged.illumination = input.illumination;
  judged.ambient = input.ambient;
  const lumetra::ConformanceResult c = lumetra::JudgeConformance(judged);
  if (c.ok) {
    Check(c.intervals.size() + 1 == c.levels.size() && c.worst < c.intervals.size());
    for (const lumetra::ConformanceInterval& i : c.intervals) {
      Check(std::isfinite(i.relative) && std::fabs(i.relative) <= std::fabs(c.intervals[c.worst].relative));
    }
    Check(c.conforms == (c.outside == 0));
  } else {
    Check(!c.error.empty());
  }
  return 0;
}
