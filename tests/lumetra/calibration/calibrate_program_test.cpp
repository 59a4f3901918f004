// lumetra-calibrate run as a process: a good file, each kind of bad input, an existing output
// file that is replaced only on success, and (under strace) the output on disk, data and name,
// before the program says it wrote it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/calibration_record.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/curve/graduation_file.h"
#include "platform/run_program.h"
#include "tests/lumetra/calibration/calibrate_run.h"
#include "tests/support/files.h"
#include "tests/support/strace_log.h"
#include "tests/support/temp_dir.h"

namespace {

using kvtest::ProgramRun;
using kvtest::RunCalibrate;

// Counts the entries of folder, subfolders included, but not run.log, where RunCalibrate sends the
// program's output. A test compares the count with the files it expects, so a leftover temporary
// file shows whatever its name is.
size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != "run.log") ++n;
  }
  return n;
}

TEST(LumetraCalibrate, WritesTheGraduationFileAndTheReport) {
  kvtest::TempDir dir("kv-calibrate-");
  // The space in the name must survive the argument list, the file's creation and the "Wrote"
  // line.
  const std::string out = dir / "gray curve.grd";
  const ProgramRun run = RunCalibrate(dir, {kvtest::DataPath("linear.meas"), "-o", out});
  ASSERT_EQ(run.status, 0) << run.output;

  // The file holds the calibrated table and key points of the library.
  lumetra::MeasurementFile file;
  std::string error;
  ASSERT_TRUE(lumetra::LoadMeasurementFile(kvtest::DataPath("linear.meas"), file, error));
  // The expected curve is computed here by the library from the same input rather than stored, so
  // this test checks what the program writes and not the calibration's numbers.
  const lumetra::CalibrationResult r = lumetra::Calibrate(lumetra::MeasurementInput(file));
  ASSERT_TRUE(r.ok);
  // The calibrated curve, then where it came from in comment lines (see provenance_test.cpp).
  const std::string written = kvtest::ReadFile(out);
  const std::string curveText = FormatGraduationText(lumetra::MakeCalibratedCurve(r));
  // If the file is shorter than the curve text, substr gives what there is and the comparison
  // fails instead of throwing.
  EXPECT_EQ(written.substr(0, curveText.size()), curveText);
  const std::vector<std::string> comments = lumetra::GraduationComments(written);
  ASSERT_EQ(comments.size(), 4u) << written;
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means
  // "starts with".
  EXPECT_EQ(comments[0].rfind("calibrated ", 0), 0u);
  EXPECT_NE(comments[0].find(" from " + kvtest::DataPath("linear.meas")), std::string::npos);
  CCurve curve;
  ASSERT_TRUE(LoadGraduationFile(curve, out));
  // The curve's y runs against the output level: y = 255 - output, so output 0 is stored as 255.
  // Subtracting from 255 again gives the level that the table holds.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(255 - curve.Table[static_cast<size_t>(i)].y, r.table[i]);
  EXPECT_EQ(curve.KeyPoints, r.keyPoints);

  EXPECT_NE(run.output.find("Measurements: " + kvtest::DataPath("linear.meas") + " (13 levels from 0 to 255)"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Light box L0 2000 cd/m2, ambient La 10 cd/m2"), std::string::npos);
  EXPECT_NE(run.output.find(lumetra::FormatCalibrationReport(r)), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Wrote " + out), std::string::npos);
  EXPECT_EQ(run.output.find("warning"), std::string::npos);
  // Just the graduation file, as run.log is not counted; a temporary file left behind would make
  // it 2.
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(LumetraCalibrate, OptionsOverrideTheFile) {
  kvtest::TempDir dir("kv-calibrate-");
  const std::string out = dir / "out.grd";
  // Option values are given in both spellings, as the next argument and after "=", and both must
  // reach the calculation.
  const ProgramRun run = RunCalibrate(dir, {kvtest::DataPath("noisy.meas"), "-o", out, "--illumination", "2500", "--ambient=5",
                                  "--dmin", "0.3", "--dmax", "2.5"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Light box L0 2500 cd/m2, ambient La 5 cd/m2"), std::string::npos) << run.output;
  // The requests 2.5 and 0.3 lie inside the measured 2.919 to 0.208, so they are used as given and
  // not held to the printer's limits.
  EXPECT_NE(run.output.find("Density:   Dmax 2.500 to Dmin 0.300 (measured 2.919 to 0.208)"), std::string::npos)
      << run.output;
  // The noise is reported on the way.
  EXPECT_NE(run.output.find("lumetra-calibrate: warning: the density rises from 2.141 at level 51 to 2.191 at level 77"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(LumetraCalibrate, PolynomialOrderSmoothsTheResponse) {
  kvtest::TempDir dir("kv-calibrate-");
  const std::string in = dir / "ord.meas";
  const std::string out = dir / "out.grd";
  // Three levels determine a polynomial of order 2 at most, since order 3 has four coefficients.
  // Order 2 then passes exactly through the three points, which is why the residuals below are
  // 0.0000.
  kvtest::WriteFile(in, "max 255\nord 3\n0 3\n128 1.2\n255 0.1\n");
  const ProgramRun run = RunCalibrate(dir, {in, "-o", out});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("lumetra-calibrate: warning: \"ord 3\" is more than 3 measured levels allow: order 2 is "
                            "used\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Response:  least-squares polynomial of order 2; residuals max 0.0000, RMS 0.0000"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(LumetraCalibrate, BadInputWritesNothing) {
  struct Case {
    const char* what;
    const char* content;  // of the measurement file
    const char* message;  // after "lumetra-calibrate: FILE: "
  };
  const Case cases[] = {
      {"no pairs", "# empty\nmax 255\n", "line 2: the file ends without a pair of level and density"},
      {"level outside", "max 255\n0 3\n300 0.1\n", "line 3: the level \"300\" lies outside 0..255"},
      {"density no number", "max 255\n0 3\n255 dark\n", "line 3: the density \"dark\" is no number"},
      {"max other than 255", "max 1023\n0 3\n1023 0.1\n", "line 1: \"max\" must be 255, not \"1023\""},
      {"one level", "max 255\n100 1\n100 1.1\n", "line 3: only level 100 is measured; at least two different levels are needed"},
      {"density rising", "max 255\n0 0.1\n255 3\n",
       "the density does not fall from level 0 (0.100) to level 255 (3.000): level 0 must print darkest"},
  };
  // Each case gets its own folder, so that the file count at the end covers this run alone.
  for (const Case& c : cases) {
    kvtest::TempDir dir("kv-calibrate-");
    const std::string in = dir / "bad.meas";
    const std::string out = dir / "out.grd";
    kvtest::WriteFile(in, c.content);
    const ProgramRun run = RunCalibrate(dir, {in, "-o", out});
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.output;
    // The whole output is compared: one message and nothing else, neither a usage text nor a
    // report.
    EXPECT_EQ(run.output, "lumetra-calibrate: " + in + ": " + c.message + "\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    // The one file is bad.meas itself.
    EXPECT_EQ(FilesIn(dir.path()), 1u) << c.what;
  }
}

// Mistakes in the arguments exit with 2 and show the usage, while input that is read and then
// refused exits with 1. A script can tell the two apart by the status.
TEST(LumetraCalibrate, UsageErrors) {
  kvtest::TempDir dir("kv-calibrate-");
  const std::string out = dir / "out.grd";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{kvtest::DataPath("linear.meas")}, "no output file given (-o FILE)"},
      {{"-o", out}, "no measurement file given"},
      {{kvtest::DataPath("linear.meas"), "-o", out, "--dmax", "dark"}, "--dmax: \"dark\" is no number"},
      {{kvtest::DataPath("linear.meas"), "-o", out, "--gamma", "2"}, "unknown option --gamma"},
      {{kvtest::DataPath("linear.meas"), "-o", out, "--ambient"}, "--ambient needs a value"},
      {{kvtest::DataPath("linear.meas"), kvtest::DataPath("curved.meas"), "-o", out}, "more than one measurement file given"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunCalibrate(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    // Only the beginning is compared, the message and then "Usage: ", so the rest of the usage
    // text may change without breaking this test.
    EXPECT_EQ(run.output.rfind(std::string("lumetra-calibrate: ") + c.message + "\nUsage: ", 0), 0u) << run.output;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  const ProgramRun help = RunCalibrate(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: lumetra-calibrate MEASUREMENTS -o FILE", 0), 0u) << help.output;

  // A calibration the input allows but the options make impossible.
  const ProgramRun swapped = RunCalibrate(dir, {kvtest::DataPath("linear.meas"), "-o", out, "--dmin", "2", "--dmax", "1"});
  // Both values are proper numbers, so the arguments are accepted and it is the calibration that
  // refuses them: status 1, not 2.
  EXPECT_EQ(swapped.status, 1);
  EXPECT_NE(swapped.output.find("Dmin 2.000 must be below Dmax 1.000"), std::string::npos) << swapped.output;
  EXPECT_FALSE(std::filesystem::exists(out));
  const ProgramRun missing = RunCalibrate(dir, {dir / "missing.meas", "-o", out});
  EXPECT_EQ(missing.status, 1);
  // The / binds tighter than +, so the path is joined before the message is put together.
  EXPECT_EQ(missing.output,
            "lumetra-calibrate: " + dir / "missing.meas" + ": cannot be opened: No such file or directory\n");
}

TEST(LumetraCalibrate, ExistingOutputIsReplacedOnlyOnSuccess) {
  kvtest::TempDir dir("kv-calibrate-");
  const std::string out = dir / "printer.grd";
  const std::string bad = dir / "bad.meas";
  kvtest::WriteFile(out, "previous curve\n");
  // With the common umask of 022 a new file gets 0644. Finding 0604 after the run therefore shows
  // that the mode was carried over from the old file.
  ASSERT_EQ(::chmod(out.c_str(), 0604), 0);
  kvtest::WriteFile(bad, "max 255\n0 3\n128 x\n");

  // The failing run comes first, while the old content is still there to be lost.
  const ProgramRun failed = RunCalibrate(dir, {bad, "-o", out});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(kvtest::ReadFile(out), "previous curve\n");

  const ProgramRun ok = RunCalibrate(dir, {kvtest::DataPath("curved.meas"), "-o", out});
  ASSERT_EQ(ok.status, 0) << ok.output;
  CCurve curve;
  EXPECT_TRUE(LoadGraduationFile(curve, out));
  EXPECT_NE(kvtest::ReadFile(out), "previous curve\n");
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode holds together with the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(FilesIn(dir.path()), 2u);  // bad.meas and printer.grd, no temporary file left
}

TEST(LumetraCalibrate, TheOutputIsOnDiskWithItsNameBeforeItIsReported) {
  kvtest::TempDir dir("kv-calibrate-");
  const std::string probe = dir / "probe.log";
  // Tracing a trivial command first tells a machine where strace cannot work, which skips the
  // test, from a failure of lumetra-calibrate, which must fail it.
  if (platform::RunProgram({"strace", "-qq", "-o", "/dev/null", "true"}, probe) != 0) {
    GTEST_SKIP() << "strace is missing or may not trace here (ptrace refused)";
  }
  // With -y strace shows the resolved path of a descriptor. The folder is resolved as well, or the
  // searches below would miss it where the temporary folder is reached through a symbolic link.
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  const std::string out = folder + "/printer.grd";
  kvtest::WriteFile(out, "previous curve\n");
  const std::string trace = dir / "trace";
  // The leak checker of a sanitizer build cannot work under a tracer: off for the program.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // -y adds the path to each descriptor, -e limits the log to the calls looked for, and -E sets
  // the variable for the traced program only. Options already in ASAN_OPTIONS are kept, with
  // detect_leaks=0 put after them.
  const int status = platform::RunProgram(
      {"strace", "-qq", "-y", "-o", trace, "-e", "trace=openat,write,fsync,fdatasync,rename,renameat,renameat2", "-E",
       std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0", LUMETRA_CALIBRATE,
       kvtest::DataPath("curved.meas"), "-o", out},
      dir / "run.log");
  // strace passes on the exit status of the program it traced, so 0 means that the calibration
  // succeeded.
  ASSERT_EQ(status, 0) << kvtest::ReadFile(dir / "run.log");
  const std::vector<kvtest::TracedCall> calls = kvtest::ReadStraceLog(trace);
  // Written without a name (or under a temporary name) and flushed, renamed over the old file
  // under a temporary name, the folder flushed, and then the report with its "Wrote" line.
  const std::string temporary = folder + "/.printer.grd.";
  // Each search starts from the index that the one before it returned, so that the calls are
  // looked for in the order they must happen in. The comparisons at the end then check that each
  // index is greater than the last.
  const int written = kvtest::FindNewFileCall(calls, 0, {"write"}, folder, temporary);
  const int dataFlushed = kvtest::FindNewFileCall(calls, written, {"fsync", "fdatasync"}, folder, temporary);
  // The temporary name has only its opening quote, because its ending is not known; the final name
  // has both quotes and must match as a whole.
  const int renamed = kvtest::FindCall(calls, dataFlushed, {"rename", "renameat", "renameat2"},
                                       {"\"" + temporary, "\"" + out + "\""});
  // The ">" right after the folder's path keeps the flush of a file inside the folder from
  // matching.
  const int folderFlushed = kvtest::FindCall(calls, renamed, {"fsync"}, {"<" + folder + ">"});
  // This search starts at 0 and not at the folder's flush: a report written too early is then
  // found at its early index and fails the last comparison.
  const int reported = kvtest::FindCall(calls, 0, {"write"}, {"Measurements: "});
  EXPECT_GE(written, 0);
  EXPECT_GT(dataFlushed, written);
  EXPECT_GT(renamed, dataFlushed) << "the new file takes the name once its data are on disk";
  EXPECT_GT(folderFlushed, renamed) << "the folder is flushed after the rename";
  EXPECT_GT(reported, folderFlushed) << "the report comes after the folder is flushed";
  EXPECT_NE(kvtest::ReadFile(dir / "run.log").find("Wrote " + out), std::string::npos);
}

TEST(LumetraCalibrate, UnwritableOutputFailsCleanly) {
  kvtest::TempDir dir("kv-calibrate-");
  const std::string folder = dir / "a folder";
  std::filesystem::create_directory(folder);
  const ProgramRun onFolder = RunCalibrate(dir, {kvtest::DataPath("linear.meas"), "-o", folder});
  EXPECT_EQ(onFolder.status, 1);
  EXPECT_EQ(onFolder.output, "lumetra-calibrate: " + folder + ": not a regular file\n");
  // A temporary file created inside the folder given as the output would show here.
  EXPECT_TRUE(std::filesystem::is_empty(folder));

  const std::string plain = dir / "plain";
  kvtest::WriteFile(plain, "x");
  const ProgramRun underFile = RunCalibrate(dir, {kvtest::DataPath("linear.meas"), "-o", plain + "/out.grd"});
  EXPECT_EQ(underFile.status, 1);
  EXPECT_EQ(underFile.output,
            "lumetra-calibrate: " + plain + "/out.grd: cannot create a file in its folder: Not a directory\n");

  // The effective user decides about access. The two cases above do not depend on permissions and
  // have been checked by now.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string locked = dir / "locked";
  std::filesystem::create_directory(locked);
  kvtest::WriteFile(locked + "/printer.grd", "previous curve\n");
  // Only the folder loses its write permission; the mode of printer.grd is left alone. The
  // expected message thus shows that the program needs a new file beside the old one and does not
  // fall back on writing into the old one.
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const ProgramRun run = RunCalibrate(dir, {kvtest::DataPath("linear.meas"), "-o", locked + "/printer.grd"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "lumetra-calibrate: " + locked + "/printer.grd: cannot create a file in its folder: Permission denied\n");
  EXPECT_EQ(kvtest::ReadFile(locked + "/printer.grd"), "previous curve\n");
}

}  // namespace
