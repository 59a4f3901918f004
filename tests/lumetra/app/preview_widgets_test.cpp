// The preview widgets: CDIB, CSampleBox with the built-in patterns and the
// curve tables, CSideBar and CColorBox.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lumetra/app/color_box.h"
#include "lumetra/app/dib.h"
#include "lumetra/app/sample_box.h"
#include "lumetra/app/side_bar.h"
#include "lumetra/app/test_patterns.h"
#include "lumetra/curve/curve.h"
#include "lumetra/res/bitmaps.h"
#include "lumetra/res/resources.h"
#include "tests/support/app.h"
#include "tests/support/images.h"

namespace {

// Table entries count y downward: the output for input i is 255 - y. Identity therefore holds {i,
// 255 - i}, Constant(0) holds {i, 255}, and Inverse holds {i, i}, which turns 10 into 245.
std::vector<CurvePoint> Identity() { return CCurve().Table; }

std::vector<CurvePoint> Constant(int output) {
  std::vector<CurvePoint> t;
  for (int i = 0; i < 256; ++i) t.push_back({i, 255 - output});
  return t;
}

std::vector<CurvePoint> Inverse() {
  std::vector<CurvePoint> t;
  for (int i = 0; i < 256; ++i) t.push_back({i, i});
  return t;
}

class PreviewTest : public ::testing::Test {
 protected:
  // Runs before each test body, because Qt widgets can't be constructed until an application
  // object exists.
  void SetUp() override { kvtest::App("Lumetra"); }
};

TEST_F(PreviewTest, BitmapResourcesInTheirOwnFormat) {
  const QImage gray = lumetra::LoadBitmapResource(129);
  ASSERT_FALSE(gray.isNull());
  EXPECT_EQ(gray.size(), QSize(512, 512));
  EXPECT_EQ(gray.format(), QImage::Format_Indexed8);
  ASSERT_EQ(gray.colorCount(), 256);
  // The colour table is a plain gray ramp, so a pixel's index is also its gray level; index 127
  // below means gray 127.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(gray.color(i), qRgb(i, i, i));
  EXPECT_EQ(gray.pixelIndex(30, 200), 127);

  const QImage color = lumetra::LoadBitmapResource(131);
  ASSERT_FALSE(color.isNull());
  EXPECT_EQ(color.format(), QImage::Format_BGR888);
  EXPECT_EQ(color.pixel(5, 5), qRgb(0, 0, 0));
  EXPECT_EQ(color.pixel(5, 500), qRgb(255, 255, 255));
  const QRgb red = color.pixel(341, 256);  // red in the middle row
  EXPECT_GT(qRed(red), 240);
  EXPECT_LT(qGreen(red), 15);
  EXPECT_LT(qBlue(red), 15);
  EXPECT_EQ(color.dotsPerMeterX(), 2834);

  // Number 130 has no bitmap. The loader reports that with a null image, and the pattern tests use
  // the same number for their failing load.
  EXPECT_TRUE(lumetra::LoadBitmapResource(130).isNull());
}

TEST_F(PreviewTest, BuiltInPatternsArriveAs32BitPixels) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  for (int number : {129, 131}) {
    // One box loads both patterns in turn, so the second load must replace the block left by the
    // first.
    ASSERT_TRUE(box.LoadPatternResource(number)) << number;
    ASSERT_TRUE(box.Pattern.Info);
    const lumetra::DibBlock& dib = *box.Pattern.Info;
    EXPECT_EQ(dib.BitsPerPixel(), 32);
    EXPECT_EQ(dib.Width(), 512);
    EXPECT_EQ(dib.Height(), 512);
    EXPECT_EQ(dib.ImageSize(), 512u * 512u * 4u);
    // The resource itself carries 2834 dots per metre (see the test above). The loaded pattern has
    // 1000, so the resolution isn't passed on from the resource.
    EXPECT_EQ(dib.Header().biXPelsPerMeter, 1000);
    // The sizes must agree before the comparison below, which reads as many bytes from the block
    // as LoadedBits holds.
    ASSERT_EQ(box.LoadedBits.size(), dib.ImageSize());
    EXPECT_TRUE(std::equal(box.LoadedBits.begin(), box.LoadedBits.end(), dib.Bits()));
  }
  // The gray pattern's pixels are gray: blue = green = red; the top row of the colour
  // pattern (the last row in memory) is black, its bottom row (the first) white.
  ASSERT_TRUE(box.LoadPatternResource(129));
  const uint8_t* bits = box.Pattern.Info->Bits();
  for (size_t i = 0; i < box.Pattern.Info->ImageSize(); i += 4) {
    ASSERT_EQ(bits[i], bits[i + 1]);
    ASSERT_EQ(bits[i], bits[i + 2]);
  }
  ASSERT_TRUE(box.LoadPatternResource(131));
  EXPECT_EQ(box.Pattern.Info->Bits()[0], 255);
  EXPECT_EQ(box.Pattern.Info->RowFromTop(0)[0], 0);

