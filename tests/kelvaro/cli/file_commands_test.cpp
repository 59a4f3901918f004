// kelvaroctl's commands on the file: new, check, show, get, set, diff, keys. Exit statuses, exact
// output, the file written byte for byte with its backups, and refusals that write nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kelvaro/cli/setting_keys.h"
#include "platform/encoding.h"
#include "tests/kelvaro/cli/cli_fixture.h"

namespace {

using kvtest::Ctl;
using kvtest::CtlRun;
using kvtest::Fixture;
using kvtest::WithLine;

// Runs the commands that read or write the configuration file and compares status, output and
// bytes with fixed expectations. Many tests are tables: a loop feeds each row to the command and
// checks the answer. Expected files are derived from the fixture by replacing single lines, so any
// other changed byte shows up. Tables of accepted values put the fixture back before each row;
// tables of refusals instead check after each row that nothing was written. What the file holds is
// Windows-1252 with CR LF, what the commands print as text is UTF-8.
class FileCommands : public kvtest::CtlTest {};

// "Röntgen, Ward 3" as the file holds it (Windows-1252) and as the terminal gets it (UTF-8).
const char* const kTextCp1252 = "R\xF6ntgen, Ward 3";
// Comparisons with file contents need the first form, those with printed text and JSON this one:
// the same letter is the byte F6 in the file and the bytes C3 B6 in the output.
const char* const kTextUtf8 = "R\xC3\xB6ntgen, Ward 3";

TEST_F(FileCommands, CheckListsTheErrorsWithTheirPagesAndAnswersWithItsStatus) {
  // The graduation and bitmap files the fixture names are not on this machine: warnings, which
  // do not fail the check.
  CtlRun run = Ctl({"check"});
  // Three warnings and no error still count as success; the status follows the errors alone.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "config.cfg: warning: Printer 1 ('LASER1'): the gray graduation file '/srv/curves/gray.grd' does not "
            "exist. (page \"Printer\")\n"
            "config.cfg: warning: Printer 2 ('COLOR'): the color graduation file '/srv/curves/color.grd' does not "
            "exist. (page \"Printer\")\n"
            "config.cfg: warning: Header bitmap 'LOGO': the bitmap file '/srv/logo.bmp' does not exist. (page "
            "\"Paper\")\n"
            "config.cfg: no errors, 3 warnings\n");
  EXPECT_EQ(run.err, "");

