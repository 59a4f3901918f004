// A scanned picture as the scan analysis reads it: gray samples of 16 bits, rows from the top.
// No Qt here.
#pragma once

#include <cstdint>
#include <vector>

namespace lumetra {

constexpr std::uint16_t kScanWhite = 65535;

struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> samples;  // width * height, 0 black to kScanWhite; 8-bit files are scaled by 257
  int bits = 16;                       // bits per sample of the file (8 or 16)
  bool color = false;                  // the file was in colour (turned into gray)

  std::uint16_t At(int x, int y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

}  // namespace lumetra