  // A failed load also drops the pattern that was there: 131 was loaded just before, yet Info is
  // empty afterwards.
  EXPECT_FALSE(box.LoadPatternResource(130));
  EXPECT_FALSE(box.Pattern.Info);
}

TEST_F(PreviewTest, IdentityCurveShowsThePatternAsLoaded) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(131));
  box.SetCurveTable(1, Identity());
  // grab() runs the widget's own painting, which does the curve mapping, so ApplyCurve isn't
  // called here. Both images are converted to RGB32 because QImage treats images of different
  // formats as unequal.
  const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage expected = lumetra::LoadBitmapResource(131).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(512, 512));
  EXPECT_EQ(shot, expected);
  // Painting writes the mapped pixels into Pattern.Info. With the identity curve they must come
  // out byte for byte as in LoadedBits, the unmapped copy.
  EXPECT_TRUE(std::equal(box.LoadedBits.begin(), box.LoadedBits.end(), box.Pattern.Info->Bits()));
}

TEST_F(PreviewTest, RedCurveToZeroRemovesRedOnly) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(131));
  box.SetCurveTable(2, Constant(0));
  ASSERT_TRUE(box.ApplyCurve());
  const uint8_t* in = box.LoadedBits.data();
  const uint8_t* out = box.Pattern.Info->Bits();
  // Each pixel is four bytes: blue, green, red and a fourth that passes through unmapped. Slot 2
  // may change only the byte at offset 2.
  for (size_t i = 0; i < box.LoadedBits.size(); i += 4) {
    ASSERT_EQ(out[i], in[i]);
    ASSERT_EQ(out[i + 1], in[i + 1]);
    ASSERT_EQ(out[i + 2], 0);
    ASSERT_EQ(out[i + 3], in[i + 3]);
  }
  const QImage shot = box.grab().toImage();
  EXPECT_EQ(shot.pixel(341, 256), qRgb(0, qGreen(shot.pixel(341, 256)), qBlue(shot.pixel(341, 256))));
  EXPECT_EQ(shot.pixel(5, 500), qRgb(0, 255, 255));  // white without red: cyan
}

TEST_F(PreviewTest, GrayUsesTheFirstByteOfEachPixel) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(131));
  // Slot 0 looks up byte 0, the blue one, and writes the result to all three colours. A pixel with
  // blue 10, green 200 and red 30 becomes 245, 245, 245.
  box.SetCurveTable(0, Inverse());
  ASSERT_TRUE(box.ApplyCurve());
  const uint8_t* in = box.LoadedBits.data();
  const uint8_t* out = box.Pattern.Info->Bits();
  for (size_t i = 0; i < box.LoadedBits.size(); i += 4) {
    ASSERT_EQ(out[i], 255 - in[i]);
    ASSERT_EQ(out[i + 1], 255 - in[i]);
    ASSERT_EQ(out[i + 2], 255 - in[i]);
  }
}

TEST_F(PreviewTest, MappingStartsFromThePatternAsLoadedEachTime) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(129));
  // Slot 1 maps each colour byte by its own value. The inverse curve exposes a second mapping on
  // top of the first, since that would restore the input: 127 becomes 128, then 127 again.
  box.SetCurveTable(1, Inverse());
  ASSERT_TRUE(box.ApplyCurve());
  ASSERT_TRUE(box.ApplyCurve());  // not applied twice: read from LoadedBits
  const uint8_t* in = box.LoadedBits.data();
  const uint8_t* out = box.Pattern.Info->Bits();
  // 4096 bytes are the two lowest rows of the picture, 512 * 4 = 2048 bytes each. The fourth byte
  // of each pixel is left out of the check.
  for (size_t i = 0; i < 4096; ++i) {
    if (i % 4 != 3) {
      ASSERT_EQ(out[i], 255 - in[i]);
    }
  }
}

// A pattern in the given format with bytes from a fixed sequence.
QImage NoisePattern(int width, int height, QImage::Format format, uint32_t seed) {
  QImage image(width, height, format);
  if (format == QImage::Format_Indexed8) {
    QList<QRgb> colors;
    // Red equals the index, so no two entries share a colour and a wrong index shows up as a wrong
    // colour. Entry 3 is (3, 252, 21).
    for (int i = 0; i < 256; ++i) colors.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
    image.setColorTable(colors);
  }
  uint32_t x = seed;
  for (int y = 0; y < height; ++y) {
    uchar* line = image.scanLine(y);
    // Runs over the whole scan line, padding included, so no byte of the new image stays
    // uninitialised.
    for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
      // The uint32_t arithmetic wraps modulo 2^32 by design. The top byte is taken because the low
      // bits of such a generator repeat after short periods.
      x = x * 1664525u + 1013904223u;
      line[i] = static_cast<uchar>(x >> 24);
    }
  }
  return image;
}

// The paint maps and draws the pattern a band of rows at a time; what it shows and the pixels
// it maps must be those of ApplyCurve and Draw of the whole pattern, also for rows that are not
// whole pixels (24-bit rows of 5 and 85 pixels, padded to 4 bytes) and for heights that end
// within a band.
TEST_F(PreviewTest, PaintingBandByBandShowsWhatApplyCurveAndDrawShow) {
  CCurve curve;
  curve.AddKeyPoint({60, 220});
  curve.AddKeyPoint({190, 30});
  // Recompute follows both key points and comes before Table is read below, so the table reflects
  // them.
  curve.Recompute();
  for (QImage::Format format :
       {QImage::Format_Indexed8, QImage::Format_RGB555, QImage::Format_RGB888, QImage::Format_RGB32}) {
    // Indexed and 16-bit rows are padded at width 5 too: 5 bytes become 8, and 10 become 12. The
    // last size is a single row.
    for (const QSize& size : {QSize(5, 70), QSize(85, 33), QSize(512, 512), QSize(300, 1)}) {
      for (int slot = 0; slot < 5; ++slot) {
        const QImage pattern = NoisePattern(size.width(), size.height(), format, static_cast<uint32_t>(slot + 1));
        CSampleBox painted, whole;
        for (CSampleBox* box : {&painted, &whole}) {
          // The box is filled by hand because LoadPatternResource yields 32-bit pixels, while here
          // each format must keep its own depth. LoadedBits has to be filled as well, since the
          // mapping reads from it.
          box->Pattern.Bitmap = pattern;
          ASSERT_TRUE(box->Pattern.CreateFromBitmap());
          const lumetra::DibBlock& dib = *box->Pattern.Info;
          box->LoadedBits.assign(dib.Bits(), dib.Bits() + dib.ImageSize());
          box->SetCurveTable(slot, curve.Table);
        }
        // The painted box maps only through its paint, while the other one calls ApplyCurve and
        // Draw explicitly. The two paths meet only in the comparisons below.
        const QImage shot = painted.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(whole.ApplyCurve());
        QImage expected(whole.size(), QImage::Format_RGB32);
        // Most of these patterns are smaller than the box, so the expected picture needs the
        // widget's background around them.
        expected.fill(whole.palette().color(whole.backgroundRole()));
        {
          QPainter painter(&expected);
          ASSERT_TRUE(whole.Pattern.Draw(painter));
        }
        const std::string what = std::to_string(format) + " " + std::to_string(size.width()) + " x " +
                                 std::to_string(size.height()) + " slot " + std::to_string(slot);
        EXPECT_EQ(shot, expected) << what;
        const lumetra::DibBlock& a = *painted.Pattern.Info;
        const lumetra::DibBlock& b = *whole.Pattern.Info;
        // Compares the mapped blocks too, which catches a band that was drawn correctly but not
        // stored, or stored at the wrong rows.
        ASSERT_TRUE(std::equal(a.Bits(), a.Bits() + a.ImageSize(), b.Bits())) << what;
      }
    }
  }
}

