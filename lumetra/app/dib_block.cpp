// The device-independent bitmap layout of the preview.
#include "lumetra/app/dib_block.h"

#include <cstring>
#include <new>

namespace lumetra {

namespace {

// Lays out an uncompressed bitmap in one memory block, writes it out as a file, and judges a
// bitmap file's headers before decoding. Create and ReadBmpFileInfo share kMaxSide, ValidDepth and
// DibStride, so both keep to the same sizes, depths and row padding. Create sets the block's
// pointers into storage_, and ToBmpFile reads through them. The Get and Put helpers work byte by
// byte, so file fields need neither alignment nor a little-endian host.
constexpr int kMaxSide = 32768;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would shift
  // into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool ValidDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

}  // namespace

size_t DibStride(int width, int bitsPerPixel) {
  // Width must already be checked as positive, since a negative one would wrap here. Width 5 at 24
  // bits is 120 bits, which rounds up to 4 words, or 16 bytes: 15 of pixels and 1 of padding.
  const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel);
  return ((bits + 31) / 32) * 4;
}

std::unique_ptr<DibBlock> DibBlock::Create(int width, int height, int bitsPerPixel) {
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || !ValidDepth(bitsPerPixel)) {
    return nullptr;
  }
  const int colorCount = bitsPerPixel <= 8 ? 256 : 0;
  const size_t stride = DibStride(width, bitsPerPixel);
  const size_t imageSize = stride * static_cast<size_t>(height);
  // A 5 x 2 image at 8 bits has a stride of 8, so the total is 40 + 1024 + 16 = 1080 bytes.
  const size_t total = sizeof(BitmapInfoHeader) + static_cast<size_t>(colorCount) * 4 + imageSize;
  std::unique_ptr<DibBlock> block(new (std::nothrow) DibBlock());
  if (!block) return nullptr;
  // uint32_t storage keeps the header, the colour table and the rows 4-byte aligned.
  block->storage_.reset(new (std::nothrow) uint32_t[(total + 3) / 4]());
  if (!block->storage_) return nullptr;
  uint8_t* base = reinterpret_cast<uint8_t*>(block->storage_.get());
  // Constructing in place puts the member defaults (size 40, one plane) over the zeroed storage.
  // storage_ alone owns the memory; the three pointers only look into it.
  block->header_ = new (base) BitmapInfoHeader();
  block->colors_ = reinterpret_cast<uint32_t*>(base + sizeof(BitmapInfoHeader));
  block->bits_ = base + sizeof(BitmapInfoHeader) + static_cast<size_t>(colorCount) * 4;
  block->colorCount_ = colorCount;
  block->stride_ = stride;
  BitmapInfoHeader& h = *block->header_;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = static_cast<uint16_t>(bitsPerPixel);
  h.biSizeImage = static_cast<uint32_t>(imageSize);
  return block;
}

std::vector<uint8_t> DibBlock::ToBmpFile() const {
  std::vector<uint8_t> out;
  // 1078 for 8 bits, 54 above that. The table is written with 256 entries even at 1 or 4 bits, so
  // readers need this offset to find the pixels.
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(colorCount_) * 4;
  out.reserve(offset + ImageSize());
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + static_cast<uint32_t>(ImageSize()));
  Put32(out, 0);
  Put32(out, offset);
  const BitmapInfoHeader& h = *header_;
  Put32(out, h.biSize);
  Put32(out, static_cast<uint32_t>(h.biWidth));
  Put32(out, static_cast<uint32_t>(h.biHeight));
  Put16(out, h.biPlanes);
  Put16(out, h.biBitCount);
  Put32(out, h.biCompression);
  Put32(out, h.biSizeImage);
  Put32(out, static_cast<uint32_t>(h.biXPelsPerMeter));
  Put32(out, static_cast<uint32_t>(h.biYPelsPerMeter));
  Put32(out, h.biClrUsed);
  Put32(out, h.biClrImportant);
  for (int i = 0; i < colorCount_; ++i) Put32(out, colors_[i]);
  // Rows are already padded and bottom-up, as the file wants them.
  out.insert(out.end(), bits_, bits_ + ImageSize());
  return out;
}

bool ReadBmpFileInfo(const uint8_t* data, size_t size, BmpFileInfo& info) {
  return ReadBmpFileInfo(data, size, size, info);
}

bool ReadBmpFileInfo(const uint8_t* data, size_t available, uint64_t fileSize, BmpFileInfo& info) {
  // Reset first and filled only after the last check, so a refused file leaves the defaults.
  info = BmpFileInfo{};
  const size_t size = available < fileSize ? available : static_cast<size_t>(fileSize);  // header bytes at data
  // 26 bytes cover the smallest header pair, and so each read up to the longer header's own size
  // check.
  if (data == nullptr || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = Get32(data + 10);
  const uint32_t headerSize = Get32(data + 14);
  int64_t width = 0;
  int64_t height = 0;
  uint32_t planes = 0;
  uint32_t bits = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  if (headerSize == 12) {  // BITMAPCOREHEADER (OS/2)
    // These sizes are unsigned 16-bit values, so this header cannot express top-down rows.
    width = Get16(data + 18);
    height = Get16(data + 20);
    planes = Get16(data + 22);
    bits = Get16(data + 24);
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (size < 14 + static_cast<size_t>(headerSize)) return false;
    width = static_cast<int32_t>(Get32(data + 18));
    height = static_cast<int32_t>(Get32(data + 22));
    planes = Get16(data + 26);
    bits = Get16(data + 28);
    compression = Get32(data + 30);
    sizeImage = Get32(data + 34);
  } else {
    return false;
  }
  if (size < 14 + static_cast<size_t>(headerSize)) return false;
  const bool topDown = height < 0;
  // Negating in 64 bits lets -2147483648 become 2147483648, which the range check then refuses.
  if (topDown) height = -height;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || planes != 1 ||
      !ValidDepth(static_cast<int>(bits))) {
    return false;
  }
  uint64_t needed = 0;
  switch (compression) {
    case 0:  // BI_RGB
      needed = static_cast<uint64_t>(DibStride(static_cast<int>(width), static_cast<int>(bits))) *
               static_cast<uint64_t>(height);
      break;
    case 1:  // BI_RLE8
    case 2:  // BI_RLE4
      // Run-length rows vary in length, so the size cannot be computed from the width and must be
      // declared.
      if ((compression == 1 && bits != 8) || (compression == 2 && bits != 4) || topDown ||
          sizeImage == 0) {
        return false;
      }
      needed = sizeImage;
      break;
    case 3:  // BI_BITFIELDS
      if (bits != 16 && bits != 32) return false;
      needed = static_cast<uint64_t>(DibStride(static_cast<int>(width), static_cast<int>(bits))) *
               static_cast<uint64_t>(height);
      break;
    default:
      return false;
  }
  // The sum is 64-bit so it cannot wrap. A 2 x 2 image at 24 bits needs 16 bytes; at offset 54 a
  // 70-byte file passes and a 69-byte one fails. The pixels may lie beyond the available bytes.
  if (pixelOffset < 14 + headerSize || static_cast<uint64_t>(pixelOffset) + needed > fileSize) {
    return false;
  }
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);
  info.topDown = topDown;
  info.bitsPerPixel = static_cast<int>(bits);
  info.compression = compression;
  info.pixelOffset = pixelOffset;
  return true;
}

}  // namespace lumetra
