// kelvaroctl apply: a desired state in one JSON document, checked whole before one save; and the
// answers scripts read (set --json, diff --unified, backups prune, the exit statuses).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "kelvaro/cli/json.h"
#include "platform/file_lock.h"
#include "tests/kelvaro/cli/cli_fixture.h"

namespace {

using kelvaro::cli::Json;
using kvtest::Ctl;
using kvtest::CtlRun;
using kvtest::WithLine;

// Drives kelvaroctl in the test's own process against a fresh copy of the fixture, and judges it
// by exit status, standard output, standard error and the bytes left in the folder. In the apply
// tests a state goes to state.json, the command runs on it, and the answer is parsed as one line
// of JSON or compared as text. Commands within one test share the folder, so a later step builds
// on the file and backups that earlier steps left. The statuses checked are 0 for done or nothing
// to do, 1 for a failed check, a difference or a held lock, 2 for refused input and 3 for a change
// that was only announced. The second half puts the same questions to set, diff, backups prune and
// the other commands.
class Apply : public kvtest::CtlTest {
 protected:
  // Runs apply on a state written to state.json.
  CtlRun ApplyState(const std::string& state, std::vector<std::string> options = {}) {
    // Written under the full path but handed to apply by its bare name, which works because the
    // scratch folder is the current one. A later call overwrites the file, so a test can run
    // several states in turn.
    kvtest::WriteFile(Path("state.json"), state);
    std::vector<std::string> args = {"apply", "state.json"};
    // Options follow the file name here; the --json given before the command is covered by the
    // Scripting tests.
    args.insert(args.end(), options.begin(), options.end());
    return Ctl(args);
  }
  // Parses a --json answer after checking that its first line end is also its last character: for
  // "{}\n" the size is 3 and the line end is found at 2. Text printed before or after the object
  // would therefore fail the test even if a parser could skip it.
  static Json Answer(const CtlRun& run) {
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
    return Json::parse(run.out);
  }
};

// Covers the three things an entry can ask for: LASER1 is in the fixture and gets one field, COLOR
// is there and is to go, LASER9 is new and brings the four fields a printer must have. One printer
// leaves and one arrives, so the number of printers stays 2. The header is spelled "logo" on
// purpose, while the fixture's entry is LOGO.
const char* const kFleetState = R"({
  "settings": {"Port": 11112, "ServerAETitle": "PRINTSCP", "Trim": true, "ImageDistance": 7.5, "Printer": 2},
  "printers": [
    {"PrinterAETitle": "LASER1", "PrinterQueue": "ward3"},
    {"PrinterAETitle": "COLOR", "state": "absent"},
    {"PrinterAETitle": "LASER9", "Description": "Ward 9", "PrinterAddress": "10.0.0.9", "PrinterQueue": "lp"}
  ],
  "papers": [{"Name": "A5", "SizeX": 420, "SizeY": 595, "PaperLabel": "A5", "HeaderName": "logo"}],
  "headers": [{"Name": "logo", "IncludeFile": "/srv/logo2.bmp"}]
})";

