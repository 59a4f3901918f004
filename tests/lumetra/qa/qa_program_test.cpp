// lumetra-qa run as a process on a real SQLite file: an acceptance test, a passing and a failing
// constancy test with their exit status and verdicts, list and show (also as JSON), the
// tolerances of a printer, two processes recording at once, bad input; and the PDF report read
// back with pdftotext, its first page rendered with pdftoppm for looking at.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lumetra/calibration/measurement_file.h"
#include "lumetra/qa/qa_database.h"
#include "platform/run_program.h"
#include "tests/lumetra/calibration/simulated_printer.h"
#include "tests/support/files.h"
#include "tests/support/program_output.h"
#include "tests/support/find_program.h"
#include "tests/support/temp_dir.h"

namespace lumetra::qa {
namespace {

// Runs the built lumetra-qa through Qa, which puts the test's own database in front of the
// arguments and returns the exit status with the printed text. Nothing but the database file
// carries over from one run to the next, so record numbers follow the order of the calls. The
// status is 0 for success, 1 for a constancy test that was stored but failed, and 2 for a command
// that was refused. Tests with constancy records store an acceptance test first, as the baseline.
const std::vector<int> kLevels(kConformanceLevels.begin(), kConformanceLevels.end());

// The exit status and what lumetra-qa printed (standard output and standard error).
struct QaRun {
  int status = -1;
  std::string out;
};

// GoogleTest builds a new fixture for each test, so each starts with its own folder and no
// database; the first record command makes it. The zone set in SetUp reaches lumetra-qa because
// child processes inherit the environment.
class QaProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Local times in the output are UTC, whatever the machine's zone.
    setenv("TZ", "UTC", 1);
    // The space in the name is deliberate use of a legal path: arguments travel as a list, so it
    // must arrive whole.
    db_ = dir_ / "site qa.sqlite";
  }

  QaRun Qa(std::vector<std::string> args) {
    // args was passed by value, so putting the program and the database in front does not touch
    // the caller's list. Commands that need another database cannot go through here and build
    // their own list.
    args.insert(args.begin(), {LUMETRA_QA, "--db", db_});
    const kvtest::ProgramOutput run = kvtest::RunForOutput(args, dir_ / "run.log");
    return QaRun{run.status, run.output};
  }

  // A measurement file of the printer at the 32 P-values: on the standard from Dmax 3.0 to Dmin
  // 0.2, all densities shifted by shift, read to 0.001 with a little noise.
  std::string Measurements(const std::string& name, double shift, std::uint32_t seed = 1) {
    MeasurementFile file;
    file.illumination = 2000;
    file.ambient = 10;
    file.steps = simprinter::Measure(simprinter::OnTheStandard(3.0, 0.2), kLevels, 0.002, seed, true);
    // Shifted after measuring, so the file holds the noise and the shift together, and a deviation
    // read from it is near the shift but not equal to it.
    for (MeasuredStep& s : file.steps) s.density += shift;
    const std::string path = dir_ / name;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. The
    // path is returned even after a failure.
    EXPECT_TRUE(SaveMeasurementFile(path, file, error)) << error;
    return path;
  }

  kvtest::TempDir dir_{"kv-qa-program-"};
  std::string db_;
};

