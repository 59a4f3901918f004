// The configuration wizard from the Start page: its five pages, the summary, and what
// "Save and Exit" and "Proceed" do with the answers.
#include <QAccessible>
#include <QPushButton>

#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/ui/review_dialogs.h"
#include "kelvaro/server/ping.h"
#include "kelvaro/wizard/configuration_wizard.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/controls.h"
#include "uikit/textfit.h"

namespace {

using kelvaro::config::DiffConfigTexts;
using kelvaro::config::FormatDiff;
using kvtest::ReadReport;
using kvtest::ShownReport;
using uikit::Answer;
using uikit::Icon;
using uikit::kIdBack;
using uikit::kIdCancel;
using uikit::kIdFinish;
using uikit::kIdNext;

// Shared opening of the page 2 refusals. The page adds a line with the field it misses, so tests
// compare against this text plus "\nField: " and the label without its colon, such as "Printer
// Address".
const char* const kMissingPrinterValues = "Missing values.\nPlease, fill out all edit fields.";
const char* const kMissingLayoutValues = "Missing values. Please, make a selection in all fields.";
// Expected for a number outside 1 to 65000, such as 65001 or 0. An empty port field gets a
// different text, because there is no number to check.
const char* const kPortMessage =
    "Please, use a port between 1 and 65000. Make sure the port is not in use\nby another application. "
    "The DICOM MORVIDA server will not work if the selected port\nis already in use.";

// What the summary must be after FillPages(d, 4). The lines end with CRLF, as WizardSummary
// returns them, so a comparison with the edit control has to go through Shown() first. HOST is
// literal placeholder text, and the port, magnification and trim come from values that the fill
// steps leave alone.
const char* const kWorkedSummary =
    "Configured values that might be set on the print clients:\r\n\r\n"
    "[NETWORK]\r\n"
    "AETITLE:\t\t\tLASER1\r\n"
    "HOST:\t\t\t{IP address or hostname of the MORVIDA server machine}\r\n"
    "PORT:\t\t\t104\r\n\r\n"
    "[LAYOUT]\r\n"
    "SIZE:\t\t\t14INX17IN\r\n"
    "ORIENTATION:\t\tLANDSCAPE\r\n"
    "MAGNIFICATION:\t\tBILINEAR\r\n"
    "BORDERDENSITY:\t\tBLACK\r\n"
    "EMPTYIMAGEDENSITY:\tWHITE\r\n"
    "TRIM:\t\t\tNO";

// The cast is unchecked, so it may be used only on the dialog that button 1001 of the Start page
// opens, not on the question or report dialogs that follow it.
CConfigurationWizard& Wiz(QDialog& d) { return static_cast<CConfigurationWizard&>(d); }

// Reads from the page that is active at the moment of the call. The pages reuse control ids, so
// the same id gives different fields: 1007 is the configuration name on the first page, the image
// distance on the third and the summary on the fifth.
QString Text(QDialog& d, int id) {
  auto& w = Wiz(d);
  return static_cast<uikit::Dialog*>(w.ActivePage())->ControlText(id);
}

// A text as a multi-line edit shows it (lines end with LF).
QString Shown(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

// The reference belongs to the page active now. Fetch it again after Next or Back instead of
// keeping it, or it will still point to the page that was left.
uikit::Dialog& Page(QDialog& d) { return *Wiz(d).ActivePage(); }

// The worked example, page by page: each fills its page and presses Next.
void FillPage1(QDialog& d) { ASSERT_TRUE(uikit::Press(d, kIdNext)); }
// The printer type and the queue are left as offered, a network printer with "queue". That is why
// the worked example expects PrinterQueue to be "queue" although nothing types it. Options ticked
// on the page beforehand stay as they are.
void FillPage2(QDialog& d) {
  uikit::TypeText(d, 1008, "Radiology laser");
  uikit::TypeText(d, 1009, "LASER1");
  uikit::TypeText(d, 1010, "10.1.2.30");
  ASSERT_TRUE(uikit::Press(d, kIdNext));
}
// The layout title is free text and independent of the paper size: the title says 14INX17IN while
// list entry 13 is A4. Image distance (14.17) and trim (off) are not touched, so a test may change
// them before calling this. It has to do so before, since the last step leaves the page.
void FillPage3(QDialog& d) {
  uikit::TypeText(d, 1008, "14INX17IN");
  uikit::ChooseItem(d, 1029, 13);  // A4
  uikit::ChooseItem(d, 1030, 1);   // LANDSCAPE
  uikit::ChooseItem(d, 1045, 0);   // BLACK
  uikit::ChooseItem(d, 1046, 3);   // WHITE
  ASSERT_TRUE(uikit::Press(d, kIdNext));
}
// Only the server name has no usable default. The port stays at 104 unless the caller typed
// another one first.
void FillPage4(QDialog& d) {
  uikit::TypeText(d, 1009, "MORVIDA");
  ASSERT_TRUE(uikit::Press(d, kIdNext));
}
// Fills pages 1 to `pages` with the worked example.
void FillPages(QDialog& d, int pages) {
  // There are four steps for five pages, as the summary page has nothing to fill. `pages` must
  // therefore be 0 to 4: 0 leaves the wizard on its first page and 4 ends on the summary.
  const std::function<void(QDialog&)> fill[] = {FillPage1, FillPage2, FillPage3, FillPage4};
  for (int i = 0; i < pages; ++i) {
    fill[i](d);
    // A failed ASSERT inside a fill step returns from that step only, not from this loop. Checking
    // the index here stops the loop as soon as a page refuses Next, so that later steps don't type
    // into the wrong page.
    ASSERT_EQ(Wiz(d).ActiveIndex(), i + 1);
  }
}

// Drives the wizard through scripted dialogs: the entries of modals.actions are used in order, one
// for each dialog that opens. They must be queued before the button is pressed, because the
// dialogs open and close during that press.
class WizardTest : public kvtest::SheetTest {
 protected:
  // Runs the wizard from the Start page with `act` acting on it.
  void RunWizard(std::function<void(QDialog&)> act) {
    // `act` must end the wizard itself, which is why the callers finish with Cancel, Esc or
    // Finish. The name and title checks come first, so that a wrong dialog is reported before
    // `act` casts it to the wizard.
    modals.actions.push_back([act](QDialog& d) {
      EXPECT_EQ(d.objectName(), "CConfigurationWizard");
      EXPECT_EQ(d.windowTitle(), "Configuration Wizard");
      act(d);
    });
    ASSERT_TRUE(uikit::Press(*sheet, 1001));
  }
  // The worked example through to Finish, then the question answered with `saveAndExit`.
  void RunWorkedExample(bool saveAndExit, std::function<void(QDialog&)> beforeFinish = {},
                        std::vector<uikit::ScriptedModals::Action> later = {}) {
    // beforeFinish runs on the summary page. It may go back and change answers, but it has to
    // return to the summary with Next, because Finish is pressed right after it.
    modals.actions.push_back([beforeFinish](QDialog& d) {
      FillPages(d, 4);
      if (beforeFinish) beforeFinish(d);
      EXPECT_TRUE(uikit::Press(d, kIdFinish));
    });
    // The second dialog is the question after Finish. Its OK button stands for "Save and Exit" and
    // its Cancel button for "Proceed", so Cancel here does not discard the answers. The text is
    // kept in `question` for the test to compare after the run.
    modals.actions.push_back([this, saveAndExit](QDialog& d) {
      EXPECT_EQ(d.objectName(), "150");
      EXPECT_EQ(d.windowTitle(), "Kelvaro");
      question = static_cast<uikit::Dialog&>(d).ControlText(1092).toStdString();
      uikit::Press(d, saveAndExit ? uikit::kIdOk : uikit::kIdCancel);
    });
    // These serve the dialogs that open after the question, such as the save report. They must be
    // queued last to keep the order wizard, question, report.
    for (auto& action : later) modals.actions.push_back(action);
    ASSERT_TRUE(uikit::Press(*sheet, 1001));
  }
  bool StartButtonsEnabled() {
    return uikit::FindControl(sheet->m_Start, 1001)->isEnabled() &&
           uikit::FindControl(sheet->m_Start, 1002)->isEnabled();
  }
  // Empty until RunWorkedExample has reached the question dialog.
  std::string question;
};

TEST_F(WizardTest, PageOneStoresTheDefaultNameAndRefusesAnEmptyOne) {
  RunWizard([this](QDialog& d) {
    auto& w = Wiz(d);
    EXPECT_EQ(w.ActiveIndex(), 0);
    EXPECT_FALSE(w.Button(kIdBack)->isEnabled());
    EXPECT_EQ(w.Button(kIdNext)->text(), "Next");
    EXPECT_EQ(w.Button(kIdCancel)->text(), "Cancel");
    EXPECT_EQ(Text(d, 1007), "config");
    // The focus is compared with the control itself, found by its id on the first page, so moving
    // the initial focus to a button fails here.
    EXPECT_EQ(d.focusWidget(), uikit::FindControl(*w.Page(0), 1007))
        << "the wizard opens in its field, where a keyboard user types (not on Next)";
    ASSERT_TRUE(uikit::Press(d, kIdNext));
    EXPECT_EQ(w.ActiveIndex(), 1);
    EXPECT_EQ(w.Answers.ConfigName, "config");
    EXPECT_TRUE(prompts.messages.empty());

    // Coming back to a page already accepted shows that a refused Next leaves the stored answer
    // alone: the field is now empty, but ConfigName still holds "config" from the first Next.
    ASSERT_TRUE(uikit::Press(d, kIdBack));
    uikit::TypeText(d, 1007, "");
    uikit::Press(d, kIdNext);
    EXPECT_EQ(w.ActiveIndex(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "No name for the configuration entered.\nPlease, enter a name.");
    EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
    EXPECT_EQ(w.Answers.ConfigName, "config");  // kept from the last Next
    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, PageTwoNetworkAndLocalPrinterRule) {
  RunWizard([](QDialog& d) {
    auto& w = Wiz(d);
    FillPages(d, 1);
    // These three look at the active page on each call, so they can be used again after going to
    // page 3 and back. They mean the queue field and its note only while page 2 is showing.
    auto queue = [&] { return Text(d, 1011); };
    auto queueEnabled = [&] { return Page(d).IsControlEnabled(1011); };
    auto noteShown = [&] { return Page(d).IsControlVisible(1093); };
    EXPECT_TRUE(w.Button(kIdBack)->isEnabled());
    EXPECT_EQ(w.Button(kIdBack)->text(), "Back");
    EXPECT_EQ(queue(), "queue");
    EXPECT_FALSE(queueEnabled());
    EXPECT_FALSE(noteShown());

    // Choosing a local printer empties the queue field, opens it for typing and shows the note.
    // Choosing a network printer puts "queue" back and locks the field, so a typed "share" is lost
    // on the way.
    uikit::ClickRadio(d, 1036);
    EXPECT_EQ(queue(), "");
    EXPECT_TRUE(queueEnabled());
    EXPECT_TRUE(noteShown());
    // The fit is checked at this point because the note is hidden for a network printer. An empty
    // description means that no text was found cut off.
    EXPECT_EQ(uikit::Describe(uikit::CheckTextFit(Page(d))), "");  // the note fits when shown
    uikit::TypeText(d, 1011, "share");
    uikit::ClickRadio(d, 1035);
    EXPECT_EQ(queue(), "queue");
    EXPECT_FALSE(queueEnabled());
    EXPECT_FALSE(noteShown());

    // Local again with a typed share, then on to page 3 and back: the rule empties it again.
    uikit::ClickRadio(d, 1036);
    uikit::TypeText(d, 1011, "share");
    uikit::TypeText(d, 1009, "LASER1");
    uikit::TypeText(d, 1010, "10.1.2.30");
    ASSERT_TRUE(uikit::Press(d, kIdNext));
    ASSERT_EQ(w.ActiveIndex(), 2);
    EXPECT_EQ(w.Answers.PrinterQueue, "share");
    // Showing the page again applies the printer rule again, so the field is emptied while
    // Answers.PrinterQueue still has "share". Field and stored answer differ until the next
    // accepted Next.
    ASSERT_TRUE(uikit::Press(d, kIdBack));
    EXPECT_EQ(queue(), "");
    EXPECT_TRUE(queueEnabled());
    EXPECT_TRUE(noteShown());
    EXPECT_EQ(Text(d, 1009), "LASER1");  // the other fields are shown as they were
    EXPECT_EQ(w.Answers.PrinterQueue, "share");  // Back stores nothing
    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, PageTwoAcceptsAnEmptyDescriptionButNoOtherEmptyField) {
  struct Case {
    const char* aeTitle;
    const char* address;
    bool local;  // a local printer with an empty share name
    bool accepted;
    const char* field;  // the empty field the message names
  };
  // Each refused case leaves one field empty, so the field named in the message is unambiguous. In
  // the third case the queue is empty because choosing the local printer clears it. The last case
  // leaves only the description empty, which is allowed.
  const Case cases[] = {
      {"", "10.1.2.30", false, false, "Printer AE-Title"},
      {"LASER1", "", false, false, "Printer Address"},
      {"LASER1", "10.1.2.30", true, false, "Printer Queue Name"},
      {"LASER1", "10.1.2.30", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.aeTitle) + "/" + c.address + (c.local ? "/local" : ""));
    // The prompts belong to the fixture and outlive each wizard run. Without clearing, the count
    // of one message below would include those of the earlier cases.
    prompts.messages.clear();
    RunWizard([&](QDialog& d) {
      auto& w = Wiz(d);
      FillPages(d, 1);
      if (c.local) uikit::ClickRadio(d, 1036);
      uikit::TypeText(d, 1009, c.aeTitle);
      uikit::TypeText(d, 1010, c.address);
      // The tick is inverted when stored: "grayscale" ticked gives SupportsColorImage false. The
      // accepted case checks this.
      uikit::ClickCheck(d, 1018, true);
      uikit::Press(d, kIdNext);
      if (c.accepted) {
        EXPECT_EQ(w.ActiveIndex(), 2);
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(w.Answers.Description, "");
        EXPECT_EQ(w.Answers.PrinterQueue, "queue");
        EXPECT_FALSE(w.Answers.SupportsColorImage);  // "Print all as grayscale" ticked
      } else {
        EXPECT_EQ(w.ActiveIndex(), 1);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, std::string(kMissingPrinterValues) + "\nField: " + c.field);
        EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
        // In two of the refused cases LASER1 was typed, yet the answer is still empty. The page
        // thus checks its fields first and stores them only when they all pass.
        EXPECT_EQ(w.Answers.PrinterAETitle, "");  // nothing stored
      }
      uikit::Press(d, kIdCancel);
    });
  }
}

TEST_F(WizardTest, PingAnswersForTheAddressOnPageTwo) {
  // Receives the text that PingPrinter gives back. It is shown as the reason when the test is
  // skipped.
  std::string probe;
  // Whether an echo request may be sent depends on the rights of the account running the test.
  // Trying it once here tells a machine that can't ping, which skips, from a wizard that fails.
  if (!PingPrinter("127.0.0.1", probe, 2000)) {
    GTEST_SKIP() << "no ICMP echo to 127.0.0.1 here (a raw or ping socket needs root, CAP_NET_RAW or "
                    "net.ipv4.ping_group_range): "
                 << probe;
  }
  RunWizard([this](QDialog& d) {
    auto& w = Wiz(d);
    // Same time limit as the probe above, so the wizard's ping gets as long for its answer as the
    // one that has just succeeded.
    w.m_Page2.PingTimeoutMs = 2000;
    FillPages(d, 1);
    uikit::TypeText(d, 1010, "127.0.0.1");
    uikit::TypeText(d, 1009, "LASER1");
    // On this page 1001 is the ping button. The same id on the Start page opens the wizard, so it
    // matters that the press goes to `d` and not to the sheet.
    ASSERT_TRUE(uikit::Press(d, 1001));
    ASSERT_EQ(prompts.messages.size(), 1u);
    // rfind with position 0 gives 0 only if the message begins with this text. The rest is not
    // compared, because the response time changes from run to run.
    EXPECT_EQ(prompts.messages[0].text.rfind("SUCCESS!\n\n'127.0.0.1' successfully pinged.\nResponse time was ", 0),
              0u)
        << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].icon, Icon::Information);
    EXPECT_EQ(Text(d, 1009), "LASER1");  // the fields are written back
    EXPECT_EQ(Text(d, 1010), "127.0.0.1");
    EXPECT_EQ(Text(d, 1011), "queue");

    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, PageThreeRefusesNextUntilEverySelectionIsMade) {
  RunWizard([this](QDialog& d) {
    auto& w = Wiz(d);
    FillPages(d, 2);
    EXPECT_EQ(Text(d, 1007), "14.17");
    EXPECT_EQ(Page(d).Combo(1029)->count(), 30);
    EXPECT_EQ(Page(d).Combo(1029)->ItemText(0), "Comm 10 # Envelope");
    EXPECT_EQ(Page(d).Combo(1029)->ItemText(29), "B10");
    // Nothing is selected at first (-1), so the user has to choose a paper size. Index 0 would be
    // a real choice, the first envelope.
    EXPECT_EQ(Page(d).Combo(1029)->GetCurSel(), -1);
    // Every field filled but one (or none at all): Next keeps the page. Only all of them complete it.
    auto fillAll = [&] {
      uikit::TypeText(d, 1008, "14INX17IN");
      uikit::ChooseItem(d, 1029, 13);
      uikit::ChooseItem(d, 1030, 1);
      uikit::ChooseItem(d, 1045, 0);
      uikit::ChooseItem(d, 1046, 3);
    };
    // Puts a list back to "nothing selected", the state in which the page counts the field as
    // missing.
    auto clearList = [&](int id) { Page(d).Combo(id)->SetCurSel(-1); };
    // Each with the field the message names: the first one missing.
    const std::pair<const char*, std::function<void()>> missing[] = {
        {"Paper Layout Title",
         [&] {
           uikit::TypeText(d, 1008, "");
           for (int id : {1029, 1030, 1045, 1046}) clearList(id);
         }},
        {"Paper Layout Title", [&] { uikit::TypeText(d, 1008, ""); }},
        {"Paper Size", [&] { clearList(1029); }},
        {"Default Orientation", [&] { clearList(1030); }},
        {"Default Border Density", [&] { clearList(1045); }},
        {"Default Empty Image Density", [&] { clearList(1046); }},
    };
    for (const auto& [what, leaveOut] : missing) {
      SCOPED_TRACE(what);
      prompts.messages.clear();
      // Filling everything before each case undoes the gap of the previous one. Otherwise the gaps
      // would add up and the message would keep naming an earlier field.
      fillAll();
      leaveOut();
      uikit::Press(d, kIdNext);
      std::vector<std::string> shown;
      for (const auto& m : prompts.messages) {
        shown.push_back(m.text);
        EXPECT_EQ(m.icon, Icon::Error);
      }
      // Comparing the whole list checks two things at once: that exactly one message came and that
      // it names this field. On failure all the texts are printed.
      EXPECT_EQ(shown, std::vector<std::string>{std::string(kMissingLayoutValues) + "\nField: " + what});
      EXPECT_EQ(w.ActiveIndex(), 2);
      if (w.ActiveIndex() != 2) uikit::Press(d, kIdBack);  // so that the other cases still run here
    }
    prompts.messages.clear();
    fillAll();
    uikit::Press(d, kIdNext);
    EXPECT_EQ(w.ActiveIndex(), 3);
    EXPECT_TRUE(prompts.messages.empty());
    const WizardAnswers& a = w.Answers;
    EXPECT_EQ(a.LayoutName, "14INX17IN");
    // Paper and orientation are stored as list positions, the densities as the text of the entry.
    // Reordering the first two lists would change what a stored answer means, so 13 has to stay A4
    // and 1 LANDSCAPE.
    EXPECT_EQ(a.PaperIndex, 13);
    EXPECT_EQ(a.OrientationIndex, 1);
    EXPECT_EQ(a.BorderDensity, "BLACK");
    EXPECT_EQ(a.EmptyImageDensity, "WHITE");
    EXPECT_DOUBLE_EQ(a.ImageDistance, 14.17);
    EXPECT_FALSE(a.Trim);
    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, ImageDistanceArrowsStopAtTheirBoundsButATypedValueIsTaken) {
  RunWizard([this](QDialog& d) {
    auto& w = Wiz(d);
    FillPages(d, 2);
    // The sign runs against the value: -1 is the upper arrow and adds 0.01, +1 subtracts it. From
    // 14.17 one step up gives 14.18, and two steps down then give 14.16.
    uikit::ClickUpDown(d, 1031, -1);
    EXPECT_EQ(Text(d, 1007), "14.18");
    uikit::ClickUpDown(d, 1031, +1);
    uikit::ClickUpDown(d, 1031, +1);
    EXPECT_EQ(Text(d, 1007), "14.16");
    // The arrows stop at 1000 and at 0. At 1000 a step up changes nothing, while a step down gives
    // 999.99. At 0 a step down changes nothing.
    uikit::TypeText(d, 1007, "1000");
    uikit::ClickUpDown(d, 1031, -1);
    EXPECT_EQ(Text(d, 1007), "1000");
    uikit::ClickUpDown(d, 1031, +1);
    EXPECT_EQ(Text(d, 1007), "999.99");
    uikit::TypeText(d, 1007, "0");
    uikit::ClickUpDown(d, 1031, +1);
    EXPECT_EQ(Text(d, 1007), "0");

    // The bounds hold for the arrows only: 2500.5 lies above 1000 but Next accepts and stores it
    // unchanged.
    uikit::TypeText(d, 1007, "2500.5");
    uikit::TypeText(d, 1008, "14INX17IN");
    uikit::ChooseItem(d, 1029, 13);
    uikit::ChooseItem(d, 1030, 0);
    // Entries other than those of the worked example, to show that the stored text follows the
    // selection: entry 1 of the border list is "40", entry 2 of the empty image list is "150".
    uikit::ChooseItem(d, 1045, 1);
    uikit::ChooseItem(d, 1046, 2);
    uikit::ClickCheck(d, 1012, true);
    ASSERT_TRUE(uikit::Press(d, kIdNext));
    EXPECT_EQ(w.ActiveIndex(), 3);
    EXPECT_DOUBLE_EQ(w.Answers.ImageDistance, 2500.5);
    EXPECT_EQ(w.Answers.BorderDensity, "40");
    EXPECT_EQ(w.Answers.EmptyImageDensity, "150");
    EXPECT_TRUE(w.Answers.Trim);
    EXPECT_TRUE(prompts.messages.empty());
    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, PageFourPortLimitsAndArrows) {
  struct Case {
    const char* port;
    const char* message;  // nullptr: accepted
  };
  // Both ends of the range and the first value beyond each: 1 and 65000 pass, 0 and 65001 do not.
  // The empty field can't be read as a number and is refused with its own message.
  const Case cases[] = {
      {"65000", nullptr}, {"1", nullptr}, {"65001", kPortMessage}, {"0", kPortMessage}, {"", "Please enter an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    prompts.messages.clear();
    RunWizard([&](QDialog& d) {
      auto& w = Wiz(d);
      FillPages(d, 3);
      EXPECT_EQ(Text(d, 1008), "104");
      // The name is filled in for each case, so the port is the only thing the page can object to.
      uikit::TypeText(d, 1009, "MORVIDA");
      uikit::TypeText(d, 1008, c.port);
      uikit::Press(d, kIdNext);
      if (!c.message) {
        EXPECT_EQ(w.ActiveIndex(), 4);
        EXPECT_EQ(w.Answers.Port, std::stoi(c.port));
        EXPECT_EQ(w.Answers.PrinterName, "MORVIDA");
        EXPECT_TRUE(prompts.messages.empty());
      } else {
        EXPECT_EQ(w.ActiveIndex(), 3);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, std::string(c.message) + "\nField: DICOM Network Port");
        // A new wizard starts with Port 0, not with the 104 shown in the field. The answer gets
        // its value only when Next is accepted.
        EXPECT_EQ(w.Answers.Port, 0);  // nothing stored
      }
      uikit::Press(d, kIdCancel);
    });
  }

  RunWizard([this](QDialog& d) {
    auto& w = Wiz(d);
    FillPages(d, 3);
    // One step up reaches 65000 and the next one stays there. Downwards the arrows go from 1 to 0
    // and stay at 0, although Next refuses a port of 0.
    uikit::TypeText(d, 1008, "64999");
    uikit::ClickUpDown(d, 1032, -1);
    EXPECT_EQ(Text(d, 1008), "65000");
    uikit::ClickUpDown(d, 1032, -1);
    EXPECT_EQ(Text(d, 1008), "65000");
    uikit::TypeText(d, 1008, "1");
    uikit::ClickUpDown(d, 1032, +1);
    EXPECT_EQ(Text(d, 1008), "0");
    uikit::ClickUpDown(d, 1032, +1);
    EXPECT_EQ(Text(d, 1008), "0");

    // The last of the port cases left its message behind, so it has to go before the count below.
    // The port is set to a valid 104, which leaves the missing server name as the only reason for
    // a refusal.
    prompts.messages.clear();
    uikit::TypeText(d, 1008, "104");
    uikit::Press(d, kIdNext);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Please, fill in a name.\nField: DICOM Server Name");
    EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
    EXPECT_EQ(w.ActiveIndex(), 3);
    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, SummaryShowsTheWorkedExampleAndFollowsAChangeAfterBack) {
  RunWizard([](QDialog& d) {
    auto& w = Wiz(d);
    FillPages(d, 4);
    EXPECT_TRUE(w.Button(kIdFinish)->isVisible());
    EXPECT_TRUE(w.Button(kIdFinish)->isEnabled());
    EXPECT_EQ(w.Button(kIdFinish)->text(), "Finish");
    EXPECT_TRUE(w.Button(kIdBack)->isEnabled());
    // The function and the control are checked separately: first the text made from the answers,
    // then what the page shows of it, with the line ends converted.
    EXPECT_EQ(WizardSummary(w.Answers), kWorkedSummary);
    EXPECT_EQ(Text(d, 1007), Shown(kWorkedSummary));
    auto* edit = qobject_cast<QPlainTextEdit*>(Page(d).Control(1007));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // A page that takes the focus could select the whole text of its edit field. The summary must
    // open without a selection.
    EXPECT_FALSE(edit->textCursor().hasSelection());

    // Back to pages 4 and 3: a new port, PORTRAIT and trim.
    ASSERT_TRUE(uikit::Press(d, kIdBack));
    // Back stores nothing, so 11112 stays only in the field of page 4 for now. It reaches the
    // answers when the second Next below passes that page again, and the summary is then built
    // from the new values.
    uikit::TypeText(d, 1008, "11112");
    ASSERT_TRUE(uikit::Press(d, kIdBack));
    uikit::ChooseItem(d, 1030, 0);
    uikit::ClickCheck(d, 1012, true);
    ASSERT_TRUE(uikit::Press(d, kIdNext));
    ASSERT_TRUE(uikit::Press(d, kIdNext));
    ASSERT_EQ(w.ActiveIndex(), 4);
    std::string expected = kWorkedSummary;
    // Replaces the first match only, and `from` must occur in the text, since std::string::replace
    // throws for a position of npos. The port and trim replacements include the label, which ties
    // them to their own lines.
    auto replace = [&](const std::string& from, const std::string& to) {
      expected.replace(expected.find(from), from.size(), to);
    };
    replace("PORT:\t\t\t104", "PORT:\t\t\t11112");
    replace("LANDSCAPE", "PORTRAIT");
    replace("TRIM:\t\t\tNO", "TRIM:\t\t\tYES");
    EXPECT_EQ(WizardSummary(w.Answers), expected);
    EXPECT_EQ(Text(d, 1007), Shown(expected));
    uikit::Press(d, kIdCancel);
  });
}

TEST_F(WizardTest, CancelOnEveryPageChangesNothingAndTheWizardCanRunAgain) {
  // The configuration is compared as the text that would be saved, so one string comparison covers
  // whatever is written to the file.
  const std::string before = kelvaro::config::ConfigFileText(sheet->Configuration);
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    prompts.messages.clear();
    // Past the first page there are answers: Cancel asks first (Yes here).
    if (page > 0) prompts.answers.push_back(Answer::Yes);
    RunWizard([page](QDialog& d) {
      FillPages(d, page);
      ASSERT_EQ(Wiz(d).ActiveIndex(), page);
      EXPECT_TRUE(uikit::Press(d, kIdCancel));
    });
    if (page > 0) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(prompts.messages[0].text, kWizardCancelQuestion);
      // No is the default, so pressing Enter by mistake keeps the answers.
      EXPECT_EQ(prompts.messages[0].defaultButton, uikit::DefaultButton::No);
    } else {
      EXPECT_TRUE(prompts.messages.empty()) << "nothing answered: nothing to ask";
    }
    EXPECT_EQ(kelvaro::config::ConfigFileText(sheet->Configuration), before);
    EXPECT_EQ(sheet->ConfigFileName, "");
    // Only the Start page is there before a wizard completes. The other four are added after
    // Finish, so a count of 1 shows that Cancel stopped before that step.
    EXPECT_EQ(sheet->PageCount(), 1);
    EXPECT_EQ(sheet->ActiveIndex(), kPageStart);
    EXPECT_TRUE(StartButtonsEnabled());
  }
  EXPECT_EQ(modals.opened, std::vector<std::string>(5, "CConfigurationWizard"));  // no question after Cancel

  // Esc is Cancel too; a field typed into counts as an answer, and No keeps the wizard with it.
  prompts.messages.clear();
  // Esc is pressed twice: the first question gets No and the wizard stays open with "clinic" in
  // its field, the second gets Yes and ends it.
  prompts.answers.push_back(Answer::No);
  prompts.answers.push_back(Answer::Yes);
  RunWizard([](QDialog& d) {
    uikit::TypeText(d, 1007, "clinic");
    uikit::PressEscape(d);
    EXPECT_FALSE(Wiz(d).IsEnded());
    EXPECT_EQ(static_cast<uikit::Dialog*>(Wiz(d).ActivePage())->ControlText(1007), "clinic");
    uikit::PressEscape(d);
    EXPECT_TRUE(Wiz(d).IsEnded());
  });
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(kelvaro::config::ConfigFileText(sheet->Configuration), before);

  // Still startable: the whole way to Proceed.
  RunWorkedExample(false);
  EXPECT_EQ(sheet->PageCount(), 5);
  EXPECT_EQ(sheet->Configuration.Printers.GetCount(), 1);
}

TEST_F(WizardTest, EnterAfterClickingNextOnTheLastPageFinishes) {
  RunWizard([](QDialog& d) {
    FillPages(d, 3);
    uikit::TypeText(d, 1009, "MORVIDA");
    // QApplication::focusWidget() gives a widget only while a window of the application is active.
    // Without this line the focus check and the key press below could get a null pointer.
    QApplication::setActiveWindow(&d);
    // Next clicked with the mouse: on the summary page the focus is on Finish, the default.
    QPushButton* next = Wiz(d).Button(kIdNext);
    // A real mouse click instead of Press, because the click itself can move the focus to Next, a
    // button that is not the one to use on the last page.
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(Wiz(d).ActiveIndex(), 4);
    QPushButton* finish = Wiz(d).Button(kIdFinish);
    EXPECT_TRUE(finish->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), finish);
    // A screen reader hears the page's text and the summary with Finish, where the focus is.
    const QString summary = static_cast<uikit::Dialog*>(Wiz(d).Page(4))->ControlText(1007);
    EXPECT_FALSE(summary.isEmpty());
    EXPECT_TRUE(finish->accessibleDescription().startsWith(QStringLiteral("Click 'Finish' to end the wizard.")));
    EXPECT_TRUE(finish->accessibleDescription().endsWith(summary));
    // The key goes to whatever has the focus, not to Finish by name, so the test follows what a
    // keyboard user would get.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  // Enter finished the wizard: the question after Finish opened (unscripted, it is Proceed).
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"CConfigurationWizard", "150"}));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(sheet->PageCount(), 5);
}

TEST_F(WizardTest, ProceedAddsThePagesAndShowsExactlyOneMorePrinter) {
  // Entries already in the model stay; the wizard appends.
  sPrinter earlier;
  // The same AE title as in the worked example but another address and queue. If the wizard
  // replaced or merged printers by title, the count of 2 and the order checked below would fail.
  earlier.PrinterAETitle = "LASER1";
  earlier.PrinterAddress = "printhost";
  earlier.PrinterQueue = "lp";
  sheet->Configuration.Printers.AddTail(earlier);
  // A value the wizard has no field for. It must still be there afterwards, which shows that the
  // answers are written into the existing configuration rather than into a new one.
  sheet->Configuration.ServerAETitle = "OWNTITLE";

  RunWorkedExample(false);
  EXPECT_EQ(question,
            "Do you want to save the settings and close the Kelvaro or do you want to proceed to be able to change "
            "more settings manually?");
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"CConfigurationWizard", "150"}));
  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_EQ(sheet->PageCount(), 5);
  // After "Proceed" the sheet moves from the Start page to the printer page, where the added entry
  // can be edited.
  EXPECT_EQ(sheet->ActiveIndex(), kPagePrinter);
  EXPECT_TRUE(uikit::FindControl(sheet->m_Start, 1001)->isEnabled());
  EXPECT_TRUE(uikit::FindControl(sheet->m_Start, 1002)->isEnabled());

  const sConfiguration& c = sheet->Configuration;
  EXPECT_EQ(sheet->ConfigFileName, "config");
  ASSERT_EQ(c.Printers.GetCount(), 2);
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAETitle, "LASER1");
  const sPrinter& added = c.Printers.GetAt(1);
  EXPECT_EQ(added.Description, "Radiology laser");
  EXPECT_EQ(added.PrinterAETitle, "LASER1");  // no check for a printer of the same title
  EXPECT_EQ(added.PrinterAddress, "10.1.2.30");
  EXPECT_EQ(added.PrinterQueue, "queue");
  EXPECT_EQ(added.GrayGraduationFile, "");
  ASSERT_EQ(c.PaperSizes.GetCount(), 1);
  const sPaper& paper = c.PaperSizes.GetAt(0);
  EXPECT_EQ(paper.Name, "14INX17IN");
  // Built from the chosen size and the typed title: A4 and 14INX17IN give "A4 (named as
  // 14INX17IN)". Only the title goes into Name and into Layout.PageSize, which therefore refer to
  // the same entry.
  EXPECT_EQ(paper.Description, "A4 (named as 14INX17IN)");
  EXPECT_EQ(paper.PaperLabel, "A4");
  EXPECT_EQ(paper.HeaderName, "");
  EXPECT_EQ(paper.SizeX, 595);
  EXPECT_EQ(paper.SizeY, 842);
  EXPECT_EQ(paper.SkipX, 20);
  EXPECT_EQ(paper.SkipY, 20);
  EXPECT_EQ(paper.OffsetX, 0);
  EXPECT_EQ(paper.OffsetY, 0);
  EXPECT_EQ(c.PrinterName, "MORVIDA");
  EXPECT_EQ(c.Port, 104);
  EXPECT_TRUE(c.SupportsColorImage);
  EXPECT_EQ(c.Layout.Orientation, 1);
  EXPECT_EQ(c.Layout.PageSize, "14INX17IN");
  EXPECT_EQ(c.Layout.BorderDensity, "BLACK");
  EXPECT_EQ(c.Layout.EmptyImageDensity, "WHITE");
  EXPECT_EQ(c.ServerAETitle, "OWNTITLE");  // not asked by the wizard
  EXPECT_TRUE(prompts.messages.empty());
}

// The model the worked example gives from the defaults, written out by hand.
sConfiguration WorkedExampleModel() {
  // Port, image distance, trim and the colour settings are not set here. The comparison with the
  // saved file thus also requires that the defaults of the model match what the wizard offers.
  // When a default changes on one side only, the tests using this model fail.
  sConfiguration c;
  sPrinter printer;
  printer.Description = "Radiology laser";
  printer.PrinterAETitle = "LASER1";
  printer.PrinterAddress = "10.1.2.30";
  printer.PrinterQueue = "queue";
  c.Printers.AddTail(printer);
  sPaper paper;
  paper.Name = "14INX17IN";
  paper.Description = "A4 (named as 14INX17IN)";
  paper.PaperLabel = "A4";
  paper.SizeX = 595;
  paper.SizeY = 842;
  paper.SkipX = 20;
  paper.SkipY = 20;
  c.PaperSizes.AddTail(paper);
  c.PrinterName = "MORVIDA";
  c.Layout.Orientation = 1;
  c.Layout.PageSize = "14INX17IN";
  c.Layout.BorderDensity = "BLACK";
  c.Layout.EmptyImageDensity = "WHITE";
  return c;
}

TEST_F(WizardTest, SaveAndExitOnAnEmptyModelPassesTheCheckAndWritesTheFile) {
  ShownReport report;
  // The answer for the save chooser must be waiting before the run, because choosing the file
  // happens while "Save and Exit" is handled.
  prompts.files.push_back(Path("config.cfg"));
  RunWorkedExample(true, {}, {ReadReport(report)});

  EXPECT_TRUE(prompts.messages.empty());  // no error list
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].initialName, "config");
  EXPECT_EQ(prompts.fileRequests[0].defaultExtension, "cfg");
  EXPECT_TRUE(report.opened);
  // The whole file is compared with text made from the model above, so an extra or missing line
  // fails as well as a wrong value.
  EXPECT_EQ(kvtest::ReadFile(Path("config.cfg")), kelvaro::config::ConfigFileText(WorkedExampleModel()));
  EXPECT_TRUE(sheet->IsEnded());
  EXPECT_EQ(sheet->result(), uikit::kIdOk);
}

// Answers that differ from the defaults in every value the hand-over copies reach the saved file.
TEST_F(WizardTest, SaveAndExitWritesAnswersThatDifferFromTheDefaults) {
  ShownReport report;
  prompts.files.push_back(Path("config.cfg"));
  // RunWorkedExample has a hook only on the summary page, so the steps are written out here. Each
  // changed option is set before the fill step of its page, since that step presses Next.
  modals.actions.push_back([](QDialog& d) {
    FillPage1(d);
    uikit::ClickCheck(d, 1018, true);  // print all as grayscale
    FillPage2(d);
    uikit::TypeText(d, 1007, "7.09");  // image distance
    uikit::ClickCheck(d, 1012, true);  // trim
    FillPage3(d);
    uikit::TypeText(d, 1008, "2104");   // port
    uikit::ClickCheck(d, 1019, false);  // no colour print class
    FillPage4(d);
    EXPECT_TRUE(uikit::Press(d, kIdFinish));
  });
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });  // "Save and Exit"
  modals.actions.push_back(ReadReport(report));
  ASSERT_TRUE(uikit::Press(*sheet, 1001));
  ASSERT_TRUE(report.opened);
  EXPECT_TRUE(prompts.messages.empty());

  // Starts from the worked example and changes exactly the five values that the run above changes.
  sConfiguration expected = WorkedExampleModel();
  expected.SupportsColorImage = false;
  expected.BasicColorMetaSOPClass = false;
  expected.Port = 2104;
  expected.Layout.ImageDistance = 7.09;
  expected.Layout.Trim = true;
  // The lines in which the saved file differs from the expected one: none.
  EXPECT_EQ(FormatDiff(DiffConfigTexts(kelvaro::config::ConfigFileText(expected),
                                       kvtest::ReadFile(Path("config.cfg")))),
            "No changes.");
}

