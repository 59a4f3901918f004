#include "lumetra/app/pattern_file.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lumetra/app/dib_block.h"
#include "lumetra/app/test_patterns.h"

namespace lumetra {

namespace {

// Copies the pixels of one row, N bytes each, from the source bytes `from` names per column.
template <int N>
void CopyRow(uchar* out, const uchar* in, const std::vector<int>& from) {
  for (size_t x = 0; x < from.size(); ++x) {
    for (int b = 0; b < N; ++b) out[x * N + static_cast<size_t>(b)] = in[from[x] + b];
  }
}

// Nearest-neighbour scaling that keeps the format (and colour table) of an image whose
// pixels are whole bytes, as a stretch without colour blending does. The source column of each
// output column is found once, and the rows an enlargement repeats are copied whole.
QImage ScaleNearest(const QImage& source, int width, int height) {
  QImage out(width, height, source.format());
  if (out.isNull()) return out;
  if (source.format() == QImage::Format_Indexed8) out.setColorTable(source.colorTable());
  const int bytes = source.depth() / 8;
  const int sw = source.width(), sh = source.height();
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytes);
  std::vector<int> from(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) from[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * sw / width) * bytes;
  int previous = -1;
  for (int y = 0; y < height; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * sh / height);
    uchar* o = out.scanLine(y);
    if (sy == previous) {
      std::memcpy(o, out.constScanLine(y - 1), rowBytes);
      continue;
    }
    previous = sy;
    const uchar* in = source.constScanLine(sy);
    if (sw == width) {
      std::memcpy(o, in, rowBytes);
      continue;
    }
    switch (bytes) {
      case 1: CopyRow<1>(o, in, from); break;
      case 2: CopyRow<2>(o, in, from); break;
      case 3: CopyRow<3>(o, in, from); break;
      default: CopyRow<4>(o, in, from); break;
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

QImage DecodePatternFile(QIODevice& device, qint64 size, int allocationLimitMb) {
  if (size <= 0) return QImage();
  const QByteArray headers = device.peek(static_cast<qint64>(kBmpHeadersMax));
  BmpFileInfo info;
  if (!ReadBmpFileInfo(reinterpret_cast<const uint8_t*>(headers.constData()), static_cast<size_t>(headers.size()),
                       static_cast<uint64_t>(size), info)) {
    return QImage();  // not a Windows bitmap, or truncated
  }
  QImageReader reader(&device, "bmp");
  reader.setAutoDetectImageFormat(false);  // BMP only: never handed to another decoder
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(allocationLimitMb);
  QImage decoded = reader.read();
  if (decoded.isNull()) return QImage();
  // The scaling picks whole bytes: fewer than 8 bits per pixel become 8 (with their palette) first.
  if (decoded.depth() < 8) decoded = decoded.convertToFormat(QImage::Format_Indexed8);
  if (decoded.isNull()) return QImage();
  // Each pixel is converted on its own, so the small picture is converted, not the large one.
  const QImage scaled = ScaleNearest(decoded, kPatternSize, kPatternSize);
  decoded = QImage();
  if (scaled.isNull()) return QImage();
  return InFileDepth(scaled, info.bitsPerPixel);
}

QImage DecodePatternFile(const QByteArray& bytes, int allocationLimitMb) {
  QByteArray data = bytes;  // shared, not copied
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return DecodePatternFile(buffer, data.size(), allocationLimitMb);
}

}  // namespace lumetra
