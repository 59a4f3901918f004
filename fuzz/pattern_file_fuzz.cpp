// libFuzzer target: a test-pattern file decoded as the preview shows it. What is accepted is
// 512 x 512 in a format of whole-byte pixels that matches a bit depth; every pixel is read.
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lumetra/app/pattern_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Small enough that a run-length file claiming 32768 x 32768 pixels is refused rather than
// taking the fuzzer's memory; the decoding paths are the same.
constexpr int kFuzzAllocationLimitMb = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QImage image = lumetra::DecodePatternFile(bytes, kFuzzAllocationLimitMb);
  if (image.isNull()) return 0;
  Check(image.width() == 512 && image.height() == 512);
  const QImage::Format format = image.format();
  Check(format == QImage::Format_Indexed8 || format == QImage::Format_RGB555 || format == QImage::Format_BGR888 ||
        format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
  if (format == QImage::Format_Indexed8) Check(image.colorCount() <= 256);
  unsigned sum = 0;
  const int rowBytes = 512 * image.depth() / 8;
  for (int y = 0; y < 512; ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < rowBytes; ++x) sum += row[x];
  }
  return static_cast<int>(sum & 0);
}
