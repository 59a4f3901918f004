// The preview's pixel mapping: every curve slot at every pixel size, on every path this
// processor runs, against a reference written directly from the mapping table and against the
// portable path; and the choice of the path.
#include "lumetra/app/preview_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace lumetra::detail {
// Test names and messages show the path's name.
void PrintTo(MapPath path, std::ostream* out) { *out << MapPathName(path); }
}  // namespace lumetra::detail

namespace {

using lumetra::OutputLut;

// A table entry with nothing but the two coordinates. MakeOutputLut accepts a vector of these, so
// the mapping can be tested without a curve.
struct P {
  int32_t x;
  int32_t y;
};

// The y counts down from the top, so the identity is y = 255 - x: level 10 has y = 245 and gives
// output 255 - 245 = 10.
std::vector<P> IdentityTable() {
  std::vector<P> t;
  for (int i = 0; i < 256; ++i) t.push_back({i, 255 - i});
  return t;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Results are
// cut to 8 bits.
OutputLut LutOf(int (*f)(int)) {
  OutputLut lut{};
  for (int v = 0; v < 256; ++v) lut[static_cast<size_t>(v)] = static_cast<uint8_t>(f(v));
  return lut;
}

// The mapping table, byte by byte.
void Reference(int slot, const OutputLut& lut, const std::vector<uint8_t>& src, std::vector<uint8_t>& dst,
               int bpp) {
  // bpp must be at least 8, or b is 0 and the division below fails. Whole pixels only are counted:
  // 10 bytes at 24 bits make 3 pixels, and the tenth byte of dst keeps its old value.
  const size_t b = static_cast<size_t>(bpp / 8);
  const size_t n = src.size() / b;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &src[i * b];
    uint8_t* d = &dst[i * b];
    // Drops writes beyond the pixel, so that gray can name three bytes at each depth and still
    // write one at 8 bits and two at 16.
    auto write = [&](size_t k, uint8_t v) {
      if (k < b) d[k] = v;
    };
    switch (slot) {
      case 0: write(0, lut[s[0]]); write(1, lut[s[0]]); write(2, lut[s[0]]); break;
      case 1:
        write(0, lut[s[0]]);
        // The size is tested out here as well because the argument s[1] is read before write can
        // refuse it; at the last pixel that would be a read past the end of src.
        if (b > 1) write(1, lut[s[1]]);
        if (b > 2) write(2, lut[s[2]]);
        break;
      case 2: if (b > 2) write(2, lut[s[2]]); break;
      case 3: if (b > 1) write(1, lut[s[1]]); break;
      case 4: write(0, lut[s[0]]); break;
      default: break;
    }
  }
}

// A fixed seed gives the same bytes on each run, so a failure can be repeated from the slot, depth
// and size in its message.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = static_cast<uint8_t>(rng());
  return v;
}

using lumetra::detail::MapPath;

std::string PathName(const ::testing::TestParamInfo<MapPath>& info) {
  return lumetra::detail::MapPathName(info.param);
}

