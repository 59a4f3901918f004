// Simulated scans of the calibration target: the target "printed" through a known printer
// response, laid on a white lid, turned, scaled and placed off-centre, with a simulated step
// tablet in its slot, and "scanned" through a scanner response with its own gain, offset and
// gamma, blur, vignetting, noise and quantisation. Everything is fixed by a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumetra/calibration/scan_image.h"
#include "lumetra/calibration/scan_target.h"

namespace scantest {

// Density of a printed level: an S-shaped curve from dmax (level 0) to dmin (level 255).
struct Printer {
  std::string name;
  double dmin = 0.08;
  double dmax = 2.0;
  double steepness = 5.0;  // of the logistic curve; near 0 a straight line
  double middle = 0.5;     // where it is steepest, 0 (white) to 1 (black)
  double Density(int level) const;
};

// Scanner value = offset + gain * (reflectance * light) ^ (1 / gamma), plus noise, quantised.
struct Scanner {
  std::string name;
  int bits = 16;
  int dpi = 150;
  double gamma = 1.0;
  double gain = 0.95;
  double offset = 0.003;
  double noise = 0.004;      // standard deviation, share of the full range
  double blur = 0.15;        // mm, standard deviation of the optics' blur
  double vignetting = 0.03;  // light lost at the ends of the bed (a share)
};

struct Tablet {
  std::vector<double> densities;  // from step 1
  double length = 140.0;          // mm
  double width = 15.0;
};

// A 21-step reflection tablet from 0.05 to 2.15 in steps of 0.105.
Tablet StandardTablet();

struct Placement {
  double bedWidth = 240.0;   // mm; the scan covers the bed
  double bedHeight = 320.0;
  double angle = 0.0;        // degrees, counterclockwise
  double scale = 1.0;        // printed size / layout size
  double left = 10.0;        // mm from the bed's top-left corner to the sheet's top-left corner
  double top = 12.0;
  double tabletShift = 2.0;  // mm along the slot from its step-1 end, before the scale
  double tabletAcross = 0.5; // mm off the slot's middle line
  double tabletAngle = 0.3;  // degrees, relative to the sheet
  bool tabletReversed = false;
  bool withTablet = true;
  double lid = 0.88;         // reflectance of the lid
  bool upsideDown = false;   // the sheet turned by 180 degrees on the glass
};

// The scan; densities[i] is the true density of layout.patches[i].
lumetra::GrayImage SimulateScan(const lumetra::TargetLayout& layout, const lumetra::Gray8Image& target,
                                const Printer& printer, const Scanner& scanner, const Placement& placement,
                                const Tablet& tablet, std::uint32_t seed);

}  // namespace scantest
