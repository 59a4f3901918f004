// Pattern files (LoadPatternFile): Windows bitmaps of several sizes and bit
// depths, scaled to 512 x 512 and kept at their bits per pixel; truncated files, files of
// another format and files that are no image leave the preview empty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "lumetra/app/pattern_file.h"
#include "lumetra/app/sample_box.h"
#include "lumetra/curve/curve.h"
#include "bmp_files.h"
#include "lumetra/res/resources.h"
#include "tests/support/app.h"
#include "tests/support/files.h"
#include "tests/support/images.h"

namespace {

using lumetra_test::MakeBmpFile;
using lumetra_test::TestPaletteColor;

// Gives a test pixel its value from its position, always within the range of the depth, so a
// misplaced pixel is likely to show. At 1 bit it is a checkerboard of 8 x 8 squares. At 16 bits
// the components have five bits each: x = 33, y = 2 gives (1 << 10) | (2 << 5) | 3 = 1091. 24 and
// 32 bits share the last case, where the top byte stays 0.
uint32_t ValueFor(int bpp, int x, int y) {
  switch (bpp) {
    case 1: return static_cast<uint32_t>((x / 8 + y / 8) & 1);
    case 4: return static_cast<uint32_t>((x + 2 * y) % 16);
    case 8: return static_cast<uint32_t>((x + 3 * y) % 256);
    case 16: return static_cast<uint32_t>(((x % 32) << 10) | ((y % 32) << 5) | ((x + y) % 32));
    default: return static_cast<uint32_t>(((x % 256) << 16) | ((y % 256) << 8) | ((x * y) % 256));
  }
}

class PatternFileTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget, so it is made here ahead of each
  // test's CSampleBox.
  void SetUp() override {
    kvtest::App("Lumetra");
    ASSERT_TRUE(dir_.isValid());
  }
  // Writes the bytes under name in the fixture's directory and returns the full path. The string
  // is built from a range, so zero bytes are kept. QTemporaryDir removes the files when the
  // fixture of the test is destroyed.
  std::string Write(const QString& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir_.filePath(name).toStdString();
    kvtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  static QColor Background(const CSampleBox& box) { return box.palette().color(box.backgroundRole()); }
  // Hands the box the table of a fresh curve first, so that an empty picture cannot be put down to
  // a missing table. Each of the 512 * 512 pixels must then have the widget's own background
  // colour; the mask drops alpha from the comparison.
  static bool ShowsNothing(CSampleBox& box) {
    box.SetCurveTable(1, CCurve().Table);
    const QImage shot = box.grab().toImage();
    return kvtest::CountColor(shot, Background(box).rgb() & 0xFFFFFF) == 512 * 512;
  }
  QTemporaryDir dir_;
};

TEST_F(PatternFileTest, SeveralSizesAndDepthsAreScaledAndKeepTheirDepth) {
  // The sizes cover no scaling, enlarging, shrinking, a single pixel and different factors across
  // and down.
  const QSize sizes[] = {{512, 512}, {100, 37}, {1000, 700}, {1, 1}, {7, 300}};
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    for (const QSize& size : sizes) {
      const int w = size.width(), h = size.height();
      const std::string path =
          Write(QString("p_%1_%2x%3.bmp").arg(bpp).arg(w).arg(h),
                MakeBmpFile(w, h, bpp, [bpp](int x, int y) { return ValueFor(bpp, x, y); }));
      CSampleBox box;
      box.Resources = &lumetra::Resources();
      ASSERT_TRUE(box.LoadPatternFile(path)) << bpp << " " << w << "x" << h;
      ASSERT_TRUE(box.Pattern.Info);
      const lumetra::DibBlock& dib = *box.Pattern.Info;
      // Patterns of 1 and 4 bits are held with one byte per pixel, so they come back as 8 bits;
      // the other depths stay as they are.
      const int kept = bpp < 8 ? 8 : bpp;
      EXPECT_EQ(dib.BitsPerPixel(), kept);
      EXPECT_EQ(dib.Width(), 512);
      EXPECT_EQ(dib.Height(), 512);
      EXPECT_EQ(box.LoadedBits.size(), dib.ImageSize());
      for (int Y : {0, 1, 100, 255, 256, 511}) {
        for (int X : {0, 3, 200, 511}) {
          // The source pixel is found by integer division. For a 100 x 37 file, X = 200 and Y =
          // 255 give sx = 200 * 100 / 512 = 39 and sy = 255 * 37 / 512 = 18.
          const int sx = X * w / 512, sy = Y * h / 512;  // nearest neighbour
          const uint32_t v = ValueFor(bpp, sx, sy);
          const uint8_t* p = dib.RowFromTop(Y) + static_cast<size_t>(X) * static_cast<size_t>(kept / 8);
          const std::string where = std::to_string(bpp) + " bpp " + std::to_string(w) + "x" + std::to_string(h) +
                                    " at " + std::to_string(X) + "," + std::to_string(Y);
          // Indexed patterns are compared by the colour that the index leads to, so the index
          // itself may differ from the file's. 16-bit pixels are stored low byte first, and 24 and
          // 32 bits as blue, green, red; the fourth byte is not compared.
          switch (kept) {
            case 8:
              EXPECT_EQ(dib.Colors()[p[0]], TestPaletteColor(static_cast<int>(v))) << where;
              break;
            case 16:
              EXPECT_EQ(static_cast<uint32_t>(p[0] | (p[1] << 8)), v) << where;
              break;
            default:
              EXPECT_EQ(p[0], v & 0xFF) << where;
              EXPECT_EQ(p[1], (v >> 8) & 0xFF) << where;
              EXPECT_EQ(p[2], (v >> 16) & 0xFF) << where;
              break;
          }
        }
      }
    }
  }
}

