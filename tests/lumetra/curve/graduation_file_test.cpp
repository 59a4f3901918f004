// Graduation file: writer, reader and the line parsing on memory.
#include "lumetra/curve/graduation_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "curve_print.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kvtest::DataPath;
using kvtest::ReadFile;
using kvtest::WriteFile;

// A private temporary folder per test, removed afterwards.
class GraduationFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ / name; }

  kvtest::TempDir dir_{"curve-test-"};
};

// The text of n table lines with the given values and line end.
std::string TableLines(const std::vector<int>& values, const std::string& eol = "\r\n") {
  std::string s;
  for (int v : values) s += std::to_string(v) + eol;
  return s;
}

std::vector<int> Ramp(int n, int start = 0) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back((start + i) % 256);
  return v;
}

// The output levels of a curve's table.
std::vector<int> Levels(const CCurve& c) {
  std::vector<int> v;
  for (const CurvePoint& e : c.Table) v.push_back(255 - e.y);
  return v;
}

void ExpectTableXs(const CCurve& c) {
  ASSERT_EQ(c.Table.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(c.Table[static_cast<size_t>(i)].x, i);
}

// A curve that differs from a new one everywhere the loader could touch.
CCurve Marked() {
  CCurve c;
  c.Name = "Red (RGB)";
  c.Color = 0x123456;
  c.PenWidth = 3;
  c.KeyPoints = {{3, 4}, {5, 6}, {7, 8}};
  for (int i = 0; i < 256; ++i) c.Table[static_cast<size_t>(i)] = {i, 100};
  return c;
}

void ExpectUnchanged(const CCurve& c) {
  const CCurve m = Marked();
  EXPECT_EQ(c.Name, m.Name);
  EXPECT_EQ(c.Color, m.Color);
  EXPECT_EQ(c.PenWidth, m.PenWidth);
  EXPECT_EQ(c.KeyPoints, m.KeyPoints);
  EXPECT_EQ(c.Table, m.Table);
}

CCurve FivePoints() {
  CCurve c;
  c.KeyPoints = {{0, 245}, {40, 165}, {100, 155}, {180, 25}, {255, 15}};
  EXPECT_TRUE(c.Recompute());
  return c;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Writing

TEST_F(GraduationFileTest, IdentityIsWrittenByteExact) {
  CCurve c;
  ASSERT_TRUE(SaveGraduationFile(c, Path("identity.grd")));
  EXPECT_EQ(ReadFile(Path("identity.grd")), ReadFile(DataPath("identity.grd")));
  EXPECT_EQ(FormatGraduationText(c), ReadFile(DataPath("identity.grd")));
}

TEST_F(GraduationFileTest, IdentityLayout) {
  const std::string text = FormatGraduationText(CCurve());
  std::string expected;
  for (int i = 0; i < 256; ++i) expected += std::to_string(i) + "\r\n";
  expected += "# key points\r\n0,0\r\n255,255\r\n";
  EXPECT_EQ(text, expected);  // 259 lines, every one ending with CR LF
}

TEST_F(GraduationFileTest, SaveLoadRoundTripIsByteExact) {
  const CCurve c = FivePoints();
  ASSERT_TRUE(SaveGraduationFile(c, Path("five.grd")));
  EXPECT_EQ(ReadFile(Path("five.grd")), ReadFile(DataPath("five_points.grd")));

  CCurve loaded;
  loaded.Name = "Gray";
  ASSERT_TRUE(LoadGraduationFile(loaded, Path("five.grd")));
  EXPECT_EQ(loaded.Table, c.Table);
  EXPECT_EQ(loaded.KeyPoints, c.KeyPoints);
  EXPECT_EQ(loaded.Name, "Gray");  // name, colour and pen are not stored

  ASSERT_TRUE(SaveGraduationFile(loaded, Path("again.grd")));
  EXPECT_EQ(ReadFile(Path("again.grd")), ReadFile(DataPath("five_points.grd")));
}

TEST_F(GraduationFileTest, FixtureLoadsAndSavesUnchanged) {
  for (const char* name : {"identity.grd", "five_points.grd", "steep_end.grd"}) {
    CCurve c;
    ASSERT_TRUE(LoadGraduationFile(c, DataPath(name))) << name;
    ExpectTableXs(c);
    ASSERT_TRUE(SaveGraduationFile(c, Path(name))) << name;
    EXPECT_EQ(ReadFile(Path(name)), ReadFile(DataPath(name))) << name;
  }
}

TEST_F(GraduationFileTest, SaveReplacesALongerFile) {
  WriteFile(Path("old.grd"), std::string(10000, 'x'));
  ASSERT_TRUE(SaveGraduationFile(CCurve(), Path("old.grd")));
  EXPECT_EQ(ReadFile(Path("old.grd")), ReadFile(DataPath("identity.grd")));
}

TEST_F(GraduationFileTest, SaveFailures) {
  const CCurve c;
  EXPECT_FALSE(SaveGraduationFile(c, ""));
  EXPECT_FALSE(SaveGraduationFile(c, dir_.path()));  // a directory
  EXPECT_FALSE(SaveGraduationFile(c, Path("missing/x.grd")));
  EXPECT_FALSE(fs::exists(Path("missing")));
  EXPECT_FALSE(SaveGraduationFile(c, std::string("a\0b", 3)));
}

TEST_F(GraduationFileTest, SaveWithoutAWholeTableWritesOnlyTheKeyPoints) {
  CCurve c;
  c.Table.resize(255);
  EXPECT_FALSE(SaveGraduationFile(c, Path("short.grd")));
  EXPECT_EQ(ReadFile(Path("short.grd")), "# key points\r\n0,0\r\n255,255\r\n");
}

TEST_F(GraduationFileTest, SaveWithoutKeyPoints) {
  CCurve c;
  c.KeyPoints.clear();
  ASSERT_TRUE(SaveGraduationFile(c, Path("nokeys.grd")));
  const std::string text = ReadFile(Path("nokeys.grd"));
  EXPECT_EQ(text, TableLines(Ramp(256)) + "# key points\r\n");
  // Loading it gives the key points from the ends of the table.
  CCurve loaded;
  ASSERT_TRUE(LoadGraduationFile(loaded, Path("nokeys.grd")));
  EXPECT_EQ(loaded.KeyPoints, (std::vector<CurvePoint>{{0, 255}, {255, 0}}));
}

TEST_F(GraduationFileTest, SaveToAFullDiskFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(SaveGraduationFile(CCurve(), "/dev/full"));
}

// The disk fills up after the table but before the key points: the file could not be
// loaded back into the same curve, so the save must not report success, and the file there
// keeps what it held (nothing half written takes its name).
TEST_F(GraduationFileTest, SaveFailsWhenTheKeyPointsCannotBeWritten) {
  CCurve c;
  const std::string path = Path("limited.grd");
  const std::string before = "the curve saved before\r\n";
  kvtest::WriteFile(path, before);
  const size_t tableBytes = TableLines(Ramp(256)).size();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A file size limit just above the table makes every later write fail with EFBIG.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {static_cast<rlim_t>(tableBytes + 4), static_cast<rlim_t>(tableBytes + 4)};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(SaveGraduationFile(c, path) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a save whose key points were cut off reported success";
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// ---------------------------------------------------------------------------------------
// Reading: files

TEST_F(GraduationFileTest, LoadFailuresLeaveTheCurveUnchanged) {
  CCurve c = Marked();
  EXPECT_FALSE(LoadGraduationFile(c, ""));
  ExpectUnchanged(c);
  EXPECT_FALSE(LoadGraduationFile(c, Path("does-not-exist.grd")));
  ExpectUnchanged(c);
  EXPECT_FALSE(LoadGraduationFile(c, std::string("a\0b", 3)));
  ExpectUnchanged(c);
}

TEST_F(GraduationFileTest, ReadErrorOnADirectory) {
  // A directory opens for reading on Linux; the first read fails (EISDIR).
  CCurve c = Marked();
  EXPECT_FALSE(LoadGraduationFile(c, dir_.path()));
  ExpectUnchanged(c);
}

TEST_F(GraduationFileTest, APipeOrADeviceIsNoGraduationFile) {
  // Refused at once: a pipe nobody writes to is not waited on, /dev/zero not read without end.
  ASSERT_EQ(::mkfifo(Path("pipe.grd").c_str(), 0600), 0);
  for (const std::string& path : {Path("pipe.grd"), std::string("/dev/zero"), std::string("/dev/null")}) {
    CCurve c = Marked();
    EXPECT_FALSE(LoadGraduationFile(c, path)) << path;
    ExpectUnchanged(c);
  }
  // A file far larger than any graduation file is not read to its end: a whole table first, then
  // a sparse 4 GB of nothing.
  WriteFile(Path("huge.grd"), ReadFile(DataPath("identity.grd")));
  ASSERT_EQ(::truncate(Path("huge.grd").c_str(), 4LL << 30), 0);
  CCurve c = Marked();
  EXPECT_FALSE(LoadGraduationFile(c, Path("huge.grd")));
  ExpectUnchanged(c);
}

TEST_F(GraduationFileTest, UnreadableFileFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteFile(Path("locked.grd"), ReadFile(DataPath("identity.grd")));
  chmod(Path("locked.grd").c_str(), 0);
  CCurve c = Marked();
  EXPECT_FALSE(LoadGraduationFile(c, Path("locked.grd")));
  ExpectUnchanged(c);
}

TEST_F(GraduationFileTest, TablesOnlyFileWithLfLineEnds) {
  CCurve c = Marked();
  ASSERT_TRUE(LoadGraduationFile(c, DataPath("tables_only_lf.grd")));
  const CCurve reference = FivePoints();
  EXPECT_EQ(c.Table, reference.Table);
  // Key points from the ends of the table: output 10 at 0 and 240 at 255.
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{0, 245}, {255, 15}}));
  EXPECT_EQ(c.Name, "Red (RGB)");
}

TEST_F(GraduationFileTest, LfAndCrLfReadAlike) {
  const std::string crlf = ReadFile(DataPath("five_points.grd"));
  std::string lf;
  for (char ch : crlf)
    if (ch != '\r') lf += ch;
  CCurve a;
  CCurve b;
  ASSERT_TRUE(ParseGraduationText(a, crlf));
  ASSERT_TRUE(ParseGraduationText(b, lf));
  EXPECT_EQ(a.Table, b.Table);
  EXPECT_EQ(a.KeyPoints, b.KeyPoints);
  EXPECT_EQ(a.KeyPoints.size(), 5u);
}

TEST_F(GraduationFileTest, AByteOrderMarkIsNoPartOfTheFirstValue) {
  // An editor's "UTF-8" puts EF BB BF before the first line; read as a letter it made the first
  // table value 0 whatever it was.
  const std::string crlf = ReadFile(DataPath("five_points.grd"));
  WriteFile(Path("bom.grd"), "\xEF\xBB\xBF" + crlf);
  CCurve plain;
  CCurve marked;
  ASSERT_TRUE(ParseGraduationText(plain, crlf));
  ASSERT_TRUE(LoadGraduationFile(marked, Path("bom.grd")));
  ASSERT_NE(255 - plain.Table[0].y, 0);  // the fixture's first value is not 0
  EXPECT_EQ(marked.Table, plain.Table);
  EXPECT_EQ(marked.KeyPoints, plain.KeyPoints);
  // Only at the very start: elsewhere those bytes are letters as before.
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, "\r\n\xEF\xBB\xBF" "7\r\n" + TableLines(Ramp(255, 1))));
  EXPECT_EQ(255 - c.Table[0].y, 0);
}

