// The preview's pixel mapping: every curve slot at every
// pixel size, against a reference written directly from the mapping table.
#include "lumetra/app/preview_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using lumetra::OutputLut;

// Compares the preview's mapping functions with a slow reference that works byte by byte on the
// same buffers. A 256-entry lookup table comes either from curve points through MakeOutputLut or
// straight from a formula through LutOf; Reference then produces the expected bytes.
// Implementations puts the entry points behind one function pointer type, so the loops run the
// same cases on each and skip one that is unavailable here. The later tests pin down single rules
// with bytes small enough to work out by hand. Sizes passed to the mapping are in bytes, not
// pixels.
struct P {
  int32_t x;
  int32_t y;
};

// y runs downwards, so a point's output level is 255 - y: entry 10 is {10, 245} and gives level
// 10.
std::vector<P> IdentityTable() {
  std::vector<P> t;
  for (int i = 0; i < 256; ++i) t.push_back({i, 255 - i});
  return t;
}

OutputLut LutOf(int (*f)(int)) {
  OutputLut lut{};
  for (int v = 0; v < 256; ++v) lut[static_cast<size_t>(v)] = static_cast<uint8_t>(f(v));
  return lut;
}

// The mapping table, byte by byte.
void Reference(int slot, const OutputLut& lut, const std::vector<uint8_t>& src, std::vector<uint8_t>& dst,
               int bpp) {
  // bpp must be at least 8 here, or b becomes 0 and the next line divides by it. The division
  // there also drops a partial pixel: 1000 bytes at 24 bits are 333 pixels, and byte 999 of dst
  // stays as it was.
  const size_t b = static_cast<size_t>(bpp / 8);
  const size_t n = src.size() / b;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &src[i * b];
    uint8_t* d = &dst[i * b];
    // Drops writes beyond the pixel, so slot 0 can list three writes and still touch one byte at 8
    // bits and two at 16. Reads are not covered: the cases test b themselves before they use s[1]
    // or s[2].
    auto write = [&](size_t k, uint8_t v) {
      if (k < b) d[k] = v;
    };
    // Bytes lie in the order blue, green, red, so slots 2, 3 and 4 map byte 2, 1 and 0. No case
    // writes byte 3, and an unknown slot leaves dst as it is.
    switch (slot) {
      case 0: write(0, lut[s[0]]); write(1, lut[s[0]]); write(2, lut[s[0]]); break;
      case 1:
        write(0, lut[s[0]]);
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

// A fixed seed gives the same bytes on each run, so a failure can be repeated.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& x : v) x = static_cast<uint8_t>(rng());
  return v;
}

using MapFn = void (*)(int, const OutputLut&, const uint8_t*, uint8_t*, size_t, int);

struct Impl {
  const char* name;
  MapFn fn;
  bool available;
};

// The first two entries run everywhere. The third may be called only where HaveVbmiMapping() is
// true; elsewhere the loops pass over it and the tests still succeed.
std::vector<Impl> Implementations() {
  return {{"dispatch", &lumetra::MapPreviewPixels, true},
          {"scalar", &lumetra::detail::MapPreviewPixelsScalar, true},
          {"vbmi", &lumetra::detail::MapPreviewPixelsVbmi, lumetra::detail::HaveVbmiMapping()}};
}

TEST(PreviewMap, MakeOutputLutIsTheOutputLevel) {
  OutputLut lut{};
  ASSERT_TRUE(lumetra::MakeOutputLut(IdentityTable(), lut));
  for (int v = 0; v < 256; ++v) EXPECT_EQ(lut[static_cast<size_t>(v)], v);
  // With the identity, an output equals its index, so two entries are moved to the far ends to
  // show that y is really used.
  std::vector<P> t = IdentityTable();
  t[10].y = 255;  // output 0
  t[11].y = 0;    // output 255
  ASSERT_TRUE(lumetra::MakeOutputLut(t, lut));
  EXPECT_EQ(lut[10], 0);
  EXPECT_EQ(lut[11], 255);
}

TEST(PreviewMap, TableOfWrongLengthIsRefused) {
  OutputLut lut{};
  // The 7s are a marker: tables of 255, 257 and 0 points must be refused before anything is
  // written to lut.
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

TEST(PreviewMap, EverySlotEveryDepthMatchesThePart) {
  // 37 is odd, so the 256 outputs are all different and a wrong index shows as a wrong byte. For v
  // = 7: 259 + 11 = 270, which wraps to 14.
  const OutputLut lut = LutOf([](int v) { return (v * 37 + 11) & 0xFF; });
  for (const Impl& impl : Implementations()) {
    if (!impl.available) continue;
    for (int bpp : {8, 16, 24, 32}) {
      // Sizes around the vector chunk sizes, and one that leaves a partial pixel over.
      for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{47}, size_t{48}, size_t{63}, size_t{64},
                          size_t{65}, size_t{191}, size_t{192}, size_t{1000}, size_t{4099}}) {
        // The seed leaves out the implementation, so each one gets the same bytes. It would equal
        // the target's seed only if 6 * size were 99, which no size meets.
        const std::vector<uint8_t> src = RandomBytes(size, static_cast<uint32_t>(size * 7 + bpp));
        // -1 and 5 lie just outside the valid slots and must leave the target unchanged.
        for (int slot = -1; slot <= 5; ++slot) {
          // The target starts different from the source, so that kept bytes are visible.
          std::vector<uint8_t> dst = RandomBytes(size, static_cast<uint32_t>(size + 99 + bpp));
          std::vector<uint8_t> expected = dst;
          Reference(slot, lut, src, expected, bpp);
          impl.fn(slot, lut, src.data(), dst.data(), size, bpp);
          ASSERT_EQ(dst, expected) << impl.name << " slot " << slot << " bpp " << bpp << " size " << size;
        }
      }
    }
  }
}