TEST_F(Apply, BringsTheFileToTheStateInOneSaveAndThenChangesNothing) {
  // The state changes settings, printers, papers and headers together, so a command that saved
  // after each part would leave more than one backup.
  CtlRun run = ApplyState(kFleetState, {"--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  Json answer = Answer(run);
  EXPECT_EQ(answer["changed"], true);
  EXPECT_EQ(answer["backup"], "config.bak");
  EXPECT_FALSE(answer.contains("diff")) << "only with --diff";
  EXPECT_EQ(answer["errors"], Json::array());
  // Equal to the fixture, the backup proves that no half-applied state was saved first; a second
  // save would have put such a state into config.bk2.
  EXPECT_EQ(Bytes("config.bak"), Original()) << "one save, one backup";
  EXPECT_FALSE(Exists("config.bk2"));

  // Entries: the one given fields changed in place, the absent one gone, the new one at the end
  // with the defaults for what was not given.
  const Json shown = Json::parse(Ctl({"show", "--json"}).out);
  // Two in the fixture, less COLOR, plus LASER9. It is an ASSERT because the lines below index the
  // list.
  ASSERT_EQ(shown["printers"].size(), 2u);
  EXPECT_EQ(shown["printers"][0]["PrinterAETitle"], "LASER1");
  // The queue comes from the state, and the address below was not mentioned in it: a field left
  // out of an entry keeps its value and is not reset to a default.
  EXPECT_EQ(shown["printers"][0]["PrinterQueue"], "ward3");
  EXPECT_EQ(shown["printers"][0]["PrinterAddress"], "192.168.1.20") << "kept";
  EXPECT_EQ(shown["printers"][1]["PrinterAETitle"], "LASER9");
  EXPECT_EQ(shown["printers"][1]["UseGrayGraduation"], false) << "a default";
  // New paper sizes go behind the existing A4 and 14INX17IN, so the last element is the one to
  // look at.
  EXPECT_EQ(shown["paperSizes"].back()["Name"], "A5");
  EXPECT_EQ(shown["paperSizes"].back()["HeaderName"], "LOGO") << "named as the header list names it";
  // Index 0 is the fixture's LOGO: the state's "logo" found that entry and changed its path
  // instead of adding a second header.
  EXPECT_EQ(shown["headers"][0]["IncludeFile"], "/srv/logo2.bmp");
  // The file holds this value with two decimals, 7.50; JSON gives the number, and 7.5 has an exact
  // binary form, so comparing for equality works.
  EXPECT_EQ(shown["settings"]["ImageDistance"], 7.5);

  // The same state again: nothing to change, nothing written, no backup.
  const std::string after = Bytes("config.cfg");
  // Applying a state twice must be harmless. COLOR is already gone, which counts as done and not
  // as an error, and "logo" against the stored LOGO counts as no difference.
  run = ApplyState(kFleetState, {"--json", "--diff"});
  EXPECT_EQ(run.status, 0) << run.err;
  answer = Answer(run);
  EXPECT_EQ(answer["changed"], false);
  EXPECT_EQ(answer["backup"], nullptr);
  // With --diff the key is there even when nothing changes, holding an empty text; without the
  // option it is left out, as the first run showed.
  EXPECT_EQ(answer["diff"], "");
  EXPECT_EQ(Bytes("config.cfg"), after);
  EXPECT_FALSE(Exists("config.bk2"));

  // Without --json the same outcome is a sentence for people, still with status 0.
  run = ApplyState(kFleetState);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "No changes: 'config.cfg' was not written.\n");
}

// Compares apply with set byte for byte. The state uses the loose forms on purpose: keys in lower
// case, numbers as strings, "yes" for a boolean and FileName as the other name of IncludeFile. If
// the two commands read values differently, the files would differ.
TEST_F(Apply, TheSettingsAloneGiveTheFileSetWouldWrite) {
  ASSERT_EQ(ApplyState(R"({"settings": {"port": "11112", "serveraetitle": "PRINTSCP", "Trim": "yes",
                                         "ImageDistance": "7.5"},
                           "printers": [{"PrinterAETitle": "LASER1", "PrinterQueue": "ward3"}],
                           "headers": [{"Name": "LOGO", "FileName": "/srv/logo2.bmp"}]})")
                .status,
            0);
  // Taken before the next line puts the fixture back, which would otherwise destroy the result to
  // compare.
  const std::string byApply = Bytes("config.cfg");
  // set has to start from the same bytes as apply did; run on apply's result it would find nothing
  // to change and the comparison would prove nothing.
  kvtest::WriteFile(Path("config.cfg"), Original());
  ASSERT_EQ(Ctl({"set", "Port=11112", "ServerAETitle=PRINTSCP", "Trim=YES", "ImageDistance=7.5",
                 "printer.LASER1.PrinterQueue=ward3", "header.LOGO.IncludeFile=/srv/logo2.bmp"})
                .status,
            0);
  EXPECT_EQ(byApply, Bytes("config.cfg"));
}

