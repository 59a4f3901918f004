#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/scan_resources.h"

namespace lumetra {

using namespace uikit;

namespace {

// The density rows in two columns of 16, the first column first, as the target's patches are
// measured: each patch's P-value (as the target prints it in a corner) before its edit.
constexpr int kRowsPerColumn = 16;
constexpr int kColumnStep = 72;  // from one column to the next
constexpr int kRowStep = 16;
constexpr int kShift = 27;       // everything right of the rows

}  // namespace

DialogTemplate CalibrateTemplate() {
  DialogTemplate t(IDD_CALIBRATE, "Calibrate", 460 + kShift, 317);
  std::vector<ControlTemplate>& c = t.controls;

  // Left: one density per patch of the target, in its order.
  c.push_back(GroupBox(kNoId, "Measured densities", 7, 3, 150, 286));
  for (int column = 0; column < 2; ++column) {
    const int x = 13 + kColumnStep * column;
    c.push_back(Static(kNoId, "P-value", x, 14, 28, 8, kRight));
    c.push_back(Static(kNoId, "Density", x + 31, 14, 36, 8));
  }
  for (int row = 0; row < static_cast<int>(kDensityRowLevels.size()); ++row) {
    const int x = 13 + kColumnStep * (row / kRowsPerColumn);
    const int y = 25 + kRowStep * (row % kRowsPerColumn);
    c.push_back(Static(kNoId, std::to_string(kDensityRowLevels[static_cast<size_t>(row)]), x, y + 2, 28, 8, kRight));
    c.push_back(Edit(IDC_CAL_DENSITY_FIRST + row, x + 31, y, 36, 12, kAutoHScroll));
  }

  // Right: the plot, the deviations, the notes below them, the viewing conditions.
  const int r = 138 + kShift;
  c.push_back(Custom(IDC_CAL_PLOT, "CalibrationPlot", r, 8, 315, 150, kBorder | kNoTabStop));
  c.push_back(Static(IDC_CAL_SUMMARY, "", r, 161, 315, 26, kNotify));
  // Every note of the calibration in a list (a custom control).
  c.push_back(Static(kNoId, "Notes:", r, 189, 60, 8));
  c.push_back(Custom(IDC_CAL_NOTES, "CalibrationNotes", r, 198, 315, 42, kBorder));
  c.push_back(GroupBox(kNoId, "Viewing conditions", r, 244, 315, 45));
  c.push_back(Static(kNoId, "Illumination L0 (cd/m\xC2\xB2):", r + 8, 258, 94, 8));
  c.push_back(Edit(IDC_CAL_ILLUMINATION, r + 104, 256, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Ambient light La (cd/m\xC2\xB2):", r + 8, 273, 94, 8));
  c.push_back(Edit(IDC_CAL_AMBIENT, r + 104, 271, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Dmin (empty: measured):", r + 158, 258, 90, 8));
  c.push_back(Edit(IDC_CAL_DMIN, r + 250, 256, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Dmax (empty: measured):", r + 158, 273, 90, 8));
  c.push_back(Edit(IDC_CAL_DMAX, r + 250, 271, 40, 12, kAutoHScroll));

  // Bottom: the measurement file and the target on the left, Apply and Cancel on the right.
  c.push_back(PushButton(IDC_CAL_LOAD, "Load...", 7, 296, 50, 14));
  c.push_back(PushButton(IDC_CAL_SAVE, "Save...", 60, 296, 50, 14));
  c.push_back(PushButton(IDC_CAL_PRINT_TARGET, "Print target...", 113, 296, 64, 14));
  c.push_back(PushButton(IDC_CAL_FROM_SCAN, "From scan...", 180, 296, 60, 14));
  c.push_back(PushButton(IDC_CAL_CONFORMANCE, "Conformance...", 276 + kShift, 296, 64, 14));
  c.push_back(DefPushButton(kIdOk, "Apply", 346 + kShift, 296, 50, 14));
  c.push_back(PushButton(kIdCancel, "Cancel", 403 + kShift, 296, 50, 14));

  return t;
}

void RegisterCalibrateResources(Module& module) { module.AddDialog(CalibrateTemplate()); }

}  // namespace lumetra
