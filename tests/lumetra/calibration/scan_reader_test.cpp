// The target's layout and its file, the tablet's sheet, and scans that are refused with their
// reason or read with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lumetra/calibration/scan_reader.h"
#include "lumetra/calibration/scan_target.h"
#include "tests/lumetra/calibration/scan_simulation.h"

namespace {

using lumetra::ScanReading;
using lumetra::TargetLayout;

// The first part pins the layout of the default options, the second the refusals and the third the
// largest step count.
TEST(ScanTarget, LaysOutTheStepsTheMarksAndTheSlot) {
  TargetLayout layout;
  std::string error;
  ASSERT_TRUE(lumetra::MakeTargetLayout(lumetra::TargetOptions{}, layout, error)) << error;
  EXPECT_EQ(layout.dpi, 300);
  // 210 mm * 300 / 25.4 is 2480.3 and 297 mm gives 3507.9, so both sides are rounded to the
  // nearest pixel.
  EXPECT_EQ(layout.width, 2480);   // A4 at 300 dpi
  EXPECT_EQ(layout.height, 3508);
  ASSERT_EQ(layout.patches.size(), 32u);
  // Level i is i * 255 / 31 rounded: step 3 is 24.7 and becomes 25, step 16 is 131.6 and becomes
  // 132.
  const int expected[] = {0, 8, 16, 25, 33, 41, 49, 58, 66, 74, 82, 90, 99, 107, 115, 123,
                          132, 140, 148, 156, 165, 173, 181, 189, 197, 206, 214, 222, 230, 239, 247, 255};
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(layout.patches[i].p, expected[i]);
  // Patches large enough to average thousands of pixels at 150 dpi, none overlapping another
  // element; the slot takes a 140 x 15 mm tablet.
  const double mm = layout.PixelsPerMm();
  std::vector<lumetra::PixelRect> all = {layout.whitePatch, layout.blackPatch, layout.tabletSlot.rect};
  for (const auto& p : layout.patches) {
    // Pixels become mm², 0.36 of that area is taken, and each mm² holds about 34.9 pixels at 150
    // dpi. The bound of 5000 is therefore met by a patch of about 398 mm², roughly 20 mm square.
    EXPECT_GE(p.rect.w * p.rect.h * 0.36 / (mm * mm) * (150 / 25.4) * (150 / 25.4), 5000.0);
    all.push_back(p.rect);
  }
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const auto &a = all[i], &b = all[j];
      // Two rectangles are apart when one ends at or before the start of the other on either axis,
      // so shared edges pass.
      EXPECT_TRUE(a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y) << i << " " << j;
    }
  EXPECT_GE(layout.tabletSlot.rect.w / mm, 150.0);
  EXPECT_GE(layout.tabletSlot.rect.h / mm, 17.0);
  EXPECT_EQ(layout.tabletSlot.step1At, lumetra::TabletEnd::Left);
  ASSERT_EQ(layout.fiducials.size(), 4u);
  // One corner differs from the others by its larger dot; four equal marks would look the same
  // after a half turn.
  EXPECT_TRUE(layout.fiducials[0].key);
  EXPECT_GT(layout.fiducials[0].dotRadius, 1.5 * layout.fiducials[1].dotRadius);

