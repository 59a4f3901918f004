// The picture of a DICOM test print: 8-bit gray, as a modality sends it to the print server.
// No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::dicomprint {

// Square, this many pixels on each side.
constexpr int kTestImageSize = 1024;

// The gray steps, in percent of full scale: 0 % to 100 % in steps of 10 %, with 5 % and 95 %.
// The level of p % is p * 255 / 100 rounded half up (5 % is 13, 50 % is 128, 95 % is 242).
constexpr int kTestImageStepCount = 13;
extern const int kTestImageStepPercent[kTestImageStepCount];
int TestImageStepLevel(int percent);

struct sImageRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// Where the parts of the picture lie.
sImageRect TestImageStep(int index);  // the patch of step index (0 to 12), left to right
sImageRect TestImageRamp();           // the continuous ramp, 0 at its left edge, 255 at its right
// The line-pair patches, left to right: lines 1, 2 and 3 pixels wide on black at full contrast,
// then the same at low contrast (levels 115 and 140); vertical lines in the upper half of a
// patch, horizontal ones in the lower half.
constexpr int kTestImageLinePatchCount = 6;
sImageRect TestImageLinePatch(int index);
// A square with a circle in it, to see that the print keeps the picture's proportions.
sImageRect TestImageSquare();

struct sTestImage {
  int Columns = 0;
  int Rows = 0;
  std::vector<std::uint8_t> Pixels;  // row by row from the top, one byte a pixel

  std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Columns + x]; }
};

// The picture with two lines of text burnt in: the printer (Windows-1252; letters are drawn in
// capitals, accented ones as their base letter, characters the built-in font lacks as a box)
// and the time. Texts wider than the
// picture are cut at its edge.
sTestImage MakeTestImage(const std::string& printer, const std::string& time);

}  // namespace kelvaro::dicomprint
