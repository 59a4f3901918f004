// Shared by the Qt tests of the curve editor and the preview.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumetra_test {

// Makes sure a QApplication exists (offscreen when no platform is set).
void EnsureApplication();

// A Windows bitmap file of the given size and bits per pixel (1, 4, 8, 16, 24, 32;
// bottom-up, uncompressed) whose pixel at (x, y) from the top is value(x, y): a palette
// index for 1 to 8 bits (the palette is entry i = (i * 3, 255 - i, i) modulo 256), a
// 15-bit 0RRRRRGGGGGBBBBB value for 16 bits, 0x00RRGGBB for 24 and 32 bits.
std::vector<uint8_t> MakeBmpFile(int width, int height, int bitsPerPixel,
                                 const std::function<uint32_t(int, int)>& value);
// The palette entry i of MakeBmpFile as 0x00RRGGBB.
uint32_t TestPaletteColor(int i);

bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes);

// Counts pixels of an image equal to rgb (0x00RRGGBB).
int CountColor(const QImage& image, uint32_t rgb);

}  // namespace lumetra_test