// Values with blanks at their ends are stored as the reader reads them back, as set stores them:
// a printer " LASER9" was written as given, read back as "LASER9", and the same state then added
// it a second time (found by fuzzing).
TEST_F(Apply, BlanksAtTheEndsOfValuesAreStoredAsTheFileReadsThemBack) {
  // Blanks stand before, after and on both sides of the values, in a setting as well as in the
  // fields of a new printer.
  const std::string blanks = R"({"settings": {"ServerAETitle": " PRINTSCP "},
    "printers": [{"PrinterAETitle": " LASER9", "Description": "Ward 9 ", "PrinterAddress": " 10.0.0.9",
                  "PrinterQueue": "lp"}]})";
  ASSERT_EQ(ApplyState(blanks).status, 0);
  const std::string byApply = Bytes("config.cfg");
  // The text searched for runs from line end to line end across two lines, so a blank left at the
  // end of the AE title or before the address would make the search fail.
  EXPECT_NE(byApply.find("\r\nPrinterAETitle = LASER9\r\nPrinterAddress = 10.0.0.9\r\n"), std::string::npos);
  EXPECT_NE(byApply.find("\r\nServerAETitle = PRINTSCP\r\n"), std::string::npos);
  const CtlRun again = ApplyState(blanks, {"--check"});
  // Status 0 means that the stored LASER9 was recognised as the " LASER9" of the state; a second
  // printer to be added would have given 3.
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(Bytes("config.cfg"), byApply);
  // Given with and without its blanks, one printer is named twice.
  const CtlRun twice = ApplyState(R"({"printers": [{"PrinterAETitle": "LASER9"}, {"PrinterAETitle": "LASER9 "}]})");
  // Names are compared after their blanks are dropped, so the two spellings collide. The message
  // points to printers[1], the second entry, since positions count from 0.
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "kelvaroctl: printers[1]: PrinterAETitle 'LASER9' is given twice\n");
}

// --check and --diff together print the review first, then an empty line, then the unified diff;
// --json folds the same knowledge into one object.
TEST_F(Apply, CheckAndDiffWriteNothingAndTellWhatWouldChange) {
  CtlRun run = ApplyState(R"({"settings": {"Copies": 3}})", {"--check", "--diff"});
  EXPECT_EQ(run.status, 3) << "would change: " << run.err;
  // The changed line is number 89. With three lines of context on either side the hunk starts at
  // 89 - 3 = 86 and spans 3 + 1 + 3 = 7 lines, on both sides alike because one line replaces one
  // line.
  EXPECT_EQ(run.out,
            "1 line removed, 1 line added.\n\n[[[DICOM]]] [[SESSION]] [General]\n  - 89: Copies = 1\n  + 89: Copies = 3\n"
            "\n"
            "--- config.cfg\n+++ config.cfg\n"
            "@@ -86,7 +86,7 @@ [[[DICOM]]] [[SESSION]] [General]\n"
            " [[SESSION]]\n \n [General]\n-Copies = 1\n+Copies = 3\n Priority = MED\n MediumType = PAPER\n"
            " Destination = MAGAZINE\n");
  ExpectNothingWritten();

  run = ApplyState(R"({"settings": {"Copies": 3}})", {"--check", "--diff", "--json"});
  EXPECT_EQ(run.status, 3);
  // The diff has many lines, yet the answer is still one: its line ends are escaped inside the
  // JSON string, and parsing turns them back into real ones for the search below.
  const Json answer = Answer(run);
  EXPECT_EQ(answer["changed"], true);
  // No backup is named although changed is true: changed says that the state differs from the
  // file, backup says what a save left behind.
  EXPECT_EQ(answer["backup"], nullptr);
  EXPECT_NE(answer["diff"].get<std::string>().find("\n-Copies = 1\n+Copies = 3\n"), std::string::npos);
  ExpectNothingWritten();

  // The fixture already has Copies = 1, so the same option that gave 3 above gives 0 here. A
  // script can tell the two cases apart without reading any output.
  run = ApplyState(R"({"settings": {"Copies": 1}})", {"--check"});
  EXPECT_EQ(run.status, 0) << "nothing would change";
}

