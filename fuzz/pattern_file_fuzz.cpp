// libFuzzer target: a test-pattern file decoded as the preview shows it. What is accepted is
// 512 x 512 in a format of whole-byte pixels that matches a bit depth; every pixel is read.
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lumetra/app/pattern_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Small enough that a run-length file claiming 32768 x 32768 pixels is refused rather than
// taking the fuzzer's memory; the decoding paths are the same.
constexpr int kFuzzAllocationLimitMb = 64;

}  // namespace

// Where each row is copied to: visible outside this file, so that no copy can be left out.
extern "C" unsigned char pattern_file_fuzz_row[512 * 4];
unsigned char pattern_file_fuzz_row[512 * 4];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QImage image = lumetra::DecodePatternFile(bytes, kFuzzAllocationLimitMb);
  if (image.isNull()) return 0;
  Check(image.width() == 512 && image.height() == 512);
  const QImage::Format format = image.format();
  Check(format == QImage::Format_Indexed8 || format == QImage::Format_RGB555 || format == QImage::Format_BGR888 ||
        format == QImage::Format_RGB32 || format == QImage::Format_ARGB32);
  if (format == QImage::Format_Indexed8) Check(image.colorCount() <= 256);
  // Every pixel is read, a row at a time: AddressSanitizer checks each row's bytes in one call
  // (a loop over the bytes would cost more than the decoding, for no more coverage).
  const size_t rowBytes = static_cast<size_t>(512 * image.depth() / 8);
  for (int y = 0; y < 512; ++y) std::memcpy(pattern_file_fuzz_row, image.constScanLine(y), rowBytes);
  return 0;
}
