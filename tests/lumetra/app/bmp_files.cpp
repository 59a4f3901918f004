// Bitmap files for the tests of the preview and its pattern files.
#include "bmp_files.h"

#include <memory>

#include "lumetra/app/dib_block.h"

namespace lumetra_test {

// Each channel wraps at 256, so entry 100 has red 300 - 256 = 44, green 155 and blue 100, which is
// 0x002C9B64.
uint32_t TestPaletteColor(int i) {
  const uint32_t r = static_cast<uint32_t>(i * 3) & 0xFF, g = static_cast<uint32_t>(255 - i) & 0xFF,
                 b = static_cast<uint32_t>(i) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

std::vector<uint8_t> MakeBmpFile(int width, int height, int bitsPerPixel,
                                 const std::function<uint32_t(int, int)>& value) {
  std::unique_ptr<lumetra::DibBlock> dib = lumetra::DibBlock::Create(width, height, bitsPerPixel);
  // A size or depth that DibBlock refuses comes back as an empty file, so callers can test for
  // that.
  if (!dib) return {};
  if (bitsPerPixel <= 8) {
    const int used = 1 << bitsPerPixel;
    for (int i = 0; i < used; ++i) dib->Colors()[i] = TestPaletteColor(i);
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dib->RowFromTop(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = value(x, y);
      switch (bitsPerPixel) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. OR only adds bits,
          // so this and the 4-bit case rely on rows that start zeroed.
          if (v & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
        case 4:
          // Even x takes the high half of the byte, odd x the low half.
          row[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 == 0 ? 4 : 0));
          break;
        case 8:
          row[x] = static_cast<uint8_t>(v);
          break;
        case 16:
          row[2 * x] = static_cast<uint8_t>(v);
          // The mask drops bit 15, which the 15-bit colour doesn't use.
          row[2 * x + 1] = static_cast<uint8_t>((v >> 8) & 0x7F);
          break;
        case 24:
          // The low byte of 0x00RRGGBB is blue, and blue comes first in the row.
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
          break;
        default:
          row[4 * x] = static_cast<uint8_t>(v);
          row[4 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[4 * x + 2] = static_cast<uint8_t>(v >> 16);
          row[4 * x + 3] = 0;
          break;
      }
    }
  }
  if (bitsPerPixel <= 8) {
    // Only the entries the depth can use: biClrUsed tells the reader how many follow.
    std::vector<uint8_t> file = dib->ToBmpFile();
    const uint32_t used = 1u << bitsPerPixel;
    // The palette starts after 54 bytes of headers. At 4 bits 16 entries stay and bytes 118 to
    // 1077 go; at 8 bits the range is empty.
    file.erase(file.begin() + 54 + used * 4, file.begin() + 54 + 256 * 4);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The file size must be taken after the erase, and the pixel offset at byte 10 moves with the
    // shorter palette.
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54 + used * 4);
    put32(46, used);  // biClrUsed
    return file;
  }
  return dib->ToBmpFile();
}

}  // namespace lumetra_test
