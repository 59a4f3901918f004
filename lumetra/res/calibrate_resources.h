// The template of Lumetra's "Calibrate" dialog (measured densities in, calibrated key points
// out), registered in the module "lumetra".
#pragma once

#include <array>

#include "lumetra/calibration/conformance.h"
#include "uikit/templates.h"

namespace lumetra {

// The P-value of each density row: the patches of the printed calibration target (32, the
// standard's conformance pattern, as "Print target..." and lumetra-calibrate --make-target make
// it), in the target's order.
inline constexpr const std::array<int, 32>& kDensityRowLevels = kConformanceLevels;

enum {
  IDD_CALIBRATE = 140,

  // One density edit per patch of the target (kDensityRowLevels order).
  IDC_CAL_DENSITY_FIRST = 1200,
  IDC_CAL_DENSITY_LAST = 1231,
  IDC_CAL_ILLUMINATION = 1120,  // L0, cd/m2
  IDC_CAL_AMBIENT = 1121,       // La, cd/m2
  IDC_CAL_DMIN = 1122,          // empty: the measured one
  IDC_CAL_DMAX = 1123,          // empty: the measured one
  IDC_CAL_LOAD = 1130,
  IDC_CAL_SAVE = 1131,
  IDC_CAL_PRINT_TARGET = 1133,  // "Print target...": the target through the server, or saved
  IDC_CAL_CONFORMANCE = 1137,   // opens the "Conformance" view of the densities
  IDC_CAL_PLOT = 1140,          // the plot (a custom control)
  IDC_CAL_SUMMARY = 1141,       // deviations before and after, or what is missing
  IDC_CAL_NOTES = 1142,         // every note of the calibration (a custom control: a list)
};

static_assert(IDC_CAL_DENSITY_LAST - IDC_CAL_DENSITY_FIRST + 1 == static_cast<int>(kDensityRowLevels.size()),
              "one density edit per row");

// Dialog 140 "Calibrate".
uikit::DialogTemplate CalibrateTemplate();

// Adds the template to the module (idempotent).
void RegisterCalibrateResources(uikit::Module& module);

}  // namespace lumetra
