/*
 * Pins down the configuration check and the texts built around saving. The first test applies one
 * change at a time to a passing configuration and compares the whole error list, the code of the
 * first error and HasErrors(). The second feeds a checked default configuration through
 * ValidationQuestion, so the two functions are also tested together. The last two cover the save
 * report, whose wording depends on both the write's success and the exact file name. Texts are
 * compared character by character, so a changed word or newline in the server code fails here.
 */
#include <gtest/gtest.h>

#include "kelvaro/server/save_report.h"
#include "kelvaro/server/validation.h"

namespace {

// Each expected line carries its own newline, because the question text joins the lines without
// adding any.
const char* const kNoPrinter = "No printer configured.\n";
const char* const kNoPaper = "No paper size configured.\n";
const char* const kNoClass = "No print class (BasicColorMetaSOP or BasicGrayscaleMetaSOP) configured.\n";
const char* const kNoAETitle = "No server AE title defined.\n";
const char* const kNoPageSize = "No valid paper size defined for [STANDARD] layout.\n";

// A configuration that passes every check.
sConfiguration Valid() {
  // Only a printer, a paper and a matching page size are filled in. A fresh sConfiguration already
  // passes the print class and AE title checks, as the "defaults" row below shows with just three
  // errors.
  sConfiguration c;
  sPrinter printer;
  printer.PrinterAETitle = "PRN";
  c.Printers.AddTail(printer);
  sPaper paper;
  paper.Name = "14INX17IN";
  c.PaperSizes.AddTail(paper);
  c.Layout.PageSize = "14INX17IN";
  return c;
}

TEST(ValidateConfiguration, ListsErrorsInOrderAndNamesTheFirst) {
  // One row changes a copy of the passing configuration. The change is a plain function pointer,
  // so its lambda can't capture anything. The errors are listed in reporting order, and first is
  // the code that belongs to the first of them, or None.
  struct Case {
    const char* what;
    void (*change)(sConfiguration&);
    std::vector<std::string> errors;
    eConfigError first;
  };
  // The reporting order is printer, paper, print class, AE title, page size. With both classes off
  // and no AE title, the first error is therefore NoPrintClass.
  const Case cases[] = {
      {"valid", [](sConfiguration&) {}, {}, eConfigError::None},
      {"defaults", [](sConfiguration& c) { c = sConfiguration(); }, {kNoPrinter, kNoPaper, kNoPageSize}, eConfigError::NoPrinter},
      {"no printer", [](sConfiguration& c) { c.Printers.RemoveAll(); }, {kNoPrinter}, eConfigError::NoPrinter},
      {"no paper (so no page size either)", [](sConfiguration& c) { c.PaperSizes.RemoveAll(); },
       {kNoPaper, kNoPageSize}, eConfigError::NoPaperSize},
      {"both classes off and no AE title",
       [](sConfiguration& c) {
         // Both classes have to go off to raise the error; the two rows after this one show that
         // either class alone is enough.
         c.BasicColorMetaSOPClass = false;
         c.BasicGrayscaleMetaSOPClass = false;
         c.ServerAETitle.clear();
       },
       {kNoClass, kNoAETitle}, eConfigError::NoPrintClass},
      {"only color off", [](sConfiguration& c) { c.BasicColorMetaSOPClass = false; }, {}, eConfigError::None},
      {"only grayscale off", [](sConfiguration& c) { c.BasicGrayscaleMetaSOPClass = false; }, {}, eConfigError::None},
      {"AE title of one blank is set", [](sConfiguration& c) { c.ServerAETitle = " "; }, {}, eConfigError::None},
      {"page size differs in case",
       [](sConfiguration& c) {
         // Names are compared by exact letter case. A paper still exists, so only the page size
         // line appears and not the one about missing papers.
         c.PaperSizes.GetAt(0).Name = "14inx17in";
       },
       {kNoPageSize}, eConfigError::NoStandardPageSize},
      {"page size with a trailing blank", [](sConfiguration& c) { c.Layout.PageSize = "14INX17IN "; },
       {kNoPageSize}, eConfigError::NoStandardPageSize},
      {"page size empty", [](sConfiguration& c) { c.Layout.PageSize.clear(); }, {kNoPageSize}, eConfigError::NoStandardPageSize},
      {"whitespace page size naming a whitespace paper",
       [](sConfiguration& c) {
         // A blank is neither trimmed nor taken as empty: " " matches a paper named " ".
         c.PaperSizes.GetAt(0).Name = " ";
         c.Layout.PageSize = " ";
       },
       {}, eConfigError::None},
      {"page size names the second paper",
       [](sConfiguration& c) {
         // The match is on the second entry, so a check that looked only at the first paper would
         // fail.
         sPaper a4;
         a4.Name = "A4";
         c.PaperSizes.AddTail(a4);
         c.Layout.PageSize = "A4";
       },
       {}, eConfigError::None},
      {"all five",
       [](sConfiguration& c) {
         // Resetting to defaults drops the printer and the paper and leaves the page size without
         // a match, which gives three errors; the next lines add the other two.
         c = sConfiguration();
         c.BasicColorMetaSOPClass = false;
         c.BasicGrayscaleMetaSOPClass = false;
         c.ServerAETitle.clear();
       },
       {kNoPrinter, kNoPaper, kNoClass, kNoAETitle, kNoPageSize}, eConfigError::NoPrinter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each row, so that no change carries over to the next one.
    sConfiguration config = Valid();
    c.change(config);
    sValidationResult result = ValidateConfiguration(config);
    EXPECT_EQ(result.Errors, c.errors);
    EXPECT_EQ(result.FirstError, c.first);
    EXPECT_EQ(result.HasErrors(), !c.errors.empty());
  }
}

TEST(ValidationQuestion, IsTheWholeQuestionWithTheLinesInOrder) {
  // The last error line ends with a newline and two more follow it, so two blank lines stand
  // before the closing question.
  EXPECT_EQ(ValidationQuestion(ValidateConfiguration(sConfiguration())),
            "There are errors in the configuration. The server will not work properly.\n\n"
            "ERRORS:\n\n"
            "No printer configured.\n"
            "No paper size configured.\n"
            "No valid paper size defined for [STANDARD] layout.\n"
            "\n\nDo you want to save and exit without any correction?");
}

TEST(SaveReport, OnlyTheExactNameConfigCfgAllowsTheRestart) {
  // Only the part after the last slash counts, and it has to match completely.
  // "/tmp/config.cfg/config2.cfg" fails although a directory has the name, "/tmp/x/myconfig.cfg"
  // although it ends with it, and "/tmp/config.cfg/" because nothing follows the slash.
  struct Case {
    const char* path;
    bool server;
  };
  // The start script reads config.cfg; CONFIG.CFG is another file on this system.
  for (Case c : {Case{"/tmp/x/config.cfg", true}, Case{"config.cfg", true}, Case{"/tmp/x/CONFIG.CFG", false},
                 Case{"Config.Cfg", false}, Case{"/tmp/x/config.CFG", false}, Case{"/tmp/config.cfg/config2.cfg", false},
                 Case{"/tmp/x/config.cfg.bak", false}, Case{"/tmp/x/myconfig.cfg", false},
                 Case{"/tmp/config.cfg/", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsServerConfigFileName(c.path), c.server);
  }
}

TEST(SaveReport, TextForSuccessAndFailure) {
  EXPECT_EQ(BuildSaveReport(true, "Configuration saved to file '/d/config.cfg'.", "/d/config.cfg"),
            "Saving status:\tSUCCESS\n\n"
            "Configuration saved to file '/d/config.cfg'.\n\n"
            "Information:\n\n"
            "Restart the DICOM MORVIDA application to take effect of any changes in the configuration.");
  // The write failed and the name is wrong too. The report then gives the file name as the reason
  // for the disabled restart; the reason "could not be written" appears only when the name is
  // config.cfg, as in the next case.
  EXPECT_EQ(BuildSaveReport(false, "File could not be opened: Access to /d/c2.cfg was denied.", "/d/c2.cfg"),
            "Saving status:\tFAILED\n\n"
            "File could not be opened: Access to /d/c2.cfg was denied.\n\n"
            "Information:\n\n"
            "!!! The new configuration file was not saved as 'config.cfg'. !!!\n"
            "'config.cfg' is the default filename used by the server start script. You have to rename "
            "the file manually or change the start script 'MORVIDA.bat'.\n"
            "'Start or restart the print server' was disabled.\n\n"
            "Restart the DICOM MORVIDA application to take effect of any changes in the configuration.");
  // A failed write to config.cfg: the report says why the restart box is off.
  EXPECT_EQ(BuildSaveReport(false, "File could not be opened: Disk full while accessing /d/config.cfg.", "/d/config.cfg"),
            "Saving status:\tFAILED\n\n"
            "File could not be opened: Disk full while accessing /d/config.cfg.\n\n"
            "Information:\n\n"
            "'Start or restart the print server' was disabled because the configuration file could not be "
            "written.\n\n"
            "Restart the DICOM MORVIDA application to take effect of any changes in the configuration.");
}

}  // namespace
