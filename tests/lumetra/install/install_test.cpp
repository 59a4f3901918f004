// Curves put to use for a printer of the print server, end to end on real files: lumetra-calibrate
// --install writes the graduation file beside config.cfg and sets the entry's keys through
// Kelvaro's configuration code, with the review of the changed lines and the backup; Kelvaro's
// reader and check find what was written, Lumetra's reader the curve with its comment lines;
// --dry-run and every refusal leave the files as they were.
#include "lumetra/install/printer_install.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro/config/config_text.h"
#include "kelvaro/server/save_guard.h"
#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/calibration_record.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/curve/graduation_file.h"
#include "tests/lumetra/calibration/calibrate_run.h"
#include "tests/lumetra/install/sample_configuration.h"
#include "platform/run_program.h"
#include "tests/support/files.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_dir.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

std::string WriteConfiguration(const kvtest::TempDir& dir) { return kvtest::WriteSampleConfiguration(dir); }

std::string Measurements(const kvtest::TempDir& dir) {
  MeasurementFile file;
  file.steps = {{0, 3.05}, {26, 2.62}, {51, 2.18}, {102, 1.45}, {153, 0.86}, {204, 0.44}, {255, 0.21}};
  std::string error;
  const std::string path = dir / "measurements.txt";
  EXPECT_TRUE(SaveMeasurementFile(path, file, error)) << error;
  return path;
}

sConfiguration ReadBack(const std::string& path) {
  sConfiguration c;
  kelvaro::config::ReadConfigText(c, kvtest::ReadFile(path));
  return c;
}

