// The main sheet: start state, New and Load, the close question, and the save flow
// ("Save and Exit") with its check, save chooser and report.
#include <QPushButton>
#include <QTabBar>

#include "kelvaro/server/save_report.h"
#include "kelvaro/ui/dialogs.h"
#include "uikit/controls.h"
#include "uikit/textfit.h"
#include "platform/file_lock.h"
#include "tests/kelvaro/ui/sheet_fixture.h"

namespace {

using kvtest::ReadReport;
using kvtest::SheetTest;
using kvtest::ShownReport;
using uikit::Answer;
using uikit::Buttons;
using uikit::Icon;

// What the check says about a default model: no printer, no paper size, and so nothing the
// layout's page size could match. The tests compare the whole string, so the order of the three
// errors and the blank lines around them count as much as the words.
const char* const kDefaultsQuestion =
    "There are errors in the configuration. The server will not work properly.\n\n"
    "ERRORS:\n\n"
    "No printer configured.\n"
    "No paper size configured.\n"
    "No valid paper size defined for [STANDARD] layout.\n"
    "\n\nDo you want to save and exit without any correction?";
// Both ways of losing changes share this text, final newline included: New or Load over a changed
// model, and leaving the sheet without saving.
const char* const kCloseQuestion = "Changes made will not be saved. Do you really want to close?\n";
// Ends the report of a successful save under the exact name config.cfg. Another name gets
// kNameWarning in its place, which repeats the restart sentence at its end, so a change to that
// sentence has to be made in both.
const char* const kInformation =
    "Information:\n\n"
    "Restart the DICOM MORVIDA application to take effect of any changes in the configuration.";
const char* const kNameWarning =
    "Information:\n\n"
    "!!! The new configuration file was not saved as 'config.cfg'. !!!\n"
    "'config.cfg' is the default filename used by the server start script. You have to rename the "
    "file manually or change the start script 'MORVIDA.bat'.\n"
    "'Start or restart the print server' was disabled.\n\n"
    "Restart the DICOM MORVIDA application to take effect of any changes in the configuration.";

// Gathers the captions in index order, so that a single comparison with a vector checks number,
// order and wording of the tabs together.
std::vector<std::string> TabCaptions(CKelvaro& sheet) {
  std::vector<std::string> captions;
  for (int i = 0; i < sheet.TabBar()->count(); ++i) captions.push_back(sheet.TabBar()->tabText(i).toStdString());
  return captions;
}

// The static texts of a page or dialog, in the order of its template.
std::vector<std::string> StaticTexts(QWidget& window) {
  // findChildren descends into nested widgets as well, so a text inside a group is found too.
  // Tests compare the whole vector, and an added, lost or moved static text makes them fail.
  std::vector<std::string> texts;
  for (auto* text : window.findChildren<uikit::StaticText*>()) texts.push_back(text->Text().toStdString());
  return texts;
}

// True only with both start buttons usable. The tests ask this after a load, a refusal or a
// cancelled box, because the user must be able to start again from this page in all of these
// cases.
bool StartButtonsEnabled(CKelvaro& sheet) {
  return sheet.m_Start.IsControlEnabled(1001) && sheet.m_Start.IsControlEnabled(1002);
}

// The baseline for the other tests: one page, a default model, no file name, and neither CheckDone
// nor SaveDone set. Tests that expect nothing to have changed compare against these same values,
// for example one page and an empty ConfigFileName.
TEST_F(SheetTest, StartsOnTheStartPageOnly) {
  EXPECT_EQ(sheet->windowTitle(), "Kelvaro 1.3");
  EXPECT_FALSE(sheet->windowIcon().isNull());
  EXPECT_EQ(sheet->PageCount(), 1);
  EXPECT_EQ(sheet->ActiveIndex(), 0);
  EXPECT_EQ(TabCaptions(*sheet), (std::vector<std::string>{"Start"}));
  EXPECT_EQ(sheet->m_Start.objectName(), "133");
  EXPECT_EQ(sheet->Button(uikit::kIdOk)->text(), "Save and Exit");
  EXPECT_EQ(sheet->Button(uikit::kIdCancel)->text(), "Exit");
  // A null pointer means that the sheet has no Apply button: changes reach a file through "Save
  // and Exit" alone.
  EXPECT_EQ(sheet->Button(uikit::kIdApply), nullptr);
  EXPECT_TRUE(StartButtonsEnabled(*sheet));
  EXPECT_EQ(sheet->m_Start.ControlText(1001), "Configuration Wizard");
  EXPECT_EQ(sheet->m_Start.ControlText(1002), "Manual Configuration");
  EXPECT_EQ(StaticTexts(sheet->m_Start),
            (std::vector<std::string>{
                "Use the configuration wizard to set up the most common parameters of the DICOM MORVIDA "
                "application. You can access all parameters on the configuration pages before saving the file.",
                "Skip the 'configuration wizard' and set all parameters manually."}));
  EXPECT_FALSE(sheet->CheckDone);
  EXPECT_FALSE(sheet->SaveDone);
  EXPECT_EQ(sheet->ConfigFileName, "");
  EXPECT_TRUE(sheet->Configuration.Printers.IsEmpty());
  EXPECT_EQ(sheet->Configuration.ServerAETitle, "DCMPRINTSRV");
  // Pages that are not present cannot be activated.
  EXPECT_FALSE(sheet->SetActivePage(1));
  EXPECT_EQ(sheet->ActiveIndex(), 0);
}

// New() scripts the OK of box 148, presses button 1002 and itself asserts five pages, so what
// follows looks at which pages came, in which order, and that neither a message nor a file chooser
// appeared on the way.
TEST_F(SheetTest, NewAddsTheFourPagesOnceAndShowsThePrinterPage) {
  New();
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148"}));
  EXPECT_EQ(TabCaptions(*sheet), (std::vector<std::string>{"Start", "Printer", "Paper", "DICOM", "Additional Settings"}));
  EXPECT_EQ(sheet->ActiveIndex(), 1);
  // Compares addresses: the active page has to be the sheet's own member, the object that other
  // code reaches through m_Printer.
  EXPECT_EQ(sheet->ActivePage(), &sheet->m_Printer);
  EXPECT_EQ(sheet->m_Printer.objectName(), "129");
  EXPECT_EQ(sheet->m_Paper.TemplateId(), 130);
  EXPECT_EQ(sheet->m_Dicom.TemplateId(), 131);
  EXPECT_EQ(sheet->m_Extra.TemplateId(), 132);
  EXPECT_TRUE(StartButtonsEnabled(*sheet));
  EXPECT_TRUE(prompts.fileRequests.empty());
  EXPECT_TRUE(prompts.messages.empty());
  // The model keeps its defaults.
  EXPECT_TRUE(sheet->Configuration.Printers.IsEmpty());
  EXPECT_EQ(sheet->Configuration.Port, 104);
  EXPECT_EQ(sheet->ConfigFileName, "");

  // The Start page stays reachable with its buttons: another New without changes asks nothing,
  // and the pages come only once.
  ASSERT_TRUE(sheet->SetActivePage(0));
  // The page count is the point here. The first New went from 1 page to 5; adding the four pages a
  // second time would give 9 and fail the assertion inside New().
  New();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(sheet->PageCount(), 5);
}

// Three different ports tell the possible outcomes apart: 104 is the default, 2104 the unsaved
// change and 3104 the value in the file. A leftover value can therefore not pass for a loaded or a
// fresh one.
TEST_F(SheetTest, NewOrLoadOverUnsavedChangesAsksTheCloseQuestionFirst) {
  sConfiguration other;
  other.Port = 3104;
  std::string status;
  ASSERT_TRUE(other.WriteConfigFile(Path("other.cfg"), status)) << status;
  New();
  sheet->Configuration.Port = 2104;  // a change, as a page stores it
  ASSERT_TRUE(sheet->SetActivePage(0));

  // No keeps the configuration; Yes starts afresh.
  for (Answer answer : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(answer == Answer::No ? "No" : "Yes");
    prompts.messages.clear();
    prompts.answers.push_back(answer);
    New();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, kCloseQuestion);
    EXPECT_EQ(prompts.messages[0].defaultButton, uikit::DefaultButton::No);
    EXPECT_EQ(sheet->Configuration.Port, answer == Answer::No ? 2104 : 104);
    // Yes ends on another page, so the sheet is brought back to Start, where button 1002 is,
    // before the next press.
    ASSERT_TRUE(sheet->SetActivePage(0));
  }
  // Unchanged since the New: another Load replaces it without a question, the pages once.
  prompts.messages.clear();
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("other.cfg"));
  ASSERT_TRUE(uikit::Press(*sheet, 1002));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(sheet->Configuration.Port, 3104);
  EXPECT_EQ(sheet->ConfigFileName, Path("other.cfg"));
  EXPECT_EQ(sheet->PageCount(), 5);
  EXPECT_EQ(sheet->ActiveIndex(), kPagePrinter);
}