TEST_F(QaProgram, AcceptanceAndConstancyTestsWithTheirVerdicts) {
  // The path is kept because the record must name it as its source, which the JSON list is checked
  // for further down.
  const std::string accepted = Measurements("acceptance.txt", 0.0);
  QaRun r = Qa({"record", "--printer", "FILMPRINT1", "--kind", "acceptance", accepted, "--measured", "2026-01-05 08:00",
              "--note", "installed, film batch 4711"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Record 1: acceptance test of FILMPRINT1, measured 2026-01-05 08:00\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Conformance: conforms (31 intervals, 0 outside \u00B120 %"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nPassed.\n"), std::string::npos) << r.out;

  r = Qa({"record", "--printer", "FILMPRINT1", "--kind", "constancy", Measurements("week 1.txt", 0.02, 2), "--measured",
          "2026-01-12 08:00"});
  // A shift of 0.02 lies within the 0.05 allowed on the lightest step, so the status is 0.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  Baseline: record 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  lightest step (level 255):"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("within \u00B10.05"), std::string::npos) << r.out;

  r = Qa({"record", "--printer", "FILMPRINT1", "--kind", "constancy", Measurements("week 2.txt", 0.08, 3), "--measured",
          "2026-01-19 08:00", "--json"});
  // The test failed, yet it was stored and has an id. Scripts can thus tell a printer out of
  // tolerance, 1, from a command that did not work, 2.
  EXPECT_EQ(r.status, 1) << r.out;
  const nlohmann::json failed = nlohmann::json::parse(r.out);
  EXPECT_EQ(failed.at("id"), 3);
  EXPECT_EQ(failed.at("passed"), false);
  EXPECT_EQ(failed.at("kind"), "constancy");
  // The time was typed as local time; with the zone set to UTC it is the same in the record.
  EXPECT_EQ(failed.at("measured_at"), "2026-01-19T08:00:00Z");
  const nlohmann::json& checks = failed.at("verdicts").at("checks");
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].at("name"), "light");
  EXPECT_EQ(checks[0].at("within"), false);
  // Both measurements carry noise of their own, so the deviation is 0.08 only to within a margin.
  EXPECT_NEAR(checks[0].at("deviation").get<double>(), 0.08, 0.01);
  EXPECT_EQ(failed.at("verdicts").at("baseline"), 1);

  // list: oldest first, with the verdicts in words; as JSON with every field.
  r = Qa({"list", "--printer", "FILMPRINT1"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("FILMPRINT1: 3 records\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     1  2026-01-05 08:00  acceptance  pass: conforms"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("     2  2026-01-12 08:00  constancy   pass: conforms"), std::string::npos) << r.out;
  // The text stops after the first decimal because noise may turn 0.08 into 0.07 or 0.09.
  EXPECT_NE(r.out.find("     3  2026-01-19 08:00  constancy   FAIL: light +0.0"), std::string::npos) << r.out;
  r = Qa({"list", "--printer", "FILMPRINT1", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  const nlohmann::json list = nlohmann::json::parse(r.out);
  EXPECT_EQ(list.at("printer"), "FILMPRINT1");
  ASSERT_EQ(list.at("records").size(), 3u);
  EXPECT_EQ(list.at("records")[0].at("note"), "installed, film batch 4711");
  EXPECT_EQ(list.at("records")[0].at("source"), accepted);
  // The record printed by list must equal, field by field, what record printed when storing it, so
  // a change to one JSON form has to reach the other.
  EXPECT_EQ(list.at("records")[2], failed);

  // show: one record with its densities.
  r = Qa({"show", "1"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  Note: installed, film batch 4711\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Light box L0 2000 cd/m2, ambient La 10 cd/m2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n    255 0.2"), std::string::npos) << r.out;
  r = Qa({"show", "3", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out).at("densities").size(), 32u);
  r = Qa({"show", "4"});
  EXPECT_EQ(r.status, 2);
  // The whole output is compared, so nothing else may be printed beside the message.
  EXPECT_EQ(r.out, "lumetra-qa: " + db_ + " holds no record 4\n");

  // Without --printer: every printer.
  r = Qa({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("FILMPRINT1: 3 records\n", 0), 0u) << r.out;
}

TEST_F(QaProgram, APrintersTolerancesAreSetAndUsed) {
  ASSERT_EQ(Qa({"record", "--printer", "LASER", "--kind", "acceptance", Measurements("a.txt", 0.0)}).status, 0);
  // The conformance tolerance is typed in percent and kept as a fraction: 25 becomes 0.25 in the
  // JSON. Options not given keep their value, here 0.15 for the mid step and the low level chosen
  // from the baseline.
  QaRun r = Qa({"tolerances", "--printer", "LASER", "--light", "0.1", "--conformance", "25", "--mid-level", "132",
              "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  const nlohmann::json t = nlohmann::json::parse(r.out);
  EXPECT_DOUBLE_EQ(t.at("light").get<double>(), 0.1);
  EXPECT_DOUBLE_EQ(t.at("mid").get<double>(), 0.15);
  EXPECT_DOUBLE_EQ(t.at("conformance").get<double>(), 0.25);
  EXPECT_EQ(t.at("mid_level"), 132);
  EXPECT_EQ(t.at("low_level"), "auto");
  // With no tolerance named, the command just prints those in force. This text shows the
  // conformance in percent again.
  r = Qa({"tolerances", "--printer", "LASER"});
  EXPECT_EQ(r.out, "LASER: lightest step \u00B10.1 (from the baseline), mid-density step \u00B10.15 (level 132),\n"
                   "  density difference \u00B10.15 (high from the baseline, low from the baseline), conformance "
                   "\u00B125 %\n");
  // 0.08 on the lightest step now passes.
  r = Qa({"record", "--printer", "LASER", "--kind", "constancy", Measurements("c.txt", 0.08, 2), "--json"});
  // The same shift of 0.08 gave status 1 under the defaults in the test above; the limit here is
  // 0.1.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out).at("verdicts").at("checks")[1].at("level"), 132);
  r = Qa({"tolerances", "--printer", "LASER", "--mid-level", "auto", "--light", "0"});
  // One bad value is enough to refuse the command, even with a valid option beside it.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("the tolerance of the lightest step must be a number above 0"), std::string::npos) << r.out;
}

TEST_F(QaProgram, TwoProcessesRecordAtOnce) {
  ASSERT_EQ(Qa({"record", "--printer", "P1", "--kind", "acceptance", Measurements("a1.txt", 0.0)}).status, 0);
  ASSERT_EQ(Qa({"record", "--printer", "P2", "--kind", "acceptance", Measurements("a2.txt", 0.0)}).status, 0);
  // The measurement files are written before the threads start, so the recorders only read them.
  const std::string m1 = Measurements("c1.txt", 0.01, 5);
  const std::string m2 = Measurements("c2.txt", 0.02, 6);
  constexpr int kRounds = 15;
  // Each thread adds to its own vector, so no lock is needed, and the vectors are read only after
  // both threads have been joined.
  std::vector<int> statuses[2];
  auto recorder = [&](int which) {
    for (int i = 0; i < kRounds; ++i) {
      // A log for each recorder and round, since two processes running at once must not write to
      // the same one. This is also why the threads do not use Qa, which has a single log name.
      const std::string log = dir_ / ("log" + std::to_string(which) + "-" + std::to_string(i));
      std::vector<std::string> args = {LUMETRA_QA, "--db", db_, "record", "--printer", which ? "P2" : "P1",
                                       "--kind", "constancy", which ? m2 : m1, "--note", "round " + std::to_string(i)};
      // Collected here and checked after the joins. A process that met a locked database and gave
      // up would show as a status other than 0.
      statuses[which].push_back(platform::RunProgram(args, log));
    }
  };
  std::thread a(recorder, 0);
  std::thread b(recorder, 1);
  a.join();
  b.join();
  for (int which : {0, 1}) {
    for (int s : statuses[which]) EXPECT_EQ(s, 0) << "recorder " << which;
  }
  std::string error;
  std::unique_ptr<Database> db = Database::Open(db_, false, error);
  ASSERT_TRUE(db) << error;
  std::set<int64_t> ids;
  for (const char* printer : {"P1", "P2"}) {
    std::vector<Record> records;
    ASSERT_TRUE(db->Records(printer, records, error)) << error;
    // One acceptance test and 15 constancy tests make 16 records for each printer.
    ASSERT_EQ(records.size(), 1u + kRounds) << printer;
    std::set<std::string> notes;
    for (const Record& r : records) {
      ids.insert(r.id);
      EXPECT_EQ(r.steps.size(), 32u);
      if (r.kind == eKind::Constancy) notes.insert(r.note);
    }
    // The notes "round 0" to "round 14" differ, so 15 distinct ones show that no round was lost or
    // stored twice in place of another.
    EXPECT_EQ(notes.size(), static_cast<size_t>(kRounds)) << printer;
  }
  // The ids are collected over both printers: 32 distinct ones show that the two processes never
  // shared a number.
  EXPECT_EQ(ids.size(), 2u * (1 + kRounds));
}

TEST_F(QaProgram, BadInputIsRefusedAndStoresNothing) {
  // Gives P1 a baseline, so the P1 cases below fail for their own fault and not for want of an
  // acceptance test. P2 has none, which is what its case is about.
  ASSERT_EQ(Qa({"record", "--printer", "P1", "--kind", "acceptance", Measurements("a.txt", 0.0)}).status, 0);
  const std::string good = Measurements("c.txt", 0.0, 3);
  const std::string missingLevel = dir_ / "partial.txt";
  // Level 255 is left out. It is the lightest step of the baseline and therefore tracked, so a
  // file that reads well is still refused when it is judged.
  kvtest::WriteFile(missingLevel, "max 255\n0 3.0\n128 1.0\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"record", "--kind", "constancy", good}, "record: --printer AETITLE is needed"},
      {{"record", "--printer", "P1", good}, "record: --kind acceptance or --kind constancy is needed"},
      {{"record", "--printer", "P1", "--kind", "weekly", good}, "--kind acceptance or --kind constancy is needed"},
      {{"record", "--printer", "BACK\\SLASH", "--kind", "constancy", good}, "printable ASCII characters other than"},
      {{"record", "--printer", "P1", "--kind", "constancy"}, "record: one measurement file is needed"},
      {{"record", "--printer", "P1", "--kind", "constancy", good, "--measured", "yesterday"}, "is no time of the form"},
      {{"record", "--printer", "P1", "--kind", "constancy", good, "--measured", "2999-01-01"}, "lies in the future"},
      {{"record", "--printer", "P1", "--kind", "constancy", good, "--note", "bell\a"}, "the note holds a control character"},
      {{"record", "--printer", "P1", "--kind", "constancy", dir_ / "none.txt"}, "none.txt: cannot be opened"},
      {{"record", "--printer", "P1", "--kind", "constancy", missingLevel}, "a step tracked against the baseline, is not measured"},
      {{"record", "--printer", "P2", "--kind", "constancy", good}, "there is no acceptance test that passed"},
      {{"record", "--printer", "P1", "--kind", "constancy", good, "--colour"}, "record: unknown option --colour"},
      {{"erase", "1"}, "unknown command \"erase\""},
      {{"show", "one"}, "show: one record number (ID) is needed"},
  };
  for (const auto& c : cases) {
    const QaRun r = Qa(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    // A part of the message is enough, as the output also holds the program's name and, in places,
    // paths.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  std::string error;
  std::unique_ptr<Database> db = Database::Open(db_, false, error);
  std::vector<Record> records;
  // db is tested before it is used, so a database that did not open fails the test with its
  // message instead of crashing it.
  ASSERT_TRUE(db && db->Records("P1", records, error)) << error;
  EXPECT_EQ(records.size(), 1u);

  // A folder or a pipe is no database, whatever the command.
  std::filesystem::create_directory(dir_ / "folder.sqlite");
  // A named pipe without a writer: a plain open for reading would wait on it without end.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.sqlite").c_str(), 0644), 0);
  for (const std::string name : {"folder.sqlite", "pipe.sqlite"}) {
    for (const std::string command : {"list", "record"}) {
      // timeout ends a run that hangs after 10 seconds, with a status other than 2, so the test
      // fails instead of standing still.
      std::vector<std::string> args = {"timeout", "10", LUMETRA_QA, "--db", dir_ / name, command};
      // record may make a database where list may not, so both ways of opening have to notice the
      // folder and the pipe.
      if (command == "record") args.insert(args.end(), {"--printer", "P1", "--kind", "acceptance", good});
      const kvtest::ProgramOutput run = kvtest::RunForOutput(args, dir_ / "run.log");
      EXPECT_EQ(run.status, 2) << name << " " << command << ": " << run.output;
      EXPECT_NE(run.output.find(dir_ / name + (name == "folder.sqlite" ? " is a folder, not a database file"
                                                                        : " is no file (a device, a pipe or a socket)")),
                std::string::npos)
          << run.output;
    }
  }

  // Commands that only read do not make a database.
  const std::string other = dir_ / "nothing.sqlite";
  const std::vector<std::string> reads[] = {{"--db", other, "list"}, {"--db", other, "show", "1"},
                                            {"--db", other, "report", "--printer", "P1", "-o", dir_ / "r.pdf"}};
  // Copied in each round, because the program's name is inserted in front and the table is
  // constant.
  for (std::vector<std::string> args : reads) {
    args.insert(args.begin(), LUMETRA_QA);
    EXPECT_EQ(platform::RunProgram(args, dir_ / "run.log"), 2);
    // Checked after each command, so the one that made a file by mistake is the one that fails.
    EXPECT_FALSE(std::filesystem::exists(other));
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "r.pdf"));
}

// The database on a tmpfs of the test's own (a mount namespace: needs root): on a full disk a
// new database is not made and an existing one keeps every byte; on a read-only file system a
// database that another program left in the middle of a change (its journal beside it) is named
// as such, not as one that can be read.
TEST_F(QaProgram, AFullOrReadOnlyFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs in a new mount namespace needs root";
  // Being root is not enough in many containers, so a harmless command tries it out first. Without
  // the right the test is skipped, not failed.
  if (platform::RunProgram({"/usr/bin/unshare", "-m", "--propagation", "private", "true"}, dir_ / "probe.log") != 0) {
    GTEST_SKIP() << "unshare -m is not permitted here (no mount namespaces)";
  }
  const std::string measured = Measurements("a.txt", 0.0);
  ASSERT_EQ(Qa({"record", "--printer", "P1", "--kind", "acceptance", measured}).status, 0);
  // A change left unfinished: a copy of the database and its journal taken in the middle of a
  // transaction that had written pages to the file.
  const std::string unfinished = dir_ / "unfinished";
  std::filesystem::create_directory(unfinished);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    // With room for a single page in the cache, SQLite has to write changed pages to the file
    // before the commit, and it saves the old pages in the journal first. With the usual cache the
    // changes could stay in memory and the copied file would look untouched.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN; DELETE FROM densities;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Both copies must be taken while the transaction is open. The rollback below restores the
    // file and ends the journal's use, after which there would be no unfinished change to copy.
    std::filesystem::copy_file(db_, unfinished + "/qa.sqlite");
    std::filesystem::copy_file(db_ + "-journal", unfinished + "/qa.sqlite-journal");
    // Brings the original back to its stored state, because the script copies it to the tmpfs and
    // later compares the two byte for byte.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string mount = dir_ / "mnt";
  std::filesystem::create_directory(mount);
  // Lies outside the tmpfs, which is full and then read-only while the script runs, and which is
  // gone when the script ends.
  const std::string out = dir_ / "out";
  std::filesystem::create_directory(out);
  // $1 the mount point, $2 lumetra-qa, $3 the output folder, $4 the measurement file, $5 the
  // database, $6 the unfinished copy.
  const std::string script =
      "export LC_ALL=C; mount -t tmpfs -o size=256k kvqa \"$1\" || exit 1; cp \"$5\" \"$1/old.sqlite\"; "
      "dd if=/dev/zero of=\"$1/fill\" bs=4k 2>/dev/null; "
      "\"$2\" --db \"$1/new.sqlite\" record --printer P1 --kind acceptance \"$4\" >\"$3/new.out\" 2>&1; echo $? >\"$3/new.status\"; "
      "\"$2\" --db \"$1/old.sqlite\" record --printer P1 --kind acceptance \"$4\" >\"$3/old.out\" 2>&1; echo $? >\"$3/old.status\"; "
      "cmp -s \"$5\" \"$1/old.sqlite\" && echo same >\"$3/old.cmp\"; "
      "rm \"$1/fill\"; cp \"$6\"/* \"$1/\"; mount -o remount,ro \"$1\"; "
      "\"$2\" --db \"$1/qa.sqlite\" list >\"$3/ro.out\" 2>&1; echo $? >\"$3/ro.status\"; "
      "ls -A \"$1\" | tr '\\n' ' ' >\"$3/names\"";
  // The word sh after the script becomes $0, so the mount point is $1 and the rest follow in
  // order. The mount is seen in this namespace alone and vanishes with its last process, so there
  // is nothing to unmount. In the script dd writes until the disk is full, and its error is
  // expected.
  const int shell = platform::RunProgram({"/usr/bin/unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh",
                                          mount, LUMETRA_QA, out, measured, db_, unfinished},
                                         dir_ / "shell.log");
  // Says merely that the mount worked and the script reached its end. The status of each
  // lumetra-qa run was written to a file of its own and is checked below.
  ASSERT_EQ(shell, 0) << kvtest::ReadFile(dir_ / "shell.log");
  const auto read = [&out](const std::string& name) { return kvtest::ReadFile(out + "/" + name); };
  EXPECT_EQ(read("new.status"), "2\n");
  EXPECT_NE(read("new.out").find("new.sqlite"), std::string::npos) << read("new.out");
  EXPECT_NE(read("new.out").find("disk is full"), std::string::npos) << read("new.out");
  EXPECT_EQ(read("old.status"), "2\n");
  EXPECT_NE(read("old.out").find("disk is full"), std::string::npos) << read("old.out");
  // cmp writes this word only if the two files are equal, so a missing or empty file means that
  // the failed command changed the database.
  EXPECT_EQ(read("old.cmp"), "same\n");
  EXPECT_EQ(read("ro.status"), "2\n");
  EXPECT_NE(read("ro.out").find("qa.sqlite holds a change another program did not finish"), std::string::npos)
      << read("ro.out");
  // ls sorts by bytes under LC_ALL=C, so the order is fixed. The list also shows that the refused
  // record left no journal beside old.sqlite, and that the unfinished change still has its own.
  EXPECT_EQ(read("names"), "old.sqlite qa.sqlite qa.sqlite-journal ") << "a failed new database was left behind";
}

TEST_F(QaProgram, TheReportReadsBackWithPrinterDatesAndVerdicts) {
#ifndef KV_QA_PDF_REPORT
  GTEST_SKIP() << "lumetra-qa is built without the PDF report here (no user interface)";
#else
  const std::string pdftotext = kvtest::FindProgram("pdftotext");
  if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (package poppler-utils)";
  ASSERT_EQ(Qa({"record", "--printer", "FILMPRINT1", "--kind", "acceptance", Measurements("a.txt", 0.0), "--measured",
                "2026-01-05 08:00", "--note", "installed"})
                .status,
            0);
  // One value, 0.07, lies beyond the 0.05 allowed on the lightest step, so one of the six tests
  // fails. The 0.04 comes close and still passes.
  const double shifts[] = {0.01, 0.03, -0.01, 0.04, 0.07, 0.02};
  for (int week = 0; week < 6; ++week) {
    char when[32];
    // Every third day from the 12th: the last is 12 + 15 = 27, the end of the period the report
    // must name, and the failing one is 12 + 12 = 24.
    std::snprintf(when, sizeof when, "2026-01-%02d 08:00", 12 + 3 * week);
    // The status is not checked, because the week with 0.07 rightly ends with 1.
    Qa({"record", "--printer", "FILMPRINT1", "--kind", "constancy",
        Measurements("w" + std::to_string(week) + ".txt", shifts[week], 10 + week), "--measured", when});
  }
  const std::string pdf = dir_ / "FILMPRINT1 report.pdf";
  // No display is needed: the report is drawn offscreen.
  std::vector<std::string> args = {LUMETRA_QA, "--db", db_, "report", "--printer", "FILMPRINT1", "-o", pdf};
  // QT_QPA_PLATFORM goes too, so that a setting on the test machine cannot stand in for what the
  // program has to choose by itself.
  const std::vector<std::string> environment = platform::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  ASSERT_EQ(platform::RunProgram(args, dir_ / "report.log", &environment), 0) << kvtest::ReadFile(dir_ / "report.log");
  // (Under the sanitizers their own summary may follow.)
  EXPECT_EQ(kvtest::ReadFile(dir_ / "report.log").rfind("Wrote " + pdf + " (7 records of FILMPRINT1)\n", 0), 0u);
  EXPECT_EQ(kvtest::ReadFile(pdf).rfind("%PDF-", 0), 0u);

  const std::string text = dir_ / "report.txt";
  // -layout keeps the words of a table row on one line, so the text can be searched as it looks on
  // the page.
  ASSERT_EQ(platform::RunProgram({pdftotext, "-layout", pdf, text}, dir_ / "pdftotext.log"), 0);
  const std::string words = kvtest::ReadFile(text);
  for (const std::string& expected :
       {std::string("Printer quality record: FILMPRINT1"), std::string("7 records from 2026-01-05 to 2026-01-27"),
        std::string("1 acceptance, 6 constancy; 1 failed"), std::string("Baseline: record 1, the acceptance test of 2026-01-05 08:00"),
        std::string("Tracked densities over time"), std::string("2026-01-05 08:00"), std::string("2026-01-24 08:00"),
        std::string("Note: installed")}) {
    EXPECT_NE(words.find(expected), std::string::npos) << expected << "\n" << words;
  }
  // Each record's row: the failing one (0.07 on the lightest step) in its place.
  size_t rows = 0;
  // Moves one character on after each find, or the search would return the same place for ever.
  for (size_t at = 0; (at = words.find("constancy", at)) != std::string::npos; ++at) ++rows;
  // At least six and not exactly six, since the word also stands in the summary line, "6
  // constancy".
  EXPECT_GE(rows, 6u);
  EXPECT_NE(words.find("FAIL"), std::string::npos);
  EXPECT_NE(words.find("+0.07"), std::string::npos) << words;

  // The first page as a picture, for looking at (build folder: qa_report_page1.png).
  const std::string pdftoppm = kvtest::FindProgram("pdftoppm");
  // The picture is an extra: without pdftoppm the test still passes on the text alone.
  if (!pdftoppm.empty()) {
    // Written to the working folder, not to the temporary one, so that it is still there after the
    // test. pdftoppm adds .png to the name, and -singlefile keeps it from adding a page number.
    EXPECT_EQ(platform::RunProgram({pdftoppm, "-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf,
                                    (std::filesystem::current_path() / "qa_report_page1").string()},
                                   dir_ / "pdftoppm.log"),
              0);
  }
#endif
}

}  // namespace
}  // namespace lumetra::qa
