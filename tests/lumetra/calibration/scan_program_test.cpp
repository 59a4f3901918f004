// lumetra-calibrate --make-target and --scan run as processes on real picture files: the target's
// PNG and layout file, simulated scans saved as 8- and 16-bit, gray and colour PNG and TIFF, a
// refused scan, usage errors; and the real-picture check: the target put into a PostScript file,
// rendered by Ghostscript as a PostScript printer would, and read back from that rendering.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/calibration/scan_reader.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/scanio/scan_image_io.h"
#include "platform/run_program.h"
#include "tests/lumetra/calibration/scan_simulation.h"
#include "tests/lumetra/calibration/calibrate_run.h"
#include "tests/support/files.h"
#include "tests/support/find_program.h"
#include "tests/support/temp_dir.h"

namespace {

using kvtest::ProgramRun;
using kvtest::RunCalibrate;

// Binary mode writes the text byte for byte. The temporary stream closes at the end of the
// statement, so the file is complete before a program started next reads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes the same densities that the simulation and the PostScript page paint, so a reading error
// cannot come from two differing tablets. std::to_string gives six decimals, far finer than the
// 0.02 tolerance of the tests.
std::string TabletText() {
  std::string text = "# certified densities, step 1 first\n";
  for (double d : scantest::StandardTablet().densities) text += std::to_string(d) + "\n";
  return text;
}

// Its paper is lighter than the tablet's step 1 (0.05).
const scantest::Printer kPrinter{"paper", 0.03, 1.95, 5.0, 0.5};

// At 150 dpi the 8 x 10 inch sheet is 1200 x 1500 pixels. The size goes in as lower case and must
// come back in upper case.
TEST(ScanProgram, MakesTheTargetAsAnEightBitGrayPngWithItsLayout) {
  kvtest::TempDir dir("kv-scan-");
  const ProgramRun run = RunCalibrate(dir, {"--make-target", dir / "target.png", "--dpi", "150", "--size", "8inx10in"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Wrote " + (dir / "target.png") + " (1200 x 1500 pixels, 150 dpi, 8INX10IN, 32 steps)"),
            std::string::npos)
      << run.output;
  // PNG header: bit depth 8, colour type 0 (gray).
  const std::string png = kvtest::ReadFile(dir / "target.png");
  // A PNG starts with an 8-byte signature and a 4-byte chunk length, so the chunk type is at 12 to
  // 15, width and height at 16 to 23, bit depth at 24 and colour type at 25. The assertion stops
  // the test before those indexes could run past a short file.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(static_cast<int>(png[24]), 8);
  EXPECT_EQ(static_cast<int>(png[25]), 0);

  // The command was given just the picture's name; it puts the layout beside it as target.json.
  // The expected layout asks for 32 steps although the run passed no --steps, so this also pins
  // the default.
  lumetra::TargetLayout layout, expected;
  std::string error;
  ASSERT_TRUE(lumetra::LoadLayoutFile(dir / "target.json", layout, error)) << error;
  ASSERT_TRUE(lumetra::MakeTargetLayout({32, 150, "8INX10IN"}, expected, error));
  // Comparing the JSON texts checks whatever the layout format stores in one go, without a
  // comparison operator for the struct.
  EXPECT_EQ(lumetra::FormatLayoutJson(layout), lumetra::FormatLayoutJson(expected));
  lumetra::GrayImage picture;
  ASSERT_TRUE(lumetra::LoadScanImage(dir / "target.png", picture, error)) << error;
  EXPECT_EQ(picture.bits, 8);
  EXPECT_FALSE(picture.color);
  for (const lumetra::TargetPatch& p : layout.patches) {
    // The loader returns 8-bit pictures on a 16-bit scale: a value times 257 maps 255 to 65535 and
    // 128 to 32896. Sampling the middle of the patch keeps clear of its edges.
    EXPECT_EQ(picture.At(p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2), p.p * 257) << p.p;
  }

  // Exit status 2 stands for a wrong command line, 1 for input that is refused; the tests below
  // keep the two apart.
  const ProgramRun bad = RunCalibrate(dir, {"--make-target", dir / "t.png", "--steps", "2"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("the number of steps must be from 4 to 64, not 2"), std::string::npos) << bad.output;
}

TEST(ScanProgram, ReadsScansOfEveryKindAndCalibrates) {
  kvtest::TempDir dir("kv-scan-");
  lumetra::TargetLayout layout;
  std::string error;
  // The layout written here for the program is the one the target is rendered from, so the patch
  // positions agree.
  ASSERT_TRUE(lumetra::MakeTargetLayout({32, 150, "8INX10IN"}, layout, error));
  WriteText(dir / "target.json", lumetra::FormatLayoutJson(layout));
  WriteText(dir / "tablet.txt", TabletText());
  const lumetra::Gray8Image target = lumetra::RenderTarget(layout, "2026-01-01");
  // One 16-bit scan is simulated and then saved in four ways, so a difference between the runs
  // comes from the file format or bit depth, not from noise or placement.
  const scantest::Scanner scanner{"16-bit", 16, 150, 1.8, 0.95, 0.005, 0.004, 0.12, 0.03};
  scantest::Placement placement;
  placement.angle = 2.0;
  const lumetra::GrayImage scan =
      scantest::SimulateScan(layout, target, kPrinter, scanner, placement, scantest::StandardTablet(), 21);

  const struct {
    const char* name;
    const char* format;
    int bits;
    bool rgb;
  } files[] = {{"gray8.png", "png", 8, false}, {"gray16.png", "png", 16, false}, {"rgb16.tif", "tiff", 16, true},
               {"rgb8.tif", "tiff", 8, true}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(lumetra::SaveScanImage(dir / f.name, scan, f.format, f.bits, f.rgb, error)) << error;
    // One of the four runs also calibrates. The others show that --write-measurements works
    // without -o.
    const bool calibrate = std::string(f.name) == "rgb16.tif";
    std::vector<std::string> args = {"--scan", dir / f.name, "--layout", dir / "target.json", "--tablet",
                                     dir / "tablet.txt", "--write-measurements", dir / "m.txt"};
    if (calibrate) args.insert(args.end(), {"-o", dir / "gray.grd", "--illumination", "1800"});
    const ProgramRun run = RunCalibrate(dir, args);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::to_string(f.bits) + " bits, " + (f.rgb ? "colour" : "gray")), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Patches: level  density  spread  pixels"), std::string::npos);
    lumetra::MeasurementFile m;
    ASSERT_TRUE(lumetra::LoadMeasurementFile(dir / "m.txt", m, error)) << error;
    std::set<int> levels;
    for (const lumetra::MeasuredStep& s : m.steps) {
      EXPECT_NEAR(s.density, kPrinter.Density(s.level), 0.02) << s.level;
      levels.insert(s.level);
    }
    for (const lumetra::TargetPatch& p : layout.patches) {
      const double truth = kPrinter.Density(p.p);
      // The tablet starts at 0.05. Above 0.06 a level must be measured and below 0.04 it must be
      // missing; in between, noise may decide, so a true density of 0.045 is not checked either
      // way.
      if (truth > 0.06) {
        EXPECT_EQ(levels.count(p.p), 1u) << p.p;
      } else if (truth < 0.04) {
        EXPECT_EQ(levels.count(p.p), 0u) << p.p;
      }
    }
    EXPECT_NE(kvtest::ReadFile(dir / "m.txt").find("# level 255 not measured: lighter than the tablet's step 1"),
              std::string::npos);
    if (calibrate) {
      EXPECT_EQ(*m.illumination, 1800.0);
      // Calibrating again from the written measurements must give the program's curve byte for
      // byte. The measurement file therefore has to keep enough digits to reproduce the same
      // table.
      lumetra::CalibrationInput input = lumetra::MeasurementInput(m);
      const lumetra::CalibrationResult r = lumetra::Calibrate(input);
      ASSERT_TRUE(r.ok);
      // The calibrated curve, then where it came from in comment lines.
      const std::string curve = FormatGraduationText(lumetra::MakeCalibratedCurve(r));
      // Just the leading part is compared, because the comment lines after the curve depend on the
      // run. If the file is shorter than the curve, substr returns what there is and the
      // comparison fails.
      EXPECT_EQ(kvtest::ReadFile(dir / "gray.grd").substr(0, curve.size()), curve);
      EXPECT_NE(run.output.find("Wrote " + (dir / "gray.grd")), std::string::npos) << run.output;
    }
  }

  // A scan without the tablet is refused, and nothing is written.
  scantest::Placement empty = placement;
  // The sheet keeps its placement and merely loses the tablet, so the refusal must come from the
  // empty slot and not from failing to find the target.
  empty.withTablet = false;
  ASSERT_TRUE(lumetra::SaveScanImage(
      dir / "empty.png",
      scantest::SimulateScan(layout, target, kPrinter, scanner, empty, scantest::StandardTablet(), 22), "png", 8,
      false, error));
  const ProgramRun refused = RunCalibrate(dir, {"--scan", dir / "empty.png", "--layout", dir / "target.json", "--tablet",
                                       dir / "tablet.txt", "--write-measurements", dir / "none.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find(dir / "empty.png" + ": the scan is refused: no step tablet found in its slot"),
            std::string::npos)
      << refused.output;
  // No other run is given the name none.txt, so a file found here could only come from the refused
  // run.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));

  // Opening a pipe for reading normally blocks until a writer opens it, so a program that did not
  // check the file type first would hang this test. Mode 0600 lets the owner read it, so the
  // refusal is about the type and not about permissions.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  // These rows reuse gray8.png, target.json and tablet.txt from above, so they must run after the
  // loop. In the last row the layout and tablet are missing too, yet the clash of the two commands
  // must be what is reported.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } bad[] = {
      {{"--scan", dir / "gray8.png", "--tablet", dir / "tablet.txt", "--write-measurements", dir / "x.txt"}, 2, "--scan needs --layout"},
      {{"--scan", dir / "gray8.png", "--layout", dir / "target.json", "--tablet", dir / "tablet.txt", "--write-measurements",
        dir / "x.txt", "--steps", "3"}, 2, "unknown option --steps"},
      {{"--scan", dir / "missing.png", "--layout", dir / "target.json", "--tablet", dir / "tablet.txt",
        "--write-measurements", dir / "x.txt"}, 1, "missing.png: cannot be read as a picture"},
      // A pipe nobody writes to is refused, not waited on.
      {{"--scan", dir / "pipe.png", "--layout", dir / "target.json", "--tablet", dir / "tablet.txt",
        "--write-measurements", dir / "x.txt"}, 1, "pipe.png: is no file (a device, a pipe or a socket)"},
      {{"--scan", dir / "gray8.png", "--layout", dir / "target.json", "--tablet", dir / "pipe.png",
        "--write-measurements", dir / "x.txt"}, 1, "pipe.png: is no file (a device, a pipe or a socket)"},
      {{"--scan", dir / "gray8.png", "--layout", dir / "target.json", "--tablet", dir.path(),
        "--write-measurements", dir / "x.txt"}, 1, ": is a folder, not a file"},
      {{"--scan", dir / "gray8.png", "--layout", dir / "tablet.txt", "--tablet", dir / "tablet.txt",
        "--write-measurements", dir / "x.txt"}, 1, "tablet.txt: not a layout file"},
      {{"--scan", dir / "gray8.png", "--make-target", dir / "t.png"}, 2, "two commands"},
  };
  for (const auto& b : bad) {
    const ProgramRun run = RunCalibrate(dir, b.args);
    EXPECT_EQ(run.status, b.status) << b.says << "\n" << run.output;
    EXPECT_NE(run.output.find(b.says), std::string::npos) << run.output;
  }
}

// The target as a PostScript page: its pixels in one image, the sheet turned and shrunk a little
// as a printer's placement does, a painted "lid" around it, and a step tablet painted into its
// slot. Gray g prints with reflectance 0.95 g (the transfer function), so a level P has the
// density -log10(P / 255) relative to a tablet step painted with the gray 10^-D.
std::string TargetPostScript(const lumetra::TargetLayout& layout, const lumetra::Gray8Image& picture,
                             const std::vector<double>& tablet, double angle, double scale) {
  // PostScript counts 72 points to the inch: 1200 x 1500 pixels at 150 dpi become 576 x 720
  // points. The extra 72 leave a 36-point margin on each side, giving a 648 x 792 page with room
  // for the turned sheet.
  const double w = layout.width * 72.0 / layout.dpi, h = layout.height * 72.0 / layout.dpi;
  const double pageW = w + 72.0, pageH = h + 72.0;
  std::string ps = "%!PS-Adobe-3.0\n";
  char line[256];
  std::snprintf(line, sizeof line, "<< /PageSize [%.2f %.2f] >> setpagedevice\n", pageW, pageH);
  ps += line;
  // The transfer function is set before anything is painted, so lid, target and tablet all get the
  // factor 0.95 and it cancels when patches are compared with tablet steps. The lid's 0.9 comes
  // out as 0.855.
  ps += "{0.95 mul} settransfer\n0.9 setgray 0 0 " + std::to_string(pageW) + " " + std::to_string(pageH) + " rectfill\n";
  // The offset centres the shrunken sheet before it is turned about its lower left corner. With
  // scale 0.97 the origin is 36 + 576 * 0.03 / 2 = 44.64 points across and 46.8 up. A larger angle
  // could push a corner off the page: 1.5 degrees already moves the upper left one about 18 points
  // to the left.
  std::snprintf(line, sizeof line, "%.2f %.2f translate %.3f rotate %.4f %.4f scale\n", 36.0 + w * (1 - scale) / 2,
                36.0 + h * (1 - scale) / 2, angle, scale, scale);
  ps += line;
  // Target pixels: x right, y down from the top.
  std::snprintf(line, sizeof line, "0 %.4f translate %.6f %.6f scale\n", h, 72.0 / layout.dpi, -72.0 / layout.dpi);
  ps += line;
  // The image operator fills a unit square, here stretched to the whole sheet. Since y already
  // runs down, the image matrix needs no flip for rows stored from the top. The matching grestore
  // brings back pixel units, which the tablet's coordinates below rely on.
  ps += "gsave " + std::to_string(layout.width) + " " + std::to_string(layout.height) + " scale\n";
  ps += std::to_string(picture.width) + " " + std::to_string(picture.height) + " 8 [" + std::to_string(picture.width) +
        " 0 0 " + std::to_string(picture.height) + " 0 0] currentfile /ASCIIHexDecode filter image\n";
  static const char* hex = "0123456789abcdef";
  std::string data;
  // Two digits per pixel plus room for the line breaks: one break per 40 pixels fits in the 1/32
  // reserved.
  data.reserve(picture.pixels.size() * 2 + picture.pixels.size() / 32);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // The high half of the byte comes first, so 200 becomes c8.
    data += hex[picture.pixels[i] >> 4];
    data += hex[picture.pixels[i] & 15];
    // Breaks after 40 pixels keep lines at 80 digits; the hex filter skips white space.
    if (i % 40 == 39) data += '\n';
  }
  // The > ends the hex data. Without it the filter would go on reading the drawing commands that
  // follow as pixels.
  ps += data + ">\ngrestore\n";
  const lumetra::PixelRect& slot = layout.tabletSlot.rect;
  const double mm = layout.PixelsPerMm();
  // The steps share a strip 140 mm long, so the width of one follows from their number.
  const double step = 140.0 / tablet.size() * mm;
  for (size_t k = 0; k < tablet.size(); ++k) {
    // Density D is painted as gray 10^-D, for example 0.30 as about 0.501. The strip starts 3 mm
    // inside the slot's left edge with the first step, and is 15 mm high, centred by the 7.5 mm
    // offset.
    std::snprintf(line, sizeof line, "%.6f setgray %.2f %.2f %.2f %.2f rectfill\n", std::pow(10.0, -tablet[k]),
                  slot.x + 3 * mm + k * step, slot.y + slot.h / 2.0 - 7.5 * mm, step, 15 * mm);
    ps += line;
  }
  return ps + "showpage\n";
}

TEST(ScanProgram, ReadsTheTargetBackFromItsGhostscriptRendering) {
  const std::string gs = kvtest::FindProgram("gs");
  if (gs.empty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  kvtest::TempDir dir("kv-scan-gs-");
  const ProgramRun made = RunCalibrate(dir, {"--make-target", dir / "target.png", "--dpi", "150", "--size", "8INX10IN"});
  ASSERT_EQ(made.status, 0) << made.output;
  lumetra::TargetLayout layout;
  lumetra::GrayImage png;
  std::string error;
  ASSERT_TRUE(lumetra::LoadLayoutFile(dir / "target.json", layout, error)) << error;
  ASSERT_TRUE(lumetra::LoadScanImage(dir / "target.png", png, error)) << error;
  lumetra::Gray8Image picture{png.width, png.height, {}};
  // Undoes the loader's widening exactly: 32896 / 257 is 128 again.
  for (std::uint16_t v : png.samples) picture.pixels.push_back(static_cast<std::uint8_t>(v / 257));
  const std::vector<double> tablet = scantest::StandardTablet().densities;
  // The angle must match the 1.5 degrees expected in the program's output below.
  WriteText(dir / "target.ps", TargetPostScript(layout, picture, tablet, 1.5, 0.97));
  WriteText(dir / "tablet.txt", TabletText());

  const std::string log = dir / "gs.log";
  // The page is rendered at the layout's 150 dpi into 16 bits per channel, which keeps dark tablet
  // steps apart better than 8 bits would. -dBATCH and -dNOPAUSE make Ghostscript finish without
  // waiting for input.
  ASSERT_EQ(platform::RunProgram({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png48", "-r150",
                                  "-sOutputFile=" + (dir / "rendered.png"), dir / "target.ps"},
                                 log),
            0)
      << kvtest::ReadFile(log);
  const ProgramRun run = RunCalibrate(dir, {"--scan", dir / "rendered.png", "--layout", dir / "target.json", "--tablet",
                                   dir / "tablet.txt", "--write-measurements", dir / "m.txt"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Target found: turned 1.5 degrees"), std::string::npos) << run.output;
  lumetra::MeasurementFile m;
  ASSERT_TRUE(lumetra::LoadMeasurementFile(dir / "m.txt", m, error)) << error;
  int inside = 0;
  for (const lumetra::TargetPatch& p : layout.patches) {
    // Level 0 has no finite density, so it is counted as level 1, about 2.41.
    const double truth = -std::log10(std::max(p.p, 1) / 255.0);
    if (truth > tablet.front() + 0.01 && truth < tablet.back() - 0.01) ++inside;
  }
  // Levels within 0.01 of the tablet's ends are not counted, so this exact match also requires
  // that the program reads no such level.
  EXPECT_EQ(static_cast<int>(m.steps.size()), inside);
  double worst = 0.0, sum = 0.0;
  for (const lumetra::MeasuredStep& s : m.steps) {
    // The true density is -log10(level / 255), so adding the logarithm subtracts it: level 128
    // should read about 0.299. A measured level 0 would give an infinite error and fail.
    const double e = std::fabs(s.density + std::log10(s.level / 255.0));
    EXPECT_LE(e, 0.02) << s.level;
    worst = std::max(worst, e);
    sum += e;
  }
  // The figures are for information; the limit was already checked level by level. The empty case
  // avoids dividing by zero.
  std::printf("Ghostscript rendering: %zu levels read, max density error %.4f, mean %.4f\n", m.steps.size(), worst,
              m.steps.empty() ? 0.0 : sum / m.steps.size());
}

}  // namespace
