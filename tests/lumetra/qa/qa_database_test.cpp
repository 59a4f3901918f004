// The database on a real SQLite file: records and their verdicts kept and read back, the
// baseline a constancy test is judged against, the printers' tolerances, a database of the first
// schema upgraded with its records intact, and files that are not ours left as they are.
#include "lumetra/qa/qa_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/lumetra/calibration/simulated_printer.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumetra::qa {
namespace {

// Drives Database through its public calls and checks what it did by two routes: reading back
// through the class, and through Query, which opens the same file with plain SQLite. Standard
// makes the densities, Measurement wraps them in a Record, and AddRecord judges that record and
// fills in its id, verdicts and outcome. The order of calls matters: a constancy test needs a
// passed acceptance test of its printer already stored, measured no later than itself. Exec
// prepares files that Database did not make, such as an old schema or another program's tables.
const std::vector<int> kLevels(kConformanceLevels.begin(), kConformanceLevels.end());

std::vector<MeasuredStep> Standard(double shift = 0.0, std::uint32_t seed = 1, simprinter::Viewing v = {}) {
  std::vector<MeasuredStep> steps =
      simprinter::Measure(simprinter::OnTheStandard(3.0, 0.2, v), kLevels, 0.002, seed, true);
  for (MeasuredStep& s : steps) s.density += shift;
  return steps;
}

// The id, the verdicts and the outcome stay unset, because AddRecord supplies them. The source is
// text only and no such file is made: "2026-01-05T08:00:00Z" gives "/site/qa/2026-01-05.txt", from
// its first ten characters.
Record Measurement(eKind kind, const std::string& measuredAt, std::vector<MeasuredStep> steps,
                   const std::string& printer = "PRINTER1") {
  Record r;
  r.printer = printer;
  r.kind = kind;
  r.measuredAt = measuredAt;
  r.steps = std::move(steps);
  r.source = "/site/qa/" + measuredAt.substr(0, 10) + ".txt";
  return r;
}

// One value of a query on the file, read apart from the code under test.
std::string Query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Read-only without the create flag, so a check can neither make a missing file nor change the
  // one it looks at.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // Stays as the result when the statement does not compile or yields no row, so a failed query
  // shows up in the comparison instead of passing for an empty value.
  std::string out = "<error>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(s, 0);
    // SQLite returns a null pointer for an SQL NULL. The text is copied here because the pointer
    // is no longer valid once the statement is finalized.
    out = t ? reinterpret_cast<const char*>(t) : "NULL";
  }
  // The statement goes before the connection: sqlite3_close refuses to close while a statement is
  // still open. Finalizing a null statement, left by a failed prepare, does nothing.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Unlike Query this makes the file when it is missing, and runs all the statements in sql,
// separated by semicolons. The ASSERT on opening leaves the function early, which GoogleTest
// allows only in functions returning void; a caller carries on after that with the failure
// recorded.
void Exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