// Follows a load from end to end: button 1002 opens the box, its Load button leads to the file
// chooser, and the chosen file fills the model, sets ConfigFileName and brings the pages. Port
// 2104 and the printer LASER1 differ from the defaults, which proves that the values came from the
// file.
TEST_F(SheetTest, LoadReadsTheFileAndAddsThePages) {
  sConfiguration saved;
  kvtest::MakeValid(saved);
  saved.Port = 2104;
  std::string status;
  ASSERT_TRUE(saved.WriteConfigFile(Path("server.cfg"), status)) << status;

  // The box and the chooser both run inside the press below, so their scripted reactions must be
  // queued beforehand; by the time Press returns, the whole load is over.
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });  // "Load"
  prompts.files.push_back(Path("server.cfg"));
  ASSERT_TRUE(uikit::Press(*sheet, 1002));

  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  const uikit::FileRequest& r = prompts.fileRequests[0];
  EXPECT_TRUE(r.open);
  // Captions and patterns alternate between single bars, and a double bar ends the list. The save
  // chooser words its captions differently ("Config files", "All files"), so the two filters can't
  // share one constant without changing what one of these tests expects.
  EXPECT_EQ(r.filter, "Configuration files (*.cfg)|*.cfg|All Files (*.*)|*.*||");
  EXPECT_EQ(r.defaultExtension, "cfg");
  EXPECT_EQ(r.initialName, "config");
  EXPECT_TRUE(r.fileMustExist);

  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(sheet->ConfigFileName, Path("server.cfg"));
  EXPECT_EQ(sheet->Configuration.Port, 2104);
  ASSERT_EQ(sheet->Configuration.Printers.GetCount(), 1);
  EXPECT_EQ(sheet->Configuration.Printers.GetAt(0).PrinterAETitle, "LASER1");
  EXPECT_EQ(sheet->PageCount(), 5);
  EXPECT_EQ(sheet->ActiveIndex(), 1);
  EXPECT_TRUE(StartButtonsEnabled(*sheet));
}

