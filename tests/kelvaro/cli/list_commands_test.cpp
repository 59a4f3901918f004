// kelvaroctl's printer, paper and header commands: the lists, and adding and removing entries
// with the pages' rules and messages.
#include <gtest/gtest.h>

#include "tests/kelvaro/cli/cli_fixture.h"

namespace {

using kvtest::Ctl;
using kvtest::CtlRun;
using kvtest::WithLine;

// Runs kelvaroctl as a user would and compares exit status, both output streams and the resulting
// configuration bytes with literal expectations. For the edits that are checked in full, a test
// takes the fixture's original text, applies the same change by hand and demands byte equality, so
// spacing, line endings and section order count as behaviour. Runs within one test share the
// configuration file: a later command sees what an earlier one wrote, so the order of calls
// matters. The class adds nothing to the fixture beyond the suite's name.
class ListCommands : public kvtest::CtlTest {};

// The section of a printer entry as the writer writes it.
std::string PrinterSection(int number, const std::string& description, const std::string& aeTitle,
                           const std::string& address, const std::string& queue) {
  // Lines end in CRLF, and the result is compared byte for byte with the written file, so a change
  // to the writer's format has to be made here too. With the heading, four values, ten curve lines
  // and the closing blank line, a section is 16 lines long.
  std::string s = "[Printer-" + std::to_string(number) + "]\r\nDescription = " + description +
                  "\r\nPrinterAETitle = " + aeTitle + "\r\nPrinterAddress = " + address + "\r\nPrinterQueue = " + queue +
                  "\r\n";
  // The order of the names is the order in the file. A new printer starts with the curves switched
  // off and their file names empty, which leaves a trailing space after the equals sign.
  for (const char* c : {"Gray", "Color", "Red", "Green", "Blue"}) {
    s += std::string("Use") + c + "Graduation = NO\r\n" + c + "GraduationFile = \r\n";
  }
  // The blank line belongs to the section, so the text can be inserted directly in front of the
  // next heading.
  return s + "\r\n";
}

TEST_F(ListCommands, ListsShowTheEntriesAsThePagesDo) {
  // A column is as wide as its longest cell or heading plus two spaces: "Colour printer" has 14
  // characters, so Description takes 16. The last column is not padded.
  CtlRun run = Ctl({"printer", "list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "AETitle  Description     Address            Queue\n"
            "LASER1   Ward 3 laser    192.168.1.20       lp\n"
            "COLOR    Colour printer  printhost.example  color\n");
  run = Ctl({"paper", "list"});
  // An empty cell is filled with spaces, which keeps the columns after it aligned: 14INX17IN has
  // neither a description nor a header. Its size is 72 units to the inch, 14 * 72 = 1008 by 17 *
  // 72 = 1224.
  EXPECT_EQ(run.out,
            "Title      Description   Label  Header  Width  Height  SkipX  SkipY  OffX  OffY\n"
            "A4         A4 with logo  A4     LOGO    595    842     20     20     0     0\n"
            "14INX17IN                Film           1008   1224    0      0      0     0\n");
  run = Ctl({"header", "list"});
  EXPECT_EQ(run.out, "Name  File\nLOGO  /srv/logo.bmp\n");

  // JSON uses the configuration file's own keys, such as IncludeFile, instead of the table's
  // headings.
  run = Ctl({"header", "list", "--json"});
  EXPECT_EQ(run.out, "[{\"Name\":\"LOGO\",\"IncludeFile\":\"/srv/logo.bmp\"}]\n");
  // The option is accepted in front of the command as well as after it. Yes/no settings come out
  // as JSON booleans, and rfind with position 0 compares the beginning of the output, leaving the
  // remaining fields unchecked.
  run = Ctl({"--json", "printer", "list"});
  EXPECT_EQ(run.out.rfind("[{\"Description\":\"Ward 3 laser\",\"PrinterAETitle\":\"LASER1\",\"PrinterAddress\":"
                          "\"192.168.1.20\",\"PrinterQueue\":\"lp\",\"UseGrayGraduation\":true,\"GrayGraduationFile\":"
                          "\"/srv/curves/gray.grd\",",
                          0),
            0u)
      << run.out;

  // A configuration without any entries gives an empty array, so a script still receives valid
  // JSON.
  kvtest::WriteFile(Path("empty.cfg"), "");
  run = Ctl({"-c", "empty.cfg", "paper", "list", "--json"});
  EXPECT_EQ(run.out, "[]\n");
}

TEST_F(ListCommands, PrinterAddAppendsAnEntryAndRemoveRenumbers) {
  // Options are given both ways here, with the value as the next argument and joined by an equals
  // sign.
  CtlRun run = Ctl({"printer", "add", "LASER2", "--address", "10.0.0.5", "--queue=raw", "--description", "Ward 5"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The 17 added lines are the 16 of the new section plus the rewritten counter; the one removed
  // line is the old counter. The numbers 52 to 67 are the section's place in the new file.
  EXPECT_EQ(run.out,
            "1 line removed, 17 lines added.\n"
            "\n"
            "[[[PRINTER]]] [[SETTINGS]] [GENERAL]\n"
            "  - 18: Printer = 2\n"
            "  + 18: Printer = 3\n"
            "\n"
            "[[[PRINTER]]] [[SETTINGS]] [Printer-3]\n"
            "  + 52: [Printer-3]\n"
            "  + 53: Description = Ward 5\n"
            "  + 54: PrinterAETitle = LASER2\n"
            "  + 55: PrinterAddress = 10.0.0.5\n"
            "  + 56: PrinterQueue = raw\n"
            "  + 57: UseGrayGraduation = NO\n"
            "  + 58: GrayGraduationFile = \n"
            "  + 59: UseColorGraduation = NO\n"
            "  + 60: ColorGraduationFile = \n"
            "  + 61: UseRedGraduation = NO\n"
            "  + 62: RedGraduationFile = \n"
            "  + 63: UseGreenGraduation = NO\n"
            "  + 64: GreenGraduationFile = \n"
            "  + 65: UseBlueGraduation = NO\n"
            "  + 66: BlueGraduationFile = \n"
            "  + 67: \n"
            "\n"
            "An old configuration file was found and renamed.\n"
            "New configuration:\tconfig.cfg\n"
            "Old configuration:\tconfig.bak\n");
  // The counter must rise together with the new section, so the expected text needs both changes.
  std::string added = WithLine(Original(), "Printer = 2", "Printer = 3");
  // The heading is looked up in the text that already has the new counter, because the offset is
  // used on that same string. It marks the end of the printer sections, where a new entry goes.
  const std::size_t dicom = added.find("[[[DICOM]]]");
  added.insert(dicom, PrinterSection(3, "Ward 5", "LASER2", "10.0.0.5", "raw"));
  EXPECT_EQ(Bytes("config.cfg"), added);
  EXPECT_EQ(Bytes("config.bak"), Original());

  // Removing the first one renumbers the others.
  run = Ctl({"printer", "remove", "LASER1"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string text = Bytes("config.cfg");
  // The counter falls from 3 to 2 and the sections move up to close the gap: COLOR goes from
  // Printer-2 to Printer-1, LASER2 from Printer-3 to Printer-2.
  EXPECT_NE(text.find("Printer = 2\r\n\r\n[Printer-1]\r\nDescription = Colour printer\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Printer-2]\r\nDescription = Ward 5\r\nPrinterAETitle = LASER2\r\n"), std::string::npos);
  EXPECT_EQ(text.find("LASER1"), std::string::npos);
  // The second change gets a backup name of its own, holding the file as it was just before the
  // removal, that is, with all three printers.
  EXPECT_EQ(Bytes("config.bk2"), added);
}

// An entry that exists already is not added (status 4, which scripts tell from a usage error);
// every other refusal is status 2.
TEST_F(ListCommands, RefusedAddsAndRemovesWriteNothing) {
  // Names to remove must match exactly, so 'laser1', 'a4' and 'logo' find nothing, whereas adding
  // header 'Logo' collides with LOGO because it is put in upper case first. The split literal in
  // the zero width space row is needed: a hex escape takes in every hex digit that follows, so the
  // 3 would become part of it.
  const struct {
    // A row needs at least two arguments, since the loop's failure message indexes the first two.
    std::vector<std::string> args;
    // The message without the program's name in front and the newline behind, which the loop adds.
    std::string err;
    // Rows that leave the status out get 2; the three "already exists" rows set 4.
    int status = 2;
  } cases[] = {
      {{"printer", "add", "LASER1", "--address", "h", "--queue", "q", "--description", "d"},
       "'LASER1': Printer already exists", 4},
      {{"printer", "add", "LASER3", "--address", "h"}, "Fill out all fields. (missing: --queue, --description)"},
      {{"printer", "add", "", "--address", "h", "--queue", "q", "--description", "d"},
       "Fill out all fields. (missing: AETITLE)"},
      {{"printer", "add", "L\xE2\x80\x8B" "3", "--address", "h", "--queue", "q", "--description", "d"},
       "AETITLE: the configuration file is Windows-1252, which cannot hold '\xE2\x80\x8B' (U+200B)"},
      {{"printer", "add", "L4", "--address", "h\tx", "--queue", "q", "--description", "d"},
       "--address: line breaks, tabs and other control characters cannot be part of a value (they would break the "
       "file's lines)"},
      {{"printer", "add", "L5", "--address"}, "--address needs a value (HOST)"},
      {{"printer", "add", "L6", "--port", "1"},
       "unknown option '--port' for printer add (usage: kelvaroctl [--config FILE] printer add AETITLE --address HOST "
       "--queue QUEUE --description TEXT [--dry-run] [--wait SECONDS])"},
      {{"printer", "remove", "laser1"}, "there is no printer with the AE title 'laser1'"},
      {{"printer", "frob"}, "printer needs list, add or remove (kelvaroctl --help lists the commands)"},
      {{"paper", "add", "A4", "--size", "A4"}, "'A4': Paper already exists", 4},
      {{"paper", "add", "A5"},
       "No proper page size defined. A Page can not have the width or height defined with 0. (--size names a "
       "standard paper size)"},
      {{"paper", "add", "", "--size", "A5"},
       "No title for paper size defined. Fill in a proper title that is available at your printing client, i.e. "
       "'14INX17IN'."},
      {{"paper", "add", "X", "--size", "A11"},
       "--size 'A11' is not a standard paper size (Comm 10 # Envelope, C5 Envelope, DL Envelope, Folio, Executive, "
       "Letter, Legal, Ledger, Tabloid, A0, A1, A2, A3, A4, A5, A6, A7, A8, A9, B0, B1, B2, B3, B4, B5, B6, B7, B8, "
       "B9, B10, 8INX10IN, 8_5INX11IN, 10INX12IN, 10INX14IN, 11INX14IN, 11INX17IN, 14INX14IN, 14INX17IN, 24CMX24CM, "
       "24CMX30CM)"},
      {{"paper", "remove", "a4"}, "there is no paper size 'a4'"},
      {{"header", "add", "Logo", "/srv/other.bmp"}, "'LOGO': Header bitmap already exists", 4},
      {{"header", "add", "X"}, "too few arguments (usage: kelvaroctl [--config FILE] header add NAME FILE [--dry-run] [--wait SECONDS])"},
      {{"header", "remove", "logo"}, "there is no header bitmap 'logo'"},
      {{"printer", "list", "--dry-run"},
       "unknown option '--dry-run' for printer list (usage: kelvaroctl [--config FILE] printer list [--json])"},
      {{"paper", "add", "A5", "--size", "A5", "--json"}, "paper add has no --json output"},
  };
  // The rows run against the same configuration, so the check for written files after each run
  // also keeps one row from influencing the next.
  for (const auto& c : cases) {
    const CtlRun run = Ctl(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(run.out, "");
    // Comparing the whole stream shows that a refusal prints this one message and no further
    // warnings.
    EXPECT_EQ(run.err, "kelvaroctl: " + c.err + "\n");
    ExpectNothingWritten();
  }
}

TEST_F(ListCommands, PaperAddTakesAStandardSize) {
  // A dry run that finds something to change reports it with status 3 and leaves the files alone,
  // so the same command can be repeated below for real. The size name is matched without regard to
  // case.
  CtlRun run = Ctl({"paper", "add", "A5-FILM", "--size", "a5", "--label", "Tray 2", "--dry-run"});
  EXPECT_EQ(run.status, 3) << "would change " << run.err;
  ExpectNothingWritten();

  run = Ctl({"paper", "add", "A5-FILM", "--size", "a5", "--label", "Tray 2"});
  EXPECT_EQ(run.status, 0) << run.err;
  // A name no modality can ask for: the warning it brings, and it is added.
  const std::string noFilmSize =
      "' is no DICOM Film Size ID: modalities can only ask for DICOM's film sizes (8INX10IN, 8_5INX11IN, 10INX12IN, "
      "10INX14IN, 11INX14IN, 11INX17IN, 14INX14IN, 14INX17IN, 24CMX24CM, 24CMX30CM, A4, A3); the nearest by size is ";
  EXPECT_EQ(run.err, "kelvaroctl: warning: Paper size 'A5-FILM': the name 'A5-FILM" + noFilmSize + "8INX10IN.\n");
  std::string expected = Original();
  // Paper sections are headed by their title and have no counter, so this insertion at the end of
  // the paper sizes is the whole change. Options left out become empty values or 0.
  expected.insert(expected.find("[[[HEADER]]]"),
                  "[A5-FILM]\r\nDescription = \r\nPaperLabel = Tray 2\r\nHeaderName = \r\nSizeX = 420\r\nSizeY = 595\r\n"
                  "SkipX = 0\r\nSkipY = 0\r\nOffsetX = 0\r\nOffsetY = 0\r\n\r\n");
  EXPECT_EQ(Bytes("config.cfg"), expected);

  // An envelope has no label of its own: a warning, as the dialog's question, and it is added.
  run = Ctl({"paper", "add", "ENV", "--size", "dl envelope"});
  EXPECT_EQ(run.status, 0);
  // Warnings go to the error stream, the one about the label before the one about the name, and
  // leave the status at 0.
  EXPECT_EQ(run.err,
            "kelvaroctl: warning: No proper paper label defined. The selection of the correct paper tray of the "
            "printer might fail.\nkelvaroctl: warning: Paper size 'ENV': the name 'ENV" + noFilmSize + "8INX10IN.\n");
  EXPECT_NE(Bytes("config.cfg").find("[ENV]\r\nDescription = \r\nPaperLabel = \r\nHeaderName = \r\nSizeX = 312\r\n"
                                     "SizeY = 624\r\n"),
            std::string::npos);

  // DICOM's film sizes too, their Film Size ID as label.
  run = Ctl({"paper", "add", "8INX10IN", "--size", "8inx10in"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "a Film Size ID warns of nothing";
  // The size is again 72 units to the inch: 8 * 72 = 576 and 10 * 72 = 720.
  EXPECT_NE(Bytes("config.cfg").find("[8INX10IN]\r\nDescription = \r\nPaperLabel = 8INX10IN\r\nHeaderName = \r\n"
                                     "SizeX = 576\r\nSizeY = 720\r\n"),
            std::string::npos);
}

TEST_F(ListCommands, RemovingTheDefaultPageSizeKeepsItsNameWithAWarning) {
  const CtlRun run = Ctl({"paper", "remove", "A4"});
  EXPECT_EQ(run.status, 0);
  // The removal goes through with status 0; the reference left behind is reported but not changed.
  EXPECT_EQ(run.err,
            "kelvaroctl: warning: the default page size (PageSize) names 'A4', which is gone: set PageSize to another "
            "paper size\n");
  const std::string text = Bytes("config.cfg");
  EXPECT_EQ(text.find("[A4]"), std::string::npos);
  // The line breaks on both sides pin the complete line, so a longer key or value would not match.
  EXPECT_NE(text.find("\r\nPageSize = A4\r\n"), std::string::npos);
  // What was a warning at removal is an error for the check command, and it is the first thing
  // printed.
  const std::string check = Ctl({"check"}).out;
  EXPECT_EQ(check.rfind("config.cfg: error: No valid paper size defined for [STANDARD] layout. (page \"Additional "
                        "Settings\")\n",
                        0),
            0u)
      << check;
  // The fixture's files are not on this machine: its three warnings follow.
  EXPECT_NE(check.find("\nconfig.cfg: 1 error, 3 warnings\n"), std::string::npos) << check;
}

TEST_F(ListCommands, HeadersAreNamedInUpperCaseAndPaperSizesKeepTheirReference) {
  // The argument is UTF-8 and the file Windows-1252: the two bytes C3 A4 are put in upper case and
  // stored as the single byte C4. The literals are split because d and D are hex digits and would
  // be read into the escape.
  CtlRun run = Ctl({"header", "add", "st\xC3\xA4" "dt", "/srv/city.bmp"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected = Original();
  // A new header goes behind the existing ones, directly before the layouts heading.
  expected.insert(expected.find("[[[LAYOUTS]]]"), "[ST\xC4" "DT]\r\nIncludeFile = /srv/city.bmp\r\n\r\n");
  EXPECT_EQ(Bytes("config.cfg"), expected);

  // This works on the file with the added header still in it. The paper size's HeaderName is left
  // pointing at the removed entry, just as PageSize is when its paper size goes.
  run = Ctl({"header", "remove", "LOGO"});
  EXPECT_EQ(run.status, 0);
  const std::string text = Bytes("config.cfg");
  EXPECT_EQ(text.find("[LOGO]"), std::string::npos);
  EXPECT_NE(text.find("\r\nHeaderName = LOGO\r\n"), std::string::npos) << "the paper size keeps the name";
}

}  // namespace