// ---------------------------------------------------------------------------------------
// Reading: line parsing

TEST(GraduationParse, TooFewValuesFail) {
  CCurve c = Marked();
  EXPECT_FALSE(ParseGraduationText(c, TableLines(Ramp(255)) + "# key points\r\n0,0\r\n"));
  ExpectUnchanged(c);
  EXPECT_FALSE(ParseGraduationText(c, ""));
  ExpectUnchanged(c);
  EXPECT_FALSE(ParseGraduationText(c, "# key points\r\n0,0\r\n255,255\r\n"));
  ExpectUnchanged(c);
}

TEST(GraduationParse, TooManyValuesUseTheFirst256) {
  CCurve c = Marked();
  ASSERT_TRUE(ParseGraduationText(c, TableLines(Ramp(300, 10))));
  EXPECT_EQ(Levels(c), Ramp(256, 10));
  ExpectTableXs(c);
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{0, 245}, {255, 255 - 9}}));
}

TEST(GraduationParse, LettersCountAsZeroAndOutOfRangeValuesAreSkipped) {
  std::vector<int> values = Ramp(256, 1);
  std::string text = "abc\r\n-5\r\n256\r\n" + TableLines(values);  // letters, then two skipped
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, text));
  std::vector<int> expected = {0};
  expected.insert(expected.end(), values.begin(), values.begin() + 255);
  EXPECT_EQ(Levels(c), expected);  // the following values move up by one input level
}

