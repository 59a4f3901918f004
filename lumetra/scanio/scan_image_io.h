// Scan pictures in and the target's picture out, through Qt's image readers and writers. Works
// without a display.
#pragma once

#include <string>

#include "lumetra/calibration/scan_image.h"
#include "lumetra/calibration/scan_target.h"

namespace lumetra {

// The largest picture read: 200 million pixels (an A4 page at 1200 dpi has 140 million).
constexpr long long kMaxScanPixels = 200LL * 1000 * 1000;

// Reads a PNG, TIFF or any other picture Qt reads, 8 or 16 bits per sample, gray or colour (turned
// into gray by the luminance weights of its channels). false with error ("PATH: why") when the
// file cannot be read or is no picture.
bool LoadScanImage(const std::string& path, GrayImage& image, std::string& error);

// Writes the target as an 8-bit gray PNG with its resolution, replacing an existing file only
// once the new one is complete.
bool SaveTargetPng(const std::string& path, const Gray8Image& image, int dpi, std::string& error);

// Writes the target made by layout (its label dated date) as the PNG at picture and its layout
// file beside it (TargetLayoutPathFor, given back in layoutPath): the two a print and the reading
// of its scan need. An existing file is replaced only once the new one is complete.
bool SaveTargetFiles(const std::string& picture, const TargetLayout& layout, const std::string& date,
                     std::string& layoutPath, std::string& error);

// Writes a gray picture as PNG or TIFF ("png", "tiff"), 8 bits (samples / 257) or 16, gray or as
// RGB with three equal channels; for tests and for saving what was scanned.
bool SaveScanImage(const std::string& path, const GrayImage& image, const std::string& format, int bits, bool rgb,
                   std::string& error);

}  // namespace lumetra