// The tests of one path, each skipped (with the reason) where this processor cannot run it.
class PreviewMapPath : public ::testing::TestWithParam<MapPath> {
 protected:
  void SetUp() override {
    if (!lumetra::detail::CanRunMapPath(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << lumetra::detail::MapPathName(GetParam()) << " path";
    }
  }
  // Names the path explicitly, whereas MapPreviewPixels takes no path argument. The tests of this
  // class can therefore cover the paths the preview would not pick here.
  void Map(int slot, const OutputLut& lut, const uint8_t* src, uint8_t* dst, size_t size, int bpp) const {
    lumetra::detail::MapPreviewPixelsWith(GetParam(), slot, lut, src, dst, size, bpp);
  }
  const char* Name() const { return lumetra::detail::MapPathName(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Paths, PreviewMapPath, ::testing::ValuesIn(lumetra::detail::kMapPaths), PathName);

TEST(PreviewMap, MakeOutputLutIsTheOutputLevel) {
  OutputLut lut{};
  ASSERT_TRUE(lumetra::MakeOutputLut(IdentityTable(), lut));
  for (int v = 0; v < 256; ++v) EXPECT_EQ(lut[static_cast<size_t>(v)], v);
  std::vector<P> t = IdentityTable();
  // Two entries are moved to the opposite ends of the range, to check that the output is 255 - y
  // and is stored under the entry's own index.
  t[10].y = 255;  // output 0
  t[11].y = 0;    // output 255
  ASSERT_TRUE(lumetra::MakeOutputLut(t, lut));
  EXPECT_EQ(lut[10], 0);
  EXPECT_EQ(lut[11], 255);
}

TEST(PreviewMap, TableOfWrongLengthIsRefused) {
  OutputLut lut{};
  // The fill of 7 makes a partial write visible: a refused table, whether of 255, 257 or no
  // entries, must leave the lookup table as it was.
  lut.fill(7);
  std::vector<P> t = IdentityTable();
  t.pop_back();
  EXPECT_FALSE(lumetra::MakeOutputLut(t, lut));
  t = IdentityTable();
  t.push_back({256, 0});
  EXPECT_FALSE(lumetra::MakeOutputLut(t, lut));
  EXPECT_FALSE(lumetra::MakeOutputLut(std::vector<P>{}, lut));
  for (uint8_t v : lut) EXPECT_EQ(v, 7);
}

TEST_P(PreviewMapPath, EverySlotEveryDepthMatchesTheReference) {
  // 37 is odd, so this function gives each of the 256 inputs a different output, and a lookup at a
  // wrong index cannot go unnoticed. For example, 7 gives 270 & 0xFF = 14.
  const OutputLut lut = LutOf([](int v) { return (v * 37 + 11) & 0xFF; });
  // Every length up to a few vector steps (whole pixels and partial ones left over), and longer
  // ones.
  std::vector<size_t> sizes;
  for (size_t size = 0; size <= 300; ++size) sizes.push_back(size);
  for (size_t size : {size_t{1000}, size_t{4099}, size_t{65536 + 13}}) sizes.push_back(size);
  for (int bpp : {8, 16, 24, 32}) {
    for (size_t size : sizes) {
      const std::vector<uint8_t> src = RandomBytes(size, static_cast<uint32_t>(size * 7 + bpp));
      // Slots -1 and 5 lie just outside the five curves; for them the reference changes nothing
      // and the path must not either.
      for (int slot = -1; slot <= 5; ++slot) {
        // The target starts different from the source, so that kept bytes are visible.
        std::vector<uint8_t> dst = RandomBytes(size, static_cast<uint32_t>(size + 99 + bpp));
        std::vector<uint8_t> expected = dst;
        Reference(slot, lut, src, expected, bpp);
        Map(slot, lut, src.data(), dst.data(), size, bpp);
        ASSERT_EQ(dst, expected) << Name() << " slot " << slot << " bpp " << bpp << " size " << size;
      }
    }
  }
}

// Patterns as the preview holds them (rows padded to 4 bytes, so that 8-, 16- and 24-bit rows of
// odd widths leave bytes between the rows) under random curves: the same bytes as the portable
// path, mapped into another buffer and in place.
TEST_P(PreviewMapPath, PatternsOfOddWidthsGiveThePortableResult) {
  std::mt19937 rng(26);
  for (int bpp : {8, 16, 24, 32}) {
    for (int width : {1, 3, 7, 31, 33, 85, 127, 511, 513}) {
      // Rounds the row up to a multiple of 4 bytes: 7 pixels of 24 bits take 21 bytes, and (21 +
      // 3) / 4 * 4 = 24. The buffer is mapped as one run, so at 24 bits the pixels of later rows
      // need not start on a triple.
      const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(bpp) / 8 + 3) / 4 * 4;
      const size_t size = stride * 9;  // 9 rows
      const std::vector<uint8_t> src = RandomBytes(size, static_cast<uint32_t>(width * bpp));
      OutputLut lut{};
      for (uint8_t& v : lut) v = static_cast<uint8_t>(rng());
      for (int slot = 0; slot < 5; ++slot) {
        // Both targets start with the same bytes, so bytes that a slot leaves alone compare equal
        // and just a difference in what is written can fail.
        std::vector<uint8_t> expected = RandomBytes(size, 77);
        std::vector<uint8_t> dst = expected;
        lumetra::detail::MapPreviewPixelsScalar(slot, lut, src.data(), expected.data(), size, bpp);
        Map(slot, lut, src.data(), dst.data(), size, bpp);
        ASSERT_EQ(dst, expected) << Name() << " slot " << slot << " bpp " << bpp << " width " << width;
        std::vector<uint8_t> inPlace = src;
        Map(slot, lut, inPlace.data(), inPlace.data(), size, bpp);
        // The expected result is computed from the untouched src into a separate copy, so the
        // portable path cannot suffer from the overlap that is being tested.
        std::vector<uint8_t> expectedInPlace = src;
        lumetra::detail::MapPreviewPixelsScalar(slot, lut, src.data(), expectedInPlace.data(), size, bpp);
        ASSERT_EQ(inPlace, expectedInPlace) << Name() << " in place, slot " << slot << " bpp " << bpp
                                            << " width " << width;
      }
    }
  }
}

TEST_P(PreviewMapPath, InPlaceEqualsSeparateBuffers) {
  const OutputLut lut = LutOf([](int v) { return 255 - v; });
  for (int bpp : {8, 16, 24, 32}) {
    for (int slot = 0; slot < 5; ++slot) {
      const std::vector<uint8_t> src = RandomBytes(3000, 5);
      // The separate target starts as a copy of the source, since the bytes a slot keeps are
      // source bytes when mapping in place. 3000 bytes are whole pixels at each of the four sizes.
      // Gray is the delicate slot: if byte 0 went from 10 to 245 and were then read again for byte
      // 1, that byte would become 10 instead of 245.
      std::vector<uint8_t> separate = src;
      Map(slot, lut, src.data(), separate.data(), src.size(), bpp);
      std::vector<uint8_t> inPlace = src;
      Map(slot, lut, inPlace.data(), inPlace.data(), inPlace.size(), bpp);
      EXPECT_EQ(inPlace, separate) << Name() << " slot " << slot << " bpp " << bpp;
    }
  }
}

TEST_P(PreviewMapPath, FourthByteOf32BitPixelsNeverWritten) {
  const OutputLut lut = LutOf([](int v) { return v ^ 0x5A; });
  const std::vector<uint8_t> src = RandomBytes(4096, 4);
  for (int slot = 0; slot < 5; ++slot) {
    // The targets are filled with one value, so the check below needs only to look at bytes 3, 7,
    // 11 and so on.
    std::vector<uint8_t> dst(src.size(), 0xEE);
    Map(slot, lut, src.data(), dst.data(), dst.size(), 32);
    for (size_t i = 3; i < dst.size(); i += 4) ASSERT_EQ(dst[i], 0xEE) << Name() << " slot " << slot;
  }
}

// Processors that run fewer paths than this one, for the choice of the path.
bool OnlyScalar(MapPath path) { return path == MapPath::Scalar; }
bool UpToAvx2(MapPath path) { return path != MapPath::Avx512Vbmi; }
bool Everything(MapPath) { return true; }

// The processor is replaced by a function passed in, so the choices come out the same on whatever
// machine runs the test. A null or empty request takes the best path available. Names must match
// exactly: capitals or a trailing space make an unknown name, which is reported and then treated
// like no request.
TEST(PreviewMap, ThePathFollowsTheRequestWhereTheProcessorRunsIt) {
  using lumetra::detail::ChooseMapPath;
  const std::string noSuchPath = ": no such path (scalar, avx2 or avx512vbmi); the preview uses ";
  const std::string cannotRun = ": this processor cannot run it; the preview uses ";
  struct Case {
    bool (*canRun)(MapPath);
    const char* requested;
    MapPath chosen;
    std::string note;
  };
  const Case cases[] = {
      {OnlyScalar, nullptr, MapPath::Scalar, ""},
      {OnlyScalar, "", MapPath::Scalar, ""},
      {OnlyScalar, "scalar", MapPath::Scalar, ""},
      {OnlyScalar, "avx2", MapPath::Scalar, "KV_MAP_PATH=avx2" + cannotRun + "scalar"},
      {OnlyScalar, "avx512vbmi", MapPath::Scalar, "KV_MAP_PATH=avx512vbmi" + cannotRun + "scalar"},
      {UpToAvx2, nullptr, MapPath::Avx2, ""},
      {UpToAvx2, "scalar", MapPath::Scalar, ""},
      {UpToAvx2, "avx2", MapPath::Avx2, ""},
      {UpToAvx2, "avx512vbmi", MapPath::Avx2, "KV_MAP_PATH=avx512vbmi" + cannotRun + "avx2"},
      {Everything, nullptr, MapPath::Avx512Vbmi, ""},
      {Everything, "avx2", MapPath::Avx2, ""},
      {Everything, "avx512vbmi", MapPath::Avx512Vbmi, ""},
      {Everything, "AVX2", MapPath::Avx512Vbmi, "KV_MAP_PATH=AVX2" + noSuchPath + "avx512vbmi"},
      {UpToAvx2, "portable", MapPath::Avx2, "KV_MAP_PATH=portable" + noSuchPath + "avx2"},
      {OnlyScalar, "avx2 ", MapPath::Scalar, "KV_MAP_PATH=avx2 " + noSuchPath + "scalar"},
  };
  for (const Case& c : cases) {
    // The note starts with old text, so the cases that expect an empty one prove that
    // ChooseMapPath clears it.
    std::string note = "left over";
    EXPECT_EQ(ChooseMapPath(c.requested, note, c.canRun), c.chosen) << (c.requested ? c.requested : "(none)");
    EXPECT_EQ(note, c.note);
  }
  // This processor: the scalar path always; the preview's path is one it runs.
  EXPECT_TRUE(lumetra::detail::CanRunMapPath(MapPath::Scalar));
  EXPECT_TRUE(lumetra::detail::CanRunMapPath(lumetra::detail::SelectedMapPath()));
}

TEST(PreviewMap, IdentityCurveGivesThePattern) {
  OutputLut lut{};
  ASSERT_TRUE(lumetra::MakeOutputLut(IdentityTable(), lut));
  const std::vector<uint8_t> src = RandomBytes(512 * 512 * 4, 1);
  // Gray, slot 0, is left out because it copies byte 0 over the other colour bytes, so even the
  // identity curve changes the picture there.
  for (int slot = 1; slot < 5; ++slot) {
    for (int bpp : {8, 16, 24, 32}) {
      std::vector<uint8_t> dst = src;  // the displayed pattern starts as loaded
      lumetra::MapPreviewPixels(slot, lut, src.data(), dst.data(), src.size(), bpp);
      EXPECT_EQ(dst, src) << "slot " << slot << " bpp " << bpp;
    }
  }
}

TEST(PreviewMap, RedCurveToZeroRemovesRedOnly) {
  OutputLut zero{};
  zero.fill(0);
  const std::vector<uint8_t> src = RandomBytes(512 * 512 * 4, 2);
  std::vector<uint8_t> dst = src;
  lumetra::MapPreviewPixels(2, zero, src.data(), dst.data(), src.size(), 32);
  // Slot 2 is the red curve, and red is byte 2 of a pixel stored as blue, green, red and a fourth
  // byte.
  for (size_t i = 0; i < src.size(); i += 4) {
    ASSERT_EQ(dst[i], src[i]);          // blue kept
    ASSERT_EQ(dst[i + 1], src[i + 1]);  // green kept
    ASSERT_EQ(dst[i + 2], 0);           // red removed
    ASSERT_EQ(dst[i + 3], src[i + 3]);  // fourth byte untouched
  }
  // 24 bits: the same on B G R triples.
  const std::vector<uint8_t> src24 = RandomBytes(512 * 3 * 4, 3);
  std::vector<uint8_t> dst24 = src24;
  lumetra::MapPreviewPixels(2, zero, src24.data(), dst24.data(), src24.size(), 24);
  for (size_t i = 0; i < src24.size(); i += 3) {
    ASSERT_EQ(dst24[i], src24[i]);
    ASSERT_EQ(dst24[i + 1], src24[i + 1]);
    ASSERT_EQ(dst24[i + 2], 0);
  }
}

TEST(PreviewMap, GrayUsesTheFirstByte) {
  const OutputLut lut = LutOf([](int v) { return 255 - v; });
  // Pixels B G R X with different values in every byte.
  const std::vector<uint8_t> src = {10, 20, 30, 40, 200, 100, 50, 60};
  std::vector<uint8_t> dst = {1, 2, 3, 4, 5, 6, 7, 8};
  lumetra::MapPreviewPixels(0, lut, src.data(), dst.data(), src.size(), 32);
  // Byte 0 of each pixel decides all three colour bytes: 255 - 10 = 245 and 255 - 200 = 55. The 4
  // and the 8 are the target's own fourth bytes, not the source's 40 and 60.
  EXPECT_EQ(dst, (std::vector<uint8_t>{245, 245, 245, 4, 55, 55, 55, 8}));
}

TEST(PreviewMap, ChannelSlotsAtSmallPixelSizes) {
  // 8 bits: only byte 0 exists, so Red and Green write nothing, Gray, RGB and Blue map it.
  const OutputLut lut = LutOf([](int v) { return 255 - v; });
  const std::vector<uint8_t> src = {0, 100, 255};
  for (int slot : {2, 3}) {
    std::vector<uint8_t> dst = {9, 9, 9};
    lumetra::MapPreviewPixels(slot, lut, src.data(), dst.data(), src.size(), 8);
    EXPECT_EQ(dst, (std::vector<uint8_t>{9, 9, 9})) << slot;
  }
  for (int slot : {0, 1, 4}) {
    // The same three pixels under a slot that does reach byte 0: 0, 100 and 255 are inverted to
    // 255, 155 and 0.
    std::vector<uint8_t> dst = {9, 9, 9};
    lumetra::MapPreviewPixels(slot, lut, src.data(), dst.data(), src.size(), 8);
    EXPECT_EQ(dst, (std::vector<uint8_t>{255, 155, 0})) << slot;
  }
  // 16 bits: Gray writes both bytes from byte 0, Red nothing, Green byte 1.
  const std::vector<uint8_t> src16 = {10, 20};
  std::vector<uint8_t> dst16 = {1, 2};
  lumetra::MapPreviewPixels(0, lut, src16.data(), dst16.data(), 2, 16);
  EXPECT_EQ(dst16, (std::vector<uint8_t>{245, 245}));
  dst16 = {1, 2};
  lumetra::MapPreviewPixels(2, lut, src16.data(), dst16.data(), 2, 16);
  EXPECT_EQ(dst16, (std::vector<uint8_t>{1, 2}));
  dst16 = {1, 2};
  // Green maps byte 1 to 255 - 20 = 235 and leaves byte 0 at the target's own 1. The target is
  // reset before each call so that one slot's result cannot hide another's.
  lumetra::MapPreviewPixels(3, lut, src16.data(), dst16.data(), 2, 16);
  EXPECT_EQ(dst16, (std::vector<uint8_t>{1, 235}));
}

TEST(PreviewMap, OtherDepthsAndSlotsWriteNothing) {
  // Source 200, target 5 and output 0 all differ, so copying a byte shows up as well as mapping
  // it.
  const OutputLut lut = LutOf([](int) { return 0; });
  const std::vector<uint8_t> src(64, 200);
  // 12 is in the list because 12 / 8 is 1 in integer arithmetic: a depth that is merely divided by
  // 8 would pass for 8 bits. The negative and the zero depth must be refused too.
  for (int bpp : {0, 1, 4, 7, 12, 48, -8}) {
    std::vector<uint8_t> dst(64, 5);
    lumetra::MapPreviewPixels(1, lut, src.data(), dst.data(), dst.size(), bpp);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, 5)) << bpp;
  }
  for (int slot : {-1, 5, 100}) {
    std::vector<uint8_t> dst(64, 5);
    lumetra::MapPreviewPixels(slot, lut, src.data(), dst.data(), dst.size(), 32);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, 5)) << slot;
  }
}

}  // namespace
