// Bitmap files for the tests of the preview and its pattern files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumetra_test {

// A Windows bitmap file of the given size and bits per pixel (1, 4, 8, 16, 24, 32;
// bottom-up, uncompressed) whose pixel at (x, y) from the top is value(x, y): a palette
// index for 1 to 8 bits (the palette is entry i = (i * 3, 255 - i, i) modulo 256), a
// 15-bit 0RRRRRGGGGGBBBBB value for 16 bits, 0x00RRGGBB for 24 and 32 bits.
std::vector<uint8_t> MakeBmpFile(int width, int height, int bitsPerPixel,
                                 const std::function<uint32_t(int, int)>& value);
// The palette entry i of MakeBmpFile as 0x00RRGGBB.
uint32_t TestPaletteColor(int i);

}  // namespace lumetra_test
