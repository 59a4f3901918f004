// The device-independent bitmap layout of the preview, without Qt: one memory
// block holding a BITMAPINFOHEADER, room for a colour table and the pixel data (rows padded
// to 4 bytes, bottom row first; 24- and 32-bit pixels as blue, green, red (, reserved)),
// and the check of a Windows bitmap file's headers before it is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumetra {

// BITMAPINFOHEADER, little-endian, 40 bytes, fields as Windows names them.
struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: rows stored bottom-up
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;  // BI_RGB
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 1000;
  int32_t biYPelsPerMeter = 1000;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

// Bytes of one pixel row: width x bits per pixel, padded to a multiple of 4 bytes.
size_t DibStride(int width, int bitsPerPixel);

// Header, colour table (256 entries for 1 to 8 bits per pixel, none above) and pixel
// data in one block, allocated once by Create and never resized.
class DibBlock {
 public:
  // Width and height 1..32768, bits per pixel 1, 4, 8, 16, 24 or 32. The header is filled
  // as CDIB::CreateFromBitmap writes it (1000 pixels per metre, image size filled in),
  // the colour table and the pixels are zero. nullptr for other arguments or without memory.
  static std::unique_ptr<DibBlock> Create(int width, int height, int bitsPerPixel);

  BitmapInfoHeader& Header() { return *header_; }
  const BitmapInfoHeader& Header() const { return *header_; }
  int Width() const { return header_->biWidth; }
  int Height() const { return header_->biHeight; }
  int BitsPerPixel() const { return header_->biBitCount; }
  size_t Stride() const { return stride_; }
  size_t ImageSize() const { return header_->biSizeImage; }

  // RGBQUAD entries, each 0x00RRGGBB (bytes blue, green, red, 0).
  uint32_t* Colors() { return colors_; }
  const uint32_t* Colors() const { return colors_; }
  int ColorCount() const { return colorCount_; }

  uint8_t* Bits() { return bits_; }
  const uint8_t* Bits() const { return bits_; }
  // Row y counted from the top of the picture (stored bottom-up).
  uint8_t* RowFromTop(int y) { return bits_ + static_cast<size_t>(Height() - 1 - y) * stride_; }
  const uint8_t* RowFromTop(int y) const {
    return bits_ + static_cast<size_t>(Height() - 1 - y) * stride_;
  }

  // The block as a Windows bitmap file (BITMAPFILEHEADER, header, colour table, pixels).
  std::vector<uint8_t> ToBmpFile() const;

 private:
  DibBlock() = default;
  std::unique_ptr<uint32_t[]> storage_;
  BitmapInfoHeader* header_ = nullptr;
  uint32_t* colors_ = nullptr;
  uint8_t* bits_ = nullptr;
  int colorCount_ = 0;
  size_t stride_ = 0;
};

// What the headers of a Windows bitmap file say.
struct BmpFileInfo {
  int width = 0;
  int height = 0;          // absolute value; topDown tells the row order
  bool topDown = false;
  int bitsPerPixel = 0;    // 1, 4, 8, 16, 24 or 32
  uint32_t compression = 0;
  uint32_t pixelOffset = 0;
};

// Checks the headers of a Windows bitmap file held in memory: "BM", a known info header
// (12, 40, 52, 56, 108 or 124 bytes), width 1..32768, height 1..32768 (either row
// order), one plane, 1/4/8/16/24/32 bits per pixel, an uncompressed, run-length (8 or 4
// bits) or bit-field layout that fits the bit depth, and pixel data that lies completely
// inside the file: all rows for the uncompressed layouts, biSizeImage (non-zero) bytes for
// the run-length ones. False for anything else, a truncated file in particular.
bool ReadBmpFileInfo(const uint8_t* data, size_t size, BmpFileInfo& info);
// The same for a file of fileSize bytes of which the first `available` bytes (at least the
// headers: 14 bytes and the info header) are at data.
bool ReadBmpFileInfo(const uint8_t* data, size_t available, uint64_t fileSize, BmpFileInfo& info);
// The most a file's headers take (the file header and the largest info header).
constexpr size_t kBmpHeadersMax = 14 + 124;

}  // namespace lumetra
