// The device-independent bitmap layout and the check of bitmap file headers.
#include "lumetra/app/dib_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using lumetra::BmpFileInfo;
using lumetra::DibBlock;
using lumetra::ReadBmpFileInfo;

// A row is rounded up to whole 32-bit words. Three 24-bit pixels are 9 bytes and take 12; 33
// one-bit pixels need 5 bytes and take 8, because the last pixel opens a second word.
TEST(DibBlock, StrideIsPaddedToFourBytes) {
  EXPECT_EQ(lumetra::DibStride(512, 32), 2048u);
  EXPECT_EQ(lumetra::DibStride(512, 24), 1536u);
  EXPECT_EQ(lumetra::DibStride(3, 24), 12u);
  EXPECT_EQ(lumetra::DibStride(5, 8), 8u);
  EXPECT_EQ(lumetra::DibStride(3, 16), 8u);
  EXPECT_EQ(lumetra::DibStride(33, 1), 8u);
  EXPECT_EQ(lumetra::DibStride(9, 4), 8u);
}

TEST(DibBlock, HeaderAsCreateFromBitmapWritesIt) {
  auto dib = DibBlock::Create(512, 512, 32);
  ASSERT_TRUE(dib);
  const auto& h = dib->Header();
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 512);
  EXPECT_EQ(h.biHeight, 512);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 32);
  EXPECT_EQ(h.biCompression, 0u);
  EXPECT_EQ(h.biSizeImage, 512u * 512u * 4u);
  EXPECT_EQ(h.biXPelsPerMeter, 1000);
  EXPECT_EQ(h.biYPelsPerMeter, 1000);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biClrImportant, 0u);
  EXPECT_EQ(dib->ColorCount(), 0);
  EXPECT_EQ(dib->ImageSize(), 512u * 512u * 4u);
  // Rows bottom-up: the top row is the last one in memory.
  EXPECT_EQ(dib->RowFromTop(0), dib->Bits() + 511 * 2048);
  EXPECT_EQ(dib->RowFromTop(511), dib->Bits());

  // A width that needs padding: 7 one-byte pixels take a row of 8, and 3 rows make 24 bytes. The
  // 256 colours are not counted in ImageSize.
  auto indexed = DibBlock::Create(7, 3, 8);
  ASSERT_TRUE(indexed);
  EXPECT_EQ(indexed->ColorCount(), 256);
  EXPECT_EQ(indexed->ImageSize(), 24u);
}

TEST(DibBlock, RefusesBadArguments) {
  EXPECT_FALSE(DibBlock::Create(0, 10, 8));
  EXPECT_FALSE(DibBlock::Create(10, 0, 8));
  EXPECT_FALSE(DibBlock::Create(10, 10, 12));
  // 40000 is positive and would fit the header field, so this checks an upper limit on the width
  // and not just the zero case.
  EXPECT_FALSE(DibBlock::Create(40000, 10, 8));
}

TEST(DibBlock, BmpFileRoundTripThroughTheHeaderCheck) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    auto dib = DibBlock::Create(13, 7, bpp);
    ASSERT_TRUE(dib);
    const std::vector<uint8_t> file = dib->ToBmpFile();
    BmpFileInfo info;
    ASSERT_TRUE(ReadBmpFileInfo(file.data(), file.size(), info)) << bpp;
    EXPECT_EQ(info.width, 13);
    EXPECT_EQ(info.height, 7);
    EXPECT_FALSE(info.topDown);
    EXPECT_EQ(info.bitsPerPixel, bpp);
    // The pixels follow the 14-byte file header, the 40-byte info header and, up to 8 bits, a full
    // table of 256 four-byte colours. So 1 bit per pixel gives 1078, not a two-colour table's 62,
    // and 24 bits gives 54.
    EXPECT_EQ(info.pixelOffset, 14u + 40u + (bpp <= 8 ? 1024u : 0u));
    // One byte short: truncated.
    EXPECT_FALSE(ReadBmpFileInfo(file.data(), file.size() - 1, info)) << bpp;
  }
}

TEST(DibBlock, HeaderCheckRefusesWhatIsNotABitmap) {
  BmpFileInfo info;
  // With its terminator the text is 55 bytes, one more than the 54 bytes of both headers, so it
  // must be refused for its content and not for its length.
  const char text[] = "This is not a bitmap at all, just some text in a file.";
  EXPECT_FALSE(ReadBmpFileInfo(reinterpret_cast<const uint8_t*>(text), sizeof text, info));
  EXPECT_FALSE(ReadBmpFileInfo(nullptr, 0, info));
  const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                         0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0};
  EXPECT_FALSE(ReadBmpFileInfo(png, sizeof png, info));

  auto dib = DibBlock::Create(8, 8, 24);
  std::vector<uint8_t> file = dib->ToBmpFile();
  // Changes one byte in a fresh copy of the valid 8 x 8 file, so that the cases don't add up.
  // Offsets count from the start of the file: the info header begins at 14, and the multi-byte
  // fields store their low byte first.
  auto mutate = [&](size_t offset, uint8_t value) {
    std::vector<uint8_t> f = file;
    f[offset] = value;
    return ReadBmpFileInfo(f.data(), f.size(), info);
  };
  // The control case: it writes the byte that is already there, which shows that the refusals
  // below come from the changed value.
  EXPECT_TRUE(mutate(0, 'B'));
  EXPECT_FALSE(mutate(1, 'X'));       // signature
  EXPECT_FALSE(mutate(14, 41));       // unknown header size
  EXPECT_FALSE(mutate(26, 2));        // planes
  EXPECT_FALSE(mutate(28, 12));       // bits per pixel
  EXPECT_FALSE(mutate(30, 7));        // compression
  EXPECT_FALSE(mutate(30, 1));        // run-length 8 on a 24-bit bitmap
  EXPECT_FALSE(mutate(18, 0));        // width 0 (8 -> 0)
  EXPECT_FALSE(ReadBmpFileInfo(file.data(), 20, info));  // truncated header
}

TEST(DibBlock, TopDownAndHugeDimensions) {
  auto dib = DibBlock::Create(4, 4, 32);
  std::vector<uint8_t> file = dib->ToBmpFile();
  BmpFileInfo info;
  // Height -4: top-down rows.
  const int32_t minus4 = -4;
  std::memcpy(&file[22], &minus4, 4);
  ASSERT_TRUE(ReadBmpFileInfo(file.data(), file.size(), info));
  EXPECT_TRUE(info.topDown);
  EXPECT_EQ(info.height, 4);
  // A header claiming 30000 x 30000 pixels with 64 bytes of data is truncated.
  const int32_t big = 30000;
  std::memcpy(&file[18], &big, 4);
  std::memcpy(&file[22], &big, 4);
  // At 4 bytes per pixel the claim is 3,600,000,000 bytes, more than a signed 32-bit integer
  // holds; a size that wrapped to a negative number could pass as fitting the file.
  EXPECT_FALSE(ReadBmpFileInfo(file.data(), file.size(), info));
  const int32_t tooBig = 100000;
  std::memcpy(&file[18], &tooBig, 4);
  // The height is still 30000 here; only the width has grown.
  EXPECT_FALSE(ReadBmpFileInfo(file.data(), file.size(), info));
}

}  // namespace
