// The calibration target through the print server: the plan made from a printer entry of a real
// configuration file (what is sent, where, and what the entry's gray curve means for it), the
// plans refused with their reasons, and lumetra-calibrate --print-target sending the target to
// the DICOM toolkit's own print service, which stores the picture it received. No Qt.
#include "lumetra/install/target_print.h"

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/lumetra/calibration/calibrate_run.h"
#include "tests/lumetra/install/target_config.h"
#include "tests/support/print_service.h"
#include "tests/support/temp_dir.h"

namespace lumetra {
namespace {

TEST(TargetPrint, ThePlanSendsTheTargetAsTheEntrysTestPrint) {
  kvtest::TempDir dir("kv-target-print-");
  const std::string config = kvtest::WriteTargetConfiguration(dir, 11112);
  TargetPrintPlan plan;
  std::string error;
  // The blanks around the title are deliberate: the entry must still be found, and the plan
  // carries the title without them.
  ASSERT_TRUE(PlanTargetPrint(config, " FILMPRINT1 ", TargetOptions(), "2026-03-02", plan, error)) << error;
  EXPECT_EQ(plan.printer, "FILMPRINT1");
  const kelvaro::dicomprint::sTestPrintRequest& r = plan.request;
  EXPECT_EQ(r.Host, "127.0.0.1");
  EXPECT_EQ(r.Port, 11112);
  EXPECT_EQ(r.CalledAETitle, "FILMPRINT1");
  EXPECT_EQ(r.CallingAETitle, "LUMETRA");
  EXPECT_EQ(r.FilmSizeID, "14INX17IN");
  EXPECT_EQ(r.MediumType, "BLUE FILM");
  EXPECT_EQ(r.Bits, 8);
  ASSERT_TRUE(r.Picture);
  // The expected picture is rendered here from the same options and the same date string as the
  // plan's; another date could change the pixels and fail the comparison.
  TargetLayout layout;
  ASSERT_TRUE(MakeTargetLayout(TargetOptions(), layout, error));
  const Gray8Image target = RenderTarget(layout, "2026-03-02");
  EXPECT_EQ(r.Picture->Columns, layout.width);
  EXPECT_EQ(r.Picture->Rows, layout.height);
  EXPECT_EQ(r.Picture->Depth, 8);
  // With both end iterators given, std::equal also fails when the two pixel buffers differ in
  // length.
  EXPECT_TRUE(std::equal(target.pixels.begin(), target.pixels.end(), r.Picture->Pixels.begin(),
                         r.Picture->Pixels.end()));

  ASSERT_EQ(plan.review.size(), 3u) << ::testing::PrintToString(plan.review);
  // 32 patches leave 31 steps over 0 to 255, about 8.23 each, hence 0, 8, 16 and at last 255. A4
  // is 210 x 297 mm, which at 300 dpi gives 2480 x 3508 pixels.
  EXPECT_EQ(plan.review[0],
            "The target: 32 gray patches at the P-values 0, 8, 16, ... 255, for A4 at 300 dpi: 2480 x 3508 pixels, "
            "sent with 8 bits a pixel.");
  EXPECT_EQ(plan.review[1],
            "A DICOM test print to 'FILMPRINT1' through the server on 127.0.0.1, port 11112, calling AE title "
            "LUMETRA: film size '14INX17IN', PORTRAIT, medium BLUE FILM, the server's own magnification.");
  EXPECT_NE(plan.review[2].find("applies its gray curve '" + (dir / "FILMPRINT1-gray.grd") + "'"), std::string::npos)
      << plan.review[2];

  // The plan still holds the first call's review, so finding LASER1's sentence at index 2 shows
  // that the lines are replaced and not appended. 8 inches at 150 dpi make the 1200 columns.
  ASSERT_TRUE(PlanTargetPrint(config, "LASER1", TargetOptions{32, 150, "8INX10IN"}, "2026-03-02", plan, error));
  EXPECT_EQ(plan.request.Picture->Columns, 1200);
  EXPECT_EQ(plan.review[2].rfind("The entry applies no gray curve", 0), 0u) << plan.review[2];
}

TEST(TargetPrint, WhatCannotBePrintedIsRefusedWithItsReason) {
  kvtest::TempDir dir("kv-target-print-");
  const std::string config = kvtest::WriteTargetConfiguration(dir, 11112);
  kvtest::TempDir other("kv-target-print-");
  // The helper names its file config.cfg in whatever directory it gets, so a second directory
  // keeps this one from overwriting the first.
  const std::string noPageSize = kvtest::WriteTargetConfiguration(other, 11112, "");
  const struct {
    std::string config;
    std::string printer;
    TargetOptions options;
    std::string error;
  } cases[] = {
      {config, "laser1", TargetOptions(), "'" + config + "' has no printer entry laser1 (there is LASER1)"},
      {dir / "missing.cfg", "LASER1", TargetOptions(), dir / "missing.cfg" + ": No such file or directory"},
      {config, "LASER1", TargetOptions{32, 300, "B5"}, "unknown size \"B5\" (A4, LETTER or 8INX10IN)"},
      {noPageSize, "LASER1", TargetOptions(),
       "the target cannot be sent to LASER1: the STANDARD layout has no default page size"},
  };
  // Plan and error are new in each round, so no text left from an earlier case can satisfy the
  // comparison, which is for the whole message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TargetPrintPlan plan;
    std::string error;
    EXPECT_FALSE(PlanTargetPrint(c.config, c.printer, c.options, "2026-03-02", plan, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(TargetPrint, TheCommandLineSendsTheTargetThroughThePrintService) {
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  kvtest::PrintService service(kvtest::FilmOnlySetup());
  std::string why;
  ASSERT_TRUE(service.Start(why)) << why;
  kvtest::TempDir dir("kv-target-print-");
  // The port is asked for only after the service has started, and the configuration must name it,
  // since the program finds the service through that file alone.
  const std::string config = kvtest::WriteTargetConfiguration(dir, service.port());

  const kvtest::ProgramRun run = kvtest::RunCalibrate(
      dir, {"--print-target", config, "--printer", "LASER1", "--size", "8INX10IN", "--dpi", "150"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("The target: 32 gray patches"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("5. N-SET Basic Grayscale Image Box: done, status 0x0000 (Success) - 1200 x 1500 pixels, "
                            "8 bits, MONOCHROME2, picture 'calibration target, 32 steps, 8INX10IN, 150 dpi'"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("The DICOM test print to 'LASER1' on 127.0.0.1, port " + std::to_string(service.port()) +
                            " was printed."),
            std::string::npos)
      << run.output;
  const std::vector<kvtest::sStoredImage> images = service.Images();
  ASSERT_EQ(images.size(), 1u);
  TargetLayout layout;
  std::string error;
  ASSERT_TRUE(MakeTargetLayout({32, 150, "8INX10IN"}, layout, error));
  // The helper's assertions end only the helper, so the checks below run even when the picture has
  // the wrong size. It samples the middle pixel of each patch.
  kvtest::ExpectTargetPatches(images[0], layout);
  ASSERT_EQ(service.Received("(2000,0030)").size(), 1u);
  EXPECT_EQ(service.Received("(2000,0030)")[0], "BLUE FILM");

  // On paper, which the film-only service refuses: not printed, said, status 1; usage errors 2.
  kvtest::TempDir paperDir("kv-target-print-");
  // Medium type 0 selects paper. The file gets its own directory because the film configuration is
  // still needed for the usage errors below.
  const std::string paper = kvtest::WriteTargetConfiguration(paperDir, service.port(), "14INX17IN", 0);
  const kvtest::ProgramRun refused = kvtest::RunCalibrate(dir, {"--print-target", paper, "--printer", "LASER1"});
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("3. N-CREATE Basic Film Session: REFUSED"), std::string::npos) << refused.output;
  EXPECT_EQ(refused.output.find("was printed"), std::string::npos) << refused.output;
  // The count is still the one picture of the first run, so the refused job stored nothing.
  EXPECT_EQ(service.Images().size(), 1u);
  // The first list lacks --printer, the second gives a step count that is no number. The first
  // spells out its vector type because the loop's element type cannot be deduced from nested
  // braces alone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--print-target", config}, {"--print-target", config, "--printer", "LASER1", "--steps", "many"}}) {
    const kvtest::ProgramRun usage = kvtest::RunCalibrate(dir, args);
    EXPECT_EQ(usage.status, 2) << usage.output;
  }
}

}  // namespace
}  // namespace lumetra