TEST(QaDatabase, KeepsRecordsWithTheirVerdicts) {
  kvtest::TempDir dir("kv-qa-db-");
  const std::string path = dir / "qa.sqlite";
  std::string error;
  std::unique_ptr<Database> db = Database::Open(path, false, error);
  EXPECT_FALSE(db) << "a missing database is not made unless asked";
  db = Database::Open(path, true, error);
  ASSERT_TRUE(db) << error;
  // OpenedVersion tells the schema version found on opening, not the one the file has now: 0 for a
  // file just made, although user_version in it is already 2.
  EXPECT_EQ(db->OpenedVersion(), 0);
  EXPECT_EQ(Query(path, "PRAGMA user_version"), "2");
  EXPECT_EQ(Query(path, "PRAGMA application_id"), std::to_string(kApplicationId));

  Record acceptance =
      Measurement(eKind::Acceptance, "2026-01-05T08:00:00Z", Standard(0.0, 1, simprinter::Viewing{2500, 8}));
  // The two viewing values below must repeat those given to the simulated printer above, 2500 and
  // 8, since the standard's densities depend on the light box and the ambient light.
  acceptance.note = "new film batch 4711\nlight box checked";
  acceptance.illumination = 2500;
  acceptance.ambient = 8;
  ASSERT_TRUE(db->AddRecord(acceptance, error)) << error;
  EXPECT_TRUE(acceptance.passed);
  Record constancy = Measurement(eKind::Constancy, "2026-02-02T08:00:00Z", Standard(0.09, 2));
  ASSERT_TRUE(db->AddRecord(constancy, error)) << error;
  EXPECT_FALSE(constancy.passed) << "the lightest step is 0.09 denser";
  // Stored last but measured between the other two, and on another printer: it must neither turn
  // up among PRINTER1's records nor serve as their baseline.
  Record other = Measurement(eKind::Acceptance, "2026-01-10T08:00:00Z", Standard(), "PRINTER2");
  ASSERT_TRUE(db->AddRecord(other, error)) << error;

  // Read back from a new connection: everything as stored, in the order measured.
  db.reset();
  db = Database::Open(path, false, error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(db->OpenedVersion(), 2);
  std::vector<Record> records;
  ASSERT_TRUE(db->Records("PRINTER1", records, error)) << error;
  ASSERT_EQ(records.size(), 2u);
  const Record& a = records[0];
  EXPECT_EQ(a.id, acceptance.id);
  EXPECT_EQ(a.kind, eKind::Acceptance);
  EXPECT_EQ(a.measuredAt, "2026-01-05T08:00:00Z");
  // The test cannot know the time of recording, so it checks the length alone:
  // "2026-01-05T08:00:00Z" has 20 characters.
  EXPECT_EQ(a.recordedAt.size(), 20u);
  EXPECT_EQ(a.note, acceptance.note);
  EXPECT_EQ(a.source, "/site/qa/2026-01-05.txt");
  EXPECT_DOUBLE_EQ(a.illumination, 2500);
  EXPECT_DOUBLE_EQ(a.ambient, 8);
  ASSERT_EQ(a.steps.size(), 32u);
  for (size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(a.steps[i].level, acceptance.steps[i].level);
    EXPECT_DOUBLE_EQ(a.steps[i].density, acceptance.steps[i].density);
  }
  ASSERT_TRUE(a.verdicts);
  // Comparing the JSON forms covers all the fields they hold at once, without naming them here.
  EXPECT_EQ(VerdictsJson(*a.verdicts), VerdictsJson(*acceptance.verdicts));
  const Record& c = records[1];
  ASSERT_TRUE(c.verdicts);
  EXPECT_EQ(c.verdicts->baselineId, acceptance.id);
  EXPECT_FALSE(c.verdicts->checks[0].within);
  EXPECT_FALSE(c.passed);

  Record found;
  ASSERT_TRUE(db->Find(other.id, found, error)) << error;
  EXPECT_EQ(found.printer, "PRINTER2");
  // Three records were stored, so 99 is not among the ids. Find reports this as a failure with a
  // message, not as an empty record.
  EXPECT_FALSE(db->Find(99, found, error));
  EXPECT_EQ(error, path + " holds no record 99");
  std::vector<std::string> printers;
  ASSERT_TRUE(db->Printers(printers, error));
  EXPECT_EQ(printers, (std::vector<std::string>{"PRINTER1", "PRINTER2"}));
  // Three records of 32 steps make 96 rows, counted over both printers.
  EXPECT_EQ(Query(path, "SELECT count(*) FROM densities"), "96");
}

TEST(QaDatabase, TheBaselineIsTheLatestPassedAcceptanceMeasuredBefore) {
  kvtest::TempDir dir("kv-qa-db-");
  std::string error;
  std::unique_ptr<Database> db = Database::Open(dir / "qa.sqlite", true, error);
  ASSERT_TRUE(db) << error;
  Record first = Measurement(eKind::Acceptance, "2026-01-01T08:00:00Z", Standard());
  Record failed = Measurement(eKind::Acceptance, "2026-03-01T08:00:00Z",
                              simprinter::Measure(simprinter::EqualDensitySteps(3.0, 0.25), kLevels));
  Record second = Measurement(eKind::Acceptance, "2026-05-01T08:00:00Z", Standard(0.1));
  // All three are stored before any constancy test, so the cases below can pass only if the
  // baseline is looked up by the time measured and not by the order of storing.
  for (Record* r : {&first, &failed, &second}) ASSERT_TRUE(db->AddRecord(*r, error)) << error;
  EXPECT_FALSE(failed.passed);

  // The third case is measured at the very moment of the second acceptance test, which already
  // counts as its baseline. The first is stored after that test yet belongs to the one of January.
  const struct {
    const char* measuredAt;
    const Record* baseline;
  } cases[] = {{"2026-02-01T08:00:00Z", &first},
               {"2026-04-01T08:00:00Z", &first},  // the failed acceptance test is no baseline
               {"2026-05-01T08:00:00Z", &second},
               {"2026-06-01T08:00:00Z", &second}};
  for (const auto& c : cases) {
    // These densities lie 0.1 above the first baseline, twice the 0.05 allowed on the lightest
    // step, and level with the second apart from noise.
    Record r = Measurement(eKind::Constancy, c.measuredAt, Standard(0.1, 9));
    ASSERT_TRUE(db->AddRecord(r, error)) << error;
    EXPECT_EQ(r.verdicts->baselineId, c.baseline->id) << c.measuredAt;
    // Judged against the new baseline, the same densities pass; against the old one they fail.
    EXPECT_EQ(r.passed, c.baseline == &second) << c.measuredAt;
  }
  // Before any acceptance test: refused, nothing kept.
  const std::string count = Query(dir / "qa.sqlite", "SELECT count(*) FROM records");
  Record early = Measurement(eKind::Constancy, "2025-12-01T08:00:00Z", Standard());
  EXPECT_FALSE(db->AddRecord(early, error));
  // An equal count shows that the refused record left no row behind. By now there are seven: three
  // acceptance and four constancy tests.
  EXPECT_EQ(Query(dir / "qa.sqlite", "SELECT count(*) FROM records"), count);
}

TEST(QaDatabase, APrintersTolerancesAreKept) {
  kvtest::TempDir dir("kv-qa-db-");
  std::string error;
  std::unique_ptr<Database> db = Database::Open(dir / "qa.sqlite", true, error);
  ASSERT_TRUE(db) << error;
  Tolerances t;
  // Nothing was set for this printer yet. The call still succeeds and gives the defaults, checked
  // one by one below.
  ASSERT_TRUE(db->GetTolerances("PRINTER1", t, error));
  EXPECT_DOUBLE_EQ(t.light, 0.05);
  EXPECT_DOUBLE_EQ(t.mid, 0.15);
  EXPECT_DOUBLE_EQ(t.difference, 0.15);
  EXPECT_DOUBLE_EQ(t.conformance, 0.20);
  t.light = 0.1;
  t.midLevel = 140;
  ASSERT_TRUE(db->SetTolerances("PRINTER1", t, error)) << error;
  t.mid = 0.2;
  // Setting them a second time replaces the first set, and t still carries the 0.1 and the level
  // 140 from before, so the later read finds both changes.
  ASSERT_TRUE(db->SetTolerances("PRINTER1", t, error)) << error;
  t.light = -1;
  // A refused set leaves the stored one alone: the light tolerance reads back as 0.1 below, not as
  // -1.
  EXPECT_FALSE(db->SetTolerances("PRINTER1", t, error));
  Tolerances back;
  ASSERT_TRUE(db->GetTolerances("PRINTER1", back, error));
  EXPECT_DOUBLE_EQ(back.light, 0.1);
  EXPECT_DOUBLE_EQ(back.mid, 0.2);
  EXPECT_EQ(back.midLevel, 140);
  // A level never set stays empty, which means that the step is chosen from the baseline.
  EXPECT_FALSE(back.lowLevel);
  // back still holds PRINTER1's values here, so the 0.05 shows that the call overwrites them and
  // that tolerances belong to one printer.
  ASSERT_TRUE(db->GetTolerances("PRINTER2", back, error));
  EXPECT_DOUBLE_EQ(back.light, 0.05);

  // A constancy test is judged with them: 0.09 on the lightest step passes at 0.1.
  Record a = Measurement(eKind::Acceptance, "2026-01-01T08:00:00Z", Standard());
  Record c = Measurement(eKind::Constancy, "2026-01-02T08:00:00Z", Standard(0.09, 4));
  // The left side of && runs first, so the acceptance test is stored before the constancy test
  // that needs it.
  ASSERT_TRUE(db->AddRecord(a, error) && db->AddRecord(c, error)) << error;
  EXPECT_TRUE(c.verdicts->checks[0].within);
  EXPECT_DOUBLE_EQ(c.verdicts->checks[0].tolerance, 0.1);
  EXPECT_EQ(c.verdicts->checks[1].level, 140);
}

TEST(QaDatabase, ADatabaseOfTheFirstSchemaIsUpgradedWithItsRecords) {
  kvtest::TempDir dir("kv-qa-db-");
  const std::string path = dir / "old.sqlite";
  // What the first schema held: an accepted printer and one constancy test, without the time
  // measured, the verdicts or the source.
  std::string rows = SchemaStep(1) +
                     "PRAGMA user_version = 1; PRAGMA application_id = " + std::to_string(kApplicationId) + ";"
                     "INSERT INTO records (printer, kind, recorded_at, illumination, ambient, note, passed) VALUES"
                     " ('PRINTER1', 'acceptance', '2025-06-01T09:00:00Z', 2000, 10, 'installed', 1),"
                     " ('PRINTER1', 'constancy', '2025-07-01T09:00:00Z', 2000, 10, '', 1);";
  const std::vector<MeasuredStep> base = Standard();
  // The inserts above name no id, so SQLite numbers the two records 1 and 2 in the empty table,
  // and the densities refer to them by those numbers. The second record lies 0.01 above the first
  // throughout, which the tracked series must show again at the end.
  for (int record = 1; record <= 2; ++record) {
    for (size_t i = 0; i < base.size(); ++i) {
      rows += "INSERT INTO densities VALUES (" + std::to_string(record) + ", " + std::to_string(i) + ", " +
              std::to_string(base[i].level) + ", " + std::to_string(base[i].density + (record - 1) * 0.01) + ");";
    }
  }
  Exec(path, rows);

  std::string error;
  std::unique_ptr<Database> db = Database::Open(path, false, error);
  ASSERT_TRUE(db) << error;
  // The version found was 1, while the file itself is at 2 once Open returns: the upgrade happens
  // during opening.
  EXPECT_EQ(db->OpenedVersion(), 1);
  EXPECT_EQ(Query(path, "PRAGMA user_version"), "2");
  std::vector<Record> records;
  ASSERT_TRUE(db->Records("PRINTER1", records, error)) << error;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].measuredAt, "2025-06-01T09:00:00Z") << "the time recorded stands for the time measured";
  EXPECT_EQ(records[0].note, "installed");
  EXPECT_TRUE(records[0].passed);
  // The upgrade keeps the stored outcome but invents no verdicts, so code that reads old records
  // must expect them to be missing. VerdictText then falls back to the plain outcome with a
  // remark.
  EXPECT_FALSE(records[0].verdicts);
  EXPECT_EQ(records[1].steps.size(), 32u);
  EXPECT_EQ(VerdictText(records[1]), "pass (no details: kept by an older version)");

  // The old acceptance test is the baseline of new constancy tests; the tracked series judges
  // the old constancy test again.
  Record now = Measurement(eKind::Constancy, "2026-01-01T09:00:00Z", Standard(0.02, 6));
  ASSERT_TRUE(db->AddRecord(now, error)) << error;
  EXPECT_EQ(now.verdicts->baselineId, records[0].id);
  ASSERT_TRUE(db->Records("PRINTER1", records, error));
  const std::vector<TrackedPoint> series = TrackedSeries(records, Tolerances());
  ASSERT_EQ(series.size(), 3u);
  EXPECT_TRUE(series[1].light.known);
  EXPECT_NEAR(series[1].light.value - series[1].light.baseline, 0.01, 1e-9);
  // An acceptance test is its own baseline in the series, so value and baseline agree.
  EXPECT_NEAR(series[0].mid.value, series[0].mid.baseline, 1e-12);

  // Opening again changes nothing.
  db.reset();
  db = Database::Open(path, false, error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(db->OpenedVersion(), 2);
}