TEST_F(PreviewTest, TableOfWrongLengthIsIgnored) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  // A valid table goes in first. The rejected ones have 255, 257 and 0 entries and name other
  // slots, so an index taken over without its table would show as a CurveIndex other than 3.
  box.SetCurveTable(3, Inverse());
  std::vector<CurvePoint> shorter = Identity();
  shorter.pop_back();
  box.SetCurveTable(1, shorter);
  std::vector<CurvePoint> longer = Identity();
  longer.push_back({256, 0});
  box.SetCurveTable(2, longer);
  box.SetCurveTable(4, {});
  EXPECT_EQ(box.CurveIndex, 3);
  EXPECT_EQ(box.CurveTable, Inverse());
}

TEST_F(PreviewTest, WithoutTableOrPatternNothingIsDrawn) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  const QColor background = box.palette().color(box.backgroundRole());
  // No pattern.
  box.SetCurveTable(1, Identity());
  QImage shot = box.grab().toImage();
  // The mask removes the alpha byte that QColor::rgb() sets to 0xFF, as colours are counted by
  // their 24-bit value.
  EXPECT_EQ(kvtest::CountColor(shot, background.rgb() & 0xFFFFFF), 512 * 512);
  // A pattern but no table.
  CSampleBox fresh;
  fresh.Resources = &lumetra::Resources();
  ASSERT_TRUE(fresh.LoadPatternResource(131));
  // Without a table ApplyCurve fails, and the paint doesn't fall back to the unmapped pattern: the
  // grab below is all background.
  EXPECT_FALSE(fresh.ApplyCurve());
  shot = fresh.grab().toImage();
  EXPECT_EQ(kvtest::CountColor(shot, background.rgb() & 0xFFFFFF), 512 * 512);
}

TEST_F(PreviewTest, ShowCurveTakesTheEditorsHandOff) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(131));
  box.ShowCurve(4, Constant(255));
  EXPECT_EQ(box.CurveIndex, 4);
  const QImage shot = box.grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5), qRgb(0, 0, 255));  // black with full blue
}

TEST_F(PreviewTest, LargerPreviewKeepsThePatternAtTopLeft) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  // The pattern stays 512 x 512 and isn't scaled, which leaves 88 columns at the right and 8 rows
  // at the bottom. The points (550, 10) and (10, 515) lie in those strips.
  box.resize(600, 520);
  ASSERT_TRUE(box.LoadPatternResource(131));
  box.SetCurveTable(1, Identity());
  const QImage shot = box.grab().toImage();
  const QColor background = box.palette().color(box.backgroundRole());
  EXPECT_EQ(shot.pixel(5, 500), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(550, 10) & 0xFFFFFF, background.rgb() & 0xFFFFFF);
  EXPECT_EQ(shot.pixel(10, 515) & 0xFFFFFF, background.rgb() & 0xFFFFFF);
}

