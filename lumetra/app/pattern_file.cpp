#include "lumetra/app/pattern_file.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <cstring>

#include "lumetra/app/dib_block.h"
#include "lumetra/app/test_patterns.h"

namespace lumetra {

namespace {

// Nearest-neighbour scaling that keeps the format (and colour table) of an image whose
// pixels are whole bytes, as a stretch without colour blending does.
QImage ScaleNearest(const QImage& source, int width, int height) {
  QImage out(width, height, source.format());
  if (out.isNull()) return out;
  if (source.format() == QImage::Format_Indexed8) out.setColorTable(source.colorTable());
  const int bytes = source.depth() / 8;
  const int sw = source.width(), sh = source.height();
  for (int y = 0; y < height; ++y) {
    const uchar* in = source.constScanLine(static_cast<int>(static_cast<int64_t>(y) * sh / height));
    uchar* o = out.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * sw / width);
      std::memcpy(o + x * bytes, in + sx * bytes, static_cast<size_t>(bytes));
    }
  }
  return out;
}

// The decoded image in the format that keeps the file's bits per pixel.
QImage InFileDepth(const QImage& decoded, int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
      return decoded.format() == QImage::Format_Indexed8 ? decoded
                                                         : decoded.convertToFormat(QImage::Format_Indexed8);
    case 16:
      return decoded.convertToFormat(QImage::Format_RGB555);
    case 24:
      return decoded.convertToFormat(QImage::Format_BGR888);
    default:
      return decoded.hasAlphaChannel() ? decoded.convertToFormat(QImage::Format_ARGB32)
                                       : decoded.convertToFormat(QImage::Format_RGB32);
  }
}

}  // namespace

QImage DecodePatternFile(const QByteArray& bytes, int allocationLimitMb) {
  BmpFileInfo info;
  if (!ReadBmpFileInfo(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                       info)) {
    return QImage();  // not a Windows bitmap, or truncated
  }
  QByteArray data = bytes;  // shared, not copied
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAutoDetectImageFormat(false);  // BMP only: never handed to another decoder
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(allocationLimitMb);
  const QImage decoded = reader.read();
  if (decoded.isNull()) return QImage();
  const QImage kept = InFileDepth(decoded, info.bitsPerPixel);
  if (kept.isNull()) return QImage();
  return ScaleNearest(kept, kPatternSize, kPatternSize);
}

}  // namespace lumetra