TEST(QaDatabase, FilesThatAreNotOursAreLeftAsTheyAre) {
  kvtest::TempDir dir("kv-qa-db-");
  const struct {
    const char* what;
    std::string setup;  // SQL, or text for a file that is no database
    bool sql;
    std::string error;  // after the path
  } cases[] = {
      {"another program's database", "CREATE TABLE patients (id INTEGER);", true,
       " is a database of another program, not of lumetra-qa"},
      {"another application id", "PRAGMA application_id = 42;", true,
       " is a database of another program, not of lumetra-qa"},
      {"a newer schema",
       "PRAGMA user_version = 3; PRAGMA application_id = " + std::to_string(kApplicationId) + ";", true,
       " has schema version 3 of a newer lumetra-qa; this one knows up to 2 and leaves it as it is"},
      {"no database at all", "max 255\n0 3.0\n255 0.2\n", false, " is not an SQLite database"},
  };
  for (const auto& c : cases) {
    const std::string path = dir / (std::string(c.what) + ".sqlite");
    if (c.sql) {
      Exec(path, c.setup);
    } else {
      kvtest::WriteFile(path, c.setup);
    }
    // Read after Exec has closed its connection, so the bytes are final before Open is tried.
    const std::string before = kvtest::ReadFile(path);
    std::string error;
    // Asked to create if need be, which must not lead it to take over or replace a file that
    // exists.
    EXPECT_FALSE(Database::Open(path, true, error)) << c.what;
    EXPECT_EQ(error, path + c.error) << c.what;
    EXPECT_EQ(kvtest::ReadFile(path), before) << c.what;
  }
}