TEST_F(PreviewTest, DibCreateFromBitmap) {
  CDIB dib;
  EXPECT_FALSE(dib.CreateFromBitmap());  // no bitmap: no scan line
  QImage rgb(3, 2, QImage::Format_RGB888);
  rgb.setPixel(0, 0, qRgb(10, 20, 30));
  rgb.setPixel(2, 1, qRgb(40, 50, 60));
  dib.Bitmap = rgb;
  ASSERT_TRUE(dib.CreateFromBitmap());
  EXPECT_FALSE(dib.CreateFromBitmap());  // Info exists already
  const lumetra::DibBlock& info = *dib.Info;
  EXPECT_EQ(info.BitsPerPixel(), 24);
  // Rows are padded to a multiple of 4 bytes: 3 pixels * 3 bytes = 9, rounded up to 12, and two
  // rows make 24.
  EXPECT_EQ(info.Stride(), 12u);
  EXPECT_EQ(info.ImageSize(), 24u);
  // Top-left pixel: last row in memory, bytes blue, green, red.
  EXPECT_EQ(info.Bits()[12], 30);
  EXPECT_EQ(info.Bits()[13], 20);
  EXPECT_EQ(info.Bits()[14], 10);
  // Bottom-right pixel: first row in memory.
  EXPECT_EQ(info.Bits()[6], 60);
  // Pixel 2 starts at byte 2 * 3 = 6 with its blue, so its red is at byte 8.
  EXPECT_EQ(info.Bits()[8], 40);
  QImage canvas(3, 2, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    // The inner block ends the painter before the canvas pixels are read.
    QPainter painter(&canvas);
    EXPECT_TRUE(dib.Draw(painter));
  }
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(canvas.pixel(2, 1), qRgb(40, 50, 60));
  // Release empties both Info and Bitmap; from then on Draw has nothing to show and returns false.
  dib.Release();
  EXPECT_FALSE(dib.Info);
  EXPECT_TRUE(dib.Bitmap.isNull());
  QPainter painter(&canvas);
  EXPECT_FALSE(dib.Draw(painter));
}

TEST_F(PreviewTest, DibKeepsIndexedAndSixteenBitFormats) {
  CDIB indexed;
  indexed.Bitmap = lumetra::LoadBitmapResource(129);
  ASSERT_TRUE(indexed.CreateFromBitmap());
  EXPECT_EQ(indexed.Info->BitsPerPixel(), 8);
  // Palette entries are 0x00RRGGBB with a zero top byte, unlike qRgb, which sets it to 0xFF. Gray
  // 200 is 0xC8 in each colour.
  EXPECT_EQ(indexed.Info->Colors()[200], 0x00C8C8C8u);
  EXPECT_EQ(indexed.Info->RowFromTop(200)[30], 127);

  CDIB rgb555;
  QImage image(4, 4, QImage::Format_RGB555);
  image.fill(QColor(255, 0, 0));
  rgb555.Bitmap = image;
  ASSERT_TRUE(rgb555.CreateFromBitmap());
  EXPECT_EQ(rgb555.Info->BitsPerPixel(), 16);
  // Red 31 shifted left by 10 is 0x7C00, stored low byte first as 00 7C.
  EXPECT_EQ(rgb555.Info->Bits()[0], 0x00);
  EXPECT_EQ(rgb555.Info->Bits()[1], 0x7C);  // 0RRRRRGGGGGBBBBB: red 31
}

// Every pixel of every width is drawn in its colour, whichever way a row of its depth is converted
// (several pixels at a time, then the rest one by one).
TEST_F(PreviewTest, DibDrawsEveryPixelOfEachDepthInItsColour) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (const QImage::Format format :
       {QImage::Format_Indexed8, QImage::Format_RGB555, QImage::Format_BGR888, QImage::Format_RGB32}) {
    // Widths 1 to 37 give every remainder for groups of 2, 4, 8 or 16 pixels, including rows too
    // short for a single group.
    for (int width = 1; width <= 37; ++width) {
      QImage image(width, 3, format);
      if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) table.push_back(qRgb(static_cast<int>(next() & 255), i, 255 - i));
        image.setColorTable(table);
      }
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < width; ++x) {
          if (format == QImage::Format_Indexed8) {
            image.setPixel(x, y, next() & 255);
          } else {
            // C++ leaves the order of the three next() calls open, so the colours may differ
            // between compilers. The test doesn't depend on it, because it compares with what the
            // image holds.
            image.setPixel(x, y, qRgb(static_cast<int>(next() & 255), static_cast<int>(next() & 255),
                                      static_cast<int>(next() & 255)));
          }
        }
      }
      CDIB dib;
      dib.Bitmap = image;
      ASSERT_TRUE(dib.CreateFromBitmap());
      QImage canvas(width, 3, QImage::Format_RGB32);
      canvas.fill(Qt::white);
      {
        QPainter painter(&canvas);
        ASSERT_TRUE(dib.Draw(painter));
      }
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < width; ++x) {
          // The expected colour is read back from the image, so for RGB555 it's already reduced to
          // 5 bits per channel.
          ASSERT_EQ(canvas.pixel(x, y), image.pixel(x, y)) << image.depth() << " bits, width " << width << " at " << x;
        }
      }
    }
  }
}