// "Save and Exit" that does not complete keeps the sheet open, goes on as after "Proceed" and
// shows where to go on.
TEST_F(WizardTest, SaveAndExitThatDoesNotCompleteKeepsTheAnswersForEditing) {
  struct Case {
    const char* what;
    bool noPrintClass;      // both print classes unticked: the error list, answered No
    std::string file;       // chosen in the save chooser; "" cancels
    eKelvaroPage expected;
  };
  // The page shown afterwards depends on where saving stopped: an error list answered No leads to
  // the DICOM page, where the print classes are, while a cancelled chooser or a failed write leads
  // to the printer page.
  const Case cases[] = {
      {"no to the error list", true, "", kPageDicom},
      {"cancelled chooser", false, "", kPagePrinter},
      {"failed write", false, "/nonexistent-dir-h12/config.cfg", kPagePrinter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new sheet, as the one before has ended and has its pages added. The lists
    // of what was shown are cleared as well, so the counts below belong to this case.
    TearDown();
    SetUp();
    prompts.messages.clear();
    prompts.fileRequests.clear();
    modals.opened.clear();
    if (c.noPrintClass) {
      prompts.answers.push_back(Answer::No);  // the chooser does not open
    } else {
      prompts.files.push_back(c.file);
    }
    ShownReport report;
    RunWorkedExample(true, [&c](QDialog& d) {
      if (!c.noPrintClass) return;
      ASSERT_TRUE(uikit::Press(d, kIdBack));
      // On page 4, 1018 and 1019 are the two print classes. This 1018 is not the grayscale box of
      // page 2, which has the same id. Next is still accepted with both unticked: the
      // configuration check finds the error only when saving.
      uikit::ClickCheck(d, 1018, false);
      uikit::ClickCheck(d, 1019, false);
      ASSERT_TRUE(uikit::Press(d, kIdNext));
    });
    if (!c.file.empty()) {
      // The report of the failed write was shown (the scripted modals ended it).
      EXPECT_EQ(modals.opened.back(), "149");
      EXPECT_FALSE(std::filesystem::exists(c.file));
    }
    if (c.noPrintClass) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_NE(prompts.messages[0].text.find("ERRORS:"), std::string::npos);
      EXPECT_TRUE(prompts.fileRequests.empty());
    }
    EXPECT_FALSE(sheet->IsEnded());
    // The pages are added and the answers handed over even though nothing was saved. This is what
    // makes it possible to correct the settings and save again below.
    EXPECT_EQ(sheet->PageCount(), 5);
    EXPECT_EQ(sheet->ActiveIndex(), c.expected);
    EXPECT_TRUE(StartButtonsEnabled());
    EXPECT_EQ(sheet->Configuration.Printers.GetCount(), 1);
    EXPECT_EQ(sheet->ConfigFileName, "config");

    // The answers are still there to save.
    const std::string path = Path("config.cfg");
    // Needed for the case without print classes: its configuration still has the error, so the
    // list appears again and this time the answer is to save.
    prompts.answers.push_back(Answer::Yes);  // save despite an error list
    prompts.files.push_back(path);
    modals.actions.push_back(ReadReport(report));
    ASSERT_TRUE(sheet->PressOk());
    EXPECT_TRUE(sheet->IsEnded());
    EXPECT_NE(kvtest::ReadFile(path).find("14INX17IN"), std::string::npos);
    // The next case uses the same file name and must not find the file saved by this one.
    std::filesystem::remove(path);
  }
}