  // Each row holds step count, dpi and paper, with one value out of range. 3 and 65 lie just
  // outside the limits on either side.
  struct Bad {
    lumetra::TargetOptions options;
    const char* says;
  } bad[] = {{{3, 300, "A4"}, "from 4 to 64"},
             {{65, 300, "A4"}, "from 4 to 64"},
             {{32, 50, "A4"}, "from 100 to 600 dpi"},
             {{32, 300, "A3"}, "unknown size \"A3\""}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(lumetra::MakeTargetLayout(b.options, layout, error));
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  // 64 is the last step count allowed. The paper name is accepted in lower case and kept in
  // capitals.
  lumetra::TargetOptions many{64, 150, "letter"};
  EXPECT_TRUE(lumetra::MakeTargetLayout(many, layout, error)) << error;
  EXPECT_EQ(layout.paper, "LETTER");
}

// A layout goes out as text and back, then the same text is damaged in one place at a time. The
// options differ from the defaults, so a parser that fell back on those would show.
TEST(ScanTarget, TheLayoutFileReadsBackAndBadFilesAreNamed) {
  TargetLayout layout;
  std::string error;
  ASSERT_TRUE(lumetra::MakeTargetLayout({16, 200, "8INX10IN"}, layout, error));
  const std::string text = lumetra::FormatLayoutJson(layout);
  TargetLayout back;
  ASSERT_TRUE(lumetra::ParseLayoutJson(text, back, error)) << error;
  EXPECT_EQ(back.dpi, 200);
  EXPECT_EQ(back.width, layout.width);
  ASSERT_EQ(back.patches.size(), layout.patches.size());
  for (size_t i = 0; i < back.patches.size(); ++i) {
    EXPECT_EQ(back.patches[i].p, layout.patches[i].p);
    EXPECT_EQ(back.patches[i].rect, layout.patches[i].rect);
  }
  EXPECT_EQ(back.tabletSlot.rect, layout.tabletSlot.rect);
  EXPECT_EQ(back.whitePatch, layout.whitePatch);
  EXPECT_NEAR(back.fiducials[2].x, layout.fiducials[2].x, 1e-9);
  EXPECT_TRUE(back.fiducials[0].key);
  // The exact spelling matters here too, because the replacements below search for keys written
  // without spaces.
  EXPECT_NE(text.find("\"step_1_at\":\"left\""), std::string::npos);

  // Changes the first match only, in a copy, so every case starts from the intact text. A pattern
  // that is not found fails the test instead of quietly passing undamaged text to the parser.
  auto replaced = [&text](const std::string& from, const std::string& to) {
    std::string t = text;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  // With 16 steps the levels lie 255 / 15 = 17 apart, so turning level 0 into 17 repeats the
  // second patch. The 99999 put in front of a rectangle gives it five numbers instead of four.
  const struct {
    std::string text;
    const char* says;
  } bad[] = {
      {"{\"dpi\": 300", "no JSON"},
      {"{\"format\": \"lumetra-scan-target\", \"dpi\": 1e999}", "no JSON"},  // beyond a double
      {"[1, 2]", "no object"},
      {replaced("lumetra-scan-target", "other"), "not a layout file"},
      {replaced("\"dpi\"", "\"dots\""), "\"dpi\" is missing"},
      {replaced("{\"p\":0,", "{\"p\":300,"), "patches[0].p\" must be a level"},
      {replaced("{\"p\":0,", "{\"p\":17,"), "appears twice"},
      {replaced("\"step_1_at\":\"left\"", "\"step_1_at\":\"middle\""), "step_1_at"},
      {replaced("\"corner\":\"top-right\"", "\"corner\":\"top-left\""), "appears twice"},
      {replaced("\"rect\":[", "\"rect\":[99999,"), "must be [x, y, w, h]"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(lumetra::ParseLayoutJson(b.text, back, error)) << b.says;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
  // A rectangle outside the picture.
  layout.patches[0].rect.x = layout.width - 5;
  // The layout is formatted afresh because the text above was made before this change. Formatting
  // does not stop the bad rectangle; parsing has to refuse it.
  EXPECT_FALSE(lumetra::ParseLayoutJson(lumetra::FormatLayoutJson(layout), back, error));
  EXPECT_NE(error.find("lies outside the picture"), std::string::npos) << error;
}

TEST(ScanTablet, TheSheetIsReadWithItsMistakesNamed) {
  std::vector<double> d;
  std::string error;
  // Remarks, a blank line and a carriage return before the line end must not count as steps or
  // spoil a number.
  ASSERT_TRUE(lumetra::ParseTabletText("# tablet 123\n0.05\n0.15\r\n\n0.26 # third\n", d, error)) << error;
  EXPECT_EQ(d, (std::vector<double>{0.05, 0.15, 0.26}));
  // The other form puts the step number first, set off by a space, a tab, a comma or a semicolon.
  ASSERT_TRUE(lumetra::ParseTabletText("1 0.06\n2\t0.17\n3, 0.31\n4;0.42\n", d, error)) << error;
  EXPECT_EQ(d.size(), 4u);
  // Lines count from 1. Densities must rise from step to step, and step numbers, where given, must
  // run without a gap: a 3 on the second line is refused.
  const struct {
    const char* text;
    const char* says;
  } bad[] = {{"0.05\n0.15\n0.12\n", "line 3: step 3 (0.12) is not darker than step 2"},
             {"0.05\nabc\n0.3\n", "line 2: the density \"abc\" is no number"},
             {"0.05\n0.15\n", "at least 3 steps"},
             {"1 0.05\n3 0.15\n", "line 2: \"3\" should be the step number 2"},
             {"0.05\n0.15\n6.0\n", "outside 0 to 5"},
             {"0.05 0.1 0.2\n", "a step number and its density"}};
  for (const auto& b : bad) {
    EXPECT_FALSE(lumetra::ParseTabletText(b.text, d, error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << error;
  }
}

// Four point pairs give eight equations for the eight free values of a homography, so the fit has
// to hit the points to rounding error.
TEST(ScanHomography, FitsFourPointsExactly) {
  const std::array<lumetra::ScanPoint, 4> from = {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}};
  const std::array<lumetra::ScanPoint, 4> to = {{{10, 20}, {205, 31}, {199, 140}, {4, 122}}};
  lumetra::Homography h;
  ASSERT_TRUE(lumetra::FitHomography(from, to, h));
  const lumetra::Homography inverse = h.Inverse();
  for (int i = 0; i < 4; ++i) {
    const lumetra::ScanPoint p = h.Apply(from[i].x, from[i].y);
    EXPECT_NEAR(p.x, to[i].x, 1e-9);
    EXPECT_NEAR(p.y, to[i].y, 1e-9);
    const lumetra::ScanPoint q = inverse.Apply(to[i].x, to[i].y);
    EXPECT_NEAR(q.x, from[i].x, 1e-9);
  }
  // Points on one line leave the mapping undetermined, and the fit must say so rather than return
  // numbers.
  const std::array<lumetra::ScanPoint, 4> line = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
  EXPECT_FALSE(lumetra::FitHomography(line, to, h));
}

// One target, scanned in many ways.
class ScanCheck : public testing::Test {
 protected:
  // Runs once before the suite's tests, which share the layout and the rendered picture and only
  // read them.
  static void SetUpTestSuite() {
    std::string error;
    lumetra::MakeTargetLayout({32, 100, "8INX10IN"}, layout_, error);
    target_ = lumetra::RenderTarget(layout_, "2026-01-01");
  }
  // Prints, scans and reads in one go. The reader gets the tablet's densities but not the
  // printer's curve, so its patch densities have to come from the scan. The fixed seed gives each
  // call the same noise draws.
  static ScanReading Read(const scantest::Scanner& scanner, const scantest::Placement& placement, unsigned seed = 11) {
    const scantest::Printer printer{"paper", 0.09, 1.95, 5.0, 0.5};
    const scantest::Tablet tablet = scantest::StandardTablet();
    const lumetra::GrayImage scan = scantest::SimulateScan(layout_, target_, printer, scanner, placement, tablet, seed);
    return lumetra::ReadScan(scan, layout_, tablet.densities);
  }
  static bool Warned(const ScanReading& r, const std::string& text) {
    for (const std::string& w : r.warnings) {
      if (w.find(text) != std::string::npos) return true;
    }
    return false;
  }
  static TargetLayout layout_;
  static lumetra::Gray8Image target_;
  // The values follow the order of the fields in Scanner, so a field inserted there shifts them.
  // Paper white of density 0.09 reflects 0.813, which gives 0.01 + 0.97 * 0.813^(1/2.2) = 0.893,
  // or about 228 of 255: bright but not clipped.
  const scantest::Scanner scanner_{"8-bit", 8, 100, 2.2, 0.97, 0.01, 0.005, 0.12, 0.03};
};
TargetLayout ScanCheck::layout_;
lumetra::Gray8Image ScanCheck::target_;

TEST_F(ScanCheck, BadScansAreRefusedWithTheirReason) {
  scantest::Placement off;  // the sheet's top half off the glass
  // The sheet is 254 mm high, so its lower 104 mm stay on the bed with two of the marks.
  off.top = -150.0;
  scantest::Placement noTablet;
  noTablet.withTablet = false;
  scantest::Placement reversed;
  reversed.tabletReversed = true;
  scantest::Scanner bright = scanner_;
  // White now comes to 0.01 + 1.25 * 0.910 = 1.15 of full range and is cut to 255.
  bright.gain = 1.25;  // paper white beyond the scanner's top
  const struct {
    const char* what;
    ScanReading reading;
    const char* says;
  } cases[] = {
      {"no target", Read(scanner_, off), "no target found: 2 of its 4 corner marks are in the scan"},
      {"tablet missing", Read(scanner_, noTablet), "no step tablet found in its slot"},
      {"tablet reversed", Read(scanner_, reversed), "the tablet lies reversed"},
      {"clipped highlights", Read(bright, scantest::Placement{}), "the highlights are clipped"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.reading.ok) << c.what;
    EXPECT_NE(c.reading.error.find(c.says), std::string::npos) << c.what << ": " << c.reading.error;
  }
  // A picture without any target at all.
  lumetra::GrayImage blank;
  blank.width = 400;
  blank.height = 300;
  // One even light tone, with no dark mark to find.
  blank.samples.assign(400 * 300, 60000);
  const ScanReading none = lumetra::ReadScan(blank, layout_, scantest::StandardTablet().densities);
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("no target found"), std::string::npos) << none.error;
}

TEST_F(ScanCheck, PoorScansAreReadWithAWarning) {
  scantest::Scanner blurred = scanner_;
  // 0.5 mm is about 2 pixels at 100 dpi, against about half a pixel for the fixture's scanner.
  blurred.blur = 0.5;
  const ScanReading soft = Read(blurred, scantest::Placement{});
  ASSERT_TRUE(soft.ok) << soft.error;
  EXPECT_TRUE(Warned(soft, "out of focus")) << soft.edgeWidth;
  EXPECT_GT(soft.edgeWidth, 1.0);

  scantest::Scanner dark = scanner_;
  // Paper white falls to 0.35 * 0.910 = 0.32 of full range, about 81 of 255, which is dim but
  // still readable.
  dark.gain = 0.35;
  dark.offset = 0.0;
  const ScanReading dim = Read(dark, scantest::Placement{});
  ASSERT_TRUE(dim.ok) << dim.error;
  EXPECT_TRUE(Warned(dim, "the scan is dark")) << dim.whiteLevel;

  scantest::Scanner uneven = scanner_;
  // The sides of the bed lose 20 percent of the light and the far corners 30.
  uneven.vignetting = 0.2;
  const ScanReading lit = Read(uneven, scantest::Placement{});
  ASSERT_TRUE(lit.ok) << lit.error;
  EXPECT_TRUE(Warned(lit, "the light varies")) << lit.lightFieldRange;

  // A sharp, well-lit scan has none of these.
  const ScanReading good = Read(scanner_, scantest::Placement{});
  ASSERT_TRUE(good.ok) << good.error;
  EXPECT_LT(good.edgeWidth, 1.0);
  for (const char* w : {"out of focus", "dark", "light varies"}) EXPECT_FALSE(Warned(good, w)) << w;
}

TEST_F(ScanCheck, ATargetTurnedOverOnTheGlassIsReadTheRightWayRound) {
  scantest::Placement turned;
  turned.upsideDown = true;
  turned.tabletShift = 3.0;
  const ScanReading r = Read(scanner_, turned);
  ASSERT_TRUE(r.ok) << r.error;
  // A half turn may be reported as +180 or -180 degrees, hence the absolute value.
  EXPECT_NEAR(std::fabs(r.rotation), 180.0, 0.2);
  // Must have the same values as the printer in Read, or the densities are compared with another
  // curve.
  const scantest::Printer printer{"paper", 0.09, 1.95, 5.0, 0.5};
  for (const lumetra::PatchReading& p : r.patches) {
    // Patches with another status are passed over, since their density is not claimed as a
    // reading.
    if (p.status == lumetra::PatchStatus::Read) {
      EXPECT_NEAR(p.density, printer.Density(p.p), 0.02) << p.p;
    }
  }
}

}  // namespace
