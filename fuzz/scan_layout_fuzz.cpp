// libFuzzer target: the target's layout file and the tablet's sheet parsed from memory; for a
// layout that parses (and is small enough to draw quickly), its own picture is read as a scan.
// Whatever the layout says, the reading ends with a result or a reason, never out of bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lumetra/calibration/scan_reader.h"
#include "lumetra/calibration/scan_target.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<double> tablet;
  std::string error;
  if (lumetra::ParseTabletText(text, tablet, error)) {
    Check(tablet.size() >= 3 && tablet.size() <= 64);
    for (size_t k = 1; k < tablet.size(); ++k) Check(tablet[k] > tablet[k - 1]);
  } else {
    Check(error.rfind("line ", 0) == 0);
  }
  lumetra::TargetLayout layout;
  if (!lumetra::ParseLayoutJson(text, layout, error)) {
    Check(!error.empty());
    return 0;
  }
  Check(layout.fiducials.size() == 4 && layout.patches.size() >= 2);
  lumetra::TargetLayout again;
  Check(lumetra::ParseLayoutJson(lumetra::FormatLayoutJson(layout), again, error));
  if (static_cast<long long>(layout.width) * layout.height > 600000) return 0;
  const lumetra::Gray8Image picture = lumetra::RenderTarget(layout, "2026-01-01");
  lumetra::GrayImage scan;
  scan.width = picture.width;
  scan.height = picture.height;
  for (std::uint8_t v : picture.pixels) scan.samples.push_back(static_cast<std::uint16_t>(v * 257 * 9 / 10));
  const std::vector<double> steps = {0.05, 0.5, 1.0, 1.5, 2.0};
  const lumetra::ScanReading r = lumetra::ReadScan(scan, layout, steps);
  if (!r.ok) {
    Check(!r.error.empty());
    return 0;
  }
  for (const lumetra::PatchReading& p : r.patches) {
    if (p.status == lumetra::PatchStatus::Read) Check(std::isfinite(p.density) && p.density >= 0.0 && p.density <= 2.0);
  }
  return 0;
}