// A configuration name with letters beyond ASCII is one file name from the wizard on: the
// Backups window looks for that file's backups, the save chooser proposes it and the file is
// written under it.
TEST_F(WizardTest, ANameWithUmlautsIsTheFileNameOfTheBackupsAndTheSave) {
  // \xC3\xB6 is the UTF-8 form of one letter, two bytes long. The escape ends at the "n" because
  // that is no hex digit; a following letter from a to f would be read as part of it.
  const std::string name = "R\xC3\xB6ntgen";  // as typed: UTF-8
  modals.actions.push_back([&name](QDialog& d) {
    uikit::TypeText(d, 1007, QString::fromStdString(name));
    ASSERT_TRUE(uikit::Press(d, kIdNext));
    FillPage2(d);
    FillPage3(d);
    FillPage4(d);
    EXPECT_TRUE(uikit::Press(d, kIdFinish));
  });
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdCancel); });  // "Proceed"
  ASSERT_TRUE(uikit::Press(*sheet, 1001));
  EXPECT_EQ(sheet->ConfigFileName, name);

  // Written only now, after "Proceed" has set ConfigFileName. The backup has the name and ".bak"
  // without ".cfg", as the name comes from the wizard without an extension.
  kvtest::WriteFile(Path(name + ".bak"), "an older configuration");
  std::string intro;
  // -1 tells a window that never opened from one that opened with an empty list.
  int rows = -1;
  modals.actions.push_back([&](QDialog& d) {
    auto& backups = static_cast<CBackupsDialog&>(d);
    intro = backups.ControlText(kelvaro::IDC_BACKUPS_INTRO).toStdString();
    rows = static_cast<int>(backups.Backups().size());
  });
  // "Proceed" left the sheet on the printer page, but the Backups button is on the Start page.
  ASSERT_TRUE(sheet->SetActivePage(kPageStart));
  ASSERT_TRUE(uikit::Press(sheet->m_Start, kelvaro::IDC_START_BACKUPS));
  EXPECT_EQ(intro, "Backups of '" + Path(name) + "':");
  EXPECT_EQ(rows, 1);

  ShownReport report;
  prompts.files.push_back(Path(name + ".cfg"));
  modals.actions.push_back(ReadReport(report));
  ASSERT_TRUE(sheet->PressOk());
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  EXPECT_EQ(prompts.fileRequests[0].initialName, name);
  EXPECT_TRUE(report.opened);
  EXPECT_NE(report.text.find("Configuration saved to file '" + Path(name + ".cfg") + "'."), std::string::npos)
      << report.text;
  // The paper title appears in the file as a section name, so finding it shows that the answers
  // were written and not just an empty file.
  EXPECT_NE(kvtest::ReadFile(Path(name + ".cfg")).find("[14INX17IN]"), std::string::npos);
}

