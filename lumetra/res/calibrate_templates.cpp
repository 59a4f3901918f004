#include <cmath>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/res/calibrate_resources.h"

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
  DialogTemplate t(IDD_CALIBRATE, "Calibrate", 460, 279);
  std::vector<ControlTemplate>& c = t.controls;

  // Left: one density per gray step, each edit right after its label.
  c.push_back(GroupBox(kNoId, "Measured densities", 7, 3, 124, 248));
  c.push_back(Static(kNoId, "Printed step", 14, 14, 70, 8));
  c.push_back(Static(kNoId, "Density", 86, 14, 38, 8));
  int row = 0;
  for (int level : kCalibrationStepLevels) {
    const int y = 26 + 17 * row;
    c.push_back(Static(kNoId, StepLabel(level), 14, y + 2, 70, 8));
    c.push_back(Edit(IDC_CAL_DENSITY_FIRST + row, 86, y, 38, 12, kAutoHScroll));
    ++row;
  }

  // Right: the plot, the deviations, the viewing conditions.
  c.push_back(Custom(IDC_CAL_PLOT, "CalibrationPlot", 138, 8, 315, 150, kBorder | kNoTabStop));
  c.push_back(Static(IDC_CAL_SUMMARY, "", 138, 161, 315, 44, kNotify));
  c.push_back(GroupBox(kNoId, "Viewing conditions", 138, 206, 315, 45));
  c.push_back(Static(kNoId, "Illumination L0 (cd/m\xC2\xB2):", 146, 220, 94, 8));
  c.push_back(Edit(IDC_CAL_ILLUMINATION, 242, 218, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Ambient light La (cd/m\xC2\xB2):", 146, 235, 94, 8));
  c.push_back(Edit(IDC_CAL_AMBIENT, 242, 233, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Dmin (empty: measured):", 296, 220, 90, 8));
  c.push_back(Edit(IDC_CAL_DMIN, 388, 218, 40, 12, kAutoHScroll));
  c.push_back(Static(kNoId, "Dmax (empty: measured):", 296, 235, 90, 8));
  c.push_back(Edit(IDC_CAL_DMAX, 388, 233, 40, 12, kAutoHScroll));

  // Bottom: the measurement file on the left, Apply and Cancel on the right.
  c.push_back(PushButton(IDC_CAL_LOAD, "Load...", 7, 258, 50, 14));
  c.push_back(PushButton(IDC_CAL_SAVE, "Save...", 60, 258, 50, 14));
  c.push_back(DefPushButton(kIdOk, "Apply", 346, 258, 50, 14));
  c.push_back(PushButton(kIdCancel, "Cancel", 403, 258, 50, 14));
  return t;
}

void RegisterCalibrateResources(Module& module) { module.AddDialog(CalibrateTemplate()); }

}  // namespace lumetra
