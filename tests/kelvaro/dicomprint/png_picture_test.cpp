// The engineer's own picture for the test print: grayscale PNG files of every kind libpng writes
// are read value for value; what the print would not show as the file shows it is refused with
// its reason.
#include <gtest/gtest.h>
#include <fstream>
#include <unistd.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "kelvaro/dicomprint/png_picture.h"
#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_dir.h"

namespace {

using kelvaro::dicomprint::ReadPngPicture;
using kelvaro::dicomprint::ReadPngPictureBytes;
using kelvaro::dicomprint::sGrayPicture;
using kvtest::PngBytes;
using kvtest::sPngSpec;

sPngSpec Spec(int width, int height, int colour, int depth, bool interlaced = false) {
  sPngSpec spec;
  spec.Width = width;
  spec.Height = height;
  spec.ColourType = colour;
  spec.Depth = depth;
  spec.Interlaced = interlaced;
  return spec;
}

// The gray values of a 5 x 3 picture of the given depth: every value from 0 to the largest.
std::vector<std::uint16_t> Grays(int depth) {
  const int top = (1 << depth) - 1;
  std::vector<std::uint16_t> values;
  for (int i = 0; i < 15; ++i) values.push_back(static_cast<std::uint16_t>(i * top / 14));
  return values;
}

// Each gray value repeated for the channels of a colour type, alpha last (opaque).
std::vector<std::uint16_t> Samples(const std::vector<std::uint16_t>& grays, int colours, bool alpha, int depth) {
  std::vector<std::uint16_t> samples;
  for (std::uint16_t g : grays) {
    for (int c = 0; c < colours; ++c) samples.push_back(g);
    if (alpha) samples.push_back(static_cast<std::uint16_t>((1 << depth) - 1));
  }
  return samples;
}

// The file with the width and height of its header (IHDR, the first chunk) changed.
std::string WithSize(std::string png, std::uint32_t width, std::uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

TEST(PngPicture, EveryKindOfGrayFileIsReadValueForValue) {
  const struct {
    const char* what;
    int colour;
    int depth;
    bool interlaced;
    int expectedDepth;
  } cases[] = {
      {"gray 8", PNG_COLOR_TYPE_GRAY, 8, false, 8},
      {"gray 16", PNG_COLOR_TYPE_GRAY, 16, false, 16},
      {"gray 16 interlaced", PNG_COLOR_TYPE_GRAY, 16, true, 16},
      {"gray 4", PNG_COLOR_TYPE_GRAY, 4, false, 8},
      {"gray 1", PNG_COLOR_TYPE_GRAY, 1, false, 8},
      {"gray and opaque alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 8},
      {"RGB whose pixels are gray", PNG_COLOR_TYPE_RGB, 8, false, 8},
      {"RGBA 16 whose pixels are gray and opaque", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint16_t> grays = Grays(c.depth);
    const int colours = c.colour == PNG_COLOR_TYPE_RGB || c.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 3 : 1;
    const bool alpha = c.colour == PNG_COLOR_TYPE_GRAY_ALPHA || c.colour == PNG_COLOR_TYPE_RGB_ALPHA;
    sGrayPicture picture;
    std::string why;
    ASSERT_TRUE(ReadPngPictureBytes(PngBytes(Spec(5, 3, c.colour, c.depth, c.interlaced),
                                             Samples(grays, colours, alpha, c.depth)),
                                    picture, why))
        << why;
    EXPECT_EQ(picture.Columns, 5);
    EXPECT_EQ(picture.Rows, 3);
    EXPECT_EQ(picture.Depth, c.expectedDepth);
    // Fewer than 8 bits are widened to 8 as libpng does it: the value times 255 / (2^depth - 1).
    std::vector<std::uint16_t> expected = grays;
    if (c.depth < 8) {
      for (std::uint16_t& v : expected) v = static_cast<std::uint16_t>(v * 255 / ((1 << c.depth) - 1));
    }
    EXPECT_EQ(picture.Pixels, expected);
  }
}

TEST(PngPicture, APaletteOfGraysIsReadAndAColouredOneIsRefused) {
  sPngSpec spec = Spec(2, 1, PNG_COLOR_TYPE_PALETTE, 8);
  spec.Palette = {0x000000, 0x808080, 0xFFFFFF};
  sGrayPicture picture;
  std::string why;
  ASSERT_TRUE(ReadPngPictureBytes(PngBytes(spec, {2, 1}), picture, why)) << why;
  EXPECT_EQ(picture.Pixels, (std::vector<std::uint16_t>{255, 128}));

  spec.Palette = {0x000000, 0x808081};
  EXPECT_FALSE(ReadPngPictureBytes(PngBytes(spec, {0, 1}), picture, why));
  EXPECT_EQ(why, "is a colour picture (pixel 1, 0 is not gray); the test print sends grayscale");
}

TEST(PngPicture, WhatThePrintCannotShowAsTheFileShowsItIsRefusedWithItsReason) {
  const std::string gray = PngBytes(Spec(4, 4, PNG_COLOR_TYPE_GRAY, 8), std::vector<std::uint16_t>(16, 7));
  std::vector<std::uint16_t> rgb = Samples(std::vector<std::uint16_t>(6, 90), 3, false, 8);
  rgb[3 * 4 + 2] = 91;  // pixel 1, 1 of a 3 x 2 picture, its blue
  std::vector<std::uint16_t> alpha = Samples(std::vector<std::uint16_t>(4, 90), 1, true, 8);
  alpha[2 * 2 + 1] = 0;  // pixel 0, 1 of a 2 x 2 picture is transparent
  const struct {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"a BMP file", "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", "is not a PNG file"},
      {"empty", "", "is not a PNG file"},
      {"cut off", gray.substr(0, gray.size() / 2), "is a damaged PNG file (the file ends early)"},
      {"colour", PngBytes(Spec(3, 2, PNG_COLOR_TYPE_RGB, 8), rgb),
       "is a colour picture (pixel 1, 1 is not gray); the test print sends grayscale"},
      {"transparent", PngBytes(Spec(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8), alpha),
       "has transparent pixels (pixel 0, 1); the test print sends every pixel as it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sGrayPicture picture;
    std::string why;
    EXPECT_FALSE(ReadPngPictureBytes(c.bytes, picture, why));
    EXPECT_EQ(why, c.why);
  }

  // Too large: 20000 pixels on a side, and 9000 x 9000 (81 million pixels) in all. The header says
  // so, and that is all that is read of it: the pixels after it are those of a 1 x 1 picture.
  for (const auto& size : {std::pair<int, int>{20000, 1}, std::pair<int, int>{9000, 9000}}) {
    const std::string file = WithSize(PngBytes(Spec(1, 1, PNG_COLOR_TYPE_GRAY, 8), {0}), size.first, size.second);
    sGrayPicture picture;
    std::string why;
    EXPECT_FALSE(ReadPngPictureBytes(file, picture, why));
    EXPECT_EQ(why, "is " + std::to_string(size.first) + " x " + std::to_string(size.second) +
                       " pixels; the test print takes at most 16384 on a side and 60 million pixels in all");
    EXPECT_TRUE(picture.Pixels.empty()) << "nothing kept of a refused file";
  }
}

// A suggested-palette chunk (found by fuzzing) whose length field claims 1.9 GB in a file of 82
// bytes: libpng allocated and filled that much before it found the file's end. Read in a child,
// whose peak memory tells.
TEST(PngPicture, AChunkLongerThanTheFileTakesNoMemory) {
  const std::string bytes =
      std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x05\0\0\0\x03\x02\x03\0\0\0\x26\x58\x2d\x6b\0\0\0\x09", 37) +
      std::string(22, 's') + std::string("PLTE\0\0\0\x80\x80\x80\xff\xff\x63\x90\x70\x60\0\x23\x01\x44\xae\x60\x82", 23);
  const pid_t child = ::fork();
  if (child == 0) {
    rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    sGrayPicture picture;
    std::string why;
    const bool read = ReadPngPictureBytes(bytes, picture, why);
    ::getrusage(RUSAGE_SELF, &after);
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    ::_exit(read || why != "is a damaged PNG file (the file ends early)" ? 2 : grownKb > 64 * 1024 ? 1 : 0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "refused for its missing end";
  EXPECT_NE(WEXITSTATUS(status), 1) << "more than 64 MB taken by a file of 82 bytes";
}

TEST(PngPicture, AFileIsReadFromItsPathAndAMissingOneIsNamed) {
  kvtest::TempDir dir("kv-png-");
  const std::string path = dir.path() + "/target.png";
  kvtest::WriteFile(path, kvtest::GrayPng(3, 2, 16, [](int x, int y) { return x * 1000 + y; }));
  sGrayPicture picture;
  std::string why;
  ASSERT_TRUE(ReadPngPicture(path, picture, why)) << why;
  EXPECT_EQ(picture.Pixels, (std::vector<std::uint16_t>{0, 1000, 2000, 1, 1001, 2001}));
  EXPECT_FALSE(ReadPngPicture(dir.path() + "/missing.png", picture, why));
  EXPECT_EQ(why, "cannot be read (No such file or directory)");
  EXPECT_FALSE(ReadPngPicture(dir.path(), picture, why));
  EXPECT_EQ(why, "is not a file");
}

}  // namespace
