// libFuzzer target: a PNG file read as the test print's picture. What is accepted is a gray
// picture of depth 8 or 16 whose every value fits its depth, and its pixels scale to the bits a
// print sends without leaving them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kelvaro/dicomprint/png_picture.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Small enough that a header claiming a huge picture is refused rather than taking the fuzzer's
// memory; the decoding paths are the same.
constexpr long long kFuzzPixelsMax = 4000000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kelvaro::dicomprint;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  sGrayPicture picture;
  std::string why;
  if (!ReadPngPictureBytes(bytes, picture, why, kFuzzPixelsMax)) {
    Check(!why.empty());
    return 0;
  }
  Check(why.empty());
  Check(picture.Depth == 8 || picture.Depth == 16);
  Check(picture.Columns > 0 && picture.Rows > 0);
  Check(picture.Pixels.size() == static_cast<std::size_t>(picture.Columns) * picture.Rows);
  for (std::uint16_t v : picture.Pixels) Check(v < (1u << picture.Depth));
  for (int bits : {8, 12}) {
    for (std::uint16_t v : ScaledPixels(picture, bits)) Check(v < (1u << bits));
  }
  return 0;
}