// The scripted chooser hands back a path that doesn't exist, although the request asks for an
// existing file. The load therefore has to cope with the failure itself: it reports it, adds no
// pages and does not take over the name.
TEST_F(SheetTest, LoadOfAMissingFileReportsAndLetsTheUserTryAgain) {
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("missing.cfg"));
  ASSERT_TRUE(uikit::Press(*sheet, 1002));

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "File could not be opened: " + Path("missing.cfg") + " was not found.");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
  EXPECT_EQ(prompts.messages[0].buttons, Buttons::Ok);
  EXPECT_EQ(sheet->PageCount(), 1);
  EXPECT_EQ(sheet->ActiveIndex(), 0);
  EXPECT_TRUE(StartButtonsEnabled(*sheet));
  EXPECT_EQ(sheet->ConfigFileName, "");

  // Another try with a file that exists works.
  sConfiguration saved;
  std::string status;
  // This model is left at its defaults, with no printer and no paper size. Loading accepts it all
  // the same, since those errors are a matter for the check on saving.
  ASSERT_TRUE(saved.WriteConfigFile(Path("config.cfg"), status));
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("config.cfg"));
  ASSERT_TRUE(uikit::Press(*sheet, 1002));
  EXPECT_EQ(sheet->PageCount(), 5);
  EXPECT_EQ(sheet->ConfigFileName, Path("config.cfg"));
}

// A file that is no configuration (random bytes, lines of text) is loaded only when the user says
// so; No, the default, changes nothing: the Start page stays, the model and the file name too.
TEST_F(SheetTest, LoadAsksBeforeTakingAFileThatIsNoConfiguration) {
  std::string junk;
  // Builds the numbers in the question: 40 lines of patient list that mean nothing in a
  // configuration, then 4 that do, which makes "40 of 44 lines not understood". Changing the loop
  // or the lines added after it changes the expected text.
  for (int i = 0; i < 40; ++i) junk += "Patient list, ward " + std::to_string(i) + "\n";
  junk += "[[[DICOM]]]\n[[TCPIP]]\n[Server]\nPort = 7\n";  // a little that a configuration has
  kvtest::WriteFile(Path("notes.cfg"), junk);
  const char* const question =
      "This file does not look like a configuration file (40 of 44 lines not understood). Load it anyway?";

  // No has to come first, because its checks expect the untouched sheet with one page and port
  // 104, and Yes adds the pages for good. As No changes nothing, the second round also starts
  // without unsaved changes and shows just this one question.
  for (Answer answer : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
    prompts.messages.clear();
    modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });  // "Load"
    prompts.files.push_back(Path("notes.cfg"));
    prompts.answers.push_back(answer);
    ASSERT_TRUE(uikit::Press(*sheet, 1002));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, question);
    EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(prompts.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompts.messages[0].defaultButton, uikit::DefaultButton::No);
    if (answer == Answer::No) {
      EXPECT_EQ(sheet->PageCount(), 1);
      EXPECT_TRUE(StartButtonsEnabled(*sheet));
      EXPECT_EQ(sheet->ConfigFileName, "");
      EXPECT_EQ(sheet->Configuration.Port, 104);
    } else {
      EXPECT_EQ(sheet->PageCount(), 5);
      EXPECT_EQ(sheet->ConfigFileName, Path("notes.cfg"));
      // The one setting among the understood lines is Port = 7, so Yes keeps what could be read
      // and passes over the rest.
      EXPECT_EQ(sheet->Configuration.Port, 7);
    }
  }
  // Loading must leave the file on disk as it was, whichever answer was given.
  EXPECT_EQ(kvtest::ReadFile(Path("notes.cfg")), junk);
}

// An empty file, or one of comments only, holds no configuration to build on either: Load asks.
TEST_F(SheetTest, LoadAsksBeforeTakingAnEmptyFile) {
  // Here the question gives a reason in words instead of a count, as there are no lines to judge:
  // the second content has just a comment and a blank line. Answering No leaves the sheet as it
  // was, so both rounds start from the same state.
  for (const std::string content : {"", "; a comment\r\n\r\n"}) {
    SCOPED_TRACE(content.empty() ? "empty" : "comments only");
    kvtest::WriteFile(Path("empty.cfg"), content);
    prompts.messages.clear();
    modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });  // "Load"
    prompts.files.push_back(Path("empty.cfg"));
    prompts.answers.push_back(Answer::No);
    ASSERT_TRUE(uikit::Press(*sheet, 1002));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "This file does not look like a configuration file (it is empty or holds only comments). Load it anyway?");
    EXPECT_EQ(sheet->PageCount(), 1);
  }
}

// Leaving the box by Esc or by its close box must not be taken for New or Load. The Load case is
// the counterpart: it does reach the chooser, and cancelling there also ends with the single Start
// page.
TEST_F(SheetTest, EscapeOnTheManualStartBoxOpensNothingAndLoadOpensTheChooser) {
  struct Case {
    const char* what;
    uikit::ScriptedModals::Action close;
    bool chooser;
  };
  const Case cases[] = {
      {"Esc", [](QDialog& d) { uikit::PressEscape(d); }, false},
      {"close box", [](QDialog& d) { d.close(); }, false},
      {"Load", [](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.fileRequests.clear();
    modals.actions.push_back(c.close);
    // An answer is queued only where a chooser is expected, so that no unused one is left over for
    // a later case.
    if (c.chooser) prompts.files.push_back("");  // the Open chooser is cancelled
    ASSERT_TRUE(uikit::Press(*sheet, 1002));
    // Stops the test on a wrong count, because the next step reads element 0 of the list.
    ASSERT_EQ(prompts.fileRequests.size(), c.chooser ? 1u : 0u);
    if (c.chooser) {
      EXPECT_TRUE(prompts.fileRequests[0].open);
    }
    EXPECT_EQ(sheet->PageCount(), 1);
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    EXPECT_TRUE(StartButtonsEnabled(*sheet));
  }
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SheetTest, ManualStartBoxShowsItsQuestion) {
  // The checks sit inside the action because it runs while the box is open; once Press returns,
  // the modal run is over. Enter at the end, in place of a press on a certain button, shows which
  // button is the default: five pages and no file request mean New.
  modals.actions.push_back([](QDialog& d) {
    auto& dialog = static_cast<uikit::Dialog&>(d);
    EXPECT_EQ(d.objectName(), "148");
    EXPECT_EQ(d.windowTitle(), "Manual configuration");
    EXPECT_EQ(dialog.ControlText(uikit::kIdOk), "New");
    EXPECT_EQ(dialog.ControlText(kelvaro::IDC_MANUAL_LOAD), "Load");
    EXPECT_EQ(StaticTexts(d), (std::vector<std::string>{"Do you want to create a new configuration or open an "
                                                         "existing configuration file?"}));
    uikit::PressEnter(d);  // New is the default button
  });
  ASSERT_TRUE(uikit::Press(*sheet, 1002));
  EXPECT_EQ(sheet->PageCount(), 5);
  EXPECT_TRUE(prompts.fileRequests.empty());
}

// Queues no action, so the wizard's run is cancelled at once. The sheet must come out of it as it
// went in: one page, no file name and both buttons ready for another try.
TEST_F(SheetTest, WizardButtonOpensTheWizardAndItsCancelChangesNothing) {
  // The wizard opens and, unscripted, ends with Cancel.
  ASSERT_TRUE(uikit::Press(*sheet, 1001));
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"CConfigurationWizard"}));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(sheet->PageCount(), 1);
  EXPECT_EQ(sheet->ConfigFileName, "");
  EXPECT_TRUE(StartButtonsEnabled(*sheet));
}

// With the Start page alone there is no Printer page to show for the first error, so No leaves the
// sheet where it is. That also means that no page activation clears CheckDone, and the refusal has
// to leave it unset by itself; otherwise the second press would skip the question and offer to
// save a model the user has just declined to save.
TEST_F(SheetTest, SaveAndExitOnTheDefaultsInTheStartStateStaysOnStart) {
  prompts.answers.push_back(Answer::No);
  EXPECT_FALSE(sheet->PressOk());

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, kDefaultsQuestion);
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompts.messages[0].buttons, Buttons::YesNo);
  EXPECT_EQ(prompts.messages[0].defaultButton, uikit::DefaultButton::No) << "Yes saves a configuration with errors";
  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_EQ(sheet->ActiveIndex(), 0);
  EXPECT_EQ(sheet->PageCount(), 1);
  EXPECT_TRUE(prompts.fileRequests.empty());
  EXPECT_TRUE(modals.opened.empty());

  // No ended that press: with no page to switch to, the next press still checks again and
  // never goes straight to the save chooser.
  EXPECT_FALSE(sheet->CheckDone);
  prompts.answers.push_back(Answer::No);
  EXPECT_FALSE(sheet->PressOk());
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, kDefaultsQuestion);
  EXPECT_TRUE(prompts.fileRequests.empty());
  EXPECT_TRUE(modals.opened.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing written";

  // Yes on a later press goes on to the chooser, once.
  prompts.answers.push_back(Answer::Yes);
  prompts.files.push_back("");
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(prompts.messages.size(), 3u);
  EXPECT_EQ(prompts.fileRequests.size(), 1u);
}

// The model is made valid after New(), since New starts from the defaults. One action is enough:
// no config.cfg exists yet, so there are no changes to review and the report is the first box to
// open. A result of 1 marks an end by saving, as opposed to the 2 of an exit without it.
TEST_F(SheetTest, EnterIsSaveAndExit) {
  New();
  kvtest::MakeValid(sheet->Configuration);
  prompts.files.push_back(Path("config.cfg"));
  ShownReport shown;
  modals.actions.push_back(ReadReport(shown));
  uikit::PressEnter(*sheet);
  EXPECT_TRUE(shown.opened);
  EXPECT_TRUE(sheet->IsEnded());
  EXPECT_EQ(sheet->result(), 1);
}

// Page numbers are tab positions: 1 Printer, 2 Paper, 3 DICOM, 4 Additional Settings. A case may
// break more than one rule, and the earliest error decides: the defaults lack a printer, a paper
// size and a valid layout size, yet lead to page 1.
TEST_F(SheetTest, NoSwitchesToThePageOfTheFirstError) {
  struct Case {
    const char* what;
    void (*change)(sConfiguration&);
    int page;
  };
  const Case cases[] = {
      {"defaults: no printer", [](sConfiguration&) {}, 1},
      {"no paper size",
       [](sConfiguration& c) {
         kvtest::MakeValid(c);
         // Without any paper size the layout's "A4" has no match either, but the missing list is
         // reported ahead of the layout, so the sheet goes to page 2 and not to page 4.
         c.PaperSizes.RemoveAll();
       },
       2},
      {"no print class and no AE title",
       [](sConfiguration& c) {
         kvtest::MakeValid(c);
         c.BasicColorMetaSOPClass = false;
         c.BasicGrayscaleMetaSOPClass = false;
         c.ServerAETitle.clear();
       },
       3},
      {"page size in other letter case",
       [](sConfiguration& c) {
         kvtest::MakeValid(c);
         // MakeValid defines the paper as "A4". Names are compared with regard to letter case, so
         // "a4" finds no paper size and the error belongs to the page with the layout.
         c.Layout.PageSize = "a4";
       },
       4},
  };
  New();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start from a page that is not the one with the error (leaving a value page stores its
    // values, so the model is set afterwards).
    ASSERT_TRUE(sheet->SetActivePage(0));
    // Each case needs a fresh model: MakeValid appends to the lists, so without this reset
    // printers and paper sizes would pile up from case to case.
    sheet->Configuration = sConfiguration();
    c.change(sheet->Configuration);
    prompts.messages.clear();
    prompts.answers.push_back(Answer::No);
    EXPECT_FALSE(sheet->PressOk());
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(sheet->ActiveIndex(), c.page);
    EXPECT_FALSE(sheet->IsEnded());
    // The activation cleared the flag: the next press checks again.
    EXPECT_FALSE(sheet->CheckDone);
  }
  EXPECT_TRUE(prompts.fileRequests.empty());
}

// Yes accepts the errors and leads to the chooser. Its request differs from that of Load: it is no
// Open request, the file needn't exist, and the name is empty because nothing was loaded before.
TEST_F(SheetTest, YesGoesOnToTheSaveChooser) {
  prompts.answers.push_back(Answer::Yes);
  prompts.files.push_back("");  // cancelled
  EXPECT_FALSE(sheet->PressOk());

  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  const uikit::FileRequest& r = prompts.fileRequests[0];
  EXPECT_FALSE(r.open);
  EXPECT_EQ(r.filter, "Config files (*.cfg)|*.cfg|All files (*.*)|*.*||");
  EXPECT_EQ(r.defaultExtension, "cfg");
  EXPECT_EQ(r.initialName, "");
  // The chooser doesn't ask about overwriting. An existing file is dealt with later in the save,
  // by the review of the changes and by renaming the older file to a backup.
  EXPECT_FALSE(r.overwritePrompt);
  EXPECT_FALSE(r.fileMustExist);
  // Cancelled: nothing written, no report, the sheet stays.
  EXPECT_TRUE(modals.opened.empty());
  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_FALSE(sheet->SaveDone);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A Yes stays valid while the user remains on the page, as nothing can have been edited elsewhere
// in between; activating a page withdraws it. The counts show this: questions go 1, 1, 2 while
// choosers go 1, 2, 3.
TEST_F(SheetTest, AfterACancelledChooserTheNextPressChecksOnlyAfterAPageChange) {
  New();
  prompts.answers.push_back(Answer::Yes);
  prompts.files.push_back("");
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.fileRequests.size(), 1u);

  // Again on the same page: straight to the chooser.
  prompts.files.push_back("");
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.fileRequests.size(), 2u);

  // A page was activated in between: the check runs again.
  ASSERT_TRUE(sheet->SetActivePage(2));
  prompts.answers.push_back(Answer::Yes);
  prompts.files.push_back("");
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.fileRequests.size(), 3u);
  EXPECT_FALSE(sheet->IsEnded());
}

// The report without its notes on the servers of other folders, which a restart leaves running:
// other programs on this machine may run some.
std::string WithoutServersOfOtherFolders(std::string text) {
  // Cuts from the start of a note through the blank line that ends it: with a note at 100 and its
  // "\n\n" at 160, 160 + 2 - 100 = 62 characters go. The loop ends when no note is left. It relies
  // on a blank line after the note. The text is taken by value, so the caller's report keeps its
  // notes.
  const std::string note = "A restart stops only the server of this folder: ";
  for (std::size_t at; (at = text.find(note)) != std::string::npos;) text.erase(at, text.find("\n\n", at) + 2 - at);
  return text;
}

TEST_F(SheetTest, SuccessfulSaveKeepsABackupReportsAndEnds) {
  struct Case {
    const char* name;
    bool server;
  };
  // The start script reads config.cfg only: CONFIG.CFG is another file and gets the warning.
  for (Case c : {Case{"config.cfg", true}, Case{"CONFIG.CFG", false}, Case{"config2.cfg", false}}) {
    SCOPED_TRACE(c.name);
    // Every case gets its own folder, prompts and sheet, so that neither a backup nor a recorded
    // message of one case shows up in the next. The sheet is declared after the prompts and modals
    // and is therefore destroyed before them.
    kvtest::WorkDir caseDir;
    const std::string path = (caseDir / c.name).string();
    // The backup replaces the extension instead of adding to it: config2.cfg becomes config2.bak
    // in the same folder.
    const std::string backup = (caseDir / std::filesystem::path(c.name).stem()).string() + ".bak";
    kvtest::WriteFile(path, "; the older configuration\r\n");
    uikit::ScriptedPrompts casePrompts;
    uikit::ScriptedModals caseModals;
    CKelvaro caseSheet("Kelvaro 1.3");
    caseSheet.Create();
    kvtest::MakeValid(caseSheet.Configuration);
    casePrompts.files.push_back(path);
    ShownReport shown;
    // The older file is there: the review of the changes comes first; Save.
    caseModals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
    // Queued second because the boxes open in this order, review 170 and then report 149. Swapped,
    // ReadReport would meet the review box and fail on its object name.
    caseModals.actions.push_back(ReadReport(shown));

    EXPECT_TRUE(caseSheet.PressOk());

    EXPECT_EQ(caseModals.opened, (std::vector<std::string>{"170", "149"}));
    EXPECT_TRUE(casePrompts.messages.empty()) << "a valid model asks nothing";
    EXPECT_TRUE(caseSheet.IsEnded());
    EXPECT_EQ(caseSheet.result(), 1);
    EXPECT_TRUE(caseSheet.SaveDone);
    // The older file is the backup; the new one reads back.
    EXPECT_EQ(kvtest::ReadFile(backup), "; the older configuration\r\n");
    sConfiguration back;
    std::string message;
    ASSERT_TRUE(back.ReadConfigFile(path, message)) << message;
    ASSERT_EQ(back.Printers.GetCount(), 1);
    EXPECT_EQ(back.Layout.PageSize, "A4");

    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.buttonText, "Close");
    EXPECT_EQ(shown.restartEnabled, c.server);
    std::string expected = "Saving status:\tSUCCESS\n\n"
                           "An old configuration file was found and renamed.\n"
                           "New configuration:\t" + path + "\n"
                           "Old configuration:\t" + backup + "\n"
                           "\n\n";
    // The restart box and the closing text go together: the exact name config.cfg enables the box
    // and gets the plain information, while the other two names disable it and get the warning
    // that explains why.
    expected += c.server ? kInformation : kNameWarning;
    EXPECT_EQ(WithoutServersOfOtherFolders(shown.text), expected);
  }
}

// The first file request belongs to Load and the second to the save chooser, hence index 1 below.
// The stored model is valid, so the save asks nothing and no answer is queued.
TEST_F(SheetTest, TheLoadedPathIsProposedForSaving) {
  sConfiguration saved;
  kvtest::MakeValid(saved);
  std::string status;
  ASSERT_TRUE(saved.WriteConfigFile(Path("config.cfg"), status));
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("config.cfg"));
  ASSERT_TRUE(uikit::Press(*sheet, 1002));

  prompts.files.push_back("");
  EXPECT_FALSE(sheet->PressOk());
  ASSERT_EQ(prompts.fileRequests.size(), 2u);
  EXPECT_EQ(prompts.fileRequests[1].initialName, Path("config.cfg"));
}

// The window saves through the same routine as kelvaroctl, with the lock of the file's saves: while
// another process saves the file, the window waits as long as it is told, then reports who holds
// the file and writes nothing; the next press tries again.
TEST_F(SheetTest, AFileAnotherProcessIsSavingIsNotWritten) {
  kvtest::MakeValid(sheet->Configuration);
  const std::string path = Path("config.cfg");
  kvtest::WriteFile(path, "; the older configuration\r\n");
  // The lock is held by the test itself, standing in for the other process. That is why the report
  // is expected to name the test's own process id.
  platform::FileLock other;
  ASSERT_EQ(other.Acquire(path, 0), platform::FileLock::Result::Locked);
  // The lock is not released during the press, so the save uses up its whole waiting time; a short
  // one keeps the test quick.
  sheet->SaveWaitMs = 100;
  // An older file exists, so the review box would otherwise open first and receive the action
  // meant for the report.
  sheet->ReviewChanges = false;
  prompts.files.push_back(path);
  ShownReport failed;
  modals.actions.push_back(ReadReport(failed));

  EXPECT_FALSE(sheet->PressOk());
  EXPECT_FALSE(sheet->SaveDone);
  ASSERT_TRUE(failed.opened);
  EXPECT_FALSE(failed.restartEnabled);
  // A search backwards that may start no later than position 0 finds the text only at the very
  // beginning, so this tests a prefix. What the report adds after it is left open.
  EXPECT_EQ(failed.text.rfind("Saving status:\tFAILED\n\n'" + path + "' is being saved by process " +
                                  std::to_string(::getpid()) + "; nothing was written.\n\n",
                              0),
            0u)
      << failed.text;
  EXPECT_EQ(kvtest::ReadFile(path), "; the older configuration\r\n");

  other.Release();
  prompts.files.push_back(path);
  ShownReport saved;
  modals.actions.push_back(ReadReport(saved));
  EXPECT_TRUE(sheet->PressOk());
  EXPECT_TRUE(sheet->SaveDone);
  EXPECT_EQ(kvtest::ReadFile(Path("config.bak")), "; the older configuration\r\n");
}

// The folder in the path doesn't exist, so the write fails before anything is changed. The sheet
// must survive this with its model intact, since the retry saves that same model under another
// path.
TEST_F(SheetTest, FailedWriteKeepsTheSheetOpenAndARetryCanSucceed) {
  kvtest::MakeValid(sheet->Configuration);
  const std::string bad = Path("no-such-folder/config.cfg");
  prompts.files.push_back(bad);
  ShownReport failed;
  modals.actions.push_back(ReadReport(failed));

  EXPECT_FALSE(sheet->PressOk());
  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_FALSE(sheet->SaveDone);
  ASSERT_TRUE(failed.opened);
  // The report puts the writer's message between the status and the information. As the file is
  // called config.cfg, the reason given for the disabled restart is the failed write and not the
  // name.
  EXPECT_EQ(failed.text, "Saving status:\tFAILED\n\n"
                         "File could not be opened: " + bad + " was not found.\nNothing was changed.\n\n"
                         "Information:\n\n"
                         "'Start or restart the print server' was disabled because the configuration file "
                         "could not be written.\n\n"
                         "Restart the DICOM MORVIDA application to take effect of any changes in the "
                         "configuration.");
  // The older file may already be under its backup name: restarting the server now would
  // start it without a configuration, so the box is off even for config.cfg.
  EXPECT_FALSE(failed.restartEnabled);

  // The retry: no new check (no page was activated), the chooser again, a good path.
  prompts.files.push_back(Path("config.cfg"));
  // A second record, so that values left from the failed report can't satisfy the checks on the
  // retry.
  ShownReport saved;
  modals.actions.push_back(ReadReport(saved));
  EXPECT_TRUE(sheet->PressOk());
  EXPECT_TRUE(sheet->IsEnded());
  EXPECT_EQ(prompts.fileRequests.size(), 2u);
  EXPECT_TRUE(prompts.messages.empty());
  ASSERT_TRUE(saved.opened);
  // 24 is the length of the expected start: 14 characters for "Saving status:", a tab, 7 for
  // SUCCESS and two newlines.
  EXPECT_EQ(saved.text.substr(0, 24), "Saving status:\tSUCCESS\n\n");
  EXPECT_TRUE(std::filesystem::exists(Path("config.cfg")));
}

TEST_F(SheetTest, OnePressChecksSavesAndReportsOnceWithSeveralPagesShown) {
  New();
  // Visits all five pages and ends on Printer. If pages that have been shown each ran the check or
  // the save on their own, the single press below would produce more than one question, chooser or
  // report.
  for (int page : {2, 3, 4, 0, 1}) ASSERT_TRUE(sheet->SetActivePage(page));

  prompts.answers.push_back(Answer::Yes);  // save the defaults anyway
  prompts.files.push_back(Path("config.cfg"));
  ShownReport shown;
  modals.actions.push_back(ReadReport(shown));
  EXPECT_TRUE(sheet->PressOk());

  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "149"}));
  EXPECT_TRUE(sheet->IsEnded());
  EXPECT_TRUE(std::filesystem::exists(Path("config.cfg")));
  // A second write would find the file of the first and rename it to config.bak, so a missing
  // backup proves that there was one write. It is also why no review box 170 appears among the
  // opened ones.
  EXPECT_FALSE(std::filesystem::exists(Path("config.bak"))) << "written once";
}

// The counterpart with a cancelled chooser, where a page acting on its own would ask again. The
// sheet also stays on page 4: Yes doesn't lead to the page of an error as No does.
TEST_F(SheetTest, OnePressAsksOnceWhenTheChooserIsCancelledWithSeveralPagesShown) {
  New();
  for (int page : {2, 3, 4}) ASSERT_TRUE(sheet->SetActivePage(page));
  prompts.answers.push_back(Answer::Yes);
  prompts.files.push_back("");
  EXPECT_FALSE(sheet->PressOk());
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(sheet->ActiveIndex(), 4);
}

// PressCancel returns false while the sheet stays open. The port of 4242 stands for work not yet
// saved, which No must keep along with the pages and the active one.
TEST_F(SheetTest, ExitAsksAndNoKeepsEverything) {
  New();
  sheet->Configuration.Port = 4242;
  prompts.answers.push_back(Answer::No);
  EXPECT_FALSE(sheet->PressCancel());

  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, kCloseQuestion);
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompts.messages[0].buttons, Buttons::YesNo);
  EXPECT_EQ(prompts.messages[0].defaultButton, uikit::DefaultButton::No) << "Yes loses the changes";
  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_EQ(sheet->ActiveIndex(), 1);
  EXPECT_EQ(sheet->PageCount(), 5);
  EXPECT_EQ(sheet->Configuration.Port, 4242);
}

// These sheets are fresh and hold no changes, yet the question comes: leaving asks in any case,
// whereas New and Load ask only over a changed model. The button, Esc and the close box must take
// the same path, with one question and a result of 2.
TEST_F(SheetTest, ExitWithYesEndsWithoutSaving) {
  struct Case {
    const char* what;
    void (*exit)(CKelvaro&);
  };
  const Case cases[] = {
      {"Exit button", [](CKelvaro& s) { s.PressCancel(); }},
      {"Esc", [](CKelvaro& s) { uikit::PressEscape(s); }},
      {"close box", [](CKelvaro& s) { s.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uikit::ScriptedPrompts casePrompts;
    CKelvaro caseSheet("Kelvaro 1.3");
    caseSheet.Create();
    casePrompts.answers.push_back(Answer::Yes);
    c.exit(caseSheet);
    ASSERT_EQ(casePrompts.messages.size(), 1u);
    EXPECT_EQ(casePrompts.messages[0].text, kCloseQuestion);
    EXPECT_TRUE(caseSheet.IsEnded());
    EXPECT_EQ(caseSheet.result(), 2);
    EXPECT_TRUE(casePrompts.fileRequests.empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace

namespace {

// The longest report there can be (an older file renamed, and the warning about the
// name) still fits the report text with a path of an ordinary length.
TEST(ExitDialog, TheLongestReportFits) {
  // There is no fixture here to create the application, so it is made first; doing so installs the
  // Qt prompts, and the scripted ones must come after to replace them.
  kvtest::App();
  uikit::ScriptedPrompts prompts;
  CExitDialog dialog;
  // The parameters are the success flag, the writer's message and the path. The name
  // server-config.cfg is not config.cfg, which adds the long warning, and the backup ending .bk12
  // is a character longer than .bak.
  dialog.m_Report = BuildSaveReport(
      true,
      "An old configuration file was found and renamed.\n"
      "New configuration:\t/home/radiology/printserver/configuration/server-config.cfg\n"
      "Old configuration:\t/home/radiology/printserver/configuration/server-config.bk12\n",
      "/home/radiology/printserver/configuration/server-config.cfg");
  dialog.m_AllowRestart = false;
  dialog.Create();
  // Comparing the description with an empty string, instead of testing a flag, puts the texts that
  // don't fit into the failure output.
  EXPECT_EQ(uikit::Describe(uikit::CheckTextFit(dialog)), "");
  EXPECT_FALSE(dialog.IsControlEnabled(1018));
  EXPECT_EQ(dialog.ControlText(uikit::kIdOk), "Close");
  EXPECT_EQ(dialog.ControlText(1018), "Start or restart the DICOM MORVIDA server");
  // Saves a picture for viewing if the variable names a folder, and does nothing otherwise. The
  // folder must exist; a failed save doesn't affect the test.
  if (const char* out = std::getenv("KV_SHOT_DIR")) dialog.grab().save(QString(out) + "/exit-longest.png");
}

}  // namespace

namespace {

// After a failed write to config.cfg the report says why the restart is off; with a long path
// in the writer's message it still fits.
TEST(ExitDialog, TheFailedWriteReportFits) {
  kvtest::App();
  uikit::ScriptedPrompts prompts;
  CExitDialog dialog;
  const std::string path = "/home/radiology/printserver/configuration/config.cfg";
  // The path ends in config.cfg, so the report gives the failed write as the reason for the
  // disabled restart. The long path within the writer's message is what puts the fit to the test.
  dialog.m_Report = BuildSaveReport(
      false, "File could not be opened: A hardware I/O error was reported while accessing " + path + ".", path);
  dialog.m_AllowRestart = false;
  dialog.Create();
  EXPECT_EQ(uikit::Describe(uikit::CheckTextFit(dialog)), "");
  EXPECT_FALSE(dialog.IsControlEnabled(1018));
  // Looks for the reason in the text the control shows, not in m_Report, and so also confirms that
  // the report reached the dialog.
  EXPECT_NE(dialog.ControlText(1091).toStdString().find("was disabled because the configuration file could not be written"),
            std::string::npos);
  if (const char* out = std::getenv("KV_SHOT_DIR")) dialog.grab().save(QString(out) + "/exit-failed.png");
}

}  // namespace