TEST(Install, TheCurveIsWrittenBesideTheConfigurationAndTheEntryNamesIt) {
  kvtest::TempDir dir("kv-install-");
  const std::string config = WriteConfiguration(dir);
  const std::string before = kvtest::ReadFile(config);
  const std::string measurements = Measurements(dir);
  const kvtest::ProgramRun run = kvtest::RunCalibrate(
      dir, {measurements, "--install", config, "--printer", "FILMPRINT1", "--note", "film batch 4711", "--measured",
            "2026-03-02 08:50"});
  ASSERT_EQ(run.status, 0) << run.output;

  // The review: the file, then the configuration's changed lines in Kelvaro's form.
  const std::string grd = dir / "FILMPRINT1-gray.grd";
  EXPECT_NE(run.output.find("The gray curve of FILMPRINT1 is written to " + grd + ".\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("[[[PRINTER]]] [[SETTINGS]] [Printer-1]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(": UseGrayGraduation = NO\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(": UseGrayGraduation = YES\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(": GrayGraduationFile = " + grd + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2 lines removed, 2 lines added."), std::string::npos) << run.output;
  // Then what was done: the file, the save with its backup.
  EXPECT_NE(run.output.find("Wrote " + grd + "\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Old configuration:\t" + dir / "config.bak"), std::string::npos) << run.output;

  // The backup holds the older bytes; Kelvaro's reader finds the entry's keys set, the other
  // entry and everything else as it was.
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), before);
  const sConfiguration after = ReadBack(config);
  ASSERT_EQ(after.Printers.GetCount(), 2);
  const sPrinter& p = after.Printers.GetAt(0);
  EXPECT_TRUE(p.UseGrayGraduation);
  EXPECT_EQ(p.GrayGraduationFile, grd);
  EXPECT_FALSE(p.UseColorGraduation || p.UseRedGraduation || p.UseGreenGraduation || p.UseBlueGraduation);
  EXPECT_FALSE(after.Printers.GetAt(1).UseGrayGraduation);
  sConfiguration expected = ReadBack(dir / "config.bak");
  sPrinter changed = expected.Printers.GetAt(0);
  changed.UseGrayGraduation = true;
  changed.GrayGraduationFile = grd;
  expected.Printers.SetAt(0, changed);
  EXPECT_EQ(kelvaro::config::ConfigFileText(after), kelvaro::config::ConfigFileText(expected));

  // The graduation file: the calibrated curve, which the reader takes as it is, and where it came
  // from in comment lines after the key points.
  MeasurementFile file;
  std::string error;
  ASSERT_TRUE(LoadMeasurementFile(measurements, file, error));
  const CalibrationResult r = Calibrate(MeasurementInput(file));
  const std::string text = kvtest::ReadFile(grd);
  EXPECT_EQ(text.rfind(FormatGraduationText(MakeCalibratedCurve(r)), 0), 0u);
  CCurve loaded;
  ASSERT_TRUE(LoadGraduationFile(loaded, grd));
  EXPECT_EQ(loaded.Table, MakeCalibratedCurve(r).Table);
  EXPECT_EQ(loaded.KeyPoints, r.keyPoints);
  const std::vector<std::string> comments = GraduationComments(text);
  ASSERT_GE(comments.size(), 5u);
  EXPECT_EQ(comments[0].rfind("calibrated ", 0), 0u);
  EXPECT_NE(comments[0].find(" from " + measurements), std::string::npos);
  EXPECT_EQ(comments[1], "measured 2026-03-02 08:50");
  EXPECT_EQ(comments.back(), "note: film batch 4711");
}

TEST(Install, KelvaroChecksTheInstalledFileAsItsOwn) {
  kvtest::TempDir dir("kv-install-");
  const std::string config = WriteConfiguration(dir);
  ASSERT_EQ(kvtest::RunCalibrate(dir, {Measurements(dir), "--install", config, "--printer", "LASER2"}).status, 0);
  // kelvaroctl's check warns of graduation files that do not exist; there is none to warn of.
  const kvtest::ProgramOutput check =
      kvtest::RunForOutput({KV_KELVAROCTL, "--config", config, "check"}, dir / "check.log");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("graduation file"), std::string::npos) << check.output;
  // And a second run replaces the file: the entry names it already, the configuration stays.
  const std::string saved = kvtest::ReadFile(config);
  const kvtest::ProgramRun again =
      kvtest::RunCalibrate(dir, {Measurements(dir), "--install", config, "--printer", "LASER2"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("(the file there is replaced)"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("The printer entry names these files already"), std::string::npos) << again.output;
  EXPECT_EQ(kvtest::ReadFile(config), saved);
  EXPECT_FALSE(fs::exists(dir / "config.bk2"));
}

TEST(Install, ADryRunAndEveryRefusalLeaveTheFiles) {
  kvtest::TempDir dir("kv-install-");
  const std::string config = WriteConfiguration(dir);
  const std::string before = kvtest::ReadFile(config);
  const std::string measurements = Measurements(dir);
  kvtest::WriteFile(dir / "notes.cfg", "these are my notes\nnot a configuration\n");
  kvtest::WriteFile(dir / "empty.cfg", "");

  kvtest::ProgramRun run =
      kvtest::RunCalibrate(dir, {measurements, "--install", config, "--printer", "FILMPRINT1", "--dry-run"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(": UseGrayGraduation = YES\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Nothing was written (--dry-run).\n"), std::string::npos) << run.output;

  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{measurements, "--install", config, "--printer", "filmprint1"}, 1,
       "'" + config + "' has no printer entry filmprint1 (there is FILMPRINT1)"},
      {{measurements, "--install", dir / "notes.cfg", "--printer", "FILMPRINT1"}, 1,
       "does not look like a configuration file"},
      {{measurements, "--install", dir / "empty.cfg", "--printer", "FILMPRINT1"}, 1, "is empty"},
      {{measurements, "--install", dir / "missing.cfg", "--printer", "FILMPRINT1"}, 1, "No such file or directory"},
      {{measurements, "--install", config}, 2, "--install needs --printer AETITLE"},
      {{measurements, "-o", dir / "x.grd", "--printer", "FILMPRINT1"}, 2, "--printer goes with --install CONFIG"},
      {{measurements, "--install", config, "--printer", "FILMPRINT1", "--measured", "soon"}, 2,
       "--measured: \"soon\" is no time"},
  };
  for (const auto& c : cases) {
    run = kvtest::RunCalibrate(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(kvtest::ReadFile(config), before);
  EXPECT_EQ(kvtest::ReadFile(dir / "notes.cfg"), "these are my notes\nnot a configuration\n");
  for (const char* name : {"FILMPRINT1-gray.grd", "filmprint1-gray.grd", "config.bak", "x.grd"}) {
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

TEST(Install, OneSaveAtATime) {
  kvtest::TempDir dir("kv-install-");
  const std::string config = WriteConfiguration(dir);
  const std::string measurements = Measurements(dir);

  // While another program saves the configuration, the curve waits for it, then gives up and
  // writes nothing.
  {
    kelvaro::CSaveLock other;
    ASSERT_TRUE(other.Acquire(config, 0)) << other.Problem();
    const std::string before = kvtest::ReadFile(config);
    const kvtest::ProgramRun run =
        kvtest::RunCalibrate(dir, {measurements, "--install", config, "--printer", "FILMPRINT1", "--wait", "0.2"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("is being saved by process " + std::to_string(::getpid())), std::string::npos)
        << run.output;
    EXPECT_EQ(kvtest::ReadFile(config), before);
    EXPECT_FALSE(fs::exists(dir / "FILMPRINT1-gray.grd"));
  }

  // Two programs putting curves to use for two entries of one file at once: every run that ends
  // with 0 has its change in the file.
  for (int round = 0; round < 4; ++round) {
    std::vector<std::thread> runs;
    int status[2] = {-1, -1};
    for (int which = 0; which < 2; ++which) {
      runs.emplace_back([&, which] {
        status[which] = platform::RunProgram({LUMETRA_CALIBRATE, measurements, "--install", config, "--printer",
                                              which ? "LASER2" : "FILMPRINT1", "--note", "round " + std::to_string(round)},
                                             dir / (std::to_string(which) + ".log"));
      });
    }
    for (std::thread& t : runs) t.join();
    EXPECT_EQ(status[0], 0) << kvtest::ReadFile(dir / "0.log");
    EXPECT_EQ(status[1], 0) << kvtest::ReadFile(dir / "1.log");
    const sConfiguration after = ReadBack(config);
    EXPECT_TRUE(after.Printers.GetAt(0).UseGrayGraduation) << "round " << round;
    EXPECT_TRUE(after.Printers.GetAt(1).UseGrayGraduation) << "round " << round;
    for (const char* name : {"FILMPRINT1-gray.grd", "LASER2-gray.grd"}) {
      const std::vector<std::string> comments = GraduationComments(kvtest::ReadFile(dir / name));
      EXPECT_EQ(comments.back(), "note: round " + std::to_string(round)) << name;
    }
  }
}

TEST(Install, ANewGraduationFileIsReadableAsTheConfigurationIs) {
  kvtest::TempDir dir("kv-install-");
  const std::string config = WriteConfiguration(dir);
  ASSERT_EQ(::chmod(config.c_str(), 0640), 0);
  // A strict umask would leave the new file to its writer alone; it takes the configuration's.
  const mode_t previous = ::umask(077);
  const kvtest::ProgramRun run =
      kvtest::RunCalibrate(dir, {Measurements(dir), "--install", config, "--printer", "FILMPRINT1"});
  ::umask(previous);
  ASSERT_EQ(run.status, 0) << run.output;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "FILMPRINT1-gray.grd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat(config.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the saved configuration keeps its mode too";
}

TEST(Install, TheFileNamesAreMadeOfTheAeTitle) {
  const struct {
    const char* printer;
    int slot;
    const char* name;
  } cases[] = {{"FILMPRINT1", 0, "FILMPRINT1-gray.grd"}, {"WARD 5/A", 2, "WARD_5_A-red.grd"},
               {"..", 4, "printer..-blue.grd"},    {"LASER-2", 1, "LASER-2-color.grd"}};
  for (const auto& c : cases) {
    EXPECT_EQ(GraduationPathFor("/srv/print/config.cfg", c.printer, c.slot), std::string("/srv/print/") + c.name);
  }
}

}  // namespace
}  // namespace lumetra
