// The calibration checked against the DICOM toolkit's own display-function tool: dcmdspfn reads
// the same measurement file as a printer characteristic file and writes, per driving level, the
// printer's luminance (CC), the standard's target (GSDF) and the luminance its own calibration
// gives (PSC). Its calibrated table is recovered from PSC (each PSC value is a CC value) and
// compared with ours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/measurement_file.h"
#include "platform/run_program.h"
#include "tests/support/files.h"
#include "tests/support/find_program.h"
#include "tests/support/temp_dir.h"

namespace lumetra {
namespace {

struct ToolkitCurve {
  std::vector<double> printer;     // CC: the printer's luminance per driving level
  std::vector<double> target;      // GSDF: the standard's luminance per driving level
  std::vector<double> calibrated;  // PSC: the luminance after the toolkit's calibration
};

// Runs dcmdspfn on the measurement file; the rows of its table, or a failure with its log.
::testing::AssertionResult RunToolkit(const std::string& program, const std::string& measurements,
                                      ToolkitCurve& curve, const std::vector<std::string>& options = {}) {
  kvtest::TempDir dir("kv-dspfn-");
  const std::string out = dir / "gsdf.txt";
  const std::string log = dir / "log.txt";
  std::vector<std::string> args = {program, "+Ip", measurements, "+Og", out};
  args.insert(args.end(), options.begin(), options.end());
  const int status = platform::RunProgram(args, log);
  if (status != 0) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return ::testing::AssertionFailure() << "dcmdspfn ended with " << status << ":\n" << text.str();
  }
  std::ifstream in(out);
  std::string line;
  int expected = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("DDL", 0) == 0) continue;
    std::istringstream row(line);
    int level = -1;
    double cc = 0, gsdf = 0, psc = 0;
    if (!(row >> level >> cc >> gsdf >> psc) || level != expected) {
      return ::testing::AssertionFailure() << "unexpected line in dcmdspfn's table: '" << line << "'";
    }
    curve.printer.push_back(cc);
    curve.target.push_back(gsdf);
    curve.calibrated.push_back(psc);
    ++expected;
  }
  if (expected != kCurveTableSize) {
    return ::testing::AssertionFailure() << "dcmdspfn wrote " << expected << " levels, not 256";
  }
  return ::testing::AssertionSuccess();
}

// The driving level whose printer luminance is the calibrated one.
int LevelOf(const ToolkitCurve& curve, double luminance) {
  int best = 0;
  for (int j = 1; j < kCurveTableSize; ++j) {
    if (std::fabs(curve.printer[j] - luminance) < std::fabs(curve.printer[best] - luminance)) best = j;
  }
  return best;
}

// Printers whose measurements rise steadily (no noise to smooth): both calibrations agree to
// within one output level, nearly everywhere exactly, and both aim at the same luminances.
TEST(ToolkitComparison, TheTableAgreesWithTheToolkitsDisplayFunction) {
  const std::string program = kvtest::FindProgram("dcmdspfn");
  if (program.empty()) GTEST_SKIP() << "dcmdspfn is not installed (package dcmtk)";
  for (const char* name : {"linear", "curved"}) {
    SCOPED_TRACE(name);
    const std::string path = kvtest::DataPath(std::string(name) + ".meas");
    ToolkitCurve toolkit;
    ASSERT_TRUE(RunToolkit(program, path, toolkit));

    MeasurementFile file;
    std::string error;
    ASSERT_TRUE(LoadMeasurementFile(path, file, error)) << error;
    const CalibrationResult ours = Calibrate(MeasurementInput(file));
    ASSERT_TRUE(ours.ok) << ours.error;

    int exact = 0;
    for (int level = 0; level < kCurveTableSize; ++level) {
      // The target luminance, ambient light included, the same to a few parts in a thousand
      // (the toolkit interpolates the standard's table, we compute its formula).
      EXPECT_NEAR(ours.targetLuminance[level], toolkit.target[level], 3e-3 * toolkit.target[level])
          << "level " << level;
      const int theirs = LevelOf(toolkit, toolkit.calibrated[level]);
      EXPECT_LE(std::abs(ours.table[level] - theirs), 1) << "level " << level << ": ours " << ours.table[level]
                                                         << ", the toolkit's " << theirs;
      if (ours.table[level] == theirs) ++exact;
    }
    EXPECT_GE(exact, 250) << "levels where both tables agree exactly";
  }
}

// "ord n" against the toolkit's polynomial curve fitting (+Cf n) on clean measurements of a
// film-like printer, where the least-squares polynomial falls by itself: both fit the same
// densities, so the printer's fitted luminance agrees at every driving level.
TEST(ToolkitComparison, ThePolynomialSmoothingIsTheToolkitsCurveFitting) {
  const std::string program = kvtest::FindProgram("dcmdspfn");
  if (program.empty()) GTEST_SKIP() << "dcmdspfn is not installed (package dcmtk)";
  kvtest::TempDir dir("kv-dspfn-ord-");
  MeasurementFile file;
  file.illumination = 2000;
  file.ambient = 10;
  for (int i = 0; i < 32; ++i) {
    const int level = static_cast<int>(std::lround(i * 255.0 / 31.0));
    const double density = 0.2 + 2.8 * std::pow(1.0 - level / 255.0, 1.3);
    file.steps.push_back(MeasuredStep{level, std::round(density * 1e4) / 1e4});
  }
  for (int order : {2, 3, 4, 6}) {
    SCOPED_TRACE("order " + std::to_string(order));
    file.order = order;
    const std::string path = dir / ("film" + std::to_string(order) + ".txt");
    std::string error;
    ASSERT_TRUE(SaveMeasurementFile(path, file, error)) << error;
    ToolkitCurve toolkit;
    ASSERT_TRUE(RunToolkit(program, path, toolkit, {"+Cf", std::to_string(order)}));
    const CalibrationResult ours = Calibrate(MeasurementInput(file));
    ASSERT_TRUE(ours.ok) << ours.error;
    ASSERT_EQ(ours.smoothingOrder, order);
    ASSERT_FALSE(ours.smoothingConstrained);
    for (int level = 0; level < kCurveTableSize; ++level) {
      EXPECT_NEAR(ours.responseLuminance[level], toolkit.printer[level], 1e-5 * toolkit.printer[level])
          << "level " << level;
    }
  }
}

}  // namespace
}  // namespace lumetra
