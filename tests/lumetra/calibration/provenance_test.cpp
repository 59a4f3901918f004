// Where a calibrated graduation file came from, in comment lines after its key points: the
// graduation file's reader ignores them (the same table and key points as without them, also for
// notes that look like key points or a marker), they read back, and files without them read as
// before.
#include "lumetra/calibration/calibration_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lumetra/curve/graduation_file.h"
#include "simulated_printer.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumetra {
namespace {

CalibrationResult FilmCalibration() {
  CalibrationInput input;
  input.steps = simprinter::Measure(simprinter::FilmLike(3.0, 0.2, 1.5),
                                    std::vector<int>(kCalibrationStepLevels.begin(), kCalibrationStepLevels.end()));
  return Calibrate(input);
}

TEST(Provenance, TheReaderIgnoresTheCommentLines) {
  const CalibrationResult r = FilmCalibration();
  ASSERT_TRUE(r.ok) << r.error;
  const CCurve curve = MakeCalibratedCurve(r);
  CalibrationProvenance p;
  p.calibratedAt = "2026-03-02 09:15";
  p.measuredAt = "2026-03-02 08:50";
  p.measurements = "/srv/print/measurements/film printer 1.txt";
  p.note = "film batch 4711\r\nafter service: 12,34\n# key points\n\n\x01" "bell";
  const std::string plain = FormatGraduationText(curve);
  const std::string lines = ProvenanceLines(r, 2000, 10, p);
  const std::string text = plain + lines;

  // Every comment line starts with "#" and ends with CR LF, as the file's other lines.
  for (size_t start = plain.size(); start < text.size();) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text[start], '#') << text.substr(start, end - start);
    EXPECT_EQ(text.substr(start, end - start).find('\n'), std::string::npos);
    start = end + 2;
  }
  char deviation[160];
  std::snprintf(deviation, sizeof deviation,
                "deviation from the grayscale standard: before max %.2f JND, after (predicted) max %.2f JND",
                r.maxBefore, r.maxAfter);
  EXPECT_EQ(GraduationComments(text),
            (std::vector<std::string>{"calibrated 2026-03-02 09:15 from /srv/print/measurements/film printer 1.txt",
                                      "measured 2026-03-02 08:50",
                                      "light box L0 2000 cd/m2, ambient La 10 cd/m2; density 3.000 to 0.200",
                                      deviation, "note: film batch 4711", "note: after service: 12,34",
                                      "note: # key points", "note:  bell"}));

  // The same table and key points as the file without them, in memory and from a file.
  CCurve withComments;
  CCurve without;
  ASSERT_TRUE(ParseGraduationText(withComments, text));
  ASSERT_TRUE(ParseGraduationText(without, plain));
  EXPECT_EQ(withComments.Table, without.Table);
  EXPECT_EQ(withComments.KeyPoints, without.KeyPoints);
  EXPECT_EQ(withComments.KeyPoints, curve.KeyPoints);
  kvtest::TempDir dir("kv-provenance-");
  kvtest::WriteFile(dir / "gray.grd", text);
  CCurve loaded;
  ASSERT_TRUE(LoadGraduationFile(loaded, dir / "gray.grd"));
  EXPECT_EQ(loaded.Table, curve.Table);
  EXPECT_EQ(loaded.KeyPoints, curve.KeyPoints);
}

TEST(Provenance, FilesWithoutCommentsReadAsBefore) {
  // The identity curve's file as Lumetra has always written it: no comment.
  const std::string plain = FormatGraduationText(CCurve());
  EXPECT_TRUE(GraduationComments(plain).empty());
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, plain));
  EXPECT_EQ(c.KeyPoints, CCurve().KeyPoints);
  // A file of only the table: no marker, no comment.
  EXPECT_TRUE(GraduationComments(plain.substr(0, plain.find('#'))).empty());
}

}  // namespace
}  // namespace lumetra
