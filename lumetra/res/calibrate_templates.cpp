#include <cmath>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/scan_resources.h"

namespace lumetra {

using namespace uikit;

namespace {

// "Level 128 (50 %):" -- the step as printed on the pattern, which labels it in percent.
std::string StepLabel(int level) {
  const int percent = static_cast<int>(std::lround(level * 100.0 / 255.0));
  return "Level " + std::to_string(level) + " (" + std::to_string(percent) + " %):";
}

}  // namespace

DialogTemplate CalibrateTemplate() {
  DialogTemplate t(IDD_CALIBRATE, "Calibrate", 460, 317);
  std::vector<ControlTemplate>& c = t.controls;

  // Left: one density per gray step, each edit right after its label.
  c.push_back(GroupBox(kNoId, "Measured densities", 7, 3, 124, 286));
  c.push_back(Static(kNoId, "Printed step", 14, 14, 70, 8));
  c.push_back(Static(kNoId, "Density", 86, 14, 38, 8));
  int row = 0;
  for (int level : kCalibrationStepLevels) {
    const int y = 26 + 20 * row;
    c.push_back(Static(kNoId, StepLabel(level), 14, y + 2, 70, 8));
    c.push_back(Edit(IDC_CAL_DENSITY_FIRST + row, 86, y, 38, 12, kAutoHScroll));
    ++row;
  }

  // Right: the plot, the deviations, the viewing conditions; the notes below the deviations.
  c.push_back(Custom(IDC_CAL_PLOT, "CalibrationPlot", 138, 8, 315, 150, kBorder | kNoTabStop));
  c.push_back(Static(IDC_CAL_SUMMARY, "", 138, 161, 315, 26, kNotify));
  c.push_back(GroupBox(kNoId, "Viewing conditions", 138, 244, 315, 45));
  c.push_back(Static(kNoId, "Illumination L0 (cd/m\xC2\xB2):", 146, 258, 94, 8));
  c.push_back(Edit(IDC_CAL_ILLUMINATION, 242, 256, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Ambient light La (cd/m\xC2\xB2):", 146, 273, 94, 8));
  c.push_back(Edit(IDC_CAL_AMBIENT, 242, 271, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Dmin (empty: measured):", 296, 258, 90, 8));
  c.push_back(Edit(IDC_CAL_DMIN, 388, 256, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Dmax (empty: measured):", 296, 273, 90, 8));
  c.push_back(Edit(IDC_CAL_DMAX, 388, 271, 40, 12, kAutoHScroll));

  // Bottom: the measurement file on the left, Apply and Cancel on the right.
  c.push_back(PushButton(IDC_CAL_LOAD, "Load...", 7, 296, 50, 14));
  c.push_back(PushButton(IDC_CAL_SAVE, "Save...", 60, 296, 50, 14));
  c.push_back(PushButton(IDC_CAL_FROM_SCAN, "From scan...", 113, 296, 60, 14));
  c.push_back(PushButton(IDC_CAL_CONFORMANCE, "Conformance...", 276, 296, 64, 14));
  c.push_back(DefPushButton(kIdOk, "Apply", 346, 296, 50, 14));
  c.push_back(PushButton(kIdCancel, "Cancel", 403, 296, 50, 14));

  // Every note of the calibration in a list (a custom control), last in the tab order.
  c.push_back(Static(kNoId, "Notes:", 138, 189, 60, 8));
  c.push_back(Custom(IDC_CAL_NOTES, "CalibrationNotes", 138, 198, 315, 42, kBorder));
  return t;
}

void RegisterCalibrateResources(Module& module) { module.AddDialog(CalibrateTemplate()); }

}  // namespace lumetra
