// Printer measurement file: the characteristic-file text format of DICOM printer
// calibration, one optical density per measured level. No Qt here.
//
//   # comment lines start with '#' (text after a '#' anywhere is a comment too)
//   max 255          required before the first pair; only 255 is accepted
//   lum 2000         optional: light-box illumination L0, cd/m2 (positive)
//   amb 10           optional: reflected ambient light La, cd/m2 (0 or more)
//   ord 0            optional: order of the polynomial that smooths the densities (whole
//                    number, 0 or more; 0: they are interpolated monotonically)
//   0 3.05           pairs: level (whole number 0..max) and optical density (number, 0 to 5:
//   13 2.87          kMaxDensity, more than any film or paper reaches)
//   ...
//
// Words and numbers are separated by blanks or tabs; lines end with LF or CR LF. Each
// keyword may appear once. At least one pair and two different levels are needed. A level
// may be measured more than once: the calibration uses the mean of its densities.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lumetra/calibration/calibration.h"

namespace lumetra {

constexpr int kMeasurementMaxLevel = 255;

struct MeasurementFile {
  int maxLevel = kMeasurementMaxLevel;
  std::optional<double> illumination;  // lum
  std::optional<double> ambient;       // amb
  std::optional<int> order;            // ord
  std::vector<MeasuredStep> steps;     // in file order
};

// Parses the text. On failure returns false, leaves file unchanged and sets error to
// "line N: what is wrong" (N counted from 1; for a file without pairs, its last line).
bool ParseMeasurementText(std::string_view text, MeasurementFile& file, std::string& error);

// Reads and parses the file at path. error is "PATH: line N: ..." or "PATH: cause".
bool LoadMeasurementFile(const std::string& path, MeasurementFile& file, std::string& error);

// The text of the file: a comment line, "max 255", lum, amb and ord when set, a comment
// line naming the columns, then one "level density" line per step, each ending with LF.
// Densities are written with the fewest digits that read back to the same value.
std::string FormatMeasurementText(const MeasurementFile& file);

// Writes the file at path, replacing an existing one only when complete. The content is
// checked first by the rules of ParseMeasurementText; on any error nothing is written and
// error says why ("PATH: line N: ..." for content that would not read back).
bool SaveMeasurementFile(const std::string& path, const MeasurementFile& file, std::string& error);

// The calibration input of the file's steps, with L0, La and the smoothing order from the file
// or, where the file has none, the defaults.
CalibrationInput MeasurementInput(const MeasurementFile& file);

// The file for a calibration input (what a dialog saves): its steps, with "lum" and "amb"
// set to its L0 and La and "ord" to its order when above 0. The requested Dmin and Dmax are not
// part of the file.
MeasurementFile MeasurementFromInput(const CalibrationInput& input);

}  // namespace lumetra
