// Densities from simulated scans against the truth: several printers, scanners, placements and
// seeds, 8- and 16-bit. Every patch inside the tablet's range is read within 0.02 of its true
// density, every patch outside it is flagged, and the calibration from the scan stays within
// one level of the calibration from the true densities of the same levels. The figures are
// printed for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/scan_reader.h"
#include "lumetra/calibration/scan_target.h"
#include "tests/lumetra/calibration/scan_simulation.h"

namespace {

using scantest::Placement;
using scantest::Printer;
using scantest::Scanner;

// Paper-like: a gentle S to a reflection print's black. Film-like: steeper and darker than the
// tablet reaches. Inkjet-like: low contrast, its steepest part in the light tones.
const Printer kPaper{"paper S", 0.09, 1.95, 5.0, 0.5};
const Printer kFilm{"film S", 0.12, 2.6, 7.0, 0.45};
const Printer kInkjet{"inkjet", 0.10, 1.6, 3.0, 0.3};

// A scanner's raw 16-bit linear output; 8-bit ones with their encoding gamma.
const Scanner kLinear16{"16-bit linear", 16, 150, 1.0, 0.95, 0.003, 0.004, 0.15, 0.03};
const Scanner kGamma8{"8-bit gamma 2.2", 8, 150, 2.2, 0.97, 0.01, 0.006, 0.12, 0.04};
const Scanner kGamma8Low{"8-bit gamma 1.8, 100 dpi", 8, 100, 1.8, 0.9, 0.02, 0.005, 0.2, 0.02};
const Scanner kGamma16{"16-bit gamma 2.0", 16, 200, 2.0, 1.0, 0.0, 0.003, 0.1, 0.05};

Placement Placed(double angle, double scale, double left, double top) {
  Placement p;
  p.angle = angle;
  p.scale = scale;
  p.left = left;
  p.top = top;
  return p;
}

struct Case {
  const Printer* printer;
  const Scanner* scanner;
  Placement placement;
  const char* paper;
  unsigned seed;
};

struct Figures {
  double maxError = 0.0;
  double meanError = 0.0;
  int read = 0;
  int flagged = 0;
  int tableDifference = 0;
};

Figures ReadCase(const Case& c) {
  Figures f;
  lumetra::TargetOptions options;
  options.dpi = 150;
  options.paper = c.paper;
  lumetra::TargetLayout layout;
  std::string error;
  EXPECT_TRUE(lumetra::MakeTargetLayout(options, layout, error)) << error;
  const lumetra::Gray8Image target = lumetra::RenderTarget(layout, "2026-01-01");
  const scantest::Tablet tablet = scantest::StandardTablet();
  const lumetra::GrayImage scan =
      scantest::SimulateScan(layout, target, *c.printer, *c.scanner, c.placement, tablet, c.seed);
  const lumetra::ScanReading reading = lumetra::ReadScan(scan, layout, tablet.densities);
  EXPECT_TRUE(reading.ok) << reading.error;
  if (!reading.ok) return f;
  EXPECT_EQ(reading.mirrored, false);
  EXPECT_NEAR(reading.rotation, c.placement.angle, 0.1);

  double sum = 0.0;
  lumetra::CalibrationInput fromScan, fromTruth;
  for (const lumetra::PatchReading& p : reading.patches) {
    const double truth = c.printer->Density(p.p);
    const bool inside = truth > reading.tabletLow + 0.01 && truth < reading.tabletHigh - 0.01;
    const bool outside = truth < reading.tabletLow - 0.01 || truth > reading.tabletHigh + 0.01;
    if (p.status == lumetra::PatchStatus::Read) {
      const double e = std::fabs(p.density - truth);
      EXPECT_FALSE(outside) << "level " << p.p << " (true density " << truth << ") was read as " << p.density;
      EXPECT_LE(e, 0.02) << "level " << p.p << ": read " << p.density << ", true " << truth;
      f.maxError = std::max(f.maxError, e);
      sum += e;
      ++f.read;
      fromScan.steps.push_back({p.p, p.density});
      fromTruth.steps.push_back({p.p, truth});
    } else {
      EXPECT_FALSE(inside) << "level " << p.p << " (true density " << truth << ") was flagged: " << p.note;
      ++f.flagged;
    }
  }
  f.meanError = f.read > 0 ? sum / f.read : 0.0;
  const lumetra::CalibrationResult a = lumetra::Calibrate(fromScan), b = lumetra::Calibrate(fromTruth);
  EXPECT_TRUE(a.ok && b.ok) << a.error << b.error;
  for (int i = 0; i < 256; ++i) f.tableDifference = std::max(f.tableDifference, std::abs(a.table[i] - b.table[i]));
  EXPECT_LE(f.tableDifference, 1);
  return f;
}

TEST(ScanAccuracy, SimulatedScansReadWithinTheTabletsRange) {
  const Case cases[] = {
      {&kPaper, &kLinear16, Placed(0.0, 1.0, 12, 10), "8INX10IN", 1},
      {&kPaper, &kGamma8, Placed(3.5, 0.95, 20, 30), "8INX10IN", 2},
      {&kFilm, &kLinear16, Placed(-4.5, 1.05, 15, 14), "8INX10IN", 3},
      {&kFilm, &kGamma8Low, Placed(5.0, 0.9, 25, 25), "8INX10IN", 4},
      {&kInkjet, &kGamma16, Placed(-2.0, 1.1, 10, 8), "8INX10IN", 5},
      {&kInkjet, &kGamma8, Placed(1.0, 1.0, 8, 14), "LETTER", 6},
      {&kPaper, &kGamma16, Placed(-5.0, 1.02, 18, 12), "8INX10IN", 7},
      {&kFilm, &kGamma8, Placed(2.0, 0.92, 30, 40), "8INX10IN", 8},
  };
  double worst = 0.0, meanSum = 0.0;
  int worstTable = 0;
  std::printf("%-10s %-26s %6s %6s %6s  %5s %7s  %s\n", "printer", "scanner", "turn", "scale", "max", "mean", "flagged",
              "table");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer->name + " / " + c.scanner->name + " / seed " + std::to_string(c.seed));
    const Figures f = ReadCase(c);
    std::printf("%-10s %-26s %6.1f %6.2f %6.4f %6.4f %7d  %d\n", c.printer->name.c_str(), c.scanner->name.c_str(),
                c.placement.angle, c.placement.scale, f.maxError, f.meanError, f.flagged, f.tableDifference);
    worst = std::max(worst, f.maxError);
    meanSum += f.meanError;
    worstTable = std::max(worstTable, f.tableDifference);
  }
  std::printf("all: max density error %.4f, mean %.4f, largest table difference %d level(s)\n", worst,
              meanSum / (sizeof cases / sizeof cases[0]), worstTable);
}

}  // namespace