TEST_F(PatternFileTest, LoadedFilesAreShownThroughTheCurve) {
  // 8 bits with the identity curve: the palette colours; with the RGB curve to 0: index 0.
  const std::string path8 = Write("gray8.bmp", MakeBmpFile(64, 64, 8, [](int x, int) { return x < 32 ? 10u : 20u; }));
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternFile(path8));
  box.SetCurveTable(1, CCurve().Table);
  QImage shot = box.grab().toImage();
  // The 64 columns are stretched to 512, so column 10 shows source column 1, which has index 10,
  // and column 500 shows source column 62, which has index 20.
  EXPECT_EQ(shot.pixel(10, 10) & 0xFFFFFF, TestPaletteColor(10));
  EXPECT_EQ(shot.pixel(500, 10) & 0xFFFFFF, TestPaletteColor(20));
  std::vector<CurvePoint> zero;
  // The y of a table entry counts down from the top, so 255 means output 0 and each index is
  // mapped to index 0.
  for (int i = 0; i < 256; ++i) zero.push_back({i, 255});
  box.SetCurveTable(1, zero);
  shot = box.grab().toImage();
  EXPECT_EQ(shot.pixel(10, 10) & 0xFFFFFF, TestPaletteColor(0));

  // 16 bits: shown as 5-bit components widened to 8 bits.
  const std::string path16 = Write("c16.bmp", MakeBmpFile(8, 8, 16, [](int, int) { return 0x7C00u; }));
  ASSERT_TRUE(box.LoadPatternFile(path16));
  // The table set for slot 1 was the one that maps to 0, so the identity has to be set again
  // before the 16-bit colours can be judged.
  box.SetCurveTable(1, CCurve().Table);
  shot = box.grab().toImage();
  // 0x7C00 has the red component at 31 and the others at 0; 31 is the largest 5-bit value and
  // widens to 255.
  EXPECT_EQ(shot.pixel(100, 100), qRgb(255, 0, 0));
}

