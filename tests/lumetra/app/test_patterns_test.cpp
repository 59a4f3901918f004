// The built-in test patterns (resources 129 and 131).
#include "lumetra/app/test_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Samples the generated patterns at chosen points and compares format, levels and colours with
// values worked out by hand. Gray and Color both go through RowFromTop, so y counts from the top
// of the picture whatever the row order in memory. Gray expects one byte per pixel and Color
// three, so each fits only its own pattern.
int Gray(const lumetra::DibBlock& d, int x, int y) { return d.RowFromTop(y)[x]; }

struct Rgb8 {
  int r, g, b;
};
Rgb8 Color(const lumetra::DibBlock& d, int x, int y) {
  // Three bytes per pixel in the order blue, green, red; the return swaps them into r, g, b.
  const uint8_t* p = d.RowFromTop(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

TEST(TestPatterns, GrayPatternFormat) {
  auto d = lumetra::MakeGrayTestPattern();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Width(), 512);
  EXPECT_EQ(d->Height(), 512);
  EXPECT_EQ(d->BitsPerPixel(), 8);
  ASSERT_EQ(d->ColorCount(), 256);
  // Multiplying by 0x010101 copies the level into three bytes: 200 gives 0xC8C8C8.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(d->Colors()[i], static_cast<uint32_t>(i) * 0x010101u) << i;
  EXPECT_EQ(d->ImageSize(), 512u * 512u);
}

TEST(TestPatterns, GrayPatternHasExactly18LevelsAndBackground127) {
  auto d = lumetra::MakeGrayTestPattern();
  ASSERT_TRUE(d);
  std::array<int, 256> histogram{};
  // Rows of 512 bytes need no padding, so each byte counted is a pixel.
  for (size_t i = 0; i < d->ImageSize(); ++i) ++histogram[d->Bits()[i]];
  std::set<int> levels;
  for (int v = 0; v < 256; ++v) {
    if (histogram[static_cast<size_t>(v)] > 0) levels.insert(v);
  }
  // The count is checked separately because the set comparison would hide a repeated entry in
  // kGrayPatternLevels.
  EXPECT_EQ(levels.size(), 18u);
  EXPECT_EQ(levels, std::set<int>(lumetra::kGrayPatternLevels.begin(), lumetra::kGrayPatternLevels.end()));
  // The background is the most frequent level.
  EXPECT_EQ(std::max_element(histogram.begin(), histogram.end()) - histogram.begin(), 127);
}

TEST(TestPatterns, GrayPatternStepsAndPatches) {
  auto d = lumetra::MakeGrayTestPattern();
  ASSERT_TRUE(d);
  // The eleven steps, 40 pixels wide from x = 36, rows 212 to 251.
  const int expected[11] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230, 255};
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(Gray(*d, 36 + 40 * i + 20, 230), expected[i]) << i;
  }
  EXPECT_EQ(Gray(*d, 170, 120), 0);     // 0 % square
  // 5 % of 255 is 12.75, rounded to 13; 95 % is 242.25, rounded to 242.
  EXPECT_EQ(Gray(*d, 204, 150), 13);    // its 5 % patch
  EXPECT_EQ(Gray(*d, 274, 120), 255);   // 100 % square
  EXPECT_EQ(Gray(*d, 308, 150), 242);   // its 95 % patch
  EXPECT_EQ(Gray(*d, 30, 200), 127);    // background
  // The top-left line-pair patch: 1-pixel vertical lines alternate 255 / 0.
  EXPECT_EQ(Gray(*d, 22, 30), 255);
  EXPECT_EQ(Gray(*d, 23, 30), 0);
  EXPECT_EQ(Gray(*d, 24, 30), 255);
}

TEST(TestPatterns, ColorPatternFormatAndBands) {
  auto d = lumetra::MakeColorTestPattern();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Width(), 512);
  EXPECT_EQ(d->Height(), 512);
  EXPECT_EQ(d->BitsPerPixel(), 24);
  EXPECT_EQ(d->ColorCount(), 0);
  EXPECT_EQ(d->Header().biXPelsPerMeter, 2834);
  EXPECT_EQ(d->Header().biYPelsPerMeter, 2834);
  for (int x = 0; x < 512; x += 17) {
    for (int y : {0, 30, 63}) {
      const Rgb8 c = Color(*d, x, y);
      EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << x << "," << y;
    }
    for (int y : {448, 480, 511}) {
      const Rgb8 c = Color(*d, x, y);
      EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255) << x << "," << y;
    }
  }
}

TEST(TestPatterns, ColorFieldHueAndLightness) {
  auto d = lumetra::MakeColorTestPattern();
  ASSERT_TRUE(d);
  // The field covers rows 64 to 447, and 192 is half of its 384 rows.
  const int mid = 64 + 192;  // fully saturated row
  // Hue from blue through cyan, green, yellow, red and magenta back to blue.
  struct Expect {
    int x;
    Rgb8 c;
  };
  // The hues lie about a sixth of the width apart, near 85.3, 170.7, 256 and so on. One column
  // changes a channel by about 6 * 255 / 512 = 3, so the tolerance of 6 allows for rounding the
  // column.
  const Expect checks[] = {{0, {0, 0, 255}},        {85, {0, 255, 255}},  {171, {0, 255, 0}},
                           {256, {255, 255, 0}},    {341, {255, 0, 0}},   {427, {255, 0, 255}},
                           {511, {0, 0, 255}}};
  for (const Expect& e : checks) {
    const Rgb8 c = Color(*d, e.x, mid);
    EXPECT_NEAR(c.r, e.c.r, 6) << e.x;
    EXPECT_NEAR(c.g, e.c.g, 6) << e.x;
    EXPECT_NEAR(c.b, e.c.b, 6) << e.x;
  }
  // Brightness rises from the top of the field to its bottom.
  for (int x : {0, 100, 300}) {
    // -1 lets a first row of pure black, sum 0, pass the strict comparison.
    int previous = -1;
    // Steps of 16 rows, so neighbouring rows may have equal sums after rounding.
    for (int y = 64; y < 448; y += 16) {
      const Rgb8 c = Color(*d, x, y);
      const int sum = c.r + c.g + c.b;
      EXPECT_GT(sum, previous) << x << "," << y;
      previous = sum;
    }
    const Rgb8 top = Color(*d, x, 64);
    const Rgb8 bottom = Color(*d, x, 447);
    EXPECT_LT(top.r + top.g + top.b, 10);
    // White has the sum 765, so the bottom row may miss it by less than 10.
    EXPECT_GT(bottom.r + bottom.g + bottom.b, 755);
  }
}

TEST(TestPatterns, ResourceNumbers) {
  EXPECT_TRUE(lumetra::MakeBuiltInPattern(129));
  EXPECT_TRUE(lumetra::MakeBuiltInPattern(131));
  EXPECT_FALSE(lumetra::MakeBuiltInPattern(130));
  EXPECT_FALSE(lumetra::MakeBuiltInPattern(0));
}

}  // namespace