TEST_F(PreviewTest, SideBarStrips) {
  CSideBar vertical;
  vertical.Vertical = true;
  vertical.CurveIndex = 0;
  // A length of 512 gives each of the 256 shades 2 pixels: rows 0 and 1 are 255, row 2 is 254, and
  // row 511 is 0.
  vertical.resize(20, 512);
  QImage shot = vertical.grab().toImage();
  EXPECT_EQ(shot.pixel(10, 0), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(10, 1), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(10, 2), qRgb(254, 254, 254));
  EXPECT_EQ(shot.pixel(0, 511), qRgb(0, 0, 0));

  CSideBar horizontal;
  horizontal.CurveIndex = 2;
  horizontal.resize(512, 20);
  shot = horizontal.grab().toImage();
  EXPECT_EQ(shot.pixel(0, 10), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(1, 10), qRgb(255, 0, 0));
  // Colour strips run from the pure colour to white by raising the other two channels. Column 2 is
  // shade 1, so green and blue are 1; column 511 is shade 255, which is white.
  EXPECT_EQ(shot.pixel(2, 10), qRgb(255, 1, 1));
  EXPECT_EQ(shot.pixel(511, 19), qRgb(255, 255, 255));

  horizontal.CurveIndex = 3;
  shot = horizontal.grab().toImage();
  EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 255, 0));
  horizontal.CurveIndex = 4;
  shot = horizontal.grab().toImage();
  EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 255));
  horizontal.CurveIndex = 1;
  shot = horizontal.grab().toImage();
  EXPECT_EQ(kvtest::CountColor(shot, 0x000000), 512 * 20);
}

TEST_F(PreviewTest, SideBarShorterThan256PaintsNothingAndLongerLeavesTheRest) {
  // The parent's distinctive colour shows through wherever the bar paints nothing, so the bar is
  // grabbed through its parent. The parent also owns and deletes the bar.
  QWidget parent;
  parent.resize(700, 100);
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, QColor(1, 2, 3));
  parent.setPalette(palette);
  auto* bar = new CSideBar(&parent);
  bar->CurveIndex = 2;
  // A shade gets length / 256 pixels, rounded down: 255 gives 0 and nothing is painted, while 600
  // gives 2.
  bar->setGeometry(0, 0, 255, 20);
  QImage shot = parent.grab(bar->geometry()).toImage();
  EXPECT_EQ(kvtest::CountColor(shot, 0x010203), 255 * 20);
  bar->setGeometry(0, 0, 600, 20);  // 512 pixels of strips, 88 left over
  shot = parent.grab(bar->geometry()).toImage();
  EXPECT_EQ(shot.pixel(511, 5), qRgb(255, 255, 255));
  EXPECT_EQ(shot.pixel(512, 5), qRgb(1, 2, 3));
  EXPECT_EQ(kvtest::CountColor(shot, 0x010203), 88 * 20);
}

TEST_F(PreviewTest, ColorBoxFillsWithItsColour) {
  CColorBox box;
  box.resize(30, 20);
  EXPECT_EQ(box.Color, 0u);
  EXPECT_EQ(kvtest::CountColor(box.grab().toImage(), 0x000000), 600);
  box.Color = 0x00FF8000;  // 0x00BBGGRR: blue 255, green 128, red 0
  // CountColor takes 0xRRGGBB, the reverse byte order of Color, so 0x00FF8000 is looked up as
  // 0x0080FF.
  EXPECT_EQ(kvtest::CountColor(box.grab().toImage(), 0x0080FF), 600);
}

}  // namespace