TEST_F(WizardTest, EveryFieldIsNamedByItsLabel) {
  RunWizard([](QDialog& d) {
    auto& w = Wiz(d);
    // The page is part of the key because ids repeat: 1008 is the description on page 1, the
    // layout title on page 2 and the port on page 3, counted from 0. The arrow controls 1031 and
    // 1032 must carry the label of the field they change.
    struct Field {
      int page;
      int id;
      const char* name;
    };
    const Field fields[] = {
        {0, 1007, "Enter a name for the new configuration file.\n [default: config]"},
        {1, 1008, "Printer Description:"},
        {1, 1009, "Printer AE-Title:"},
        {1, 1010, "Printer Address:"},
        {1, 1011, "Printer Queue Name:"},
        {2, 1008, "Paper Layout Title:"},
        {2, 1029, "Paper Size:"},
        {2, 1030, "Default Orientation:"},
        {2, 1045, "Default Border Density:"},
        {2, 1046, "Default Empty Image Density:"},
        {2, 1007, "Image Distance (in pt):"},
        {2, 1031, "Image Distance (in pt):"},
        {3, 1009, "DICOM Server Name:"},
        {3, 1008, "DICOM Network Port:"},
        {3, 1032, "DICOM Network Port:"},
    };
    for (const Field& f : fields) {
      SCOPED_TRACE(f.id);
      // Pages are activated by index instead of with Next, so the fields can stay empty and no
      // page check gets in the way.
      w.SetActivePage(f.page);
      EXPECT_EQ(uikit::AccessibleName(*w.Page(f.page), f.id), f.name);
    }
    uikit::Press(d, kIdCancel);
  });
}

}  // namespace

namespace {

// An AE title DICOM does not allow never reaches the summary: Next refuses it, naming the field,
// with the focus on it.
TEST_F(WizardTest, PageTwoRefusesAnAETitleDicomDoesNotAllow) {
  RunWizard([this](QDialog& d) {
    auto& w = Wiz(d);
    FillPages(d, 1);
    // 21 characters, five more than allowed. The address is filled in so that the title is the
    // only thing wrong on the page.
    uikit::TypeText(d, 1009, "RADIOLOGY_LASER_FLOOR");
    uikit::TypeText(d, 1010, "10.1.2.30");
    uikit::Press(d, kIdNext);
    EXPECT_EQ(w.ActiveIndex(), 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "The AE title 'RADIOLOGY_LASER_FLOOR' has 21 characters; DICOM allows at most 16.\nField: Printer AE-Title");
    EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
    EXPECT_EQ(w.Answers.PrinterAETitle, "");
    // The focus is on the field named in the message, so the title can be corrected straight away.
    EXPECT_EQ(d.focusWidget(), Page(d).Control(1009));
    uikit::Press(d, kIdCancel);
  });
}

}  // namespace