TEST_F(PatternFileTest, TopDownAndRunLengthFiles) {
  // Top-down: height -2, the first row in the file is the top row.
  std::vector<uint8_t> file = MakeBmpFile(2, 2, 24, [](int, int y) { return y == 0 ? 0xFF0000u : 0x0000FFu; });
  // Make it top-down: swap the two rows and negate the height.
  std::vector<uint8_t> rows(file.begin() + 54, file.end());
  // The pixels start at 54, after headers of 14 and 40 bytes. A row of two 24-bit pixels takes 6
  // bytes and is padded to 8, which puts the second row at 62. After the swap the red row comes
  // first in the file.
  std::copy(rows.begin() + 8, rows.end(), file.begin() + 54);
  std::copy(rows.begin(), rows.begin() + 8, file.begin() + 62);
  const int32_t minus2 = -2;
  // The height is the 32-bit field at offset 22 of the file. Its negative sign is what marks the
  // rows as running from top to bottom.
  std::memcpy(&file[22], &minus2, 4);
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternFile(Write("topdown.bmp", file)));
  EXPECT_EQ(box.Pattern.Info->RowFromTop(0)[2], 0xFF);  // red on top
  EXPECT_EQ(box.Pattern.Info->RowFromTop(511)[0], 0xFF);  // blue at the bottom

  // Run-length 8 bits, 4 x 2: bottom row four times index 5, top row 1 1 2 2.
  std::vector<uint8_t> rle = MakeBmpFile(4, 2, 8, [](int, int) { return 0u; });
  // Pairs of count and index: 4,5 is four pixels of index 5, and 0,0 ends the row. 2,1 and 2,2
  // fill the next row, and 0,1 ends the bitmap. The first row coded is the bottom one.
  const std::vector<uint8_t> data = {4, 5, 0, 0, 2, 1, 2, 2, 0, 0, 0, 1};
  // Cuts the file down to its headers and 256 palette entries of 4 bytes, dropping the
  // uncompressed pixels, so that the coded data can follow directly.
  rle.resize(54 + 1024);
  rle.insert(rle.end(), data.begin(), data.end());
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) rle[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The file size is written only after the data has been added, since it is taken from the
  // finished vector.
  put32(2, static_cast<uint32_t>(rle.size()));
  put32(10, 54 + 1024);
  put32(30, 1);  // BI_RLE8
  put32(34, static_cast<uint32_t>(data.size()));
  put32(46, 256);
  ASSERT_TRUE(box.LoadPatternFile(Write("rle8.bmp", rle)));
  EXPECT_EQ(box.Pattern.Info->BitsPerPixel(), 8);
  EXPECT_EQ(box.Pattern.Info->Colors()[box.Pattern.Info->RowFromTop(0)[0]], TestPaletteColor(1));
  // Column 511 comes from source column 511 * 4 / 512 = 3, the last pixel of the second run.
  EXPECT_EQ(box.Pattern.Info->Colors()[box.Pattern.Info->RowFromTop(0)[511]], TestPaletteColor(2));
  EXPECT_EQ(box.Pattern.Info->Colors()[box.Pattern.Info->RowFromTop(511)[0]], TestPaletteColor(5));
}

TEST_F(PatternFileTest, TruncatedFileLeavesThePreviewEmpty) {
  const std::vector<uint8_t> full = MakeBmpFile(512, 512, 24, [](int x, int y) { return ValueFor(24, x, y); });
  // The whole file has 54 + 512 * 1536 = 786486 bytes. The lengths leave out the last byte, then
  // half the file; 60 keeps the headers and two pixels, 30 ends inside the second header, and 2
  // keeps just the signature.
  for (size_t length : {full.size() - 1, full.size() / 2, size_t{60}, size_t{30}, size_t{2}}) {
    CSampleBox box;
    box.Resources = &lumetra::Resources();
    // A built-in pattern is loaded first, so an empty preview afterwards shows that the failed
    // load cleared it and not that the box was empty to begin with.
    ASSERT_TRUE(box.LoadPatternResource(131));
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(box.LoadPatternFile(Write("cut.bmp", cut))) << length;
    EXPECT_FALSE(box.Pattern.Info) << length;
    EXPECT_TRUE(ShowsNothing(box)) << length;
  }
}

TEST_F(PatternFileTest, FilesOfAnotherFormatOrNoImageLeaveThePreviewEmpty) {
  const std::string text = "just some words, not a picture\n";
  const std::string png = dir_.filePath("picture.bmp").toStdString();
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));  // a PNG file named .bmp
  const std::string jpeg = dir_.filePath("photo.bmp").toStdString();
  // Qt may lack a JPEG writer. In that case the list below names the PNG file twice, and the test
  // still runs.
  const bool haveJpeg = image.save(QString::fromStdString(jpeg), "JPEG");
  // A named pipe nobody writes to is not opened (that would wait for a writer), nor is /dev/zero read.
  const std::string pipe = dir_.filePath("pipe.bmp").toStdString();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path :
       {Write("words.bmp", std::vector<uint8_t>(text.begin(), text.end())), Write("empty.bmp", {}), png,
        haveJpeg ? jpeg : png, dir_.path().toStdString(), pipe, std::string("/dev/zero")}) {
    CSampleBox box;
    box.Resources = &lumetra::Resources();
    ASSERT_TRUE(box.LoadPatternResource(129));
    EXPECT_FALSE(box.LoadPatternFile(path)) << path;
    EXPECT_FALSE(box.Pattern.Info) << path;
    EXPECT_TRUE(ShowsNothing(box)) << path;
  }
}