// A pixel's source bytes must be read before its target bytes are written. If slot 0 read byte 0
// again after writing it, 10 would become 245 and then 10 again in the next byte.
TEST(PreviewMap, InPlaceEqualsSeparateBuffers) {
  const OutputLut lut = LutOf([](int v) { return 255 - v; });
  for (const Impl& impl : Implementations()) {
    if (!impl.available) continue;
    for (int bpp : {8, 16, 24, 32}) {
      for (int slot = 0; slot < 5; ++slot) {
        // 3000 bytes divide evenly into pixels at all four depths, but not into 64-byte blocks.
        const std::vector<uint8_t> src = RandomBytes(3000, 5);
        std::vector<uint8_t> separate = src;
        impl.fn(slot, lut, src.data(), separate.data(), src.size(), bpp);
        std::vector<uint8_t> inPlace = src;
        impl.fn(slot, lut, inPlace.data(), inPlace.data(), inPlace.size(), bpp);
        EXPECT_EQ(inPlace, separate) << impl.name << " slot " << slot << " bpp " << bpp;
      }
    }
  }
}

TEST(PreviewMap, IdentityCurveGivesThePattern) {
  OutputLut lut{};
  ASSERT_TRUE(lumetra::MakeOutputLut(IdentityTable(), lut));
  const std::vector<uint8_t> src = RandomBytes(512 * 512 * 4, 1);
  // Slot 0 is left out because it copies byte 0 over its neighbours, which changes the pixels even
  // with the identity.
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
  // The second pixel gives 255 - 200 = 55 three times; 4 and 8 are the target's own fourth bytes.
  std::vector<uint8_t> dst = {1, 2, 3, 4, 5, 6, 7, 8};
  lumetra::MapPreviewPixels(0, lut, src.data(), dst.data(), src.size(), 32);
  EXPECT_EQ(dst, (std::vector<uint8_t>{245, 245, 245, 4, 55, 55, 55, 8}));
}

TEST(PreviewMap, FourthByteOf32BitPixelsNeverWritten) {
  const OutputLut lut = LutOf([](int v) { return v ^ 0x5A; });
  const std::vector<uint8_t> src = RandomBytes(4096, 4);
  for (const Impl& impl : Implementations()) {
    if (!impl.available) continue;
    for (int slot = 0; slot < 5; ++slot) {
      // A mapped value equals the marker 0xEE only for source byte 0xB4, so a stray write shows up
      // somewhere in the 1024 pixels.
      std::vector<uint8_t> dst(src.size(), 0xEE);
      impl.fn(slot, lut, src.data(), dst.data(), dst.size(), 32);
      for (size_t i = 3; i < dst.size(); i += 4) ASSERT_EQ(dst[i], 0xEE) << impl.name << " slot " << slot;
    }
  }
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
  lumetra::MapPreviewPixels(3, lut, src16.data(), dst16.data(), 2, 16);
  EXPECT_EQ(dst16, (std::vector<uint8_t>{1, 235}));
}

TEST(PreviewMap, OtherDepthsAndSlotsWriteNothing) {
  // The table maps to 0 and the target holds 5, so a single written byte would be visible.
  const OutputLut lut = LutOf([](int) { return 0; });
  const std::vector<uint8_t> src(64, 200);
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
