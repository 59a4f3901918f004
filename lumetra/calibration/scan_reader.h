// Optical densities from a flatbed scan of the printed calibration target with a reflection
// step tablet lying in its slot. No Qt here.
//
// The target is found by its four corner marks (a projective fit from target to scan pixels),
// the paper white between the patches gives the scanner's light field, each patch is read as
// the mean of the middle half of the values of its inner part (robust like a median, finer than
// one scanner step), the tablet is found in its slot and its steps along it (edges by the
// gradient, their number from the tablet's sheet), and scanner values turn into densities
// through the tablet: a monotone interpolation of density in the logarithm of the scanner value,
// which is a straight line for any scanner whose value is a power of the reflectance. Values
// outside the tablet's range are flagged, not guessed.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lumetra/calibration/measurement_file.h"
#include "lumetra/calibration/scan_image.h"
#include "lumetra/calibration/scan_target.h"

namespace lumetra {

struct ScanPoint {
  double x = 0.0;
  double y = 0.0;
};

// A projective map of the plane (3 x 3, row-major, m[8] = 1 after a fit).
struct Homography {
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  ScanPoint Apply(double x, double y) const;
  Homography Inverse() const;
};

// The exact projective map that takes from[i] to to[i]; false when three of the points lie on
// a line.
bool FitHomography(const std::array<ScanPoint, 4>& from, const std::array<ScanPoint, 4>& to, Homography& h);

// The reference tablet's certified densities, from step 1 (the lightest): one per line, or a
// step number and its density per line; '#' starts a comment. At least 3 steps and at most
// 64, each from 0 to kMaxDensity, rising from each step to the next. error: "line N: ...".
bool ParseTabletText(std::string_view text, std::vector<double>& densities, std::string& error);
bool LoadTabletFile(const std::string& path, std::vector<double>& densities, std::string& error);

enum class PatchStatus {
  Read,                // density within the tablet's range
  LighterThanTablet,   // flagged: lighter than the tablet's lightest step
  DarkerThanTablet,    // flagged: darker than the darkest step the scan tells apart
  Clipped,             // flagged: the scanner's darkest or brightest value covers part of it
  OutsideScan,         // flagged: not (wholly) in the scan
};

struct PatchReading {
  int p = 0;
  std::array<ScanPoint, 4> outline{};  // the whole patch in the scan (corners clockwise from top left)
  std::array<ScanPoint, 4> inner{};    // the part read
  int pixels = 0;
  double value = 0.0;                  // robust mean scanner value, 0..65535
  double density = 0.0;                // when status is Read
  double spread = 0.0;                 // half the density range of the middle 68 % of its pixels
  PatchStatus status = PatchStatus::Read;
  std::string note;                    // why it was flagged
};

struct TabletStepReading {
  int step = 0;                        // from 1
  double density = 0.0;                // certified
  std::array<ScanPoint, 4> inner{};    // the part read, in the scan
  int pixels = 0;
  double value = 0.0;                  // robust mean scanner value
  bool used = false;                   // part of the density scale
};

struct ScanReading {
  bool ok = false;
  std::string error;                   // why the scan is refused
  std::vector<std::string> warnings;

  Homography targetToScan;
  std::array<ScanPoint, 4> marks{};    // corner marks found, in layout order
  bool mirrored = false;
  double scale = 0.0;                  // scan pixels per target pixel
  double rotation = 0.0;               // degrees, counterclockwise as seen in the scan

  std::vector<PatchReading> patches;   // layout order (ascending p)
  std::vector<TabletStepReading> steps;
  double tabletLow = 0.0;              // densities the scale spans
  double tabletHigh = 0.0;
  double whiteLevel = 0.0;             // paper white as a fraction of the scanner's range
  double lightFieldRange = 0.0;        // how much the light over the target varies (0.03: 3 %)
  double edgeWidth = 0.0;              // mm from 10 % to 90 % of an edge of the black patch
};

// Reads the scan. When it is refused, ok is false and error says why: no target found, the
// tablet missing or reversed, clipped highlights, too few tablet steps told apart.
ScanReading ReadScan(const GrayImage& scan, const TargetLayout& layout, const std::vector<double>& tablet);

// The measurement file of a reading: "max 255", lum and amb, the density of every patch read
// (rounded to 0.001); flagged patches are left out.
MeasurementFile ScanMeasurements(const ScanReading& reading, double illumination, double ambient);

// The text of the measurement file with a comment line for each flagged patch.
std::string FormatScanMeasurementText(const ScanReading& reading, const MeasurementFile& file);

// One line per patch (level, density, spread, pixels, note), the tablet's steps, then the
// findings (turn, scale, light field, sharpness).
std::string FormatScanReport(const ScanReading& reading);

const char* PatchStatusText(PatchStatus status);

}  // namespace lumetra