TEST_F(PatternFileTest, BitmapIsRecognisedByContentNotByName) {
  const std::string path = Write("really_a_bitmap.png", MakeBmpFile(4, 4, 24, [](int, int) { return 0x00FF00u; }));
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternFile(path));
  EXPECT_EQ(box.Pattern.Info->BitsPerPixel(), 24);
  EXPECT_EQ(box.Pattern.Info->Bits()[1], 0xFF);
}

// A path with no file behind it is refused without touching the pattern, unlike a file that exists
// but cannot be decoded, which clears it. The bytes are copied before the attempt, because
// comparing only the depth would miss a change of content.
TEST_F(PatternFileTest, MissingFileKeepsTheCurrentPattern) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(131));
  const std::vector<uint8_t> before = box.LoadedBits;
  EXPECT_FALSE(box.LoadPatternFile(dir_.filePath("nothing_here.bmp").toStdString()));
  ASSERT_TRUE(box.Pattern.Info);
  EXPECT_EQ(box.LoadedBits, before);
  EXPECT_EQ(box.Pattern.Info->BitsPerPixel(), 32);
  EXPECT_FALSE(box.LoadPatternFile(""));
  EXPECT_TRUE(box.Pattern.Info);
}

TEST_F(PatternFileTest, LoadingAgainAfterAFailureWorks) {
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  EXPECT_FALSE(box.LoadPatternFile(Write("bad.bmp", {'B', 'M', 1, 2, 3})));
  ASSERT_TRUE(box.LoadPatternFile(Write("good.bmp", MakeBmpFile(3, 3, 32, [](int, int) { return 0x123456u; }))));
  // 0x123456 is stored as blue 0x56, green 0x34, red 0x12. The file has one colour throughout, so
  // scaling cannot change these bytes.
  EXPECT_EQ(box.Pattern.Info->Bits()[0], 0x56);
  EXPECT_EQ(box.Pattern.Info->Bits()[1], 0x34);
  EXPECT_EQ(box.Pattern.Info->Bits()[2], 0x12);
  ASSERT_TRUE(box.LoadPatternResource(129));
  EXPECT_EQ(box.Pattern.Info->BitsPerPixel(), 32);
}

}  // namespace

namespace {

// Every seed of the pattern-file fuzz target is a pattern the preview takes, so the fuzzer
// starts from the accepted paths of every depth rather than from refusals.
TEST(PatternFileCorpus, EverySeedIsAPatternOfItsDepth) {
  kvtest::App("Lumetra");
  const QDir corpus(QStringLiteral(KV_SOURCE_DIR "/fuzz/corpus/pattern_file"));
  const QStringList names = corpus.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
  // Without a lower bound, a wrong directory would give an empty list and the loop would pass
  // without checking anything.
  ASSERT_GE(names.size(), 13);
  std::vector<int> depths;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage image = lumetra::DecodePatternFile(file.readAll());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(512, 512));
    // The file name says its bits per pixel ("bits16_565.bmp"; rle8 and rle4 are indexed).
    const int fileBits = name.startsWith("rle") ? name.mid(3, 1).toInt() : name.section('.', 0, 0).section('_', 0, 0).mid(4).toInt();
    const int expectedDepth = fileBits <= 8 ? 8 : fileBits;
    EXPECT_EQ(image.depth(), expectedDepth);
    // Records the depth named by the file, not the decoded one; otherwise 1 and 4 bits would both
    // count as 8 and the last check could not find them.
    depths.push_back(fileBits);
  }
  for (int bits : {1, 4, 8, 16, 24, 32}) EXPECT_NE(std::find(depths.begin(), depths.end(), bits), depths.end()) << bits;
}

}  // namespace
