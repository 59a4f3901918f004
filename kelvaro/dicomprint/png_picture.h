// The engineer's own picture for the test print: a grayscale PNG file (8 or 16 bits; 1, 2 and 4
// bits are widened to 8), read with libpng. A colour PNG is taken only when every pixel is gray
// (red = green = blue), as a gray target saved as RGB is; any coloured pixel refuses it, and so
// does a transparent one: the print would not show what the file shows. No Qt.
#pragma once

#include <string>

#include "kelvaro/dicomprint/test_image.h"

namespace kelvaro::dicomprint {

// The largest picture read, in pixels on either side: more than any film holds at the finest
// resolution of a hardcopy printer, and what a DICOM image box can carry (Rows and Columns are
// 16-bit numbers).
constexpr int kPictureSideMax = 16384;
// And at most this many pixels in all (14 x 17 inches at 500 dpi; 100 MB of 16-bit pixel data).
constexpr long long kPicturePixelsMax = 60000000;

// Reads the PNG file at path (native, UTF-8). False with why (UTF-8, without a full stop: "is not
// a PNG file", "is a colour picture (pixel 12, 40 is not gray); the test print sends grayscale")
// when it cannot be the picture.
bool ReadPngPicture(const std::string& path, sGrayPicture& picture, std::string& why);

// The same from the file's bytes (for fuzzing and for tests), with a limit of its own on the pixels.
bool ReadPngPictureBytes(const std::string& bytes, sGrayPicture& picture, std::string& why,
                         long long maxPixels = kPicturePixelsMax);

}  // namespace kelvaro::dicomprint
