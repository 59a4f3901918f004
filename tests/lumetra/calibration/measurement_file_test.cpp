// The measurement file: reading, writing, and a table of bad inputs.
#include "lumetra/calibration/measurement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

#include "tests/support/comma_locale.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumetra {
namespace {

// What was read back holds exactly what was written.
void ExpectSameData(const MeasurementFile& back, const MeasurementFile& file) {
  // Each comparison here is exact: EXPECT_EQ on doubles lets no last digit slip, where
  // EXPECT_DOUBLE_EQ would accept a few units of rounding. A field that was left unset must come
  // back unset, not as zero.
  EXPECT_EQ(back.illumination, file.illumination);
  EXPECT_EQ(back.ambient, file.ambient);
  EXPECT_EQ(back.order, file.order);
  // The loop below indexes both lists by the size of one, so differing sizes must stop here. The
  // assertion leaves only this helper; the calling test runs on.
  ASSERT_EQ(back.steps.size(), file.steps.size());
  for (size_t k = 0; k < file.steps.size(); ++k) {
    EXPECT_EQ(back.steps[k].level, file.steps[k].level) << k;
    EXPECT_EQ(back.steps[k].density, file.steps[k].density) << k;
  }
}

TEST(MeasurementFile, ReadsCommentsKeywordsAndPairs) {
  // One text mixes the forms the parser has to take: CR LF and bare LF ends, a blank line, a tab
  // or spaces between words, leading spaces, a comment after a value, an exponent and a number
  // that starts with its point.
  const std::string text =
      "# printer 3, measured 2026-12-01\r\n"
      "\r\n"
      "MAX 255\r\n"
      "lum\t2500   # light box\r\n"
      "amb 4.5\r\n"
      "ord 3\r\n"
      "   0   3.05\r\n"
      "128 1.5e0\n"
      "  # a comment between pairs\n"
      "255 .12";  // last line without its line end
  MeasurementFile file;
  std::string error;
  ASSERT_TRUE(ParseMeasurementText(text, file, error)) << error;
  EXPECT_EQ(file.maxLevel, 255);
  EXPECT_EQ(file.illumination, 2500.0);
  EXPECT_EQ(file.ambient, 4.5);
  EXPECT_EQ(file.order, 3);
  ASSERT_EQ(file.steps.size(), 3u);
  EXPECT_EQ(file.steps[0].level, 0);
  EXPECT_DOUBLE_EQ(file.steps[0].density, 3.05);
  EXPECT_EQ(file.steps[1].level, 128);
  EXPECT_DOUBLE_EQ(file.steps[1].density, 1.5);
  EXPECT_DOUBLE_EQ(file.steps[2].density, 0.12);

  // The parsed file is turned into the calibration's own input in a second step; lum, amb and the
  // pairs must pass through it unchanged.
  const CalibrationInput input = MeasurementInput(file);
  EXPECT_EQ(input.illumination, 2500.0);
  EXPECT_EQ(input.ambient, 4.5);
  EXPECT_EQ(input.steps.size(), 3u);
}

TEST(MeasurementFile, DefaultsWithoutLumAndAmb) {
  MeasurementFile file;
  std::string error;
  ASSERT_TRUE(ParseMeasurementText("max 255\n0 3\n255 0.1\n", file, error)) << error;
  // The parser fills in no defaults. The fields stay empty, so that a file saved again can leave
  // the same lines out; MeasurementInput supplies the default values further down.
  EXPECT_FALSE(file.illumination);
  EXPECT_FALSE(file.ambient);
  EXPECT_FALSE(file.order);
  const CalibrationInput input = MeasurementInput(file);
  EXPECT_EQ(input.illumination, kDefaultIllumination);
  EXPECT_EQ(input.ambient, kDefaultAmbient);
}

TEST(MeasurementFile, BadInputNamesTheLine) {
  struct Case {
    const char* text;
    const char* error;  // the whole message
  };
  const Case cases[] = {
      {"# nothing measured\nmax 255\nlum 2000\n", "line 3: the file ends without a pair of level and density"},
      {"", "line 1: the file ends without a pair of level and density"},
      {"max 255\n0 3.0\n256 0.1\n", "line 3: the level \"256\" lies outside 0..255"},
      {"max 255\n-1 3.0\n255 0.1\n", "line 2: the level \"-1\" lies outside 0..255"},
      {"max 255\n0 3.0\n255 abc\n", "line 3: the density \"abc\" is no number"},
      {"max 255\n0 nan\n255 0.1\n", "line 2: the density \"nan\" is no number"},
      {"max 255\n0 3,05\n255 0.1\n", "line 2: the density \"3,05\" is no number"},
      {"max 255\n0 -0.5\n255 0.1\n", "line 2: the density \"-0.5\" is negative"},
      {"max 255\n0 5.01\n255 0.1\n", "line 2: the density \"5.01\" is more than film or paper reaches (at most 5)"},
      {"max 255\n0 3\n255 1e300\n", "line 3: the density \"1e300\" is more than film or paper reaches (at most 5)"},
      {"max 4095\n0 3.0\n4095 0.1\n", "line 1: \"max\" must be 255, not \"4095\""},
      {"max 255.0\n0 3.0\n255 0.1\n", "line 1: \"max\" must be 255, not \"255.0\""},
      {"0 3.0\nmax 255\n255 0.1\n", "line 1: a pair of level and density before the \"max 255\" line"},
      {"max 255\n128 1.0\n# again\n128 1.1\n", "line 4: only level 128 is measured; at least two different levels are needed"},
      {"max 255\n12.5 1.0\n255 0.1\n", "line 2: the level \"12.5\" is not a whole number"},
      {"max 255\n0\n255 0.1\n", "line 2: the level \"0\" has no density"},
      {"max 255\n0 3.0 x\n255 0.1\n", "line 2: a pair holds a level and a density, nothing more"},
      {"max 255\ngamma 2.2\n0 3\n255 0.1\n", "line 2: unknown entry \"gamma\""},
      {"max 255\nlum 0\n0 3\n255 0.1\n", "line 2: the illumination \"lum\" must be a positive number, not \"0\""},
      {"max 255\namb -1\n0 3\n255 0.1\n", "line 2: the ambient light \"amb\" must be a number, 0 or more, not \"-1\""},
      {"max 255\nord 1.5\n0 3\n255 0.1\n", "line 2: the order \"ord\" must be a whole number, 0 or more, not \"1.5\""},
      {"max 255\nlum 2000\nlum 2500\n0 3\n255 0.1\n", "line 3: \"lum\" appears a second time"},
      {"max 255\r\nlum\r\n0 3\r\n255 0.1\r\n", "line 2: \"lum\" takes one value"},
      {"max 255\n0 3\n255 0.1\nmax 255\n", "line 4: \"max\" appears a second time"},
  };
  // Several texts hold a good pair before the faulty line, such as "0 3.0" before "256 0.1". The
  // steps must still be empty afterwards: a failed parse hands over nothing, not even the part it
  // had read.
  for (const Case& c : cases) {
    MeasurementFile file;
    file.order = 9;  // must stay as it is
    std::string error;
    EXPECT_FALSE(ParseMeasurementText(c.text, file, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(file.order, 9);
    EXPECT_TRUE(file.steps.empty());
  }
  // What the message quotes is seen as it is: a NUL or a stray CR as \xNN, a long word cut.
  const std::pair<std::string, std::string> shown[] = {
      {std::string("max 255\n0 3.0\0\n255 0.1\n", 22), "line 2: the density \"3.0\\x00\" is no number"},
      {"max 255\n0 3.0\r\r\n255 0.1\n", "line 2: the density \"3.0\\x0D\" is no number"},
      {"max 255\n" + std::string(100, 'x') + "\n", "line 2: unknown entry \"" + std::string(40, 'x') + "...\""},
  };
  // The first text is built with its length because a plain C string would end at the NUL, right
  // after "0 3.0". In the second, one CR belongs to the line end and the other stays in the word,
  // which is why it is quoted as \x0D. In the third, 100 letters are cut to 40 and three dots.
  for (const auto& [text, message] : shown) {
    MeasurementFile file;
    std::string error;
    EXPECT_FALSE(ParseMeasurementText(text, file, error));
    EXPECT_EQ(error, message);
  }
}

TEST(MeasurementFile, OldCrOnlyLineEndsAreLineEnds) {
  MeasurementFile lf, cr;
  std::string error;
  ASSERT_TRUE(ParseMeasurementText("max 255\nlum 2500\n0 3\n255 0.1\n", lf, error)) << error;
  // This text holds no LF at all, which is what makes each CR count as a line end. It must give
  // the same data as its twin with LF.
  ASSERT_TRUE(ParseMeasurementText("max 255\rlum 2500\r0 3\r255 0.1\r", cr, error)) << error;
  EXPECT_EQ(cr.illumination, lf.illumination);
  ASSERT_EQ(cr.steps.size(), 2u);
  EXPECT_EQ(cr.steps[1].level, 255);
  EXPECT_DOUBLE_EQ(cr.steps[1].density, 0.1);
  // With one LF anywhere, a CR is no line end: its line is refused.
  EXPECT_FALSE(ParseMeasurementText("max 255\r0\n255 0.1\n", cr, error));
  // The stray CR does not separate words either: "255", the CR and "0" form one word, and the
  // message quotes it whole.
  EXPECT_EQ(error, "line 1: \"max\" must be 255, not \"255\\x0D0\"");
}

// A file the fuzzer found: densities of 145, 1487 and 400 made the calibration's luminances all
// equal to the ambient light, and its table fell. Such densities are typing errors: refused at
// the first of them.
TEST(MeasurementFile, DensitiesNoFilmReachesAreRefusedAtTheirLine) {
  MeasurementFile file;
  std::string error;
  const std::string path = kvtest::DataPath("falling_table.meas");
  EXPECT_FALSE(LoadMeasurementFile(path, file, error));
  // Loading puts the path and a colon before the parser's own message, so the line number still
  // counts within the file.
  EXPECT_EQ(error, path + ": line 4: the density \"145.5694\" is more than film or paper reaches (at most 5)");
  // The darkest density a densitometer reads is still a measurement.
  ASSERT_TRUE(ParseMeasurementText("max 255\n0 5\n255 0.1\n", file, error)) << error;
  // The upper limit itself is allowed: 5 is read, while 5.01 is refused in the table of bad
  // inputs.
  EXPECT_EQ(file.steps[0].density, kMaxDensity);
}

// Every number the writer prints is plain decimals (a program reading the file may not know
// "2e+03") and reads back to the same double.
TEST(MeasurementFile, NumbersAreWrittenInPlainDecimalsAndReadBackExactly) {
  // The values strain a plain decimal form from both ends. 1e20 is beyond a 64-bit integer,
  // 4.9e-324 is the smallest double above zero, and DBL_MAX has 309 digits before its point.
  const double reals[] = {2000.0, 10.0, 0.0, 0.5, 1.0 / 3.0, 1e-7, 123456789.125, 1e20, 4.9e-324, DBL_MIN, DBL_MAX};
  // 0.1 + 0.2 is not the double nearest to 0.3, so a writer that rounded to fewer digits would
  // fail here. The list keeps within 0 and 5, the range the parser accepts.
  const double densities[] = {0.0, 5.0, 1e-7, 3.05, 1.0 / 3.0, 0.1 + 0.2, 4.9e-324, 2.8512345678901234};
  for (double real : reals) {
    MeasurementFile file;
    // The illumination must be positive, so the 0.0 case takes 2000 instead; the ambient light may
    // be zero and gets the value as it is.
    file.illumination = real > 0.0 ? real : 2000.0;
    file.ambient = real;
    file.order = 12;
    // The levels are 0, 30, up to 210: all different and within 0..255, as the parser demands.
    for (size_t k = 0; k < std::size(densities); ++k) file.steps.push_back({static_cast<int>(k * 30), densities[k]});
    const std::string text = FormatMeasurementText(file);
    // Only the start of the text goes into the trace, because the extreme values print hundreds of
    // digits.
    SCOPED_TRACE(text.substr(0, 200));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // Comment lines are skipped since their words contain the letter e. The keywords max, lum,
      // amb and ord do not, so an e on the other lines could only come from an exponent.
      if (line[0] == '#') continue;
      EXPECT_EQ(line.find_first_of("eE"), std::string::npos) << line;
      EXPECT_EQ(line.find(','), std::string::npos) << line;
    }
    // The line feeds on both sides make sure that the entry stands alone on its line.
    EXPECT_NE(text.find("\nmax 255\n"), std::string::npos);
    EXPECT_NE(text.find("\nord 12\n"), std::string::npos);
    MeasurementFile back;
    std::string error;
    ASSERT_TRUE(ParseMeasurementText(text, back, error)) << error;
    ExpectSameData(back, file);
  }
  MeasurementFile dialog;  // what the Calibrate dialog saves with its default viewing conditions
  dialog.illumination = 2000;
  dialog.ambient = 10;
  dialog.steps = {{0, 3.05}, {255, 0.21}};
  // The text is compared whole, which fixes the order of the lines and the form of whole values:
  // 2000.0 is written as 2000. No order was set, so there is no ord line.
  EXPECT_EQ(FormatMeasurementText(dialog),
            "# Printer measurements: optical density per printed level\nmax 255\nlum 2000\namb 10\n"
            "# level density\n0 3.05\n255 0.21\n");
}

// Lumetra runs with the environment's locale (Qt sets it at start): a decimal comma there must
// neither reach the file nor stop the reading of one.
TEST(MeasurementFile, ThePointStaysInACommaLocale) {
  kvtest::CommaNumericLocale comma;
  // Without such a locale the test would pass whatever the writer did, so it is reported as
  // skipped.
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be set";
  MeasurementFile file;
  // The values have fractions on purpose: a whole number prints no decimal sign and would show
  // nothing about the locale.
  file.illumination = 1800.5;
  file.ambient = 2.25;
  file.steps = {{0, 3.05}, {128, 1.5}, {255, 0.21}};
  const std::string text = FormatMeasurementText(file);
  EXPECT_NE(text.find("lum 1800.5\namb 2.25\n"), std::string::npos) << text;
  EXPECT_NE(text.find("0 3.05\n"), std::string::npos) << text;
  MeasurementFile back;
  std::string error;
  ASSERT_TRUE(ParseMeasurementText(text, back, error)) << error;
  EXPECT_EQ(back.illumination, 1800.5);
  EXPECT_EQ(back.steps[0].density, 3.05);
  // The reverse must hold too. If the comma were accepted under this locale, the same file would
  // load on one machine and fail on another.
  EXPECT_FALSE(ParseMeasurementText("max 255\n0 3,05\n255 0.1\n", back, error));
  EXPECT_EQ(error, "line 2: the density \"3,05\" is no number");
}

TEST(MeasurementFile, WriteThenReadGivesTheSameData) {
  kvtest::TempDir dir("kv-measure-");
  MeasurementFile file;
  file.illumination = 2222.5;
  // Zero for the ambient light and for the order is a value that was set, not a missing one. Both
  // lines must be written and come back as zero rather than as empty fields.
  file.ambient = 0.0;
  file.order = 0;
  file.steps = {{0, 3.0}, {13, 2.8512345678901234}, {128, 1.0 / 3.0}, {255, 0.1}};
  std::string error;
  const std::string path = dir / "printer 1.meas";
  ASSERT_TRUE(SaveMeasurementFile(path, file, error)) << error;
  EXPECT_EQ(kvtest::ReadFile(path).substr(0, 12), "# Printer me");

  MeasurementFile back;
  ASSERT_TRUE(LoadMeasurementFile(path, back, error)) << error;
  ExpectSameData(back, file);  // exact: shortest round-trip form
  // The search stops after 15 significant digits, because the last digits of the shortest form
  // depend on which double lies nearest to the literal.
  EXPECT_NE(kvtest::ReadFile(path).find("\n0 3\n13 2.85123456789012"), std::string::npos) << kvtest::ReadFile(path);

  // Without lum, amb and ord those lines are left out.
  MeasurementFile plain;
  plain.steps = {{0, 2.0}, {255, 0.5}};
  // The same path is saved a second time with less content. Comparing the whole file shows that
  // nothing of the longer first text remains.
  ASSERT_TRUE(SaveMeasurementFile(path, plain, error)) << error;
  EXPECT_EQ(kvtest::ReadFile(path),
            "# Printer measurements: optical density per printed level\nmax 255\n# level density\n0 2\n255 0.5\n");
}

TEST(MeasurementFile, CalibrationInputRoundTrip) {
  kvtest::TempDir dir("kv-measure-");
  CalibrationInput input;
  input.illumination = 1800;
  input.ambient = 2.5;
  input.dmax = 2.0;  // not stored
  // The levels are out of order on purpose: the pairs must come back in the order they were given,
  // so neither writing nor reading may sort them.
  input.steps = {{255, 0.11}, {0, 3.2}, {128, 1.25}};
  std::string error;
  ASSERT_TRUE(SaveMeasurementFile(dir / "m.meas", MeasurementFromInput(input), error)) << error;
  MeasurementFile file;
  ASSERT_TRUE(LoadMeasurementFile(dir / "m.meas", file, error)) << error;
  const CalibrationInput back = MeasurementInput(file);
  EXPECT_EQ(back.illumination, 1800);
  EXPECT_EQ(back.ambient, 2.5);
  // The requested dmax was 2.0 before the trip. It is no part of the measurement, so it must be
  // empty afterwards and not some default number.
  EXPECT_FALSE(back.dmax);
  ASSERT_EQ(back.steps.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(back.steps[k].level, input.steps[k].level);
    EXPECT_EQ(back.steps[k].density, input.steps[k].density);
  }
}

TEST(MeasurementFile, BadDataIsNotWritten) {
  kvtest::TempDir dir("kv-measure-");
  const std::string path = dir / "out.meas";
  const std::string existing = dir / "existing.meas";
  kvtest::WriteFile(existing, "old content\n");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    MeasurementFile file;
    const char* error;
  };
  auto with = [](std::vector<MeasuredStep> steps) {
    MeasurementFile f;
    f.steps = std::move(steps);
    return f;
  };
  MeasurementFile badMax = with({{0, 3}, {255, 0.1}});
  badMax.maxLevel = 4095;
  MeasurementFile badLum = with({{0, 3}, {255, 0.1}});
  badLum.illumination = -5;
  // These messages number the pairs from 1 instead of naming lines, since the data comes from
  // memory and has no lines yet. The two pairs at level 7 show that different levels are counted,
  // not pairs.
  const Case cases[] = {
      {with({}), "there is no pair of level and density to write"},
      {with({{0, 3}, {300, 0.1}}), "pair 2: the level 300 lies outside 0..255"},
      {with({{0, nan}, {255, 0.1}}), "pair 1: the density of level 0 is no number"},
      {with({{0, 3}, {255, -1}}), "pair 2: the density of level 255 is negative"},
      {with({{0, 5.5}, {255, 0.1}}), "pair 1: the density of level 0 is more than film or paper reaches"},
      {with({{7, 3}, {7, 2}}), "at least two different levels are needed"},
      {badMax, "\"max\" must be 255"},
      {badLum, "the illumination \"lum\" must be a positive number"},
  };
  for (const Case& c : cases) {
    // Every case is tried on a name that does not exist and on a file that does. A refused save
    // must neither create the first nor alter the second.
    for (const std::string& target : {path, existing}) {
      std::string error;
      EXPECT_FALSE(SaveMeasurementFile(target, c.file, error)) << c.error;
      EXPECT_EQ(error, target + ": " + c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << c.error;
    EXPECT_EQ(kvtest::ReadFile(existing), "old content\n") << c.error;
  }
  // Nothing else was left in the folder either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(MeasurementFile, ReplacesAnExistingFileKeepingItsPermissions) {
  kvtest::TempDir dir("kv-measure-");
  const std::string path = dir / "out.meas";
  kvtest::WriteFile(path, "old\n");
  // With the common umask of 022 a new file would get 0644, and mkstemp gives 0600. Finding 0640
  // afterwards therefore means the mode was carried over from the old file.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  MeasurementFile file;
  file.steps = {{0, 2.0}, {255, 0.5}};
  std::string error;
  ASSERT_TRUE(SaveMeasurementFile(path, file, error)) << error;
  EXPECT_NE(kvtest::ReadFile(path).find("255 0.5"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(MeasurementFile, AFileSavedAsUtf8WithAByteOrderMarkLoads) {
  // The mark was an unknown entry of invisible letters on line 1.
  kvtest::TempDir dir("kv-measure-");
  // The mark is tried before a comment and directly before "max", where it would otherwise become
  // part of the keyword.
  for (const std::string& first : {std::string("# export\r\n"), std::string()}) {
    kvtest::WriteFile(dir / "bom.meas", "\xEF\xBB\xBF" + first + "max 255\r\n0 3.05\r\n255 0.1\r\n");
    MeasurementFile file;
    std::string error;
    ASSERT_TRUE(LoadMeasurementFile(dir / "bom.meas", file, error)) << error;
    ASSERT_EQ(file.steps.size(), 2u);
    EXPECT_EQ(file.steps[0].level, 0);
    EXPECT_DOUBLE_EQ(file.steps[0].density, 3.05);
  }
}

TEST(MeasurementFile, MissingOrUnwritablePlaces) {
  kvtest::TempDir dir("kv-measure-");
  MeasurementFile file;
  std::string error;
  EXPECT_FALSE(LoadMeasurementFile(dir / "missing.meas", file, error));
  EXPECT_EQ(error, dir / "missing.meas" + ": cannot be opened: No such file or directory");
  // A folder, a pipe nobody writes to (never waited on) and devices are told as what they are.
  ASSERT_EQ(::mkfifo((dir / "pipe.meas").c_str(), 0600), 0);
  // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never ends, so
  // a loader that did not check the kind of file first could hang here. The huge file is listed
  // before it exists; it only has to be there when the loop runs.
  const std::pair<std::string, std::string> refused[] = {
      {dir.path(), ": is a folder, not a file"},
      {dir / "pipe.meas", ": is no file (a device, a pipe or a socket)"},
      {"/dev/zero", ": is no file (a device, a pipe or a socket)"},
      {"/dev/null", ": is no file (a device, a pipe or a socket)"},
      {dir / "huge.meas", ": is too large to be read (more than 64 MB)"},
  };
  // The content starts as a valid measurement, so only the size can be the reason for the refusal.
  // The file is then stretched to 65 MB, just above the limit of 64.
  kvtest::WriteFile(dir / "huge.meas", "max 255\n0 3\n255 0.1\n");
  ASSERT_EQ(::truncate((dir / "huge.meas").c_str(), 65LL << 20), 0);  // sparse: nothing is written to disk
  for (const auto& [path, why] : refused) {
    EXPECT_FALSE(LoadMeasurementFile(path, file, error)) << path;
    EXPECT_EQ(error, path + why);
  }

  kvtest::WriteFile(dir / "bad.meas", "max 255\n0 3\n0 2\n");
  EXPECT_FALSE(LoadMeasurementFile(dir / "bad.meas", file, error));
  EXPECT_EQ(error, dir / "bad.meas" + ": line 3: only level 0 is measured; at least two different levels are needed");

  file.steps = {{0, 2.0}, {255, 0.5}};
  // A missing folder is an error and is not created on the way.
  EXPECT_FALSE(SaveMeasurementFile(dir / "no folder/out.meas", file, error));
  EXPECT_NE(error.find("no folder/out.meas: cannot create a file in its folder"), std::string::npos) << error;
  // The target here is an existing folder, which a save must refuse rather than try to replace.
  EXPECT_FALSE(SaveMeasurementFile(dir.path(), file, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumetra
