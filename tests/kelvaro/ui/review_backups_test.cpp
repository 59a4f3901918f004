// The review before a save, the changed-on-disk warning and the backups window, offscreen with
// scripted prompts and modal runs, on real files in a scratch working directory.
#include <QPlainTextEdit>

#include <cstdlib>

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/ui/review_dialogs.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/controls.h"

namespace {

using kelvaro::config::ConfigFileText;
using kelvaro::config::DiffConfigTexts;
using kelvaro::config::FormatDiff;
using kvtest::ReadFile;
using kvtest::ReadReport;
using kvtest::ShownReport;

using uikit::AsDialog;
std::string Text(QDialog& d, int id) { return AsDialog(d).ControlText(id).toStdString(); }

using kvtest::WriteFile;

// What the review window showed.
struct ShownReview {
  // False until the action has run, which lets SaveWithReview tell a review that never opened from
  // one that showed empty texts.
  bool opened = false;
  std::string intro;
  std::string warnings;          // "" when the section was hidden
  bool warningsVisible = false;
  std::string changes;
  // Holds 1 or 0 once read; -1 means the window was never read, so an expectation of 0 cannot pass
  // by accident.
  int againChecked = -1;
};

// An action for the review: records it, optionally clears "Review changes before saving", then
// Save or Cancel.
uikit::ScriptedModals::Action ReadReview(ShownReview& shown, bool save, bool untick = false) {
  // The result goes to the caller's ShownReview by reference, since the action runs later, inside
  // PressOk. That object must therefore outlive the save; save and untick are copied.
  return [&shown, save, untick](QDialog& d) {
    EXPECT_EQ(d.objectName(), "170");
    EXPECT_EQ(d.windowTitle(), "Review changes");
    shown.opened = true;
    shown.intro = Text(d, 1200);
    shown.warningsVisible = !uikit::FindControl(d, 1204)->isHidden();
    EXPECT_EQ(!uikit::FindControl(d, 1203)->isHidden(), shown.warningsVisible) << "the label goes with its field";
    // A hidden section leaves warnings empty. The accessible name and the position above the
    // changes are checked just when there is something to see.
    if (shown.warningsVisible) {
      shown.warnings = Text(d, 1204);
      EXPECT_EQ(uikit::FindControl(d, 1204)->accessibleName(), "Warnings:");
      // Above the changes.
      EXPECT_LT(uikit::FindControl(d, 1204)->geometry().bottom(), uikit::FindControl(d, 1201)->geometry().top());
    }
    shown.changes = Text(d, 1201);
    // Read before the box is cleared below, so againChecked is the state the window opened with,
    // not the one this action leaves.
    shown.againChecked = AsDialog(d).IsChecked(1202);
    EXPECT_EQ(uikit::FindControl(d, 1201)->accessibleName(), "Changes (- removed line, + added line):");
    if (untick) uikit::ClickCheck(d, 1202, false);
    uikit::Press(d, save ? uikit::kIdOk : uikit::kIdCancel);
  };
}

// Fixture for saves over an existing file: WriteAndLoad first, then a change to
// sheet->Configuration, then SaveWithReview, then ExpectShownIsWritten. Prompts and modal windows
// are scripted ahead in queues and answered in the order pushed, so each push order must match the
// order in which the windows open.
class ReviewTest : public kvtest::SheetTest {
 protected:
  // Writes the model to config.cfg with the writer and loads it through the Start page.
  void WriteAndLoad(const sConfiguration& model) {
    // Receives the writer's message; inside this method it hides the fixture's ShownReport of the
    // same name.
    std::string report;
    ASSERT_TRUE(model.WriteConfigFile(Path("config.cfg"), report));
    // Read back from disk rather than built from the model, so later comparisons start from the
    // very bytes the sheet loaded.
    before = ReadFile(Path("config.cfg"));
    // The answers are queued before the press because the press runs the window to its end: the
    // page count is checked right after it. This window is the "148" that heads the opened lists
    // of the tests that load a file.
    modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });  // "Load"
    prompts.files.push_back(Path("config.cfg"));
    ASSERT_TRUE(uikit::Press(*sheet, 1002));
    // A failed ASSERT leaves this helper but not the test that called it, so the test's own
    // expectations still run and may fail as a consequence.
    ASSERT_EQ(sheet->PageCount(), 5);
  }

  sConfiguration Valid() {
    sConfiguration c;
    kvtest::MakeValid(c);
    return c;
  }

  // "Save and Exit" into config.cfg with the review answered as told and the report closed.
  void SaveWithReview(ShownReview& review, bool save, bool untick = false) {
    prompts.files.push_back(Path("config.cfg"));
    modals.actions.push_back(ReadReview(review, save, untick));
    // A cancelled review is followed by no report. An action queued for it anyway would stay in
    // the queue and answer the next window instead, such as the second review in
    // CancelWritesNothingAndTheNextPressReviewsAgain.
    if (save) modals.actions.push_back(ReadReport(report));
    // The result is not checked here because the helper serves both Save and Cancel; the tests
    // look at IsEnded, the files or the opened windows instead.
    sheet->PressOk();
    ASSERT_TRUE(review.opened);
  }

  // The review showed exactly the difference between the file before and the file written.
  void ExpectShownIsWritten(const ShownReview& review) {
    // Needs a save that went through and a folder where config.bak was not taken before. The
    // difference is computed anew from the bytes before and after, so a review that showed
    // something other than what was written fails here.
    const std::string after = ReadFile(Path("config.cfg"));
    EXPECT_EQ(after, ConfigFileText(sheet->Configuration));
    EXPECT_EQ(review.changes, FormatDiff(DiffConfigTexts(before, after)));
    EXPECT_EQ(ReadFile(Path("config.bak")), before) << "the replaced file is the backup";
  }

  // Content of config.cfg as WriteAndLoad left it: the old side of the expected difference, and
  // what a cancelled save must leave in place.
  std::string before;
  ShownReport report;
};

TEST_F(ReviewTest, OneChangedValue) {
  WriteAndLoad(Valid());
  // Set in the model directly, not typed on a page. The valid configuration has port 104, so the
  // review must show 104 going and 11112 coming.
  sheet->Configuration.Port = 11112;
  ShownReview review;
  SaveWithReview(review, true);

  EXPECT_FALSE(review.warningsVisible) << "no warnings, no section";
  EXPECT_EQ(review.intro, "Saving writes the configuration to '" + Path("config.cfg") +
                              "'. The file there is kept as a backup; this is what changes in it:");
  EXPECT_EQ(review.againChecked, 1);
  // A changed value counts as one line removed and one added, under the headings of its section.
  // The search stops before the line number, so lines added to the file format above the port do
  // not break this test.
  EXPECT_NE(review.changes.find("1 line removed, 1 line added.\n\n[[[DICOM]]] [[TCPIP]] [Server]\n  - "),
            std::string::npos)
      << review.changes;
  EXPECT_NE(review.changes.find(": Port = 104\n  + "), std::string::npos);
  EXPECT_NE(review.changes.find(": Port = 11112"), std::string::npos);
  ExpectShownIsWritten(review);
  // The list covers the whole test, so it begins with the window of the load; the review must come
  // before the report.
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "170", "149"}));
  EXPECT_TRUE(sheet->IsEnded());
}

TEST_F(ReviewTest, AddedPrinter) {
  WriteAndLoad(Valid());
  sPrinter color;
  color.PrinterAETitle = "COLOR2";
  color.PrinterAddress = "10.0.0.9";
  color.PrinterQueue = "raw";
  sheet->Configuration.Printers.AddTail(color);
  ShownReview review;
  SaveWithReview(review, true);

  EXPECT_NE(review.changes.find("[[[PRINTER]]] [[SETTINGS]] [GENERAL]\n  - 18: Printer = 1\n  + 18: Printer = 2\n"),
            std::string::npos)
      << review.changes;
  EXPECT_NE(review.changes.find("[[[PRINTER]]] [[SETTINGS]] [Printer-2]\n  + 36: [Printer-2]\n"), std::string::npos)
      << review.changes;
  EXPECT_NE(review.changes.find("  + 38: PrinterAETitle = COLOR2\n"), std::string::npos);
  ExpectShownIsWritten(review);
}

TEST_F(ReviewTest, RemovedPaperSize) {
  sConfiguration model = Valid();
  sPaper letter;
  letter.Name = "LETTER";
  letter.SizeX = 612;
  letter.SizeY = 792;
  model.PaperSizes.AddTail(letter);
  WriteAndLoad(model);
  sheet->Configuration.PaperSizes.RemoveByName("LETTER");
  ShownReview review;
  SaveWithReview(review, true);

  // Position 0 means that the text starts with this summary. The 11 lines are all from the one
  // paper size; with 0 added, no count line is rewritten here, unlike for a printer.
  EXPECT_EQ(review.changes.find("11 lines removed, 0 lines added.\n\n[[[CONFIGURATION]]] [[PAGE SIZE]] [LETTER]\n"),
            0u)
      << review.changes;
  EXPECT_NE(review.changes.find(": SizeX = 612\n"), std::string::npos);
  EXPECT_EQ(review.changes.find("  + "), std::string::npos) << "nothing added";
  ExpectShownIsWritten(review);
}

TEST_F(ReviewTest, NoChange) {
  WriteAndLoad(Valid());
  ShownReview review;
  SaveWithReview(review, true);
  // An empty difference does not skip the review or the write: ExpectShownIsWritten still finds a
  // backup equal to the old file.
  EXPECT_EQ(review.changes, "No changes.");
  ExpectShownIsWritten(review);
}

TEST_F(ReviewTest, CancelWritesNothingAndTheNextPressReviewsAgain) {
  WriteAndLoad(Valid());
  sheet->Configuration.Port = 11112;
  ShownReview review;
  SaveWithReview(review, false);

  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_FALSE(sheet->SaveDone);
  // Neither the file nor a backup may be touched by a cancelled review, so the backup has to be
  // made after the user's answer, not before the window opens.
  EXPECT_EQ(ReadFile(Path("config.cfg")), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "config.bak"));
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "170"}));

  ShownReview again;
  SaveWithReview(again, true);
  // File and configuration are both as they were at the first press, so the second review must
  // show the same text.
  EXPECT_EQ(again.changes, review.changes);
  ExpectShownIsWritten(again);
}

TEST_F(ReviewTest, SwitchedOffForTheRun) {
  WriteAndLoad(Valid());
  sheet->Configuration.Port = 11112;
  ShownReview review;
  SaveWithReview(review, false, true);  // untick, then Cancel
  // The cleared box counts even though the window was cancelled; the save and the setting are
  // independent.
  EXPECT_FALSE(sheet->ReviewChanges);
  EXPECT_EQ(ReadFile(Path("config.cfg")), before);

  prompts.files.push_back(Path("config.cfg"));
  modals.actions.push_back(ReadReport(report));
  EXPECT_TRUE(sheet->PressOk());
  // The second press adds "149" alone. Had a review opened, it would have taken the action queued
  // for the report.
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "170", "149"})) << "no second review";
  EXPECT_EQ(ReadFile(Path("config.cfg")), ConfigFileText(sheet->Configuration));
}

TEST_F(ReviewTest, NewFileIsNotReviewed) {
  New();
  kvtest::MakeValid(sheet->Configuration);
  prompts.files.push_back(Path("config.cfg"));
  modals.actions.push_back(ReadReport(report));
  EXPECT_TRUE(sheet->PressOk());
  // With no file at the target there is nothing to replace, and this configuration gives no
  // warnings, so the report follows the file prompt directly.
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "149"}));
}

// Values the server or the print clients cannot use are shown above the changes, and always: also
// for a new file and with the review switched off.
TEST_F(ReviewTest, WarningsAreShownAboveTheChangesBeforeEverySave) {
  sConfiguration c = Valid();
  c.Printers.GetAt(0).PrinterAddress = "999.1.1.1 x";
  c.Printers.GetAt(0).UseGrayGraduation = true;
  c.Printers.GetAt(0).GrayGraduationFile = "curves/gray.grd";  // beside the file: only in server/
  WriteAndLoad(c);
  const std::string address =
      "Printer 1 ('LASER1'): the address '999.1.1.1 x' contains blanks; a host name or an IP address has none.";

  // Over the loaded file.
  ShownReview review;
  SaveWithReview(review, false);
  // The relative file name is looked up from the folder of the file being saved, here the scratch
  // folder itself, and the warnings are joined with a line break, printer address first.
  EXPECT_EQ(review.warnings, address + "\nPrinter 1 ('LASER1'): the gray graduation file 'curves/gray.grd' does not "
                                       "exist (looked for as '" + Path("curves/gray.grd") + "').");
  EXPECT_EQ(review.changes, "No changes.");

  // A new file in another folder, where the graduation file is: only the address is left.
  std::filesystem::create_directories(dir / "server/curves");
  WriteFile(Path("server/curves/gray.grd"), "0");
  ShownReview fresh;
  prompts.files.push_back(Path("server/config.cfg"));
  modals.actions.push_back(ReadReview(fresh, false, true));  // untick, then Cancel
  EXPECT_FALSE(sheet->PressOk());
  ASSERT_TRUE(fresh.opened);
  EXPECT_EQ(fresh.intro, "Saving writes the configuration to '" + Path("server/config.cfg") +
                             "', which is a new file; these are its lines:");
  EXPECT_EQ(fresh.warnings, address);
  // A new file is compared with an empty text, so its lines come out as added.
  EXPECT_EQ(fresh.changes, FormatDiff(DiffConfigTexts("", ConfigFileText(sheet->Configuration))));
  EXPECT_FALSE(std::filesystem::exists(dir / "server/config.cfg"));
  EXPECT_FALSE(sheet->ReviewChanges);

  // Switched off: the warnings still come, with the box as the user left it; then Save writes.
  ShownReview off;
  SaveWithReview(off, true);
  EXPECT_EQ(off.againChecked, 0);
  // Just the start is compared: the target is config.cfg in the outer folder again, where
  // curves/gray.grd does not exist, so the warning about that file follows the address.
  EXPECT_EQ(off.warnings.rfind(address, 0), 0u);
  EXPECT_TRUE(sheet->IsEnded());
  EXPECT_EQ(ReadFile(Path("config.cfg")), before);

  // Without warnings the section is hidden (see OneChangedValue).
}

// ---------------------------------------------------------------------------
// Changed on disk

class ChangedOnDiskTest : public ReviewTest {
 protected:
  // Another process appends a comment line to the loaded file.
  void EditByAnotherProcess() {
    // The escapes are doubled so that printf, not C++, turns them into the line end. The
    // redirection appends, which leaves the loaded lines as they were and adds one at the end.
    const std::string command = "printf '; edited by hand\\r\\n' >> '" + Path("config.cfg") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    edited = ReadFile(Path("config.cfg"));
    ASSERT_NE(edited, before);
  }
  // "Save and Exit" over the edited file: the warning, answered by onWarning, then the review
  // (Save) and the report.
  void SaveOverTheEdit(uikit::ScriptedModals::Action onWarning, ShownReview& review) {
    // The three actions answer "171", "170" and "149" in that order, so this helper suits saves
    // where a review follows the warning. A plain "Save Anyway" with no warnings skips the review
    // and must be scripted by hand.
    modals.actions.push_back(std::move(onWarning));
    modals.actions.push_back(ReadReview(review, true));
    modals.actions.push_back(ReadReport(report));
    prompts.files.push_back(Path("config.cfg"));
    EXPECT_TRUE(sheet->PressOk());
    EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "171", "170", "149"}));
  }
  // The file after the other process's change: what the backup must hold after an overwrite, and
  // what must remain after a cancel.
  std::string edited;
};

TEST_F(ChangedOnDiskTest, WarnsAndShowsTheDifferenceBeforeOverwriting) {
  WriteAndLoad(Valid());
  sheet->Configuration.Port = 11112;
  EditByAnotherProcess();

  std::string warning;
  bool showEnabled = false;
  ShownReview review;
  SaveOverTheEdit(
      [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "File changed on disk");
        warning = Text(d, 1205);
        showEnabled = uikit::FindControl(d, 1206)->isEnabled();
        uikit::Press(d, 1206);  // "Show Difference...": its Save saves
      },
      review);
  EXPECT_EQ(warning, "The file '" + Path("config.cfg") +
                         "' has been changed on disk since it was loaded, by another program or another "
                         "user.\n\nSaving now replaces that version with this configuration (the version on "
                         "disk is kept as a backup).");
  EXPECT_TRUE(showEnabled);
  EXPECT_NE(review.intro.find("on disk against the configuration being saved"), std::string::npos);
  // The difference is the disk's version against what is written: the hand edit goes, the port changes.
  EXPECT_NE(review.changes.find("  - 120: ; edited by hand\n"), std::string::npos) << review.changes;
  EXPECT_NE(review.changes.find(": Port = 11112\n"), std::string::npos);
  // The old side is the edited text, not the one loaded. A difference against the loaded text
  // would hide that the added line is lost.
  EXPECT_EQ(review.changes, FormatDiff(DiffConfigTexts(edited, ReadFile(Path("config.cfg")))));
  EXPECT_EQ(ReadFile(Path("config.bak")), edited) << "the other's version is kept";
}

TEST_F(ChangedOnDiskTest, CancelKeepsTheOtherVersion) {
  WriteAndLoad(Valid());
  EditByAnotherProcess();
  // The meaning of this button id depends on the window: in "148" it loads, while in "171" it ends
  // the save with nothing written.
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("config.cfg"));
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "171"}));
  EXPECT_EQ(ReadFile(Path("config.cfg")), edited);
  EXPECT_FALSE(std::filesystem::exists(dir / "config.bak"));
  EXPECT_FALSE(sheet->IsEnded());
}

// "Save Anyway" without the difference: the warnings are shown in the review before the write.
TEST_F(ChangedOnDiskTest, SaveAnywayStillShowsTheWarnings) {
  sConfiguration c = Valid();
  // 25 characters with the blanks (5 + 1 + 6 + 1 + 2 + 1 + 9), over the limit of 16, so the
  // configuration has a warning to show.
  c.ServerAETitle = "PRINT SERVER OF RADIOLOGY";
  WriteAndLoad(c);
  EditByAnotherProcess();
  ShownReview review;
  // The next test gives the same answer without a warning and gets no review; here the value's
  // warning is what brings the review up.
  SaveOverTheEdit([](QDialog& d) { uikit::Press(d, uikit::kIdOk); }, review);  // "Save Anyway"
  EXPECT_EQ(review.warnings,
            "Server: the AE title 'PRINT SERVER OF RADIOLOGY' has 25 characters; DICOM allows at most 16.");
  EXPECT_EQ(ReadFile(Path("config.bak")), edited);
}

TEST_F(ChangedOnDiskTest, SaveAnywayWritesWithoutFurtherQuestions) {
  WriteAndLoad(Valid());
  EditByAnotherProcess();
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
  modals.actions.push_back(ReadReport(report));
  prompts.files.push_back(Path("config.cfg"));
  EXPECT_TRUE(sheet->PressOk());
  // No "170", although "Review changes before saving" was never cleared: the answer to the disk
  // warning stands in for the review.
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "171", "149"}));
  EXPECT_EQ(ReadFile(Path("config.bak")), edited);
}

// Changed by someone else while the review was open: the warning follows before anything is written.
TEST_F(ChangedOnDiskTest, ChangedWhileTheReviewWasOpen) {
  WriteAndLoad(Valid());
  // The edit happens inside the review's own action, after the review has opened, so a check made
  // before the review cannot see it. The file must be compared again after Save is pressed.
  modals.actions.push_back([&](QDialog& d) {
    EditByAnotherProcess();
    uikit::Press(d, uikit::kIdOk);
  });
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("config.cfg"));
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "170", "171"}));
  EXPECT_EQ(ReadFile(Path("config.cfg")), edited);
  EXPECT_FALSE(std::filesystem::exists(dir / "config.bak"));
}

TEST_F(ChangedOnDiskTest, UntouchedFileOnlyReviews) {
  WriteAndLoad(Valid());
  // Read and even opened for writing without a change: no warning.
  { std::ofstream touch(Path("config.cfg"), std::ios::binary | std::ios::app); }
  ShownReview review;
  SaveWithReview(review, true);
  // No "171": opening the file without changing its content does not count as a change.
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "170", "149"}));
}

TEST_F(ChangedOnDiskTest, AnotherFileThanTheLoadedOneIsOnlyReviewed) {
  WriteAndLoad(Valid());
  WriteFile(Path("other.cfg"), "; someone else's\r\n");
  ShownReview review;
  prompts.files.push_back(Path("other.cfg"));
  modals.actions.push_back(ReadReview(review, true));
  modals.actions.push_back(ReadReport(report));
  EXPECT_TRUE(sheet->PressOk());
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "170", "149"}));
  // The review compares with the file being replaced, whose single line goes, not with the loaded
  // one. The disk warning concerns the loaded file, so "171" stays out.
  EXPECT_EQ(review.changes.find("1 line removed, "), 0u) << review.changes;
}

// ---------------------------------------------------------------------------
// Backups

class BackupsTest : public ReviewTest {
 protected:
  // Three versions that differ step by step: current has the valid port, first has port 5000,
  // second has port 5000 and another AE title. Each text is taken before the next change to c, and
  // the files are written directly, so nothing is loaded in the sheet yet.
  void SetUp() override {
    ReviewTest::SetUp();
    sConfiguration c = Valid();
    current = ConfigFileText(c);
    c.Port = 5000;
    first = ConfigFileText(c);
    c.ServerAETitle = "SECOND";
    second = ConfigFileText(c);
    WriteFile(Path("config.cfg"), current);
    WriteFile(Path("config.bak"), first);
    WriteFile(Path("config.bk2"), second);
  }
  std::string current, first, second;
};

struct ShownBackups {
  std::vector<std::string> names, dates;
  // Both flags start as the opposite of what the test expects, so an action that never ran cannot
  // pass.
  bool restoreEnabledAtFirst = true;
  bool restoreEnabledAfterShow = false;
  std::string changes;
};

TEST_F(BackupsTest, FromTheStartPageListShowAndRestore) {
  ShownBackups shown;
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Backups");
    // The cast to a reference throws if another kind of window was opened, so the rest of the
    // action does not run on the wrong dialog.
    auto& dialog = dynamic_cast<CBackupsDialog&>(d);
    EXPECT_EQ(dialog.ConfigPath(), Path("config.cfg"));
    uikit::ListView* list = dialog.List(1211);
    EXPECT_EQ(list->accessibleName(), "Backups");
    for (int row = 0; row < list->ItemCount(); ++row) {
      shown.names.push_back(list->ItemText(row, 0).toStdString());
      shown.dates.push_back(list->ItemText(row, 1).toStdString());
    }
    shown.restoreEnabledAtFirst = dialog.IsControlEnabled(1214);
    uikit::Press(d, 1214);  // disabled: does nothing

    // Row 1 is config.bk2. Selecting it is not enough to restore: the button stays disabled until
    // the difference has been shown.
    uikit::SelectRows(d, 1211, {1});
    EXPECT_FALSE(dialog.IsControlEnabled(1214));
    uikit::Press(d, 1212);
    shown.changes = Text(d, 1213);
    shown.restoreEnabledAfterShow = dialog.IsControlEnabled(1214);
    // Choosing another backup takes the permission away again.
    uikit::SelectRows(d, 1211, {0});
    EXPECT_FALSE(dialog.IsControlEnabled(1214));
    EXPECT_EQ(Text(d, 1213), "");
    // The selection change emptied the difference, so the backup must be selected and shown again
    // before the restore.
    uikit::SelectRows(d, 1211, {1});
    uikit::Press(d, 1212);
    uikit::Press(d, 1214);
    // The list now holds the current file's new backup too.
    EXPECT_EQ(dialog.List(1211)->ItemCount(), 3);
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(*sheet, 1220));

  EXPECT_EQ(shown.names, (std::vector<std::string>{"config.bak", "config.bk2"}));
  ASSERT_EQ(shown.dates.size(), 2u);
  EXPECT_EQ(shown.dates[0].size(), 19u) << shown.dates[0];
  EXPECT_FALSE(shown.restoreEnabledAtFirst);
  EXPECT_TRUE(shown.restoreEnabledAfterShow);
  // The current file is the old side and the backup the new one: the text tells what a restore
  // would do to the file.
  EXPECT_EQ(shown.changes, FormatDiff(DiffConfigTexts(current, second)));
  EXPECT_NE(shown.changes.find("+ 83: ServerAETitle = SECOND"), std::string::npos) << shown.changes;

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "The backup '" + Path("config.bk2") + "' was restored to '" + Path("config.cfg") +
                                          "'.\nThe previous file was kept as '" + Path("config.bk3") + "'.");
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Information);
  // The restore copies: the backup keeps its own content, and the replaced file goes to the next
  // name after config.bk2, so none of the earlier backups is overwritten.
  EXPECT_EQ(ReadFile(Path("config.cfg")), second);
  EXPECT_EQ(ReadFile(Path("config.bk3")), current);
  EXPECT_EQ(ReadFile(Path("config.bak")), first);
  EXPECT_EQ(ReadFile(Path("config.bk2")), second);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"172"}));
  EXPECT_EQ(modals.unscripted, 0);
}

