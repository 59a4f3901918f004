// The picture of the test print: its gray steps, ramp and line pairs, and the burnt-in text.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "kelvaro/dicomprint/test_image.h"

namespace {

using namespace kelvaro::dicomprint;

// Every pixel of the rectangle has the level.
bool Uniform(const sTestImage& image, const sImageRect& r, int level) {
  for (int y = r.Y; y < r.Y + r.Height; ++y) {
    for (int x = r.X; x < r.X + r.Width; ++x) {
      if (image.At(x, y) != level) return false;
    }
  }
  return true;
}

// The rows in which two pictures differ, as [first, last]; {-1, -1} when they are the same.
std::pair<int, int> DifferingRows(const sTestImage& a, const sTestImage& b) {
  std::pair<int, int> rows{-1, -1};
  for (int y = 0; y < a.Rows; ++y) {
    for (int x = 0; x < a.Columns; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        if (rows.first < 0) rows.first = y;
        rows.second = y;
        break;
      }
    }
  }
  return rows;
}

TEST(TestImage, GrayStepsAreThirteenLevelsFromBlackToWhite) {
  const sTestImage image = MakeTestImage("LASER1", "2024-05-01 14:03:22");
  ASSERT_EQ(image.Columns, kTestImageSize);
  ASSERT_EQ(image.Rows, kTestImageSize);
  ASSERT_EQ(image.Pixels.size(), static_cast<std::size_t>(kTestImageSize * kTestImageSize));

  const int expected[kTestImageStepCount] = {0, 13, 26, 51, 77, 102, 128, 153, 179, 204, 230, 242, 255};
  int previousRight = -1;
  for (int i = 0; i < kTestImageStepCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(TestImageStepLevel(kTestImageStepPercent[i]), expected[i]);
    const sImageRect r = TestImageStep(i);
    EXPECT_GE(r.Width, 64);
    EXPECT_GE(r.Height, 64);
    EXPECT_GE(r.X, previousRight) << "the steps lie side by side, left to right";
    EXPECT_LE(r.X + r.Width, kTestImageSize);
    previousRight = r.X + r.Width;
    EXPECT_TRUE(Uniform(image, r, expected[i])) << "the whole patch is one level";
  }
}

TEST(TestImage, RampRunsThroughEveryLevelAndLinePairsAlternate) {
  const sTestImage image = MakeTestImage("LASER1", "2024-05-01 14:03:22");
  const sImageRect ramp = TestImageRamp();
  std::set<int> levels;
  for (int x = 0; x < ramp.Width; ++x) {
    const int level = image.At(ramp.X + x, ramp.Y);
    EXPECT_TRUE(Uniform(image, {ramp.X + x, ramp.Y, 1, ramp.Height}, level)) << x;
    if (x > 0) {
      EXPECT_GE(level, image.At(ramp.X + x - 1, ramp.Y)) << x;
    }
    levels.insert(level);
  }
  EXPECT_EQ(image.At(ramp.X, ramp.Y), 0);
  EXPECT_EQ(image.At(ramp.X + ramp.Width - 1, ramp.Y), 255);
  EXPECT_EQ(levels.size(), 256u);

  // Along the top row of each patch (its vertical lines) and down its left column in the lower
  // half (its horizontal lines): runs of the line width, two levels taking turns.
  for (int i = 0; i < kTestImageLinePatchCount; ++i) {
    SCOPED_TRACE(i);
    const sImageRect r = TestImageLinePatch(i);
    const int width = i % 3 + 1;
    const int bright = i < 3 ? 255 : 140, dark = i < 3 ? 0 : 115;
    for (int k = 0; k < 6 * width; ++k) {
      const int want = (k / width) % 2 == 0 ? bright : dark;
      EXPECT_EQ(image.At(r.X + k, r.Y + 10), want) << "vertical lines, column " << k;
      EXPECT_EQ(image.At(r.X + 10, r.Y + r.Height / 2 + 2 + k), want) << "horizontal lines, row " << k;
    }
  }
}

TEST(TestImage, TextIsBurntInOnItsOwnLinesAndTheSameInputsGiveTheSamePicture) {
  const sTestImage base = MakeTestImage("LASER1 - Radiology", "2024-05-01 14:03:22");
  EXPECT_EQ(DifferingRows(base, MakeTestImage("LASER1 - Radiology", "2024-05-01 14:03:22")),
            std::make_pair(-1, -1));

  // Another printer changes only the printer line, another time only the time line; both lie
  // above the gray steps.
  const auto printerRows = DifferingRows(base, MakeTestImage("FILM2 - Radiology", "2024-05-01 14:03:22"));
  const auto timeRows = DifferingRows(base, MakeTestImage("LASER1 - Radiology", "2024-05-01 14:03:23"));
  ASSERT_GE(printerRows.first, 0);
  ASSERT_GE(timeRows.first, 0);
  EXPECT_LT(printerRows.second, timeRows.first);
  EXPECT_LT(timeRows.second, TestImageStep(0).Y - 4);

  // Small letters are drawn as capitals, accented ones as their base letter; a character without
  // a glyph is a box, not a gap.
  EXPECT_EQ(DifferingRows(base, MakeTestImage("laser1 - RADIOLOGY", "2024-05-01 14:03:22")), std::make_pair(-1, -1));
  EXPECT_EQ(DifferingRows(MakeTestImage("R\xf6ntgen \xc9" "cole", "t"), MakeTestImage("RONTGEN ECOLE", "t")),
            std::make_pair(-1, -1));
  EXPECT_NE(DifferingRows(MakeTestImage("\xc6 \x80", "t"), MakeTestImage("     ", "t")), std::make_pair(-1, -1));

  // A printer line too long for the picture at the size of the time line is drawn smaller, all of
  // it within the picture's margins: the AE title and a long description (70 characters).
  const std::string longPrinter = "FILMPRINT1-WARD5 - " + std::string(51, 'X');
  const sTestImage longImage = MakeTestImage(longPrinter, "2024-05-01 14:03:22");
  int lastColumn = -1;
  for (int y = printerRows.first; y <= printerRows.second + 8; ++y) {
    for (int x = 0; x < longImage.Columns - 2; ++x) {
      if (longImage.At(x, y) != 0) lastColumn = std::max(lastColumn, x);
    }
  }
  EXPECT_GT(lastColumn, longImage.Columns / 2) << "the line is drawn";
  EXPECT_LE(lastColumn, longImage.Columns - 44) << "the line ends inside the right margin";
  EXPECT_LT(DifferingRows(base, longImage).second, timeRows.first) << "it stays above the time line";

  // A text wider than the picture is cut at its edge: it does not run on into other lines.
  const auto longRows = DifferingRows(base, MakeTestImage(std::string(300, 'W'), "2024-05-01 14:03:22"));
  EXPECT_GE(longRows.first, printerRows.first);
  EXPECT_LE(longRows.second, printerRows.second);
}

}  // namespace