// One refused key or value writes nothing, and every problem is listed, wherever it stands.
TEST_F(Apply, EveryProblemIsListedAndNothingIsWritten) {
  const CtlRun run = ApplyState(R"({
    "settings": {"Port": "many", "Prot": 1, "Copies": [2], "Manufacturer": "Other", "PageSize": "B9"},
    "printers": [
      {"PrinterAETitle": "LASER1", "UseColorGraduation": true, "ColorGraduationFile": "c.grd",
       "UseRedGraduation": "YES"},
      {"PrinterAETitle": "NEW"},
      {"PrinterAddress": "10.0.0.1"},
      {"PrinterAETitle": "LASER1", "state": "gone"},
      {"PrinterAETitle": "L\u200b"}
    ],
    "papers": [{"Name": "A6", "SizeX": "wide", "Width": 3}, {"Name": "]5", "SizeX": 1, "SizeY": 1}],
    "headers": [{"Name": "log]", "IncludeFile": "x.bmp"}],
    "layouts": {}
  })", {"--json"});
  EXPECT_EQ(run.status, 2);
  // One entry can give more than one message: printers[3] has both a wrong state and a repeated
  // name, papers[0] both an unknown key and a SizeX that is no number. Problems found before an
  // entry's name is usable are given by position, the others by name, such as paper.A6.SizeX.
  const std::vector<std::string> expected = {
      "printers[3]: state must be \"present\" or \"absent\", not \"gone\"",
      "printers[3]: PrinterAETitle 'LASER1' is given twice",
      "printers[2]: PrinterAETitle is missing; it names the entry",
      "papers[0]: 'Width' is no key of a paper entry (Name, Description, PaperLabel, HeaderName, SizeX, SizeY, "
      "SkipX, SkipY, OffsetX, OffsetY)",
      "'layouts' is not part of a state (settings, printers, papers, headers)",
      "settings.Copies: must be a string, a number or a boolean, not an array",
      "paper.A6.SizeX=wide: only the digits 0 to 9 are accepted here",
      "printer.LASER1.UseRedGraduation=YES: cannot be YES while UseColorGraduation is YES (the color graduation "
      "applies to red, green and blue)",
      "printer.NEW: Fill out all fields. (Description, PrinterAETitle, PrinterAddress and PrinterQueue must not be "
      "empty)",
      "printer.L\xE2\x80\x8B: PrinterAETitle the configuration file is Windows-1252, which cannot hold "
      "'\xE2\x80\x8B' (U+200B)",
      "paper.]5: the name cannot hold ']' or begin with '[': it heads its section of the file as [NAME], and would "
      "not be read back as it is",
      "header.log]: the name cannot hold ']' or begin with '[': it heads its section of the file as [NAME], and "
      "would not be read back as it is",
      "Port=many: Please enter an integer.",
      "unknown key 'Prot' (kelvaroctl keys lists the keys)",
      "Manufacturer=Other: Manufacturer cannot be set: Kelvaro writes it itself ('Quorvane')",
      "PageSize=B9: there is no paper size of that name (paper sizes: A4, 14INX17IN)",
  };
  const Json answer = Answer(run);
  std::vector<std::string> errors = answer["errors"].get<std::vector<std::string>>();
  // Sorted copies are compared, so the test fixes which messages appear and how often, but leaves
  // their order open. The unsorted list is kept for the comparison with standard error.
  std::vector<std::string> sortedErrors = errors, sortedExpected = expected;
  std::sort(sortedErrors.begin(), sortedErrors.end());
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sortedErrors, sortedExpected);
  EXPECT_EQ(answer["changed"], false);
  std::string err;
  // Rebuilds standard error from the JSON answer in the order the answer has, so both must list
  // the same messages in the same order, whatever that order is.
  for (const std::string& e : errors) err += "kelvaroctl: " + e + "\n";
  EXPECT_EQ(run.err, err) << "standard error lists the same";
  ExpectNothingWritten();
}