TEST(QaDatabase, TimesAreReadAsTypedAndKeptInUtc) {
  // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. Summer time runs from
  // the last Sunday of March to the last Sunday of October. Midnight on 15 January is thus 23:00
  // UTC the day before, 10:30 in July is 08:30 UTC, and a time ending in Z is not shifted.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // Central European time, without the zone files
  tzset();
  const struct {
    const char* text;
    const char* utc;  // nullptr: refused
  } cases[] = {{"2026-01-15", "2026-01-14T23:00:00Z"},          {"2026-07-15 10:30", "2026-07-15T08:30:00Z"},
               {"2026-07-15T10:30:15", "2026-07-15T08:30:15Z"}, {"2026-07-15T10:30Z", "2026-07-15T10:30:00Z"},
               {"2026-02-30", nullptr},                          {"2026-13-01", nullptr},
               {"15.07.2026", nullptr},                          {"2026-07-15 25:00", nullptr},
               {"2026-07-15 10:30 extra", nullptr},              {"", nullptr}};
  for (const auto& c : cases) {
    std::string utc;
    EXPECT_EQ(ParseTime(c.text, utc), c.utc != nullptr) << c.text;
    if (c.utc) {
      EXPECT_EQ(utc, c.utc) << c.text;
    }
  }
  EXPECT_EQ(LocalTime("2026-07-15T08:30:00Z"), "2026-07-15 10:30");
  // The zone belongs to the whole process, so it is set to UTC for tests that run after this one.
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace
}  // namespace lumetra::qa