TEST_F(BackupsTest, VanishedBackupRestoresNothingAndLosesNothing) {
  modals.actions.push_back([&](QDialog& d) {
    uikit::SelectRows(d, 1211, {0});
    uikit::Press(d, 1212);
    std::filesystem::remove(dir / "config.bak");  // someone removes it meanwhile
    uikit::Press(d, 1214);
    // The list is read again after the failed restore, leaving config.bk2 alone.
    EXPECT_EQ(dynamic_cast<CBackupsDialog&>(d).List(1211)->ItemCount(), 1);
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(*sheet, 1220));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "The backup '" + Path("config.bak") + "' no longer exists. Nothing was restored; '" +
                                          Path("config.cfg") + "' was not changed.");
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Error);
  EXPECT_EQ(ReadFile(Path("config.cfg")), current);
  // A backup of the current file would be pointless when nothing replaces it, so the missing
  // source has to be noticed before one is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "config.bk3"));
}

TEST_F(BackupsTest, BackupChangedAfterItsDifferenceWasShownIsNotRestored) {
  modals.actions.push_back([&](QDialog& d) {
    uikit::SelectRows(d, 1211, {0});
    uikit::Press(d, 1212);
    // The user has seen the difference of the old content. Restoring now would bring in text that
    // was never shown, so the press shows the new difference instead of restoring.
    WriteFile(Path("config.bak"), "; changed meanwhile\r\n");
    uikit::Press(d, 1214);
    EXPECT_NE(Text(d, 1213).find("; changed meanwhile"), std::string::npos) << "shown again";
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(*sheet, 1220));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].text.find("Nothing was restored"), std::string::npos);
  EXPECT_EQ(ReadFile(Path("config.cfg")), current);
}

TEST_F(BackupsTest, FromTheSaveReport) {
  New();
  // config.cfg already exists from SetUp, so a review would open first and take the action meant
  // for the report.
  sheet->ReviewChanges = false;
  sheet->Configuration = kvtest::SheetTest::sheet->Configuration;
  kvtest::MakeValid(sheet->Configuration);
  int listed = -1;
  prompts.files.push_back(Path("config.cfg"));
  // The backups window opens from within this action, so the second action runs while the report
  // is still open; when it has closed, the report is closed as well.
  modals.actions.push_back([](QDialog& d) {
    EXPECT_TRUE(uikit::FindControl(d, 1221)->isEnabled());
    uikit::Press(d, 1221);
    uikit::Press(d, uikit::kIdOk);
  });
  modals.actions.push_back([&](QDialog& d) {
    listed = dynamic_cast<CBackupsDialog&>(d).List(1211)->ItemCount();
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_TRUE(sheet->PressOk());
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "149", "172"}));
  EXPECT_EQ(listed, 3) << "config.bak, config.bk2 and the config.bk3 this save made";
}

// A configuration file that is gone: its path is named as the system has it, whatever its
// characters (a path is no text of the file).
TEST_F(BackupsTest, AMissingFileIsNamedByItsPath) {
  // The folder name holds characters outside ASCII, written as UTF-8 bytes, which the message must
  // give back unchanged.
  const std::string folder = Path("Station \xE7\x97\x85\xE6\xA3\x9F");
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/config.bak", first);
  // Built directly on a path without a file, with no sheet and no modal run; the handler is called
  // in place of a button press.
  CBackupsDialog dialog(folder + "/config.cfg");
  dialog.Create();
  dialog.List(1211)->SetSelected(0, true);
  dialog.OnShowDifference();
  const std::string shown = dialog.ControlText(1213).toStdString();
  // The sentence about the missing file comes first, and the backup's lines, such as its port
  // 5000, still follow it.
  EXPECT_EQ(shown.rfind("There is no file '" + folder + "/config.cfg' now.\n\n", 0), 0u) << shown;
  EXPECT_NE(shown.find(": Port = 5000"), std::string::npos) << shown;
}

}  // namespace