// An empty title is a value the key accepts, so this is no refusal with status 2. It is the
// finished configuration that fails the check, which gives status 1.
TEST_F(Apply, AResultWithErrorsOfTheCheckIsWrittenOnlyWithForce) {
  const std::string state = R"({"settings": {"ServerAETitle": ""}})";
  CtlRun run = ApplyState(state);
  EXPECT_EQ(run.status, 1);
  // Not even the review is printed when the save is refused; the reason goes to standard error.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "kelvaroctl: the configuration would have errors, so nothing was written (--force writes it anyway):\n"
            "kelvaroctl: No server AE title defined.\n");
  ExpectNothingWritten();
  // Were it 3, a script would take the state for one that can be applied and then fail at the real
  // run.
  EXPECT_EQ(ApplyState(state, {"--check"}).status, 1) << "check mode foretells the refusal";

  run = ApplyState(state, {"--force", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Forced through, the finding moves from the errors to the warnings with a text saying it was
  // written anyway, and the status is that of a success.
  const Json answer = Answer(run);
  EXPECT_EQ(answer["changed"], true);
  EXPECT_EQ(answer["warnings"], Json::array({"written with an error of the check: No server AE title defined."}));
  // An empty value keeps its line: the key, the equals sign and one blank, then the line end.
  EXPECT_NE(Bytes("config.cfg").find("\r\nServerAETitle = \r\n"), std::string::npos);
}

TEST_F(Apply, StandardInputAndDocumentsThatAreNoState) {
  // Each pair holds a document and the complete standard error it must give. In the first one
  // {"settings": takes 12 characters and the blank after it makes 13, so the parser misses its
  // value at column 14.
  const struct {
    std::string document;
    std::string err;
  } cases[] = {
      {"{\"settings\": ", "kelvaroctl: 'state.json' is not a JSON document: parse error at line 1, column 14: "
                          "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                          "literal\n"},
      {"[1, 2]", "kelvaroctl: the state must be a JSON object with settings, printers, papers and headers, not an "
                 "array\n"},
      {"{\"printers\": {\"PrinterAETitle\": \"X\"}}",
       "kelvaroctl: printers: must be an array of objects, not an object\n"},
      {"{\"papers\": [], \"paperSizes\": []}", "kelvaroctl: papers and paperSizes are the same list; give one of them\n"},
      // A number no double holds ended the program with an uncaught exception.
      {"{\"settings\": {\"Port\": 1e400}}",
       "kelvaroctl: 'state.json' is not a JSON document: number overflow parsing '1e400'\n"},
      // Two names of one header bitmap (its name is kept in upper case): the second undid the first.
      {"{\"headers\": [{\"Name\": \"logo\", \"IncludeFile\": \"a.bmp\"}, {\"Name\": \"LOGO\", \"IncludeFile\": \"b.bmp\"}]}",
       "kelvaroctl: header.LOGO: names the same entry as header.logo; give it once\n"},
  };
  for (const auto& c : cases) {
    const CtlRun run = ApplyState(c.document);
    EXPECT_EQ(run.status, 2) << c.document;
    EXPECT_EQ(run.err, c.err);
    // Checked inside the loop, this also guarantees that the next document meets the untouched
    // fixture.
    ExpectNothingWritten();
  }
  CtlRun run = Ctl({"apply", "missing.json"});
  EXPECT_EQ(run.status, 2);
  // A file that cannot be opened is named with its full path, while the messages about its
  // contents above name it as it was given.
  EXPECT_EQ(run.err, "kelvaroctl: File could not be opened: " + Path("missing.json") + " was not found.\n");
  // With --json a command that ends early still answers with one object.
  run = Ctl({"--config", "missing.cfg", "apply", "state.json", "--json"});
  EXPECT_EQ(run.status, 2);
  // state.json still holds the last document of the loop, one that apply refuses too. The single
  // message here shows that the unreadable configuration ends the command first. In JSON the text
  // stands without the "kelvaroctl: " that standard error puts before it.
  EXPECT_EQ(Answer(run)["errors"],
            Json::array({"File could not be opened: " + Path("missing.cfg") + " was not found."}));
}

// What show --json gives can be given back: its settings and lists are a state that changes nothing.
TEST_F(Apply, WhatShowGivesIsAStateThatChangesNothing) {
  // The output also holds keys that Kelvaro writes itself, such as Manufacturer, and calls the
  // paper list paperSizes. Both must pass: the former because their values equal those in the
  // file, the latter as another name for papers.
  Json shown = Json::parse(Ctl({"show", "--json"}).out);
  // Tells where the settings came from and is no part of a state, so it is taken out before the
  // rest is handed back.
  shown.erase("file");
  const CtlRun run = ApplyState(shown.dump());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "No changes: 'config.cfg' was not written.\n");
}

// ---------------------------------------------------------------------------
// The answers of the other commands for scripts.

class Scripting : public kvtest::CtlTest {};

TEST_F(Scripting, SetAnswersWithOneObject) {
  CtlRun run = Ctl({"set", "Copies=3", "--json"});
  EXPECT_EQ(run.status, 0);
  // Compared as text and not parsed, so the order of the keys and the absence of blanks are fixed
  // too.
  EXPECT_EQ(run.out, "{\"file\":\"config.cfg\",\"changed\":true,\"backup\":\"config.bak\",\"warnings\":[],"
                     "\"errors\":[]}\n");
  // Same assignment again, with --json before the command this time: nothing differs, so changed
  // is false, backup is null and no second backup appears.
  run = Ctl({"--json", "set", "Copies=3"});
  EXPECT_EQ(run.out, "{\"file\":\"config.cfg\",\"changed\":false,\"backup\":null,\"warnings\":[],\"errors\":[]}\n");
  // A dry run reports changed as true without a backup, and status 3 sets it apart from the save
  // above.
  run = Ctl({"set", "Copies=4", "--dry-run", "--json"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "{\"file\":\"config.cfg\",\"changed\":true,\"backup\":null,\"warnings\":[],\"errors\":[]}\n");
  // Both assignments are wrong and both are reported, in the order they were given.
  run = Ctl({"set", "Copies=0", "Port=x", "--json"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "{\"file\":\"config.cfg\",\"changed\":false,\"backup\":null,\"warnings\":[],\"errors\":["
                     "\"Copies=0: Please enter an integer between 1 and 1000.\",\"Port=x: Please enter an integer.\"]}\n");
  run = Ctl({"set", "Prot=1", "--json"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Json::parse(run.out)["errors"], Json::array({"unknown key 'Prot' (kelvaroctl keys lists the keys)"}));
  // Of the five commands only the first saved: its backup holds the fixture and there is no second
  // one.
  EXPECT_EQ(Bytes("config.bak"), Original());
  EXPECT_FALSE(Exists("config.bk2"));
}

// The byte FF cannot occur in UTF-8, so a path holding it cannot go into JSON as it is. The
// printer name adds quotes and a backslash, which have to be escaped.
TEST_F(Scripting, EveryJsonAnswerIsOneLineOfJsonWhateverTheTexts) {
  // A path that is not UTF-8 and texts with control characters and quotes still give JSON.
  kvtest::WriteFile(Path("odd\xFF.cfg"), Original());
  ASSERT_EQ(Ctl({"-c", "odd\xFF.cfg", "set", "PrinterName=say \"hi\" \\ now"}).status, 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"show"}, {"check"}, {"get", "PrinterName"}, {"printer", "list"}, {"backups"}, {"set", "Copies=2"}}) {
    std::vector<std::string> line = {"-c", "odd\xFF.cfg", "--json"};
    line.insert(line.end(), args.begin(), args.end());
    const CtlRun run = Ctl(line);
    ASSERT_FALSE(run.out.empty()) << args[0];
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << args[0];
    Json parsed;
    ASSERT_NO_THROW(parsed = Json::parse(run.out)) << args[0] << ": " << run.out;
    // The answers differ in shape: that of get, for one, holds a key and a value but no file. The
    // path is looked at just where an answer has one.
    if (parsed.is_object() && parsed.contains("file")) {
      // EF BF BD is U+FFFD, the replacement character, standing where the byte FF was. The answer
      // is valid JSON, but this text can no longer be used to open the file.
      EXPECT_EQ(parsed["file"], "odd\xEF\xBF\xBD.cfg");
    }
  }
  // Reads the name back through JSON: the escapes are undone and the text equals what set was
  // given.
  EXPECT_EQ(Json::parse(Ctl({"-c", "odd\xFF.cfg", "--json", "get", "PrinterName"}).out)["value"],
            "say \"hi\" \\ now");
}

// A paper size or header bitmap heads its section as [NAME]: a name the reader would read back as
// another one is refused wherever it is given.
TEST_F(Scripting, NamesThatCannotHeadASectionAreRefused) {
  const std::string why = "the name cannot hold ']' or begin with '[': it heads its section of the file as [NAME], "
                          "and would not be read back as it is\n";
  // The same reason must come from add and from a rename by set. The word before it tells where
  // the name was given: the argument TITLE or NAME for add, the entry for set.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"paper", "add", "A]5", "--size", "A5"}, "kelvaroctl: TITLE: " + why},
      {{"paper", "add", "[A5", "--size", "A5"}, "kelvaroctl: TITLE: " + why},
      {{"header", "add", "LOGO]", "x.bmp"}, "kelvaroctl: NAME: " + why},
      {{"set", "paper.A4.Name=A4]"}, "kelvaroctl: paper.A4: " + why},
      {{"set", "header.LOGO.Name=[LOGO"}, "kelvaroctl: header.LOGO: " + why},
  };
  for (const auto& c : cases) {
    const CtlRun run = Ctl(c.args);
    EXPECT_EQ(run.status, 2) << c.args[2];
    EXPECT_EQ(run.err, c.err);
    ExpectNothingWritten();
  }
  // A '[' inside the name reads back as it is.
  ASSERT_EQ(Ctl({"paper", "add", "A5[FILM", "--size", "A5"}).status, 0);
  // The key is taken apart correctly as well: the bracket inside the name does not disturb the
  // split into paper, name and field.
  EXPECT_EQ(Ctl({"get", "paper.A5[FILM.SizeX"}).out, "420\n");
}

TEST_F(Scripting, DiffUnifiedIsTheFormPatchReads) {
  // The copy differs in two places far apart and lacks the last two bytes, CR and LF, so it gives
  // two changes plus the case of a file that ends without a line end.
  std::string other = WithLine(Original(), "Copies = 1", "Copies = 2");
  other = WithLine(other, "PageSize = A4", "PageSize = 14INX17IN");
  other.erase(other.size() - 2);  // the last line without its line end
  kvtest::WriteFile(Path("other.cfg"), other);
  const CtlRun run = Ctl({"diff", "other.cfg", "--unified"});
  EXPECT_EQ(run.status, 1);
  const std::string out = run.out;
  // rfind with position 0 can match at the start alone, so this asks whether the output begins
  // with these lines.
  EXPECT_EQ(out.rfind("--- config.cfg\n+++ other.cfg\n@@ -86,7 +86,7 @@ [[[DICOM]]] [[SESSION]] [General]\n", 0), 0u)
      << out;
  EXPECT_NE(out.find("\n-Copies = 1\n+Copies = 2\n"), std::string::npos);
  // The marker follows the added line only, because config.cfg still ends with a line end. Without
  // it patch would write one at the end of the result.
  EXPECT_NE(out.find(" EmptyImageDensity = WHITE\n-PageSize = A4\n+PageSize = 14INX17IN\n\\ No newline at end of "
                     "file\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find('\r'), std::string::npos) << "line ends left out";

  // Changes closer than twice the context share one hunk.
  kvtest::WriteFile(Path("near.cfg"),
                    WithLine(WithLine(Original(), "Copies = 1", "Copies = 2"), "Destination = MAGAZINE",
                             "Destination = PROCESSOR"));
  const std::string near = Ctl({"diff", "near.cfg", "--unified"}).out;
  // The first and the last hunk heading being at the same position means there is exactly one.
  EXPECT_EQ(near.find("\n@@ "), near.rfind("\n@@ ")) << "one hunk:\n" << near;
  EXPECT_NE(near.find("\n@@ -86,10 +86,10 @@ "), std::string::npos) << near;

  // Blanks at a line's end, which the reader drops and the review does not count, are a change
  // of the line for patch.
  kvtest::WriteFile(Path("blank.cfg"), WithLine(Original(), "Copies = 1", "Copies = 1  "));
  const CtlRun blank = Ctl({"diff", "blank.cfg", "--unified"});
  EXPECT_EQ(blank.status, 1);
  // No section follows the second @@ here, unlike in the hunks above.
  EXPECT_NE(blank.out.find("\n@@ -86,7 +86,7 @@\n"), std::string::npos) << blank.out;
  EXPECT_NE(blank.out.find("\n-Copies = 1\n+Copies = 1  \n"), std::string::npos) << blank.out;

  // Empty output and not the sentence "No changes." that diff gives without --unified, so the
  // result can go straight to patch.
  EXPECT_EQ(Ctl({"diff", "config.cfg", "--unified"}).out, "") << "identical";
}

TEST_F(Scripting, BackupsPruneKeepsTheNewest) {
  // The values differ from the fixture's 1 and from one another because a set that changes nothing
  // makes no backup. Four saves leave four backups, and config.cfg ends with Copies = 5.
  for (int copies = 2; copies <= 5; ++copies) ASSERT_EQ(Ctl({"set", "Copies=" + std::to_string(copies)}).status, 0);
  // config.bak .. config.bk4, oldest first; give them distinct times, config.bak the oldest.
  const char* names[] = {"config.bak", "config.bk2", "config.bk3", "config.bk4"};
  for (int i = 0; i < 4; ++i) {
    // One minute apart, rising with the backup number, so that the newest is clear; backups made
    // within one test could otherwise carry nearly the same time.
    const utimbuf times{1000000 + i * 60, 1000000 + i * 60};
    ASSERT_EQ(::utime(Path(names[i]).c_str(), &times), 0);
  }
  CtlRun run = Ctl({"backups", "prune", "--keep", "2", "--dry-run"});
  EXPECT_EQ(run.status, 3);
  // The two newest, config.bk4 and config.bk3, stay. The others are listed from newer to older,
  // here and in the JSON answer below.
  EXPECT_EQ(run.out, "Would remove config.bk2\nWould remove config.bak\n2 backups of 'config.cfg' kept.\n");
  EXPECT_TRUE(Exists("config.bak"));

  run = Ctl({"backups", "prune", "--keep", "2", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "{\"file\":\"config.cfg\",\"kept\":[\"config.bk4\",\"config.bk3\"],\"removed\":[\"config.bk2\","
                     "\"config.bak\"],\"errors\":[]}\n");
  EXPECT_FALSE(Exists("config.bak"));
  EXPECT_FALSE(Exists("config.bk2"));
  EXPECT_TRUE(Exists("config.bk3"));
  EXPECT_TRUE(Exists("config.cfg"));

  // Two backups are left and two may stay, so the dry run has nothing to announce and gives 0
  // instead of 3.
  run = Ctl({"backups", "prune", "--keep", "2", "--dry-run"});
  EXPECT_EQ(run.status, 0) << "nothing to remove";
  {
    // Another save holds the lock (or the folder is read-only): nothing to remove is still done at
    // once, something to remove waits for the lock.
    platform::FileLock other;
    // The lock is taken by the test itself, on the configuration file's path and without waiting.
    // It lasts to the end of this block, so the pruning after it can go ahead.
    ASSERT_EQ(other.Acquire(Path("config.cfg"), 0), platform::FileLock::Result::Locked);
    run = Ctl({"backups", "prune", "--keep", "2", "--wait", "0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "2 backups of 'config.cfg' kept.\n");
    // Keeping one would mean removing config.bk3, which needs the lock. With --wait 0 the command
    // gives up at once with status 1 and removes nothing.
    run = Ctl({"backups", "prune", "--keep", "1", "--wait", "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is being saved by process"), std::string::npos) << run.err;
    EXPECT_TRUE(Exists("config.bk3"));
  }
  // 0 is a valid number to keep and clears the backups, while the configuration file itself is
  // left alone.
  run = Ctl({"backups", "prune", "--keep", "0"});
  EXPECT_EQ(run.out, "Removed config.bk4\nRemoved config.bk3\n0 backups of 'config.cfg' kept.\n");
  EXPECT_TRUE(kvtest::ReadFile(Path("config.cfg")).find("Copies = 5") != std::string::npos) << "the file stays";

  // A missing, a negative and a non-numeric count get the same message. They are refused although
  // no backup is left by now: the arguments are judged whether or not there is anything to remove.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"backups", "prune"}, {"backups", "prune", "--keep", "-1"}, {"backups", "prune", "--keep", "two"}}) {
    run = Ctl(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kelvaroctl: --keep needs the number of backups to keep (0 or more)\n");
  }
}

}  // namespace
