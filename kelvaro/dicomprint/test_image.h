// The picture of a DICOM test print: 8-bit gray, as a modality sends it to the print server; and
// a gray picture of any size and depth (the engineer's own, read from a PNG file) with the pixel
// data a print sends of it. No Qt.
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
// and the time. A printer line too wide for the picture is drawn smaller (up to 78 characters
// fit); a text wider still is cut at the picture's edge.
sTestImage MakeTestImage(const std::string& printer, const std::string& time);

// A gray picture: 8 or 16 bits a pixel as it was stored, every pixel kept in 16 bits.
struct sGrayPicture {
  int Columns = 0;
  int Rows = 0;
  int Depth = 8;                       // 8 or 16: the largest value is 2^Depth - 1
  std::vector<std::uint16_t> Pixels;   // row by row from the top
};

// The built-in picture as a gray picture of depth 8.
sGrayPicture PictureOf(const sTestImage& image);

// The pixel values a print sends with bits (8 or 12) a pixel: each value scaled from the
// picture's depth to bits, rounded to the nearest (0 stays 0, the largest value the largest).
std::vector<std::uint16_t> ScaledPixels(const sGrayPicture& picture, int bits);

}  // namespace kelvaro::dicomprint
