// The gradient bars along the curve area , without Qt.
#pragma once

#include <cstdint>

namespace lumetra {

// Number of strips of a bar and the size of one strip for a bar `extent` pixels long
// (its height when vertical, else its width): 256 strips of extent / 256 pixels each
// (integer division); a strip size of 0 (a bar shorter than 256 pixels) paints nothing,
// and the rest beyond the 256 strips is not painted.
constexpr int kBarStripCount = 256;
int BarStripSize(int extent);

// Colour of strip i (0..255) as 0x00BBGGRR, with v = 255 - i for a vertical bar and i
// otherwise: slot 0 (v, v, v); slot 1 black; slot 2 (255, v, v); slot 3 (v, 255, v);
// slot 4 (v, v, 255), as (red, green, blue). False for another curve slot or strip.
bool BarStripColor(int curveIndex, int strip, bool vertical, uint32_t& color);

// The colour 0x00BBGGRR made of its three components.
constexpr uint32_t Rgb(int red, int green, int blue) {
  return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
         (static_cast<uint32_t>(blue & 0xFF) << 16);
}
constexpr int RedOf(uint32_t color) { return static_cast<int>(color & 0xFF); }
constexpr int GreenOf(uint32_t color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int BlueOf(uint32_t color) { return static_cast<int>((color >> 16) & 0xFF); }

}  // namespace lumetra