  kvtest::WriteFile(Path("defaults.cfg"), "");  // an empty file gives the model's defaults, and is no configuration
  // The empty file can be read, so this is status 1 for a failed check and not 2 for an unreadable
  // file. The model's defaults have no printer and no paper size, which makes the errors.
  run = Ctl({"--config", "defaults.cfg", "check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "defaults.cfg: error: No printer configured. (page \"Printer\")\n"
            "defaults.cfg: error: No paper size configured. (page \"Paper\")\n"
            "defaults.cfg: error: No valid paper size defined for [STANDARD] layout. (page \"Additional Settings\")\n"
            "defaults.cfg: warning: This file does not look like a configuration file (it is empty or holds only "
            "comments). (page \"Start\")\n"
            "defaults.cfg: 3 errors, 1 warning\n");
  EXPECT_EQ(run.err, "");

  // Switches off what caused the graduation warnings and brings in two errors instead: no print
  // class and no server title. Unlike apply, set saves such a configuration without --force.
  ASSERT_EQ(Ctl({"set", "BasicColorMetaSOPClass=NO", "BasicGrayscaleMetaSOPClass=NO", "ServerAETitle=",
                 "printer.LASER1.UseGrayGraduation=NO", "printer.COLOR.UseColorGraduation=NO", "Copies=7"})
                .status,
            0);
  // Two bytes are enough, since the finding to get rid of is that the file does not exist.
  kvtest::WriteFile(Path("logo.bmp"), "BM");
  ASSERT_EQ(Ctl({"set", "header.LOGO.IncludeFile=logo.bmp"}).status, 0) << "beside the file";
  run = Ctl({"check", "--json"});
  EXPECT_EQ(run.status, 1);
  // Errors and warnings are counts, the findings a list of their own. The page that the text form
  // puts in brackets is a separate field here.
  EXPECT_EQ(run.out,
            "{\"file\":\"config.cfg\",\"errors\":2,\"warnings\":0,\"findings\":["
            "{\"severity\":\"error\",\"page\":\"DICOM\",\"text\":\"No print class (BasicColorMetaSOP or "
            "BasicGrayscaleMetaSOP) configured.\"},"
            "{\"severity\":\"error\",\"page\":\"DICOM\",\"text\":\"No server AE title defined.\"}]}\n");
}

// What the server or the print clients cannot use is a warning: the check still succeeds with
// warnings alone, fails with an error besides them.
TEST_F(FileCommands, CheckWarnsOfValuesTheServerCannotUse) {
  // Each row lists the assignments, the warning they must cause and the status. The first title
  // has 5 + 1 + 9 + 1 + 6 = 22 characters against the 16 allowed. In the second row the blank
  // after LASER1 does not count, so the two titles are the same. The last row also switches off
  // both print classes, an error that turns the status to 1 while the warning is still listed.
  const struct {
    std::vector<std::string> set;
    std::string warning;  // the line, after "config.cfg: warning: "
    int status;
  } cases[] = {
      {{"printer.LASER1.PrinterAETitle=LASER RADIOLOGY FLOOR2"},
       "Printer 1: the AE title 'LASER RADIOLOGY FLOOR2' has 22 characters; DICOM allows at most 16. (page "
       "\"Printer\")",
       0},
      {{"printer.COLOR.PrinterAETitle=LASER1 "},
       "Printers 1 and 2 have the same AE title 'LASER1'; the print clients cannot tell them apart. (page \"Printer\")",
       0},
      {{"printer.COLOR.PrinterAddress=999.1.1.1 x"},
       "Printer 2 ('COLOR'): the address '999.1.1.1 x' contains blanks; a host name or an IP address has none. (page "
       "\"Printer\")",
       0},
      {{"ServerAETitle=PRINT\\SCP"},
       "Server: the AE title 'PRINT\\SCP' contains a backslash, which DICOM does not allow in AE titles. (page "
       "\"DICOM\")",
       0},
      {{"ServerAETitle=PRINT\\SCP", "BasicColorMetaSOPClass=NO", "BasicGrayscaleMetaSOPClass=NO"},
       "Server: the AE title 'PRINT\\SCP' contains a backslash, which DICOM does not allow in AE titles. (page "
       "\"DICOM\")",
       1},
  };
  // Without the fixture's missing files, so that each case has its own warning only.
  ASSERT_EQ(Ctl({"set", "printer.LASER1.UseGrayGraduation=NO", "printer.COLOR.UseColorGraduation=NO"}).status, 0);
  kvtest::WriteFile(Path("logo.bmp"), "BM");
  ASSERT_EQ(Ctl({"set", "header.LOGO.IncludeFile=logo.bmp"}).status, 0);
  // This state has no findings, as the next line proves, so the count in the last line of each
  // check belongs to the row being tested.
  const std::string clean = Bytes("config.cfg");
  ASSERT_EQ(Ctl({"check"}).out, "config.cfg: no errors\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    // Without this the values of one row would stay for the next and add their warnings to its
    // count.
    kvtest::WriteFile(Path("config.cfg"), clean);
    std::vector<std::string> line = {"set"};
    line.insert(line.end(), c.set.begin(), c.set.end());
    ASSERT_EQ(Ctl(line).status, 0);
    const CtlRun run = Ctl({"check"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find("config.cfg: warning: " + c.warning + "\n"), std::string::npos) << run.out;
    // The summary line fixes the number of findings: the expected warning alone, or that warning
    // with one error.
    EXPECT_NE(run.out.find(c.status == 0 ? "config.cfg: no errors, 1 warning\n" : "config.cfg: 1 error, 1 warning\n"),
              std::string::npos)
        << run.out;
  }
  // A relative file is looked for beside the configuration file, not in the current folder.
  kvtest::WriteFile(Path("config.cfg"), clean);
  std::filesystem::create_directory(Path("server"));
  // The same configuration, one folder down. gray.grd lies beside it, and ../logo.bmp leads from
  // there back to the bitmap in the scratch folder.
  kvtest::WriteFile(Path("server/config.cfg"), clean);
  kvtest::WriteFile(Path("server/gray.grd"), "0");
  // Bait: gray2.grd exists in the current folder but not in server, so a lookup from the current
  // folder would find it and give no warning.
  kvtest::WriteFile(Path("gray2.grd"), "0");
  ASSERT_EQ(Ctl({"--config", "server/config.cfg", "set", "printer.LASER1.UseGrayGraduation=YES",
                 "printer.LASER1.GrayGraduationFile=gray.grd", "header.LOGO.IncludeFile=../logo.bmp"})
                .status,
            0);
  // Both relative paths are found from the file's own folder, although the command runs one folder
  // above it.
  EXPECT_EQ(Ctl({"--config", "server/config.cfg", "check"}).out, "server/config.cfg: no errors\n");
  ASSERT_EQ(Ctl({"--config", "server/config.cfg", "set", "printer.LASER1.GrayGraduationFile=gray2.grd"}).status, 0);
  const CtlRun run = Ctl({"--config", "server/config.cfg", "check", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("\"warnings\":1,"), std::string::npos) << run.out;
  // The JSON text gives the path as it is written in the file and also the full path that was
  // tried, so the reader can see which folder was meant.
  EXPECT_NE(run.out.find("{\"severity\":\"warning\",\"page\":\"Printer\",\"text\":\"Printer 1 ('LASER1'): the gray "
                         "graduation file 'gray2.grd' does not exist (looked for as '" +
                         Path("server/gray2.grd") + "').\"}"),
            std::string::npos)
      << run.out;
}

// A file that is no configuration: the check says so, and no command replaces it.
TEST_F(FileCommands, AFileThatIsNoConfigurationIsNeverReplaced) {
  std::string notes;
  // Thirty lines of plain prose. None is a heading or an assignment, hence "30 of 30 lines not
  // understood".
  for (int i = 0; i < 30; ++i) notes += "ward " + std::to_string(i) + ": printer on the left\n";
  kvtest::WriteFile(Path("notes.cfg"), notes);
  CtlRun run = Ctl({"--config", "notes.cfg", "check"});
  // The reader still yields a model full of defaults, and these lack printers and paper sizes.
  // Saving that model would replace the notes with a default configuration, which the commands
  // below must not do.
  EXPECT_EQ(run.status, 1) << "the defaults it gives have errors";
  EXPECT_NE(run.out.find("notes.cfg: warning: This file does not look like a configuration file (30 of 30 lines "
                         "not understood). (page \"Start\")\n"),
            std::string::npos)
      << run.out;
  // One command that changes a setting and one that adds an entry, both with arguments that are
  // valid in themselves, so the refusal can come only from the file.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set", "Port=5"}, {"printer", "add", "LASER9", "--address", "h", "--queue", "q", "--description", "d"}}) {
    std::vector<std::string> line = {"--config", "notes.cfg"};
    line.insert(line.end(), args.begin(), args.end());
    run = Ctl(line);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "kelvaroctl: 'notes.cfg' does not look like a configuration file (30 of 30 lines not "
                       "understood); nothing was written\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Bytes("notes.cfg"), notes);
  // The refusal comes before the first step of a save: the notes were not renamed to a backup
  // either.
  EXPECT_FALSE(Exists("notes.bak"));
}

TEST_F(FileCommands, AFileThatCannotBeReadIsAUsageErrorForEveryCommandThatReadsIt) {
  // Includes commands that would write (set, paper add) and those that would contact a server or a
  // printer (echo, ping). Each must stop at the unreadable file with the same message and nothing
  // on standard output.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"check"}, {"show"}, {"get", "Port"}, {"set", "Port=1"}, {"diff"}, {"printer", "list"},
           {"paper", "add", "A5", "--size", "A5"}, {"echo"}, {"ping", "LASER1"}}) {
    std::vector<std::string> line = {"--config", "missing.cfg"};
    line.insert(line.end(), args.begin(), args.end());
    const CtlRun run = Ctl(line);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
    // The reader's message, with the full path.
    EXPECT_EQ(run.err, "kelvaroctl: File could not be opened: " + Path("missing.cfg") + " was not found.\n") << args[0];
  }
  // A mistyped path must not create a new configuration: neither set nor paper add made the file.
  EXPECT_FALSE(Exists("missing.cfg"));
  // A folder exists but cannot be read as a file, and the message says so instead of "was not
  // found".
  const CtlRun run = Ctl({"--config", dir_.path(), "check"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaroctl: File could not be opened: " + dir_.path() + " is a folder, not a file.\n");
}

TEST_F(FileCommands, AFileSavedAsUtf8ByAWindowsEditorIsReadAsItsText) {
  // The file as an editor saves it as "UTF-8": a byte order mark, the letters in UTF-8, and (as
  // written by hand) a heading on its first line. The mark made that heading an unknown line, so
  // that a set wrote the file without its printers.
  const std::string original = Original();
  const std::string utf8 = "\xEF\xBB\xBF" + platform::Windows1252ToUtf8(original.substr(original.find("[[[PRINTER]]]")));
  // Guards the test itself: if the fixture lost its accented letter, the conversion would change
  // nothing and the comparison below would say little about encodings.
  ASSERT_NE(utf8.find("\xC3"), std::string::npos);  // the fixture's Windows-1252 letter, now in UTF-8
  kvtest::WriteFile(Path("utf8.cfg"), utf8);
  const CtlRun run = Ctl({"-c", "utf8.cfg", "set", "Copies=3"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Written as Kelvaro writes it: every entry kept, the letters in Windows-1252 again.
  EXPECT_EQ(Bytes("utf8.cfg"), WithLine(original, "Copies = 1", "Copies = 3"));
}

TEST_F(FileCommands, APipeADeviceOrAHugeFileIsRefusedAtOnceAndNeverReplaced) {
  // A named pipe nobody writes to would be waited on for ever, /dev/zero read until the memory
  // runs out, /dev/null read as an empty file: each is refused before anything is read.
  ASSERT_EQ(::mkfifo(Path("pipe.cfg").c_str(), 0600), 0);
  // set stands for the commands that write, and diff for those that read a second file, which is a
  // good one here. The file given by --config is refused in each case.
  for (const std::string& file : {Path("pipe.cfg"), std::string("/dev/zero"), std::string("/dev/null")}) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check"}, {"show"}, {"set", "Port=1"}, {"diff", "config.cfg"}}) {
      std::vector<std::string> line = {"--config", file};
      line.insert(line.end(), args.begin(), args.end());
      const CtlRun run = Ctl(line);
      EXPECT_EQ(run.status, 2) << file << " " << args[0];
      EXPECT_EQ(run.err, "kelvaroctl: File could not be opened: " + file +
                             " is no file (a device, a pipe or a socket).\n")
          << file << " " << args[0];
    }
  }
  // A file far larger than any configuration (a sparse one here) is refused by its size.
  ASSERT_EQ(::truncate(Path("config.cfg").c_str(), 300LL << 20), 0);
  // The file was stretched to 300 x 1048576 = 314572800 bytes just above. Its length alone has to
  // stop the command, for set as well as for check.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"check"}, {"set", "Port=1"}}) {
    std::vector<std::string> line = {"--config", Path("config.cfg")};
    line.insert(line.end(), args.begin(), args.end());
    const CtlRun run = Ctl(line);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.err, "kelvaroctl: File could not be opened: " + Path("config.cfg") +
                           " is too large to be read (larger than any file of its kind).\n");
  }
  // set would have renamed the huge file to config.bak had it come as far as saving.
  EXPECT_FALSE(Exists("config.bak"));
  struct stat info {};
  ASSERT_EQ(::stat(Path("pipe.cfg").c_str(), &info), 0);
  // Still a pipe: the refused set did not put an ordinary file in its place.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_FALSE(Exists("pipe.bak"));
}

TEST_F(FileCommands, NewWritesTheDefaultsAndNeverReplacesAFile) {
  // new writes to the path that --config gives; there is no earlier file, so the message names no
  // backup.
  CtlRun run = Ctl({"--config", "fresh.cfg", "new"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Configuration saved to file 'fresh.cfg'.\n");
  // The writer's file of a model with its defaults, as the configuration tests keep it.
  EXPECT_EQ(Bytes("fresh.cfg"), kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/kelvaro/config/data/defaults.cfg"));

  // Without --config the file is config.cfg in the current folder, which the fixture has put
  // there. The answer is a refusal and not a save with a backup, as set would do.
  run = Ctl({"new"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaroctl: 'config.cfg' exists already; new does not replace a file\n");
  ExpectNothingWritten();
}

TEST_F(FileCommands, ShowPrintsTheFileAsTheWriterWritesIt) {
  // A file the writer wrote comes back byte for byte.
  CtlRun run = Ctl({"show"});
  EXPECT_EQ(run.status, 0);
  // Standard output gets the file's own bytes, CR LF included, so show can be compared with the
  // file directly.
  EXPECT_EQ(run.out, Original());

  // A file written by hand comes out in the writer's form: every key, CR LF, the fixed texts.
  kvtest::WriteFile(Path("hand.cfg"), Fixture("hand_edited.cfg"));
  run = Ctl({"-c", "hand.cfg", "show"});
  EXPECT_EQ(run.status, 0);
  // The opening comment is one of the fixed texts; the writer begins with it whatever the file
  // read began with.
  EXPECT_EQ(run.out.rfind(";\r\n; Config file --- DICOM Postscript Print Server\r\n", 0), 0u);
  // The file written by hand has lower-case keys and indented lines. They come out in the writer's
  // spelling, each alone on its line, as the line ends around the searched texts demand.
  for (const char* line : {"\r\nPort = 11112\r\n", "\r\nServerAETitle = PRINTSCP\r\n", "\r\nManufacturer = Quorvane\r\n",
                           "\r\n[Printer-1]\r\nDescription = hand made\r\nPrinterAETitle = LASER1\r\n",
                           "\r\nPageSize = A4\r\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(Bytes("hand.cfg"), Fixture("hand_edited.cfg")) << "show writes nothing";
}

TEST_F(FileCommands, ShowAsJsonHasEverySettingAndEntryTyped) {
  const CtlRun run = Ctl({"show", "--json"});
  EXPECT_EQ(run.status, 0);
  // Searches for pieces of the output that show the types: YES becomes true, numbers stand without
  // quotes, 5.00 becomes 5.0 and the text is UTF-8. The last piece ends with the closing brackets
  // and the line end, which fixes headers as the last list.
  for (const std::string& part : std::vector<std::string>{
           "{\"file\":\"config.cfg\",\"settings\":{\"DeleteJobFile\":true,", "\"Printer\":2,", "\"Manufacturer\":\"Quorvane\",",
        std::string("\"Text\":\"") + kTextUtf8 + "\",", "\"Copies\":1,\"Priority\":\"MED\",", "\"Port\":104,",
        "\"ImageDistance\":14.17,\"TrimWidth\":5.0,", "\"PageSize\":\"A4\"},\"printers\":[{\"Description\":\"Ward 3 laser\",",
        "\"paperSizes\":[{\"Name\":\"A4\",\"Description\":\"A4 with logo\",\"PaperLabel\":\"A4\",\"HeaderName\":\"LOGO\","
        "\"SizeX\":595,\"SizeY\":842,\"SkipX\":20,",
        "\"headers\":[{\"Name\":\"LOGO\",\"IncludeFile\":\"/srv/logo.bmp\"}]}\n"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
}

TEST_F(FileCommands, GetPrintsOneValueAsTheFileHoldsIt) {
  // Rows hold the key as typed, the plain value and the JSON answer. Keys are found in any letter
  // case and by their other names, and the JSON form answers with the proper one: SurpressPrinting
  // gives SuppressPrinting, paper.A4.title gives paper.A4.Name. Names of entries are repeated as
  // they are.
  const struct {
    const char* key;
    std::string value;
    std::string json;
  } cases[] = {
      {"Port", "104", "{\"key\":\"Port\",\"value\":104}"},
      {"priority", "MED", "{\"key\":\"Priority\",\"value\":\"MED\"}"},
      {"TEXT", kTextUtf8, std::string("{\"key\":\"Text\",\"value\":\"") + kTextUtf8 + "\"}"},
      {"IncludeLabel", "YES", "{\"key\":\"IncludeLabel\",\"value\":true}"},
      {"SurpressPrinting", "NO", "{\"key\":\"SuppressPrinting\",\"value\":false}"},
      {"ImageDistance", "14.17", "{\"key\":\"ImageDistance\",\"value\":14.17}"},
      {"Description", "Standard Layout", "{\"key\":\"Description\",\"value\":\"Standard Layout\"}"},
      {"Printer", "2", "{\"key\":\"Printer\",\"value\":2}"},
      {"Manufacturer", "Quorvane", "{\"key\":\"Manufacturer\",\"value\":\"Quorvane\"}"},
      {"printer.LASER1.PrinterAddress", "192.168.1.20",
       "{\"key\":\"printer.LASER1.PrinterAddress\",\"value\":\"192.168.1.20\"}"},
      {"Printer.COLOR.usecolorgraduation", "YES", "{\"key\":\"printer.COLOR.UseColorGraduation\",\"value\":true}"},
      {"paper.14INX17IN.SizeY", "1224", "{\"key\":\"paper.14INX17IN.SizeY\",\"value\":1224}"},
      {"paper.A4.title", "A4", "{\"key\":\"paper.A4.Name\",\"value\":\"A4\"}"},
      {"header.LOGO.FileName", "/srv/logo.bmp", "{\"key\":\"header.LOGO.IncludeFile\",\"value\":\"/srv/logo.bmp\"}"},
  };
  for (const auto& c : cases) {
    CtlRun run = Ctl({"get", c.key});
    EXPECT_EQ(run.status, 0) << c.key << run.err;
    // The plain form is the value as it stands in the file, such as YES or 14.17, followed by one
    // line end, so a shell can use it directly.
    EXPECT_EQ(run.out, c.value + "\n") << c.key;
    // In JSON the same value has its type: YES is true and 104 a number.
    run = Ctl({"--json", "get", c.key});
    EXPECT_EQ(run.out, c.json + "\n") << c.key;
  }
}

TEST_F(FileCommands, GetOfEveryKeyIsTheValueOnItsLineOfTheWrittenFile) {
  // In a file without entries every key of the settings stands on one line of its own.
  kvtest::WriteFile(Path("plain.cfg"), "");
  // Taken once from show and used as the reference for the keys below, so get and the writer are
  // checked against each other without a list of expected values.
  const std::string shown = Ctl({"-c", "plain.cfg", "show"}).out;
  for (const kelvaro::cli::sSettingKey& key : kelvaro::cli::SettingKeys()) {
    // The line end before the name and the " = " after it keep a key from matching inside a longer
    // one.
    const std::string start = std::string("\r\n") + key.Name + " = ";
    const std::size_t at = shown.find(start);
    // An ASSERT, because the position is used right below; it also catches a key in the list that
    // the writer does not write.
    ASSERT_NE(at, std::string::npos) << key.Name;
    const std::size_t from = at + start.size();
    // Cuts from behind " = " up to the next line end: of the line "Port = 104" the text "104"
    // remains. For an empty value both positions are the same and the result is empty, which get
    // must answer with a bare line end.
    const std::string written = shown.substr(from, shown.find("\r\n", from) - from);
    EXPECT_EQ(Ctl({"-c", "plain.cfg", "get", key.Name}).out, written + "\n") << key.Name;
  }
}

TEST_F(FileCommands, UnknownKeysAndEntriesAreNamed) {
  // Keys are matched in any letter case, but names of entries are not. For laser1, logo or a4 the
  // message therefore adds the entry that differs only in case. A wrong field lists the fields
  // there are, and a wrong number of arguments gives the usage.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"get", "Prot"}, "kelvaroctl: unknown key 'Prot' (kelvaroctl keys lists the keys)\n"},
      {{"get", "printer.LASER9.PrinterAddress"},
       "kelvaroctl: printer.LASER9.PrinterAddress: there is no printer with the AE title 'LASER9'\n"},
      {{"get", "printer.laser1.PrinterAddress"},
       "kelvaroctl: printer.laser1.PrinterAddress: there is no printer with the AE title 'laser1' (there is "
       "'LASER1': AE titles are matched exactly, letter case included)\n"},
      {{"get", "header.logo.IncludeFile"},
       "kelvaroctl: header.logo.IncludeFile: there is no header bitmap 'logo' (there is 'LOGO': names are matched "
       "exactly, letter case included)\n"},
      {{"get", "paper.a4.SizeX"},
       "kelvaroctl: paper.a4.SizeX: there is no paper size 'a4' (there is 'A4': names are matched exactly, letter "
       "case included)\n"},
      {{"get", "paper.A4.Width"},
       "kelvaroctl: 'Width' is no key of a paper size (Name, Description, PaperLabel, HeaderName, SizeX, SizeY, "
       "SkipX, SkipY, OffsetX, OffsetY)\n"},
      {{"get", "header.NOLOGO.IncludeFile"}, "kelvaroctl: header.NOLOGO.IncludeFile: there is no header bitmap 'NOLOGO'\n"},
      {{"get", "printer.PrinterAddress"}, "kelvaroctl: 'printer.PrinterAddress' names no field (printer.NAME.KEY)\n"},
      {{"get", "layout.STANDARD.Trim"},
       "kelvaroctl: unknown key 'layout.STANDARD.Trim': entries are named printer.AETITLE.KEY, paper.TITLE.KEY or "
       "header.NAME.KEY\n"},
      {{"get"}, "kelvaroctl: too few arguments (usage: kelvaroctl [--config FILE] get KEY [--json])\n"},
      {{"get", "Port", "Copies"}, "kelvaroctl: too many arguments (usage: kelvaroctl [--config FILE] get KEY [--json])\n"},
  };
  for (const auto& c : cases) {
    const CtlRun run = Ctl(c.args);
    EXPECT_EQ(run.status, 2) << c.args[0];
    // Scripts often take the output of get as a value, so a failure must leave standard output
    // empty.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
  // Blanks around a key, as the file has them around its own ("Port = 104"), are no part of it.
  for (const char* key : {"Port ", " Port", "\tport\t", " printer.LASER1.PrinterAddress "}) {
    const CtlRun run = Ctl({"get", key});
    // The last key of the list is that of an entry, so blanks are dropped before the key is split
    // at its dots.
    EXPECT_EQ(run.status, 0) << key << run.err;
  }
  const CtlRun set = Ctl({"set", "Port = 105", "--dry-run"});
  EXPECT_EQ(set.status, 3) << set.err;
  // The blanks on both sides of the equals sign belong neither to the key nor to the value; the
  // new line has exactly one on each side.
  EXPECT_NE(set.out.find("+ 98: Port = 105"), std::string::npos) << set.out;
}

TEST_F(FileCommands, SetPrintsTheReviewAndSavesWithTheBackupChain) {
  CtlRun run = Ctl({"set", "Port=11112"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The review comes before the message about the save. Its headings give the path of sections
  // down to the changed line, and 98 is the line's number in the file.
  EXPECT_EQ(run.out,
            "1 line removed, 1 line added.\n"
            "\n"
            "[[[DICOM]]] [[TCPIP]] [Server]\n"
            "  - 98: Port = 104\n"
            "  + 98: Port = 11112\n"
            "\n"
            "An old configuration file was found and renamed.\n"
            "New configuration:\tconfig.cfg\n"
            "Old configuration:\tconfig.bak\n");
  EXPECT_EQ(run.err, "");
  const std::string first = WithLine(Original(), "Port = 104", "Port = 11112");
  // Byte for byte the fixture with one line replaced, so a save moves or reformats nothing else in
  // a file of the writer's own form.
  EXPECT_EQ(Bytes("config.cfg"), first);
  EXPECT_EQ(Bytes("config.bak"), Original());

  // Several keys at once, then the next backup.
  run = Ctl({"set", "priority=high", "printer.LASER1.PrinterAddress=10.0.0.9", "Text=R\xC3\xB6ntgen-S\xC3\xBC" "d"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "3 lines removed, 3 lines added.\n"
            "\n"
            "[[[PRINTER]]] [[SETTINGS]] [Printer-1]\n"
            "  - 23: PrinterAddress = 192.168.1.20\n"
            "  + 23: PrinterAddress = 10.0.0.9\n"
            "\n"
            "[[[DICOM]]] [[PRINTER]] [Label]\n"
            "  - 65: Text = " + std::string(kTextUtf8) + "\n"
            "  + 65: Text = R\xC3\xB6ntgen-S\xC3\xBC" "d\n"
            "\n"
            "[[[DICOM]]] [[SESSION]] [General]\n"
            "  - 90: Priority = MED\n"
            "  + 90: Priority = HIGH\n"
            "\n"
            "An old configuration file was found and renamed.\n"
            "New configuration:\tconfig.cfg\n"
            "Old configuration:\tconfig.bk2\n");
  // Built on the result of the first set, not on the fixture, so the earlier Port has to survive
  // the second save.
  std::string second = WithLine(first, "Priority = MED", "Priority = HIGH");
  second = WithLine(second, "PrinterAddress = 192.168.1.20", "PrinterAddress = 10.0.0.9");
  // The letter given as C3 BC is stored as the single byte FC. The literal is split before the "d"
  // because a hexadecimal escape would otherwise take that letter as a further digit.
  second = WithLine(second, std::string("Text = ") + kTextCp1252, "Text = R\xF6ntgen-S\xFC" "d");
  EXPECT_EQ(Bytes("config.cfg"), second);
  // The second save leaves the first backup alone and uses the next free name, so the chain runs
  // from the oldest state to the newest.
  EXPECT_EQ(Bytes("config.bak"), Original());
  EXPECT_EQ(Bytes("config.bk2"), first);
}

// A dry run tells by its status whether the file would change: 3 when it would, 0 when not.
TEST_F(FileCommands, DryRunAndNoChangeWriteNothing) {
  // Here the option stands before the assignment; elsewhere it comes last. Both places are
  // accepted.
  CtlRun run = Ctl({"set", "--dry-run", "Copies=3"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out,
            "1 line removed, 1 line added.\n\n[[[DICOM]]] [[SESSION]] [General]\n  - 89: Copies = 1\n  + 89: Copies = 3\n");
  ExpectNothingWritten();

  // Compared by the value that would be stored: "med" becomes MED, which the file already has, so
  // no backup is made for it.
  run = Ctl({"set", "Port=104", "priority=med"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "No changes: 'config.cfg' was not written.\n");
  ExpectNothingWritten();

  // A dry run with nothing to change gives the same text and status as a real one; 3 is kept for a
  // change that would happen.
  run = Ctl({"set", "--dry-run", "Copies=1"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "No changes: 'config.cfg' was not written.\n");
  ExpectNothingWritten();
}

// Values the window would not take are refused with its reasons; one refusal writes nothing.
TEST_F(FileCommands, RefusedValuesAreNamedAndNothingIsWritten) {
  // Rows give the assignments and the message without the "kelvaroctl: " and line end that the
  // loop adds. Several stand just outside a limit, such as Copies=0 for 1 to 1000 and Port=65536
  // for 0 to 65535. Where one value is wrong in itself, the message names the assignment; where
  // the whole entry is incomplete afterwards, as with an empty PrinterQueue, it names the entry.
  const struct {
    std::vector<std::string> assignments;
    std::string err;
  } cases[] = {
      {{"Copies=0"}, "Copies=0: Please enter an integer between 1 and 1000."},
      {{"Port=104", "Copies=many"}, "Copies=many: Please enter an integer."},
      {{"Port=65536"}, "Port=65536: Please enter an integer between 0 and 65535."},
      {{"LabelSize=12.5"}, "LabelSize=12.5: Please enter an integer."},
      {{"ImageDistance=14,17"}, "ImageDistance=14,17: Please enter a number."},
      {{"Priority=urgent"}, "Priority=urgent: must be LOW, MED or HIGH"},
      {{"Orientation=1"}, "Orientation=1: must be PORTRAIT or LANDSCAPE"},
      {{"Trim=maybe"}, "Trim=maybe: must be YES or NO"},
      {{"BorderDensity=GRAY"}, "BorderDensity=GRAY: must be BLACK, WHITE or an integer"},
      {{"PageSize=Letter"}, "PageSize=Letter: there is no paper size of that name (paper sizes: A4, 14INX17IN)"},
      {{"Printer=3"}, "Printer=3: Printer cannot be set: Kelvaro writes it itself ('2')"},
      {{"Manufacturer=Other"}, "Manufacturer=Other: Manufacturer cannot be set: Kelvaro writes it itself ('Quorvane')"},
      {{"Text=\xCE\xA9 ward"},
       "Text=\xCE\xA9 ward: the configuration file is Windows-1252, which cannot hold '\xCE\xA9' (U+03A9)"},
      {{"Text=two\nlines"},
       "Text=two\nlines: line breaks, tabs and other control characters cannot be part of a value (they would "
       "break the file's lines)"},
      {{"paper.A4.SizeX=-5"}, "paper.A4.SizeX=-5: only the digits 0 to 9 are accepted here"},
      {{"paper.A4.SizeX=0"},
       "paper.A4: No proper page size defined. A Page can not have the width or height defined with 0."},
      {{"paper.A4.Name="},
       "paper.A4: No title for paper size defined. Fill in a proper title that is available at your printing client, "
       "i.e. '14INX17IN'."},
      {{"paper.A4.HeaderName=NOLOGO"},
       "paper.A4.HeaderName=NOLOGO: there is no header bitmap of that name (header bitmaps: LOGO)"},
      {{"printer.LASER1.PrinterQueue="},
       "printer.LASER1: Fill out all fields. (Description, PrinterAETitle, PrinterAddress and PrinterQueue must not "
       "be empty)"},
      {{"printer.LASER1.GrayGraduationFile="}, "printer.LASER1: Gray graduation file is empty."},
      {{"printer.LASER1.UseBlueGraduation=YES"}, "printer.LASER1: Blue graduation file is empty."},
      {{"printer.COLOR.UseRedGraduation=YES", "printer.COLOR.RedGraduationFile=red.grd"},
       "printer.COLOR.UseRedGraduation=YES: cannot be YES while UseColorGraduation is YES (the color graduation "
       "applies to red, green and blue)"},
      {{"Port"}, "'Port' is no assignment KEY=VALUE"},
      {{"Prot=104"}, "unknown key 'Prot' (kelvaroctl keys lists the keys)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    const CtlRun run = Ctl(args);
    EXPECT_EQ(run.status, 2) << c.assignments[0];
    EXPECT_EQ(run.out, "") << c.assignments[0];
    // The complete standard error is compared, so a row must give its one message and no other.
    EXPECT_EQ(run.err, "kelvaroctl: " + c.err + "\n");
    ExpectNothingWritten();
  }

  // Every refusal of one command is named, each on its line.
  const CtlRun run = Ctl({"set", "Copies=0", "Port=-1", "Trim=YES"});
  EXPECT_EQ(run.status, 2);
  // Trim=YES is valid and would change the file, but it is not saved alone: the command takes its
  // assignments together or not at all.
  EXPECT_EQ(run.err,
            "kelvaroctl: Copies=0: Please enter an integer between 1 and 1000.\n"
            "kelvaroctl: Port=-1: Please enter an integer between 0 and 65535.\n");
  ExpectNothingWritten();
}

// What the window would store for what is typed or chosen there.
TEST_F(FileCommands, AcceptedValuesAreStoredAsTheWindowStoresThem) {
  // Rows pair what is typed with the lines it must change. " +0128" is stored as 128, and "-1e1"
  // as -10.00, with two decimals. Assignments work from left to right: after paper.A4.Name=A4-FILM
  // the same command reaches the entry as paper.A4-FILM. In the last row the red switch is set and
  // then cleared by the color switch, so no UseRedGraduation line is expected to change, while the
  // red file name stays.
  const struct {
    std::vector<std::string> assignments;
    std::vector<std::pair<std::string, std::string>> lines;  // line before, line after
  } cases[] = {
      {{"Trim=yes", "Annotation=1", "LenientMode=false"},
       {{"Trim = NO", "Trim = YES"}, {"Annotation = NO", "Annotation = YES"}, {"LenientMode = YES", "LenientMode = NO"}}},
      {{"BorderDensity=black", "EmptyImageDensity= +0128"},
       {{"BorderDensity = WHITE", "BorderDensity = BLACK"}, {"EmptyImageDensity = WHITE", "EmptyImageDensity = 128"}}},
      {{"ImageDistance= 7.5 ", "TrimWidth=-1e1"},
       {{"ImageDistance = 14.17", "ImageDistance = 7.50"}, {"TrimWidth = 5.00", "TrimWidth = -10.00"}}},
      {{"PageSize=14inx17in", "Orientation=landscape", "MediumType=Film", "Destination=processor"},
       {{"PageSize = A4", "PageSize = 14INX17IN"},
        {"Orientation = PORTRAIT", "Orientation = LANDSCAPE"},
        {"MediumType = PAPER", "MediumType = FILM"},
        {"Destination = MAGAZINE", "Destination = PROCESSOR"}}},
      {{"ServerAETitle=PRINT_SCP", "CheckAETitles=YES", "PositionX=-20"},
       {{"ServerAETitle = DCMPRINTSRV", "ServerAETitle = PRINT_SCP"},
        {"CheckAETitles = NO", "CheckAETitles = YES"},
        {"PositionX = 20", "PositionX = -20"}}},
      // A paper size renamed takes the default page size along; a header bitmap's name is upper case.
      {{"paper.A4.Name=A4-FILM", "header.LOGO.Name=logo2", "paper.A4-FILM.HeaderName=logo2"},
       {{"[A4]", "[A4-FILM]"}, {"PageSize = A4", "PageSize = A4-FILM"}, {"[LOGO]", "[LOGO2]"},
        {"HeaderName = LOGO", "HeaderName = LOGO2"}}},
      {{"paper.14INX17IN.HeaderName=LOGO", "paper.A4.HeaderName="},
       {{"HeaderName = ", "HeaderName = LOGO"}, {"HeaderName = LOGO", "HeaderName = "}}},
      // Color stands for red, green and blue: setting it clears them.
      {{"printer.LASER1.UseRedGraduation=YES", "printer.LASER1.RedGraduationFile=r.grd",
        "printer.LASER1.UseColorGraduation=YES", "printer.LASER1.ColorGraduationFile=c.grd"},
       {{"UseColorGraduation = NO", "UseColorGraduation = YES"},
        {"RedGraduationFile = ", "RedGraduationFile = r.grd"},
        {"ColorGraduationFile = ", "ColorGraduationFile = c.grd"}}},
  };
  for (const auto& c : cases) {
    // Each row starts from the fixture, because the expected file is built from it too.
    kvtest::WriteFile(Path("config.cfg"), Original());
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    const CtlRun run = Ctl(args);
    EXPECT_EQ(run.status, 0) << c.assignments[0] << ": " << run.err;
    std::string expected = Original();
    // Replacements build on one another, so their order counts. For the HeaderName row, the first
    // empty line is that of 14INX17IN and becomes LOGO; then the first LOGO line, that of A4, is
    // emptied. The other way round the second step would find the line of A4 again and undo the
    // first.
    for (const auto& [from, to] : c.lines) {
      // The first occurrence: lines such as "HeaderName = " stand more than once.
      const std::size_t at = expected.find("\r\n" + from + "\r\n");
      ASSERT_NE(at, std::string::npos) << from;
      // Skips the two bytes CR LF that the search included and replaces the text of the line only,
      // so both line ends stay.
      expected.replace(at + 2, from.size(), to);
    }
    // The whole file is compared, which also shows that no line beyond those listed in the row has
    // changed.
    EXPECT_EQ(Bytes("config.cfg"), expected) << c.assignments[0];
    // Takes away the backup this row's save has made, so the next row finds the folder as the
    // first one did.
    std::filesystem::remove(Path("config.bak"));
  }
}

TEST_F(FileCommands, ALabelMissingAfterASetIsAWarningOnly) {
  // The label may be empty, unlike the name of a paper size, which is refused. The warning goes to
  // standard error, so it does not mix with the review on standard output.
  const CtlRun run = Ctl({"set", "paper.A4.PaperLabel="});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "kelvaroctl: warning: paper.A4: No proper paper label defined. The selection of the correct paper tray of "
            "the printer might fail.\n");
  // The file was saved despite the warning, and the key keeps its line with an empty value.
  EXPECT_EQ(Bytes("config.cfg"), WithLine(Original(), "PaperLabel = A4", "PaperLabel = "));
}

TEST_F(FileCommands, DiffShowsWhatASaveWouldChangeOrTheDifferenceToAnotherFile) {
  // With no second file, diff compares the file with what the writer would make of it. The fixture
  // is already in that form, so there is no difference.
  CtlRun run = Ctl({"diff"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "No changes.\n");

  kvtest::WriteFile(Path("other.cfg"), WithLine(Original(), "Copies = 1", "Copies = 2"));
  run = Ctl({"diff", "other.cfg"});
  // Status 1 for a difference, as the diff tool does it; the 3 of a dry run is not used here.
  // Minus lines are those of the configuration, plus lines those of the file named.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "1 line removed, 1 line added.\n\n[[[DICOM]]] [[SESSION]] [General]\n  - 89: Copies = 1\n  + 89: Copies = 2\n");

  // A file written by hand: a save would rewrite it whole.
  kvtest::WriteFile(Path("hand.cfg"), Fixture("hand_edited.cfg"));
  // The option is also taken in the form with an equals sign.
  run = Ctl({"--config=hand.cfg", "diff"});
  EXPECT_EQ(run.status, 1);
  // The hand-made file has few lines, and the writer would add the keys it leaves out, so far more
  // lines are added than removed.
  EXPECT_EQ(run.out.rfind("8 lines removed, 104 lines added.\n", 0), 0u) << run.out;
  // Removed lines and their headings are shown as the file spells them, in lower case and with
  // their indentation, not in the writer's form.
  EXPECT_NE(run.out.find("\n[[[dicom]]] [[tcpip]] [server]\n  - 4: [server]\n  - 5:   port = 11112\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(Bytes("hand.cfg"), Fixture("hand_edited.cfg"));

  run = Ctl({"diff", "none.cfg"});
  // A second file that cannot be read gives 2, so it cannot be mistaken for a difference, which
  // gives 1.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaroctl: File could not be opened: " + Path("none.cfg") + " was not found.\n");
}

TEST_F(FileCommands, KeysListsWhatEachKeyTakes) {
  const CtlRun run = Ctl({"keys"});
  EXPECT_EQ(run.status, 0);
  // Whole lines are searched for, from line end to line end, so the widths of the columns are
  // fixed as well. Settings name the page where the window has them; fields of entries do not. A
  // second accepted name of a key follows after "also".
  for (const char* line :
       {"\n  Copies                          an integer from 1 to 1000             DICOM page\n",
        "\n  SuppressPrinting                YES or NO                             Printer page, also SurpressPrinting\n",
        "\n  ServerAETitle                   text                                  DICOM page\n",
        "\n  CheckAETitles                   YES or NO                             DICOM page\n",
        "\nPrinter entries (printer.AETITLE.KEY):\n", "\n  IncludeFile  text  also FileName\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
}

}  // namespace