TEST(GraduationParse, LeadingIntegerRule) {
  std::string text = "  12\r\n\t+7abc\r\n-0\r\n3 4\r\n0x1F\r\n9.9\r\n+\r\n- 5\r\n12\r5\r\n" +
                     std::string("99999999999999999999999999\r\n") + "-99999999999999999999999999\r\n" +
                     TableLines(Ramp(256));
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, text));
  const std::vector<int> levels = Levels(c);
  const std::vector<int> head = {12, 7, 0, 3, 0, 9, 0, 0, 12};
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(levels[i], head[i]) << "line " << i;
  EXPECT_EQ(levels[head.size()], 0);  // the ramp follows; the huge numbers were skipped
  EXPECT_EQ(levels[head.size() + 1], 1);
}

TEST(GraduationParse, EmptyLinesAreIgnored) {
  std::string text = "\r\n\n" + TableLines(Ramp(128)) + "\n\r\n\n" + TableLines(Ramp(128, 128), "\n") +
                     "\n# key points\n\n10,20\n\r\n";
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, text));
  EXPECT_EQ(Levels(c), Ramp(256));
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{10, 235}}));
}

TEST(GraduationParse, LoneCarriageReturnLineCountsAsZero) {
  // Only a CR just before an LF is dropped: a line holding "\r\r" keeps one CR and is a
  // table line without digits.
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, "\r\r\n" + TableLines(Ramp(255, 1))));
  EXPECT_EQ(Levels(c)[0], 0);
  EXPECT_EQ(Levels(c)[1], 1);
}

TEST(GraduationParse, LastLineWithoutLineEndCounts) {
  std::string table = TableLines(Ramp(256));
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, table.substr(0, table.size() - 2)));  // "255" without CR LF
  EXPECT_EQ(Levels(c), Ramp(256));
  ASSERT_TRUE(ParseGraduationText(c, table + "# key points\r\n0,0\r\n255,200"));
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{0, 255}, {255, 55}}));
}

TEST(GraduationParse, AnyHashLineStartsTheKeyPoints) {
  const std::string table = TableLines(Ramp(256));
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, table + "#\r\n1,2\r\n# again\r\n3,4\r\n#5,6\r\n"));
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{1, 253}, {3, 251}}));
  // A '#' line early leaves too few table values.
  CCurve d = Marked();
  EXPECT_FALSE(ParseGraduationText(d, "#x\r\n" + table));
  ExpectUnchanged(d);
}

TEST(GraduationParse, MarkerNotAtColumnZeroIsATableLine) {
  const std::string text = TableLines(Ramp(256, 5)) + " # key points\r\n12,34\r\n200,100\r\n";
  CCurve c = Marked();
  ASSERT_TRUE(ParseGraduationText(c, text));
  EXPECT_EQ(Levels(c), Ramp(256, 5));
  // The key-point lines were read as surplus table lines and dropped: the key points come
  // from the ends of the table.
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{0, 250}, {255, 255 - 4}}));
}

TEST(GraduationParse, MarkerNotAtColumnZeroWithTooFewValues) {
  // With fewer than 256 values before it, " # key points" counts as 0 and the key-point
  // lines as their x values.
  const std::string text = TableLines(Ramp(253)) + " # key points\r\n12,34\r\n200,100\r\n";
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, text));
  const std::vector<int> levels = Levels(c);
  EXPECT_EQ(levels[253], 0);
  EXPECT_EQ(levels[254], 12);
  EXPECT_EQ(levels[255], 200);
}

TEST(GraduationParse, KeyPointLines) {
  const std::string table = TableLines(Ramp(256));
  const std::string keys =
      "# key points\r\n"
      "300,5\r\n"      // x out of range
      "12 34\r\n"      // no comma
      "12,34\r\n"      // (12, 221)
      "5,256\r\n"      // level out of range
      "-1,5\r\n"       // x out of range
      "7,-1\r\n"       // level out of range
      " 8 , 9 ,10\r\n" // leading integers before and after the first comma
      ",5\r\n"         // no digits before the comma: x = 0
      "abc,def\r\n"    // both 0
      "255,255\r\n";
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, table + keys));
  EXPECT_EQ(c.KeyPoints,
            (std::vector<CurvePoint>{{12, 221}, {8, 246}, {0, 250}, {0, 255}, {255, 0}}));
}

TEST(GraduationParse, AllKeyPointLinesMalformedGivesTheTableEnds) {
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, TableLines(Ramp(256, 3)) + "# key points\r\n300,5\r\nnothing\r\n"));
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{0, 252}, {255, 253}}));
}

TEST(GraduationParse, KeyPointsOutOfOrderKeepFileOrder) {
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, TableLines(Ramp(256)) + "# key points\r\n200,1\r\n0,0\r\n100,2\r\n100,3\r\n"));
  EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{200, 254}, {0, 255}, {100, 253}, {100, 252}}));
}

TEST(GraduationParse, TableThatDisagreesWithTheKeyPointsIsKeptAsRead) {
  std::vector<int> values(256, 42);
  const std::string text = TableLines(values) + "# key points\r\n0,0\r\n255,255\r\n";
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, text));
  EXPECT_EQ(Levels(c), values);  // not recomputed
  EXPECT_EQ(FormatGraduationText(c), text);  // and saved as read
  ASSERT_TRUE(c.Recompute());  // the next edit brings the key points back into force
  EXPECT_EQ(Levels(c), Ramp(256));
}

TEST(GraduationParse, NulAndHighBytesAreOrdinaryCharacters) {
  std::string text = std::string("1\0002\r\n", 5) + "\xff\xfe\r\n" + TableLines(Ramp(254, 2));
  CCurve c;
  ASSERT_TRUE(ParseGraduationText(c, text));
  EXPECT_EQ(Levels(c)[0], 1);
  EXPECT_EQ(Levels(c)[1], 0);
  EXPECT_EQ(Levels(c)[2], 2);
}
