// The DICOM page and the Additional Settings page on the main sheet: what they show of the
// model, their checks, arrows, radio groups and page-size list, what they store, and a file
// that goes through every page of the sheet and comes back byte for byte.

#include <QAccessible>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "kelvaro/res/resources.h"
#include "kelvaro/ui/key_fields.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/controls.h"
#include "uikit/text.h"

namespace {

using uikit::Answer;
using uikit::Icon;
using D = CPage3Dicom;
using X = CPage4Extra;

// These two are message heads without a field name. InField adds the line "Field: ..." for the
// pages' number fields, while FieldMark in the copies test returns a message without that line.
const char* const kInteger = "Please enter an integer.";
const char* const kNumber = "Please enter a number.";
// The standard messages name their field on a line of its own.
std::string InField(const char* message, const std::string& field) { return std::string(message) + "\nField: " + field; }
// The range messages are spelled out because they name the field differently from the messages
// about text that is no integer. The range message for 70000 in the port says "Port", while the
// one for "104abc" says "Port (0 to 65535)".
const std::string kCopiesRange = "Please enter an integer between 1 and 1000.\nField: Copies";
const std::string kPortRange = "Please enter an integer between 0 and 65535.\nField: Port";

// Each test drives the sheet as a user would and then compares the controls, the page's members or
// the model. Activating a page loads it from sheet->Configuration and leaving it stores it back,
// so a test changes the model only while the page concerned is not current. File names, answers
// and window actions are queued before the call that needs them.
class ValuePagesTest : public kvtest::SheetTest {
 protected:
  // New, then the page with that index.
  void Open(int page) {
    // New() puts an empty, default configuration behind the pages and leaves another page current.
    // The activation that follows is therefore what loads the page under test.
    New();
    ASSERT_TRUE(sheet->SetActivePage(page));
  }
  CPage3Dicom& Dicom() { return sheet->m_Dicom; }
  CPage4Extra& Extra() { return sheet->m_Extra; }
  // toStdString gives UTF-8, while the model holds Windows-1252 bytes. This helper therefore suits
  // ASCII texts; the page-size test converts its list items with uikit::ToCp1252 instead.
  std::string Text(uikit::Dialog& page, int id) { return page.ControlText(id).toStdString(); }
  // The texts of the messages shown so far (and forgets them).
  std::vector<std::string> TakeMessages() {
    // Emptying the list makes each call report only what was shown since the last one, so a test
    // can check a refusal and then the silence after the next action. Every message taken this way
    // must carry the exclamation icon.
    std::vector<std::string> texts;
    for (const auto& m : prompts.messages) {
      EXPECT_EQ(m.icon, Icon::Exclamation) << m.text;
      texts.push_back(m.text);
    }
    prompts.messages.clear();
    return texts;
  }
  // Leaves the current page for the Start page; true when it could be left.
  bool Leave() { return sheet->SetActivePage(kPageStart); }
  // "Save and Exit" to config.cfg in the scratch folder: the report opens and the sheet ends.
  void SaveAndExit() {
    // PressOk runs through the file question, the review and the report before it returns, so
    // everything they need is queued beforehand. The window actions are used up in the order they
    // were pushed, which is why the review's comes before the report's.
    prompts.files.push_back(Path("config.cfg"));
    // Over an older file, the review of the changes comes first: Save.
    if (std::filesystem::exists(Path("config.cfg")))
      modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
    // The report action writes into this local while PressOk runs, so it has to live until the
    // checks below. A test that expects one more window ahead of the report pushes its action
    // before it calls SaveAndExit.
    kvtest::ShownReport shown;
    modals.actions.push_back(kvtest::ReadReport(shown));
    EXPECT_TRUE(sheet->PressOk());
    EXPECT_TRUE(shown.opened);
    EXPECT_TRUE(sheet->IsEnded());
  }
};

// ---------------------------------------------------------------------------------- DICOM page

TEST_F(ValuePagesTest, DicomPageShowsTheDefaults) {
  Open(kPageDicom);
  CPage3Dicom& p = Dicom();
  EXPECT_EQ(p.objectName(), "131");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_PRINTER_NAME), "");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_COPIES), "1");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_LABEL), "DICOM Print Session #");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_PORT), "104");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_SERVER_AE_TITLE), "DCMPRINTSRV");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_PRIORITY), "MED");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_MEDIUM), "PAPER");
  EXPECT_EQ(Text(p, kelvaro::IDC_DICOM_DESTINATION), "MAGAZINE");
  // The second number is the state of the box, not the value of the setting. For "print all in
  // grayscale" the two are opposite: the box is 0 here because SupportsColorImage is true by
  // default.
  const std::pair<int, int> boxes[] = {
      {kelvaro::IDC_DICOM_GRAYSCALE_CLASS, 1},      {kelvaro::IDC_DICOM_COLOR_CLASS, 1},          {kelvaro::IDC_DICOM_ANNOTATION, 0},
      {kelvaro::IDC_DICOM_PRINT_JOB, 0},            {kelvaro::IDC_DICOM_USE_CMYK, 0},             {kelvaro::IDC_DICOM_PRINT_ALL_GRAYSCALE, 0},
      {kelvaro::IDC_DICOM_LENIENT_MODE, 1},         {kelvaro::IDC_DICOM_IGNORE_MAGNIFICATION, 1}, {kelvaro::IDC_DICOM_IGNORE_CONFIGURATION, 1},
      {kelvaro::IDC_DICOM_IGNORE_ANNOTATION_FORMAT, 1}, {kelvaro::IDC_DICOM_SKIP_IMAGE_PIXEL, 1}, {kelvaro::IDC_DICOM_CHECK_AE_TITLES, 0},
  };
  for (auto [id, state] : boxes) EXPECT_EQ(p.IsChecked(id), state) << id;
  // The lists hold their words in the order of the model's values.
  const std::pair<int, std::vector<std::string>> lists[] = {
      {kelvaro::IDC_DICOM_PRIORITY, {"LOW", "MED", "HIGH"}},
      {kelvaro::IDC_DICOM_MEDIUM, {"PAPER", "FILM"}},
      {kelvaro::IDC_DICOM_DESTINATION, {"MAGAZINE", "PROCESSOR"}},
  };
  // The position in the list is what the model stores, so the order matters as much as the words.
  // Priority 1 is shown as MED, and a word inserted before it would change the meaning of stored
  // configurations.
  for (const auto& [id, items] : lists) {
    std::vector<std::string> shown;
    for (int i = 0; i < p.Combo(id)->count(); ++i) shown.push_back(p.Combo(id)->ItemText(i).toStdString());
    EXPECT_EQ(shown, items) << id;
  }
  // Leaving without a change keeps the model as it was.
  const sConfiguration before = sheet->Configuration;
  // Leaving runs the whole store step even though nothing was typed. Comparing with the copy taken
  // before shows that loading and storing the defaults cancel each other out.
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.PrinterName, before.PrinterName);
  EXPECT_EQ(sheet->Configuration.SupportsColorImage, true);
  EXPECT_EQ(sheet->Configuration.Priority, 1);
  EXPECT_EQ(sheet->Configuration.Label, before.Label);
  EXPECT_TRUE(prompts.messages.empty());
}

// The box says "print all in grayscale" and the model says "supports colour", so the page inverts
// the value both when it loads and when it stores. An inversion missing on one side would flip the
// setting on every visit, which the two cases without a click catch.
TEST_F(ValuePagesTest, PrintAllInGrayscaleIsTheInverseOfSupportsColorImage) {
  New();
  struct Case {
    bool model;
    int shown;
    bool click;  // the user toggles the box
    bool stored;
  };
  // In the second case the model is true, so the box is clear; the click ticks it and false is
  // stored. In the third the model is false, so the box is ticked; the click clears it and true is
  // stored.
  for (Case c : {Case{false, 1, false, false}, Case{true, 0, true, false}, Case{false, 1, true, true},
                 Case{true, 0, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << ", click " << c.click);
    // The page is left before the model is changed. If the DICOM page were still current, the
    // activation below would first store its old box over the value just set.
    ASSERT_TRUE(Leave());
    sheet->Configuration.SupportsColorImage = c.model;
    ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
    EXPECT_EQ(Dicom().IsChecked(kelvaro::IDC_DICOM_PRINT_ALL_GRAYSCALE), c.shown);
    // The last argument is the state wanted after the click, so c.shown == 0 asks for the opposite
    // of what is shown: a clear box is ticked, a ticked one is cleared.
    if (c.click) uikit::ClickCheck(Dicom(), kelvaro::IDC_DICOM_PRINT_ALL_GRAYSCALE, c.shown == 0);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->Configuration.SupportsColorImage, c.stored);
  }
}

// The server's own AE title and its check switch are edited on the page; an empty title, which
// the check before a save reports, is fixed there.
TEST_F(ValuePagesTest, ServerAETitleAndItsCheckAreEditedOnThePage) {
  New();
  sheet->Configuration.ServerAETitle = "PRINTSCP";
  sheet->Configuration.CheckAETitles = true;
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  EXPECT_EQ(Text(Dicom(), kelvaro::IDC_DICOM_SERVER_AE_TITLE), "PRINTSCP");
  EXPECT_EQ(Dicom().IsChecked(kelvaro::IDC_DICOM_CHECK_AE_TITLES), 1);

  uikit::TypeText(Dicom(), kelvaro::IDC_DICOM_SERVER_AE_TITLE, "MORVIDA_SCP");
  uikit::ClickCheck(Dicom(), kelvaro::IDC_DICOM_CHECK_AE_TITLES, false);
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.ServerAETitle, "MORVIDA_SCP");
  EXPECT_FALSE(sheet->Configuration.CheckAETitles);

  // An empty title: No in the check's question comes back to the page, in the title's field.
  kvtest::MakeValid(sheet->Configuration);
  // MakeValid clears away the other errors first, so that the missing title is the only one listed
  // and the whole message can be compared word for word.
  sheet->Configuration.ServerAETitle.clear();
  // QApplication::focusWidget() gives a widget only while one of the application's windows is
  // active. Without this wait, the focus check further down would depend on the window system's
  // timing.
  sheet->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
  // No means "do not save with the errors": PressOk returns false, the sheet stays open, and the
  // page that holds the faulty setting becomes current. The sheet was on the Start page before, so
  // the change of page is visible.
  prompts.answers.push_back(Answer::No);
  EXPECT_FALSE(sheet->PressOk());
  ASSERT_EQ(TakeMessages(), std::vector<std::string>{std::string(
                                "There are errors in the configuration. The server will not work properly.\n\n"
                                "ERRORS:\n\nNo server AE title defined.\n\n\nDo you want to save and exit "
                                "without any correction?")});
  ASSERT_EQ(sheet->ActiveIndex(), kPageDicom);
  EXPECT_EQ(QApplication::focusWidget(), Dicom().Control(kelvaro::IDC_DICOM_SERVER_AE_TITLE));
  uikit::TypeText(Dicom(), kelvaro::IDC_DICOM_SERVER_AE_TITLE, "PRINTSCP");
  // No answer is queued for this second attempt, because a valid title should raise no question.
  // The text streamed into the next check on the messages is evaluated only when that check fails,
  // so front() is not called on an empty list.
  prompts.files.push_back(Path("config.cfg"));
  kvtest::ShownReport shown;
  modals.actions.push_back(kvtest::ReadReport(shown));
  EXPECT_TRUE(sheet->PressOk());
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().text;
  // The line breaks on both sides make this match a complete line of the file, so a longer key or
  // value cannot pass for it.
  EXPECT_NE(kvtest::ReadFile(Path("config.cfg")).find("\r\nServerAETitle = PRINTSCP\r\n"), std::string::npos);
}

// The arrows of the copies field step past 1 and 1000 without complaint; the range is enforced
// when the page is left. A delta of -1 is the up arrow and +1 the down arrow, as in the other
// arrow tests.
TEST_F(ValuePagesTest, CopiesArrowsHaveNoBoundsButLeavingChecksTheRange) {
  Open(kPageDicom);
  struct Case {
    const char* start;
    int delta;
    const char* shown;
  };
  // From "1000" the up arrow gives 1001 and from "1" the down arrow gives 0. Both lie just outside
  // 1 to 1000, so each leaves the field in a state that the page change has to refuse.
  for (Case c : {Case{"1000", -1, "1001"}, Case{"1", +1, "0"}}) {
    SCOPED_TRACE(c.start);
    uikit::TypeText(Dicom(), kelvaro::IDC_DICOM_COPIES, c.start);
    uikit::ClickUpDown(Dicom(), kelvaro::IDC_DICOM_COPIES_ARROWS, c.delta);
    EXPECT_EQ(Text(Dicom(), kelvaro::IDC_DICOM_COPIES), c.shown);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FALSE(sheet->SetActivePage(kPageExtra));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{kCopiesRange});
    EXPECT_EQ(sheet->ActiveIndex(), kPageDicom);
    // The refused page change stores nothing, so the model still has the default of one copy while
    // the field shows 1001 or 0.
    EXPECT_EQ(sheet->Configuration.Copies, 1);
  }
  // Outside the range the arrows still step, without a message; the field is marked.
  EXPECT_EQ(Dicom().FieldMark(kelvaro::IDC_DICOM_COPIES), "Please enter an integer between 1 and 1000.");
  // The field still shows 0 from the last case. One click up brings it to 1, which is back in
  // range, so the mark disappears and the page can be left again.
  uikit::ClickUpDown(Dicom(), kelvaro::IDC_DICOM_COPIES_ARROWS, -1);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Text(Dicom(), kelvaro::IDC_DICOM_COPIES), "1");
  EXPECT_EQ(Dicom().FieldMark(kelvaro::IDC_DICOM_COPIES), "");
  EXPECT_TRUE(sheet->SetActivePage(kPageExtra));
  EXPECT_TRUE(TakeMessages().empty());
}

// Text that is no integer and an integer out of range are two different refusals with different
// messages. Both keep the page current, leave the focus on the field and store nothing.
TEST_F(ValuePagesTest, NumberFieldsOfTheDicomPageAreChecked) {
  Open(kPageDicom);
  struct Case {
    int id;
    const char* typed;
    std::string message;  // "": accepted
    // Compared only when the message is empty; the zeros in the refused cases have no meaning.
    int stored;
  };
  const std::string portInteger = InField(kInteger, "Port (0 to 65535)");
  const std::string copiesInteger = InField(kInteger, "Copies (1 to 1000)");
  // 65535 and 0 are the accepted ends of the port range, and 65536 and -1 are the first values
  // beyond them. "104abc" is refused as no integer instead of being read as 104, whereas blanks
  // around a number are allowed, so " 1000 " stores 1000.
  const Case cases[] = {
      {kelvaro::IDC_DICOM_PORT, "65535", "", 65535},
      {kelvaro::IDC_DICOM_PORT, "65536", kPortRange, 0},
      {kelvaro::IDC_DICOM_PORT, "0", "", 0},
      {kelvaro::IDC_DICOM_PORT, "-1", kPortRange, 0},
      {kelvaro::IDC_DICOM_PORT, "", portInteger, 0},
      {kelvaro::IDC_DICOM_PORT, "104abc", portInteger, 0},
      {kelvaro::IDC_DICOM_COPIES, "", copiesInteger, 0},
      {kelvaro::IDC_DICOM_COPIES, "2.5", copiesInteger, 0},
      {kelvaro::IDC_DICOM_COPIES, " 1000 ", "", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " '" << c.typed << "'");
    ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
    uikit::TypeText(Dicom(), c.id, c.typed);
    const bool left = Leave();
    if (!c.message.empty()) {
      EXPECT_FALSE(left);
      EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
      EXPECT_EQ(sheet->ActiveIndex(), kPageDicom);
      // The window's own focus widget is asked here, not the application's, so the check also
      // holds when the window is not active.
      EXPECT_EQ(Dicom().window()->focusWidget(), Dicom().Control(c.id)) << "the focus is on the field";
      // 7 is valid for the port and for copies alike. It lets the page be left, so the next case
      // starts from a page that loads cleanly.
      uikit::TypeText(Dicom(), c.id, "7");
      ASSERT_TRUE(Leave());
    } else {
      EXPECT_TRUE(left);
      EXPECT_TRUE(TakeMessages().empty());
      EXPECT_EQ(c.id == kelvaro::IDC_DICOM_PORT ? sheet->Configuration.Port : sheet->Configuration.Copies, c.stored);
    }
  }
}

// The exchange runs in a fixed order and a failing step ends it: the members after it keep
// their values.
TEST_F(ValuePagesTest, AFailingStepEndsTheReading) {
  // UpdateData(true) copies the controls into the page's members one step after another and gives
  // up at the first failure. This test looks at the members, not at the model. All controls are
  // changed first, so an unchanged member proves that its step was not reached.
  Open(kPageDicom);
  CPage3Dicom& p = Dicom();
  uikit::TypeText(p, kelvaro::IDC_DICOM_PRINTER_NAME, "Ward 3");       // step 1
  uikit::ClickCheck(p, kelvaro::IDC_DICOM_ANNOTATION, true);           // step 2
  uikit::TypeText(p, kelvaro::IDC_DICOM_COPIES, "many");               // step 3 fails
  uikit::TypeText(p, kelvaro::IDC_DICOM_LABEL, "Night");               // step 4
  uikit::TypeText(p, kelvaro::IDC_DICOM_PORT, "2104");                 // step 6
  uikit::ChooseItem(p, kelvaro::IDC_DICOM_PRIORITY, 2);                // step 7
  uikit::ClickCheck(p, kelvaro::IDC_DICOM_IGNORE_ANNOTATION_FORMAT, false);  // step 8
  EXPECT_FALSE(p.UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{InField(kInteger, "Copies (1 to 1000)")});
  EXPECT_EQ(p.m_PrinterName, "Ward 3");
  EXPECT_EQ(p.m_Annotation, 1);
  // From the failing step on the members keep what the page loaded: 1 copy, the default label,
  // port 104, priority 1. The controls still hold what was typed, and the later readings below
  // rely on that.
  EXPECT_EQ(p.m_Copies, 1);
  EXPECT_EQ(p.m_Label, "DICOM Print Session #");
  EXPECT_EQ(p.m_Port, 104);
  EXPECT_EQ(p.m_Priority, 1);
  EXPECT_EQ(p.m_IgnoreAnnotationFormat, 1);

  // A bad port (step 6) stops before the lists and the last box; the boxes of step 5 come
  // before it and are read.
  const std::pair<int, int D::*> step5[] = {
      {kelvaro::IDC_DICOM_USE_CMYK, &D::m_UseCMYK},
      {kelvaro::IDC_DICOM_PRINT_ALL_GRAYSCALE, &D::m_PrintAllInGrayscale},
      {kelvaro::IDC_DICOM_LENIENT_MODE, &D::m_LenientMode},
      {kelvaro::IDC_DICOM_IGNORE_MAGNIFICATION, &D::m_IgnoreMagnificationType},
      {kelvaro::IDC_DICOM_IGNORE_CONFIGURATION, &D::m_IgnoreConfigurationInformation},
      {kelvaro::IDC_DICOM_SKIP_IMAGE_PIXEL, &D::m_SkipImagePixel},
  };
  // Each box is turned to the opposite of its present state, so a member that is not read must
  // differ from its box. The member is not needed for the click, only for the comparison after the
  // reading.
  for (auto [id, member] : step5) uikit::ClickCheck(p, id, p.IsChecked(id) == 0);
  // With a valid number of copies the reading now gets past step 3 and stops at the port instead.
  // "Night", typed before the first reading, is therefore taken over this time.
  uikit::TypeText(p, kelvaro::IDC_DICOM_COPIES, "3");
  uikit::TypeText(p, kelvaro::IDC_DICOM_PORT, "70000");
  EXPECT_FALSE(p.UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{kPortRange});
  for (auto [id, member] : step5) EXPECT_EQ(p.*member, p.IsChecked(id)) << "box " << id << " is read before the port";
  EXPECT_EQ(p.m_Copies, 3);
  EXPECT_EQ(p.m_Label, "Night");
  EXPECT_EQ(p.m_Priority, 1);
  EXPECT_EQ(p.m_IgnoreAnnotationFormat, 1);

  // With the port corrected, the last steps run too. They pick up the priority and the last box as
  // set at the start of the test, because a failed reading does not reset the controls.
  uikit::TypeText(p, kelvaro::IDC_DICOM_PORT, "2104");
  EXPECT_TRUE(p.UpdateData(true));
  EXPECT_EQ(p.m_Port, 2104);
  EXPECT_EQ(p.m_Priority, 2);
  EXPECT_EQ(p.m_IgnoreAnnotationFormat, 0);
}

// ------------------------------------------------------------------- Additional Settings page

TEST_F(ValuePagesTest, ExtraPageShowsTheDefaults) {
  Open(kPageExtra);
  CPage4Extra& p = Extra();
  EXPECT_EQ(p.objectName(), "132");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_DESCRIPTION), "Standard Layout");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_IMAGE_DISTANCE), "14.17");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_TRIM_WIDTH), "5");
  // A new configuration has no paper sizes, so the list is empty and nothing is selected. Leaving
  // the page in that state stores an empty PageSize, as checked further down.
  EXPECT_EQ(p.Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->count(), 0);
  EXPECT_EQ(p.Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->GetCurSel(), -1);
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_ORIENTATION), "PORTRAIT");
  EXPECT_EQ(p.IsChecked(kelvaro::IDC_EXTRA_BORDER_WHITE), 1);
  EXPECT_EQ(p.IsChecked(kelvaro::IDC_EXTRA_EMPTY_WHITE), 1);
  // Both density groups start on WHITE, and the number and its arrows are enabled only while
  // Custom is chosen.
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER));
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS));
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY));
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS));
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "0");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_EMPTY), "0");
  EXPECT_EQ(p.IsChecked(kelvaro::IDC_EXTRA_TRIM), 0);
  EXPECT_EQ(p.IsChecked(kelvaro::IDC_EXTRA_INCLUDE_LABEL), 0);
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_LABEL_TEXT), "<your institution>");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_LABEL_SIZE), "12");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_POSITION_X), "20");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_POSITION_Y), "10");

  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, "WHITE");
  EXPECT_EQ(sheet->Configuration.Layout.EmptyImageDensity, "WHITE");
  // Comparing doubles exactly is right here: the field's text "14.17" has to be read back as the
  // very number the literal stands for, or a mere visit would alter the setting.
  EXPECT_EQ(sheet->Configuration.Layout.ImageDistance, 14.17);
  EXPECT_EQ(sheet->Configuration.Layout.PageSize, "");
  EXPECT_TRUE(prompts.messages.empty());
}

// An exact match with a paper size wins wherever it stands in the list. Without one, the last name
// that matches ignoring case is selected. If nothing matches, nothing is selected, and leaving the
// page stores an empty page size.
TEST_F(ValuePagesTest, DefaultPageSizeIsChosenAmongThePaperSizesIgnoringCase) {
  New();
  struct Case {
    const char* what;
    std::vector<std::string> papers;
    const char* pageSize;
    int selected;
    const char* stored;
  };
  // For "letter" among "Letter", "LETTER" and "B5" there is no exact match, and two match ignoring
  // case, so index 1 is chosen and "LETTER" is stored: the model takes over the spelling of the
  // paper size. "A4 " with its blank does not match "A4", so that case stores nothing.
  const Case cases[] = {
      {"other letter case", {"LETTER", "A4", "A3"}, "a4", 1, "A4"},
      {"exact", {"LETTER", "A4"}, "LETTER", 0, "LETTER"},
      {"exact before one that matches ignoring case", {"A4", "a4", "B5"}, "A4", 0, "A4"},
      {"exact after one that matches ignoring case", {"A4", "a4", "B5"}, "a4", 1, "a4"},
      {"several match ignoring case, none exactly: the last", {"Letter", "LETTER", "B5"}, "letter", 1,
       "LETTER"},
      {"names nothing", {"A4", "A3"}, "B5", -1, ""},
      {"empty", {"A4"}, "", -1, ""},
      {"no paper sizes", {}, "A4", -1, ""},
      {"no trimming", {"A4 "}, "A4", -1, ""},
      {"beyond ASCII", {"\xC4RZTE"}, "\xE4rzte", 0, "\xC4RZTE"},  // ÄRZTE, ärzte in Windows-1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case finds another page current, the later ones the page of the case before.
    // Leaving first keeps that page from storing its old selection over the page size set below.
    ASSERT_TRUE(Leave());
    sheet->Configuration.PaperSizes.RemoveAll();
    for (const std::string& name : c.papers) {
      sPaper paper;
      paper.Name = name;
      sheet->Configuration.PaperSizes.AddTail(paper);
    }
    sheet->Configuration.Layout.PageSize = c.pageSize;
    ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
    uikit::DropDownList* list = Extra().Combo(kelvaro::IDC_EXTRA_PAGE_SIZE);
    std::vector<std::string> items;
    // The items are turned back into Windows-1252 so that they can be compared byte for byte with
    // the names put into the model.
    for (int i = 0; i < list->count(); ++i) items.push_back(uikit::ToCp1252(list->ItemText(i)));
    EXPECT_EQ(items, c.papers) << "the list keeps the order of the paper sizes";
    EXPECT_EQ(list->GetCurSel(), c.selected);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->Configuration.Layout.PageSize, c.stored);
  }
  // The user's choice is stored.
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  // The list still holds the single paper size of the last case, so index 0 is that name.
  uikit::ChooseItem(Extra(), kelvaro::IDC_EXTRA_PAGE_SIZE, 0);
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.PageSize, "\xC4RZTE");
}

// Visiting the page changes no setting: of the paper sizes "A4" and "a4", the file keeps "A4".
TEST_F(ValuePagesTest, AVisitKeepsTheExactPageSizeInTheSavedFile) {
  // The two names differ only in case, so a choice made by ignoring case alone would select the
  // later "a4" and silently change the saved setting. Going to the page and on to the next one is
  // the whole visit: one load and one store.
  New();
  kvtest::MakeValid(sheet->Configuration);  // paper size "A4", PageSize "A4"
  sPaper lower;
  lower.Name = "a4";
  sheet->Configuration.PaperSizes.AddTail(lower);
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  // "a4" is no DICOM Film Size ID: the review with that warning comes first.
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
  SaveAndExit();
  EXPECT_TRUE(prompts.messages.empty());
  // The window with the id 170 must have opened, which shows that the action queued first was used
  // by the review and not by the report.
  EXPECT_NE(std::find(modals.opened.begin(), modals.opened.end(), "170"), modals.opened.end()) << "the review";
  const std::string file = kvtest::ReadFile(Path("config.cfg"));
  EXPECT_NE(file.find("\r\n[a4]\r\n"), std::string::npos) << "both paper sizes are written";
  EXPECT_NE(file.find("\r\nPageSize = A4\r\n"), std::string::npos) << file.substr(file.rfind("PageSize"));
}

// The list is rebuilt from the model at each activation, so paper sizes added or removed in the
// meantime show up, and the selection is worked out anew from the page size.
TEST_F(ValuePagesTest, PageSizeListFollowsThePaperSizesOnEveryActivation) {
  Open(kPageExtra);
  ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  sPaper a4;
  a4.Name = "A4";
  sheet->Configuration.PaperSizes.AddTail(a4);
  sheet->Configuration.Layout.PageSize = "A4";
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  EXPECT_EQ(Extra().Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->count(), 1);
  EXPECT_EQ(Text(Extra(), kelvaro::IDC_EXTRA_PAGE_SIZE), "A4");
  // Activating the current page again stores it and loads it again.
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  // Still one item: the list is emptied before it is filled, otherwise "A4" would now appear
  // twice. The selection survives because it was stored just before the reload.
  EXPECT_EQ(Extra().Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->count(), 1);
  EXPECT_EQ(Text(Extra(), kelvaro::IDC_EXTRA_PAGE_SIZE), "A4");
  ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  sheet->Configuration.PaperSizes.RemoveAll();
  sPaper letter;
  letter.Name = "LETTER";
  sheet->Configuration.PaperSizes.AddTail(letter);
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  ASSERT_EQ(Extra().Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->count(), 1);
  EXPECT_EQ(Extra().Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->ItemText(0), "LETTER");
  // The model still says "A4", but only "LETTER" is left. Nothing is selected, no substitute is
  // chosen, and leaving the page clears the page size.
  EXPECT_EQ(Extra().Combo(kelvaro::IDC_EXTRA_PAGE_SIZE)->GetCurSel(), -1);
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.PageSize, "");
}

// The model keeps a density as text. BLACK and WHITE are recognised in any letter case, but only
// as the whole text; anything else counts as a custom number. Leaving the page stores the
// normalised form, so "Black" comes back as BLACK and "dark" as 0.
TEST_F(ValuePagesTest, DensityTextsChooseBlackWhiteOrCustom) {
  New();
  struct Case {
    const char* text;
    int choice;
    const char* custom;  // what the custom field shows
    const char* stored;
  };
  // The order of the rows matters: the first puts 128 into the custom field, and the next three
  // expect it to be still there. For custom texts the leading integer counts: "  -12 units" gives
  // -12, a text without one gives 0, and 99999999999 is held at 2147483647, the largest 32-bit
  // int.
  const Case cases[] = {
      {"128", X::kDensityCustom, "128", "128"},
      {"white", X::kDensityWhite, "128", "WHITE"},  // the custom number stays from before
      {"Black", X::kDensityBlack, "128", "BLACK"},
      {"BLACK", X::kDensityBlack, "128", "BLACK"},
      {"dark", X::kDensityCustom, "0", "0"},
      {"", X::kDensityCustom, "0", "0"},
      {"  -12 units", X::kDensityCustom, "-12", "-12"},
      {"+7", X::kDensityCustom, "7", "7"},
      {"256", X::kDensityCustom, "256", "256"},
      {"99999999999", X::kDensityCustom, "2147483647", "2147483647"},
      {"WHITE ", X::kDensityCustom, "0", "0"},
  };
  // The buttons stand in the order of the kDensity values, because the loop below compares the
  // index with the expected choice.
  const int radios[] = {kelvaro::IDC_EXTRA_BORDER_BLACK, kelvaro::IDC_EXTRA_BORDER_WHITE, kelvaro::IDC_EXTRA_BORDER_CUSTOM};
  const int emptyRadios[] = {kelvaro::IDC_EXTRA_EMPTY_BLACK, kelvaro::IDC_EXTRA_EMPTY_WHITE, kelvaro::IDC_EXTRA_EMPTY_CUSTOM};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.text << "'");
    ASSERT_TRUE(Leave());
    sheet->Configuration.Layout.BorderDensity = c.text;
    sheet->Configuration.Layout.EmptyImageDensity = c.text;
    ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
    CPage4Extra& p = Extra();
    const bool custom = c.choice == X::kDensityCustom;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p.IsChecked(radios[i]), i == c.choice ? 1 : 0);
      EXPECT_EQ(p.IsChecked(emptyRadios[i]), i == c.choice ? 1 : 0);
    }
    EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), c.custom);
    EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_EMPTY), c.custom);
    EXPECT_EQ(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER), custom);
    EXPECT_EQ(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS), custom);
    EXPECT_EQ(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY), custom);
    EXPECT_EQ(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS), custom);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, c.stored);
    EXPECT_EQ(sheet->Configuration.Layout.EmptyImageDensity, c.stored);
  }
}

// Choosing Black or White disables the custom number but does not erase it. It stays in the page,
// is still checked on leaving, and is used again once Custom is chosen.
TEST_F(ValuePagesTest, BlackAfterCustomKeepsTheNumber) {
  Open(kPageExtra);
  CPage4Extra& p = Extra();
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_BORDER_CUSTOM);
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER));
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS));
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY)) << "the other group is not touched";
  uikit::TypeText(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER, "64");
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_BORDER_BLACK);
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER));
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS));
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "64");
  // A disabled number is still read and checked.
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, "BLACK");
  // The number stays in the page between activations while the model says BLACK.
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  // The model says BLACK, which carries no number, so loading the page leaves the custom field
  // alone. The 64 seen here comes from the page itself.
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "64");
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_BORDER_CUSTOM);
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER));
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, "64");

  // The empty-image group works the same way with its own field.
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_EMPTY_CUSTOM);
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY));
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS));
  // One step up from 0 gives 1. That it is possible at all shows that the arrows were enabled
  // together with the field.
  uikit::ClickUpDown(p, kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS, -1);
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_EMPTY_WHITE);
  EXPECT_FALSE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS));
  // The text is set by the program because a user cannot type into a disabled field. Such a value
  // still blocks the page although WHITE is chosen, since the number is read regardless of the
  // choice.
  uikit::SetFieldText(p, kelvaro::IDC_EXTRA_CUSTOM_EMPTY, "x");
  EXPECT_FALSE(Leave()) << "a disabled number that is no integer keeps the page";
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{InField(kInteger, "Custom empty image density")});
  uikit::SetFieldText(p, kelvaro::IDC_EXTRA_CUSTOM_EMPTY, "1");
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.EmptyImageDensity, "WHITE");
  EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, "64");
}

// The arrows stop at 200, but a larger number may be typed and is kept. From 300 the up arrow does
// nothing; the down arrow goes to 299 without jumping to the limit, and from there up is refused
// again.
TEST_F(ValuePagesTest, CustomAboveTheArrowRangeStepsOnlyDown) {
  Open(kPageExtra);
  CPage4Extra& p = Extra();
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_BORDER_CUSTOM);
  uikit::TypeText(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER, "300");
  uikit::ClickUpDown(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS, -1);
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "300");
  // Going to another page and back stores 300 and loads it again, which shows that neither way
  // trims the number to the arrows' range.
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, "300");
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  EXPECT_EQ(p.IsChecked(kelvaro::IDC_EXTRA_BORDER_CUSTOM), 1);
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "300");
  uikit::ClickUpDown(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS, +1);
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "299");
  uikit::ClickUpDown(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS, -1);
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_CUSTOM_BORDER), "299");
  EXPECT_TRUE(prompts.messages.empty());
}

// An arrow click outside its limits leaves the field as it is: 150 stays 150 on the way up and -3
// stays -3 on the way down. Whole-number fields step by 1, the two distances by 0.01, and the trim
// width has no upper limit in the range tried here.
TEST_F(ValuePagesTest, ArrowsStepWithinTheirBounds) {
  Open(kPageExtra);
  struct Case {
    int arrows;
    int field;
    const char* start;
    int delta;
    const char* once;   // after one click
    const char* again;  // after a second click the same way
  };
  // The text is computed with the same sum and the same formatting as a step, because 9999.995 +
  // 0.01 is not exact in binary. That one step is taken although it ends just above 10000, and the
  // next is refused. The string has to outlive the table, which keeps pointers into it.
  const std::string justAbove = uikit::FormatReal(9999.995 + 0.01).toStdString();
  const Case cases[] = {
      {kelvaro::IDC_EXTRA_POSITION_X_ARROWS, kelvaro::IDC_EXTRA_POSITION_X, "20", -1, "21", "22"},
      {kelvaro::IDC_EXTRA_POSITION_X_ARROWS, kelvaro::IDC_EXTRA_POSITION_X, "99", -1, "100", "100"},
      {kelvaro::IDC_EXTRA_POSITION_X_ARROWS, kelvaro::IDC_EXTRA_POSITION_X, "150", -1, "150", "150"},
      {kelvaro::IDC_EXTRA_POSITION_X_ARROWS, kelvaro::IDC_EXTRA_POSITION_X, "1", +1, "0", "0"},
      {kelvaro::IDC_EXTRA_POSITION_X_ARROWS, kelvaro::IDC_EXTRA_POSITION_X, "-3", +1, "-3", "-3"},
      {kelvaro::IDC_EXTRA_POSITION_Y_ARROWS, kelvaro::IDC_EXTRA_POSITION_Y, "99", -1, "100", "100"},
      {kelvaro::IDC_EXTRA_POSITION_Y_ARROWS, kelvaro::IDC_EXTRA_POSITION_Y, "1", +1, "0", "0"},
      {kelvaro::IDC_EXTRA_LABEL_SIZE_ARROWS, kelvaro::IDC_EXTRA_LABEL_SIZE, "12", -1, "13", "14"},
      {kelvaro::IDC_EXTRA_LABEL_SIZE_ARROWS, kelvaro::IDC_EXTRA_LABEL_SIZE, "100", -1, "100", "100"},
      {kelvaro::IDC_EXTRA_LABEL_SIZE_ARROWS, kelvaro::IDC_EXTRA_LABEL_SIZE, "1", +1, "0", "0"},
      {kelvaro::IDC_EXTRA_IMAGE_DISTANCE_ARROWS, kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "9999.995", -1, justAbove.c_str(),
       justAbove.c_str()},
      {kelvaro::IDC_EXTRA_IMAGE_DISTANCE_ARROWS, kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "0.01", +1, "0", "0"},
      {kelvaro::IDC_EXTRA_IMAGE_DISTANCE_ARROWS, kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "14.17", -1, "14.18", "14.19"},
      {kelvaro::IDC_EXTRA_TRIM_WIDTH_ARROWS, kelvaro::IDC_EXTRA_TRIM_WIDTH, "5", +1, "4.99", "4.98"},
      {kelvaro::IDC_EXTRA_TRIM_WIDTH_ARROWS, kelvaro::IDC_EXTRA_TRIM_WIDTH, "100000", -1, "100000.01", "100000.02"},
      {kelvaro::IDC_EXTRA_TRIM_WIDTH_ARROWS, kelvaro::IDC_EXTRA_TRIM_WIDTH, "0", +1, "0", "0"},
      {kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS, kelvaro::IDC_EXTRA_CUSTOM_BORDER, "199", -1, "200", "200"},
      {kelvaro::IDC_EXTRA_CUSTOM_BORDER_ARROWS, kelvaro::IDC_EXTRA_CUSTOM_BORDER, "1", +1, "0", "0"},
      {kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS, kelvaro::IDC_EXTRA_CUSTOM_EMPTY, "199", -1, "200", "200"},
      {kelvaro::IDC_EXTRA_CUSTOM_EMPTY_ARROWS, kelvaro::IDC_EXTRA_CUSTOM_EMPTY, "1", +1, "0", "0"},
  };
  // The custom numbers and their arrows are enabled while Custom is chosen.
  uikit::ClickRadio(Extra(), kelvaro::IDC_EXTRA_BORDER_CUSTOM);
  // The choice stays on Custom for the whole loop; the other fields and arrows in the table do not
  // depend on it.
  uikit::ClickRadio(Extra(), kelvaro::IDC_EXTRA_EMPTY_CUSTOM);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.field << " from " << c.start << " by " << c.delta);
    uikit::TypeText(Extra(), c.field, c.start);
    uikit::ClickUpDown(Extra(), c.arrows, c.delta);
    EXPECT_EQ(Text(Extra(), c.field), c.once);
    uikit::ClickUpDown(Extra(), c.arrows, c.delta);
    EXPECT_EQ(Text(Extra(), c.field), c.again);
  }
  // Position x goes from 20 no higher than 100 by the arrows.
  uikit::TypeText(Extra(), kelvaro::IDC_EXTRA_POSITION_X, "20");
  // The first 80 clicks take 20 to 100, and the other 120 must change nothing and show no message.
  for (int i = 0; i < 200; ++i) uikit::ClickUpDown(Extra(), kelvaro::IDC_EXTRA_POSITION_X_ARROWS, -1);
  EXPECT_EQ(Text(Extra(), kelvaro::IDC_EXTRA_POSITION_X), "100");
  EXPECT_TRUE(prompts.messages.empty());
}

// This page checks only that a field holds a number of its kind. A decimal comma, a fraction in a
// whole-number field or a blank between digits is refused, while the limits of the arrows do not
// apply to typed values.
TEST_F(ValuePagesTest, ExtraPageRefusesFieldsThatAreNoNumbers) {
  Open(kPageExtra);
  struct Case {
    int id;
    const char* typed;
    std::string message;
  };
  const Case cases[] = {
      {kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "14,17", InField(kNumber, "Image Distance (in pt)")},
      {kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "", InField(kNumber, "Image Distance (in pt)")},
      {kelvaro::IDC_EXTRA_TRIM_WIDTH, "wide", InField(kNumber, "Trim Width (in pt)")},
      {kelvaro::IDC_EXTRA_CUSTOM_BORDER, "1.5", InField(kInteger, "Custom border density")},
      {kelvaro::IDC_EXTRA_LABEL_SIZE, "", InField(kInteger, "Font Size (pt)")},
      {kelvaro::IDC_EXTRA_POSITION_X, "x", InField(kInteger, "Position X (pt)")},
      {kelvaro::IDC_EXTRA_POSITION_Y, "9 9", InField(kInteger, "Position Y (pt)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " '" << c.typed << "'");
    // The former text is put back after each case, so the next case has exactly one bad field and
    // the single message belongs to it.
    const std::string before = Text(Extra(), c.id);
    uikit::SetFieldText(Extra(), c.id, c.typed);  // also where the field is disabled
    EXPECT_FALSE(Leave());
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message});
    EXPECT_EQ(sheet->ActiveIndex(), kPageExtra);
    uikit::SetFieldText(Extra(), c.id, QString::fromStdString(before));
  }
  // No range checks: any number is accepted.
  uikit::TypeText(Extra(), kelvaro::IDC_EXTRA_POSITION_X, "-500");
  uikit::TypeText(Extra(), kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "123456.5");
  uikit::TypeText(Extra(), kelvaro::IDC_EXTRA_LABEL_SIZE, "1000");
  ASSERT_TRUE(Leave());
  // The arrows would stop at 0 and 100, yet -500 and a font size of 1000 are stored as typed. Code
  // that uses these settings cannot rely on the arrows' ranges.
  EXPECT_EQ(sheet->Configuration.PositionX, -500);
  EXPECT_EQ(sheet->Configuration.Layout.ImageDistance, 123456.5);
  EXPECT_EQ(sheet->Configuration.LabelSize, 1000);
  EXPECT_TRUE(prompts.messages.empty());
}

// The reading follows a fixed order here too, which the page's members reveal: what comes before
// the failing field is taken over, what comes after keeps its former value.
TEST_F(ValuePagesTest, ExtraPageReadsInItsOrderAndStopsAtAFailure) {
  Open(kPageExtra);
  CPage4Extra& p = Extra();
  uikit::TypeText(p, kelvaro::IDC_EXTRA_DESCRIPTION, "Mammo");         // step 1
  uikit::TypeText(p, kelvaro::IDC_EXTRA_TRIM_WIDTH, "thin");           // step 2 fails
  uikit::ChooseItem(p, kelvaro::IDC_EXTRA_ORIENTATION, 1);             // step 3
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_BORDER_BLACK);               // step 4
  uikit::TypeText(p, kelvaro::IDC_EXTRA_POSITION_Y, "44");             // step 8
  EXPECT_FALSE(p.UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{InField(kNumber, "Trim Width (in pt)")});
  EXPECT_EQ(p.m_Description, "Mammo");
  EXPECT_EQ(p.m_TrimWidth, 5.0);
  EXPECT_EQ(p.m_Orientation, 0);
  EXPECT_EQ(p.m_BorderDensity, X::kDensityWhite);
  EXPECT_EQ(p.m_PositionY, 10);

  // A bad custom number (step 6) comes after the radio groups and before the label fields.
  uikit::TypeText(p, kelvaro::IDC_EXTRA_TRIM_WIDTH, "2.5");
  uikit::SetFieldText(p, kelvaro::IDC_EXTRA_CUSTOM_EMPTY, "");  // disabled: only the program can empty it
  EXPECT_FALSE(p.UpdateData(true));
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{InField(kInteger, "Custom empty image density")});
  // Correcting the trim width lets the reading go on to the orientation and the border choice,
  // both set before the first attempt. The vertical position comes after the bad number and still
  // has its default of 10, not the 44 in its field.
  EXPECT_EQ(p.m_TrimWidth, 2.5);
  EXPECT_EQ(p.m_Orientation, 1);
  EXPECT_EQ(p.m_BorderDensity, X::kDensityBlack);
  EXPECT_EQ(p.m_PositionY, 10);
}

// With a bad value in one field, an arrow click or a radio click changes only what was clicked:
// the arrows read and write their own field alone, and nothing typed into the other fields is
// overwritten or refused.
TEST_F(ValuePagesTest, ClicksWhileAFieldIsBadOverwriteNothingTyped) {
  // The page now holds one field that cannot be read and three with text not yet read. A click
  // that read or rewrote the whole page would show a message or put old values back into them.
  Open(kPageExtra);
  CPage4Extra& p = Extra();
  uikit::TypeText(p, kelvaro::IDC_EXTRA_IMAGE_DISTANCE, "wide");
  uikit::TypeText(p, kelvaro::IDC_EXTRA_LABEL_TEXT, "Radiology");
  uikit::TypeText(p, kelvaro::IDC_EXTRA_POSITION_X, "50");
  uikit::TypeText(p, kelvaro::IDC_EXTRA_POSITION_Y, "30");
  uikit::ClickUpDown(p, kelvaro::IDC_EXTRA_POSITION_X_ARROWS, -1);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_POSITION_X), "51");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_POSITION_Y), "30");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_LABEL_TEXT), "Radiology");
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_IMAGE_DISTANCE), "wide");
  // The bad field's own arrows step from its last valid value.
  uikit::ClickUpDown(p, kelvaro::IDC_EXTRA_IMAGE_DISTANCE_ARROWS, -1);
  // "wide" cannot be stepped, so the message appears and the step starts from the 14.17 the page
  // last held, which gives 14.18. The bad text is replaced, and with it the last obstacle to
  // reading the page.
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{InField(kNumber, "Image Distance (in pt)")});
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_IMAGE_DISTANCE), "14.18");
  // Everything reads now: all fields are written back.
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_BORDER_CUSTOM);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_BORDER));
  ASSERT_TRUE(Leave());
  EXPECT_EQ(sheet->Configuration.Layout.ImageDistance, 14.18);
  EXPECT_EQ(sheet->Configuration.PositionX, 51);
  EXPECT_EQ(sheet->Configuration.Text, "Radiology");
  // Custom was chosen but no number was typed, so the untouched 0 of the custom field is what gets
  // stored.
  EXPECT_EQ(sheet->Configuration.Layout.BorderDensity, "0");

  // On the DICOM page: a bad port does not undo the user's choices when copies is stepped.
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  CPage3Dicom& d = Dicom();
  // With "port" in the field the DICOM page could not be read as a whole. Copies still steps from
  // 1 to 2, and the list and the box keep what the user chose, which shows that the arrow click
  // does not reload the controls from the members.
  uikit::TypeText(d, kelvaro::IDC_DICOM_PORT, "port");
  uikit::ChooseItem(d, kelvaro::IDC_DICOM_MEDIUM, 1);
  uikit::ClickCheck(d, kelvaro::IDC_DICOM_IGNORE_ANNOTATION_FORMAT, false);
  uikit::ClickUpDown(d, kelvaro::IDC_DICOM_COPIES_ARROWS, -1);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Text(d, kelvaro::IDC_DICOM_COPIES), "2");
  EXPECT_EQ(Text(d, kelvaro::IDC_DICOM_MEDIUM), "FILM");
  EXPECT_EQ(d.IsChecked(kelvaro::IDC_DICOM_IGNORE_ANNOTATION_FORMAT), 0);
  EXPECT_EQ(Text(d, kelvaro::IDC_DICOM_PORT), "port");
  // A radio click with a bad field elsewhere keeps the click.
  uikit::TypeText(d, kelvaro::IDC_DICOM_PORT, "104");
  // The port had to be a number again before this change of page, or the DICOM page would have
  // refused to be left.
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  uikit::TypeText(p, kelvaro::IDC_EXTRA_TRIM_WIDTH, "?");
  // The trim width is bad this time, so the page cannot be read completely. The button stays
  // chosen and the number is enabled all the same, and the bad text is left for the user to
  // correct.
  uikit::ClickRadio(p, kelvaro::IDC_EXTRA_EMPTY_CUSTOM);
  EXPECT_EQ(p.IsChecked(kelvaro::IDC_EXTRA_EMPTY_CUSTOM), 1);
  EXPECT_TRUE(p.IsControlEnabled(kelvaro::IDC_EXTRA_CUSTOM_EMPTY));
  EXPECT_EQ(Text(p, kelvaro::IDC_EXTRA_TRIM_WIDTH), "?");
}

// ------------------------------------------------------------------------------ both pages

TEST_F(ValuePagesTest, ABadFieldBlocksPageChangesAndSaveAndExitButNotExit) {
  struct Case {
    int page;
    int field;
    const char* bad;
    std::string message;
  };
  for (Case c : {Case{kPageDicom, kelvaro::IDC_DICOM_PORT, "65536", kPortRange},
                 Case{kPageExtra, kelvaro::IDC_EXTRA_TRIM_WIDTH, "5mm", InField(kNumber, "Trim Width (in pt)")}}) {
    SCOPED_TRACE(c.page);
    // Each case ends its sheet, so it makes a new one with prompts and window actions of its own.
    // They are declared before the sheet and are therefore in place when it is created and
    // destroyed after it.
    uikit::ScriptedPrompts casePrompts;
    uikit::ScriptedModals caseModals;
    CKelvaro caseSheet("Kelvaro 1.3");
    caseSheet.Create();
    // Pressing the sheet's button 1002 opens the window "148", and this action answers it with OK.
    // It has to be queued before the button is pressed.
    caseModals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
    ASSERT_TRUE(uikit::Press(caseSheet, 1002));
    kvtest::MakeValid(caseSheet.Configuration);
    ASSERT_TRUE(caseSheet.SetActivePage(c.page));
    uikit::Dialog& page = *caseSheet.ActivePage();
    uikit::TypeText(page, c.field, c.bad);

    // The sum minus the current page gives the other of the two value pages: for the DICOM page
    // that is the Additional Settings page, and the other way round. The array thus holds every
    // page except the current one.
    const int others[] = {kPageStart, kPagePrinter, kPagePaper, kPageDicom + kPageExtra - c.page};
    for (int other : others) {
      EXPECT_FALSE(caseSheet.SetActivePage(other));
      EXPECT_EQ(caseSheet.ActiveIndex(), c.page);
    }
    // A file name is provided although it must not be asked for; the empty list of file requests
    // below proves that saving stopped at the bad field.
    casePrompts.files.push_back(Path("config.cfg"));
    EXPECT_FALSE(caseSheet.PressOk());
    EXPECT_FALSE(caseSheet.IsEnded());
    EXPECT_TRUE(casePrompts.fileRequests.empty()) << "nothing is checked or saved";
    // Four refused page changes and one refused save make five messages, all with the same text.
    ASSERT_EQ(casePrompts.messages.size(), 5u);
    for (const auto& m : casePrompts.messages) EXPECT_EQ(m.text, c.message);
    EXPECT_EQ(caseModals.opened, (std::vector<std::string>{"148"}));

    // Exit discards the changes, so the bad field does not hold it up; it only needs a Yes to its
    // question.
    casePrompts.answers.push_back(Answer::Yes);
    EXPECT_TRUE(caseSheet.PressCancel());
    EXPECT_TRUE(caseSheet.IsEnded());
    EXPECT_EQ(caseSheet.result(), 2);
    EXPECT_EQ(casePrompts.messages.back().text,
              "Changes made will not be saved. Do you really want to close?\n");
    EXPECT_FALSE(std::filesystem::exists(Path("config.cfg")));
  }
}

// Follows values from the controls through the model into the file, with changes made by typing,
// clicking, choosing and stepping. The first page is stored when the second is activated, the
// second when the sheet is saved.
TEST_F(ValuePagesTest, ValuesTypedOnBothPagesReachTheSavedFile) {
  New();
  kvtest::MakeValid(sheet->Configuration);
  sPaper letter;
  letter.Name = "8_5INX11IN";
  // Added after the "A4" that MakeValid provides, so it is item 1 of the page-size list, and that
  // is the item chosen below.
  sheet->Configuration.PaperSizes.AddTail(letter);

  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  CPage3Dicom& d = Dicom();
  // The field works with Unicode, so the byte E9 is converted to the letter for typing. The file
  // must contain the single byte again, not its two-byte UTF-8 form.
  uikit::TypeText(d, kelvaro::IDC_DICOM_PRINTER_NAME, uikit::FromCp1252("Ward 3 \xE9"));  // é
  uikit::ClickCheck(d, kelvaro::IDC_DICOM_PRINT_ALL_GRAYSCALE, true);
  uikit::ClickCheck(d, kelvaro::IDC_DICOM_PRINT_JOB, true);
  uikit::TypeText(d, kelvaro::IDC_DICOM_COPIES, "3");
  uikit::ChooseItem(d, kelvaro::IDC_DICOM_PRIORITY, 2);
  uikit::ChooseItem(d, kelvaro::IDC_DICOM_DESTINATION, 1);
  uikit::TypeText(d, kelvaro::IDC_DICOM_PORT, "2104");
  uikit::ClickCheck(d, kelvaro::IDC_DICOM_IGNORE_ANNOTATION_FORMAT, false);

  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  CPage4Extra& x = Extra();
  uikit::ChooseItem(x, kelvaro::IDC_EXTRA_PAGE_SIZE, 1);
  uikit::ChooseItem(x, kelvaro::IDC_EXTRA_ORIENTATION, 1);
  uikit::ClickRadio(x, kelvaro::IDC_EXTRA_BORDER_CUSTOM);
  uikit::TypeText(x, kelvaro::IDC_EXTRA_CUSTOM_BORDER, "150");
  uikit::ClickRadio(x, kelvaro::IDC_EXTRA_EMPTY_BLACK);
  uikit::ClickCheck(x, kelvaro::IDC_EXTRA_TRIM, true);
  uikit::ClickCheck(x, kelvaro::IDC_EXTRA_INCLUDE_LABEL, true);
  uikit::TypeText(x, kelvaro::IDC_EXTRA_LABEL_TEXT, "St. Elsewhere");
  // No numbers are typed for these two: one step up takes the trim width from 5 to 5.01, and one
  // step down takes the vertical position from 10 to 9. The file has to show the stepped values.
  uikit::ClickUpDown(x, kelvaro::IDC_EXTRA_TRIM_WIDTH_ARROWS, -1);
  uikit::ClickUpDown(x, kelvaro::IDC_EXTRA_POSITION_Y_ARROWS, +1);
  // "Save and Exit" from this page: it is left first, so its values count.
  SaveAndExit();
  EXPECT_TRUE(prompts.messages.empty());

  // The file is searched for raw bytes. The line break at the end of each expected text makes sure
  // that the value ends there, so "Copies = 3" is not satisfied by 30 or 31.
  const std::string file = kvtest::ReadFile(Path("config.cfg"));
  for (const char* line :
       {"PrinterName = Ward 3 \xE9\r\n", "SupportsColorImage = NO\r\n", "PrintJob = YES\r\n", "Copies = 3\r\n",
        "Priority = HIGH\r\n", "Destination = PROCESSOR\r\n", "Port = 2104\r\n", "IgnoreAnnotationFormat = NO\r\n",
        "PageSize = 8_5INX11IN\r\n", "Orientation = LANDSCAPE\r\n", "BorderDensity = 150\r\n",
        "EmptyImageDensity = BLACK\r\n", "Trim = YES\r\n", "IncludeLabel = YES\r\n", "Text = St. Elsewhere\r\n",
        "TrimWidth = 5.01\r\n", "PositionY = 9\r\n"}) {
    EXPECT_NE(file.find(line), std::string::npos) << line;
  }
}

// A file in which no setting has its default value goes through every page and comes back
// byte for byte; the older file is its backup.
TEST_F(ValuePagesTest, AFileWalkedThroughEveryPageIsSavedByteForByte) {
  // Every setting is given a value unlike its default, so one that a page drops, resets or fails
  // to store shows up as a difference in the file. A setting added to the configuration belongs in
  // this list as well.
  sConfiguration c;
  c.SuppressPrinting = true;
  c.DeleteJobFile = false;
  c.Asynchronous = false;
  for (int i = 1; i <= 3; ++i) {
    sPrinter p;
    p.Description = "Printer " + std::to_string(i);
    p.PrinterAETitle = "LASER" + std::to_string(i);
    p.PrinterAddress = "10.0.0." + std::to_string(i);
    p.PrinterQueue = "queue" + std::to_string(i);
    p.UseGrayGraduation = true;
    p.UseColorGraduation = true;
    p.UseRedGraduation = true;
    p.UseGreenGraduation = true;
    p.UseBlueGraduation = true;
    p.GrayGraduationFile = "/srv/curves/gray" + std::to_string(i) + ".grd";
    p.ColorGraduationFile = "/srv/curves/color.grd";
    p.RedGraduationFile = "/srv/curves/red.grd";
    p.GreenGraduationFile = "/srv/curves/green.grd";
    p.BlueGraduationFile = "/srv/curves/blue.grd";
    c.Printers.AddTail(p);
  }
  const char* const papers[][3] = {{"A4", "ISO A4", "A4TRAY"}, {"14INX17IN", "Film 14x17", "TRAY2"},
                                   {"LETTER", "US Letter", "MANUAL"}};
  int n = 0;
  for (auto& [name, description, label] : papers) {
    sPaper p;
    p.Name = name;
    p.Description = description;
    p.PaperLabel = label;
    // The three paper sizes use LOGO0, LOGO1 and LOGO0 again. Both headers are added further down,
    // so each name refers to one that exists.
    p.HeaderName = "LOGO" + std::to_string(n % 2);
    p.SizeX = 595 + n;
    p.SizeY = 842 + n;
    p.SkipX = 10 + n;
    p.SkipY = 12 + n;
    // The offsets run -3, -2, -1 and 4, 3, 2. They cover negative numbers and stay clear of 0.
    p.OffsetX = -3 + n;
    p.OffsetY = 4 - n;
    c.PaperSizes.AddTail(p);
    ++n;
  }
  for (int i = 0; i < 2; ++i) {
    sHeader h;
    h.Name = "LOGO" + std::to_string(i);
    h.IncludeFile = "/srv/logos/logo" + std::to_string(i) + ".bmp";
    c.Headers.AddTail(h);
  }
  c.PrinterName = "Radiology \xC4rzte";  // Windows-1252
  c.UseCMYK = true;
  c.SupportsColorImage = false;
  // With both print classes switched off, the check before the save finds an error and asks. The
  // test answers that question near its end.
  c.BasicGrayscaleMetaSOPClass = false;
  c.BasicColorMetaSOPClass = false;
  c.Annotation = true;
  c.PrintJob = true;
  c.LenientMode = false;
  c.IgnoreMagnificationType = false;
  c.IgnoreConfigurationInformation = false;
  c.IgnoreAnnotationFormat = false;
  c.SkipImagePixel = false;
  c.Copies = 2;
  c.Priority = 2;
  c.MediumType = 1;
  c.Destination = 1;
  c.Label = "Night Session #";
  c.Port = 2104;
  c.ServerAETitle = "PRINTSCP";
  c.CheckAETitles = true;
  c.IncludeLabel = true;
  c.LabelSize = 9;
  c.PositionX = 36;
  c.PositionY = 18;
  c.Text = "St. Elsewhere, Radiology";
  c.Layout.Description = "Two on one";
  c.Layout.TrimWidth = 2.5;
  c.Layout.ImageDistance = 7.09;
  c.Layout.Orientation = 1;
  // This has to be the name of one of the paper sizes above. The page stores an empty page size
  // when it finds no match, and the file would no longer be the same.
  c.Layout.PageSize = "14INX17IN";
  c.Layout.Trim = true;
  // Written in capitals because that is the form the page stores; "Black" would come back as BLACK
  // and change the file.
  c.Layout.BorderDensity = "BLACK";
  c.Layout.EmptyImageDensity = "120";
  std::string status;
  ASSERT_TRUE(c.WriteConfigFile(Path("config.cfg"), status)) << status;
  // The reference is the program's own output, not a text written by hand, so the comparison tests
  // the way through the pages and not the layout of the file.
  const std::string original = kvtest::ReadFile(Path("config.cfg"));

  // Load.
  modals.actions.push_back([](QDialog& d) { uikit::Press(d, kelvaro::IDC_MANUAL_LOAD); });
  prompts.files.push_back(Path("config.cfg"));
  // The action and the file name queued above are used during this call: the window opens, its
  // load button is pressed, and the file is asked for and read before the call returns.
  ASSERT_TRUE(uikit::Press(*sheet, 1002));
  ASSERT_EQ(sheet->PageCount(), 5);
  ASSERT_TRUE(prompts.messages.empty());
  // Every page, and back again.
  for (int page : {kPagePrinter, kPagePaper, kPageDicom, kPageExtra, kPageStart, kPageExtra, kPageDicom,
                   kPagePaper, kPagePrinter, kPageExtra}) {
    ASSERT_TRUE(sheet->SetActivePage(page)) << page;
  }
  EXPECT_EQ(Text(Extra(), kelvaro::IDC_EXTRA_PAGE_SIZE), "14INX17IN");
  EXPECT_EQ(Text(Extra(), kelvaro::IDC_EXTRA_CUSTOM_EMPTY), "120");
  EXPECT_EQ(Dicom().IsChecked(kelvaro::IDC_DICOM_PRINT_ALL_GRAYSCALE), 1);
  EXPECT_TRUE(prompts.messages.empty());

  // Without a print class the check asks; the file is saved anyway.
  prompts.answers.push_back(Answer::Yes);
  // config.cfg exists by now, so SaveAndExit also queues the action for the review that comes
  // before an older file is replaced.
  SaveAndExit();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].text.find("No print class"), std::string::npos) << prompts.messages[0].text;
  // The backup must be the older file unchanged. The saved file must equal it too, because no page
  // was edited on the walk.
  EXPECT_EQ(kvtest::ReadFile(Path("config.bak")), original);
  EXPECT_EQ(kvtest::ReadFile(Path("config.cfg")), original);
}

// ------------------------------------------------------------------------- texts and names

TEST_F(ValuePagesTest, EveryLabelAndFieldHasItsTooltip) {
  New();
  for (int page : {kPageDicom, kPageExtra}) ASSERT_TRUE(sheet->SetActivePage(page));
  struct Tip {
    uikit::Dialog* page;
    // Where a field has a separate label both ids are listed, so the same text appears whether the
    // mouse rests on the label or on the field.
    std::vector<int> ids;
    const char* text;
  };
  const Tip tips[] = {
      {&Dicom(), {1059, 1007}, "Name of the print server. The name is part of the status information sent to clients."},
      {&Dicom(), {1012}, "Enables support of the 'BasicGrayScaleMetaSOPClass' to accept grayscale images."},
      {&Dicom(), {1013}, "Enables support of the 'BasicColorMetaSOPClass' to accept color images."},
      {&Dicom(), {1022}, "Enables support of the 'AnnotationSOPClass'."},
      {&Dicom(), {1023}, "Enables support of the 'PrintJobSOPClass' which provides job status information during the processing to the print clients."},
      {&Dicom(), {1061, 1009}, "Number of copies (if session is printed)."},
      {&Dicom(), {1062, 1029}, "Print Priority. Supported values: HIGH, MED, LOW"},
      {&Dicom(), {1063, 1042}, "Print Medium. The client may transmit any Code String. The server accepts everything. Predefined: FILM, PAPER"},
      {&Dicom(), {1064, 1045}, "Print destination. Legal values are 'MAGAZINE' and 'PROCESSOR'."},
      {&Dicom(), {1065, 1014}, "Label of the print session. A serial number per session is appended to this string."},
      {&Dicom(), {1019}, "If enabled the print server will create CMYK data instead of RGB data when printing color images."},
      {&Dicom(), {1018}, "If enabled the server only prints in grayscale regardless whether the images are colored or not."},
      {&Dicom(), {1024}, "If enabled the server ignores unknown attributes in N-CREATE and N-SET requests."},
      {&Dicom(), {1025}, "If enabled the server ignores any magnification type sent by the print client."},
      {&Dicom(), {1026}, "If enabled the server ignores any unknown configuration information string sent by the print client."},
      {&Dicom(), {1028}, "If enabled the server ignores any annotation format ID information sent by the print client."},
      {&Dicom(), {1027}, "If enabled the server does not return the complete 'preformatted image sequence' in N-SET response messages."},
      {&Dicom(), {1067, 1017}, "Server TCP/IP listening port, e.g. 104."},
      {&Dicom(), {1301, 1302}, "The server's own Application Entity (AE) Title. The print clients call it as the AE title of the print server; 'Test server' uses it too."},
      {&Dicom(), {1303}, "If enabled the server checks the AE titles of the associations the print clients request."},
      {&Extra(), {1069, 1007}, "Description for STANDARD layout. The description only appears in the configuration file."},
      {&Extra(), {1070, 1008}, "Distance between images (image boxes), in pt, e.g. 14.17 pt = 5 mm = 0.2 inch."},
      {&Extra(), {1071, 1009}, "Width (in pt) of the trim (border) that will be printed around the images on the page"},
      {&Extra(), {1073, 1042}, "Default Page size. Only values defined in 'Paper Layout' are available."},
      {&Extra(), {1074, 1029}, "Page orientation. Legal values are PORTRAIT and LANDSCAPE."},
      {&Extra(), {1075}, "Density of the trims (borders) around the image areas. Supported values: BLACK(0), WHITE(256) or an integer number."},
      {&Extra(), {1076}, "Density of the background of the image areas on the page. Supported values: BLACK(0), WHITE(256) or an integer number"},
      {&Extra(), {1018}, "Print trim (border) around the images."},
      {&Extra(), {1019}, "Enable the page label. A line of text is printed on each page using the font 'Helvetica'."},
      {&Extra(), {1094, 1017}, "The text of the page label line."},
      {&Extra(), {1095, 1010}, "The size of the font in pt."},
      {&Extra(), {1096, 1013}, "The horizontal position of the label. The value 0 starts at the left border of the page."},
      {&Extra(), {1097, 1014}, "The vertical position of the label. The value 0 starts at the bottom of the page."},
  };
  for (const Tip& t : tips) {
    for (int id : t.ids) {
      EXPECT_EQ(t.page->Tooltip(id).toStdString(), t.text) << t.page->TemplateId() << "/" << id;
      // The control is used on the next line, so a missing one has to end the test here. The text
      // is checked twice: as the page reports it for the id, and as the widget really carries it.
      ASSERT_TRUE(t.page->Control(id));
      EXPECT_EQ(t.page->Control(id)->toolTip().toStdString(), t.text) << t.page->TemplateId() << "/" << id;
    }
  }
  // Fields without a text of their own have none.
  for (int id : {1011, 1012, 1035}) EXPECT_EQ(Extra().Tooltip(id), "") << id;
}

// Arrows carry the name of the field they change, so a screen reader does not announce them as
// nameless buttons. The two custom numbers have names of their own, because the label in front of
// them names the whole density group.
TEST_F(ValuePagesTest, ExtraFieldsAreNamedByTheirLabelsForScreenReaders) {
  Open(kPageExtra);
  const struct {
    std::vector<int> ids;  // a field and its arrows
    const char* name;
  } fields[] = {
      {{1007}, "Description:"},           {{1008, 1034}, "Image Distance (in pt):"},
      {{1009, 1032}, "Trim Width (in pt):"}, {{1042}, "Default Page Size:"},
      {{1029}, "Orientation:"},           {{1011, 1031}, "Custom border density"},
      {{1012, 1038}, "Custom empty image density"}, {{1017}, "Label Text:"},
      {{1010, 1033}, "Font Size  (pt):"}, {{1013, 1043}, "Position X (pt):"},
      {{1014, 1044}, "Position Y (pt):"},
  };
  for (const auto& f : fields) {
    for (int id : f.ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(uikit::AccessibleName(Extra(), id), f.name);
    }
  }
  // A drop-down list keeps its name when an item is selected; the item is its value.
  QAccessibleInterface* orientation = QAccessible::queryAccessibleInterface(Extra().Control(kelvaro::IDC_EXTRA_ORIENTATION));
  ASSERT_NE(orientation, nullptr);
  EXPECT_EQ(orientation->role(), QAccessible::ComboBox);
  EXPECT_EQ(orientation->text(QAccessible::Value).toStdString(), "PORTRAIT");
  // The same accessible object is asked before and after the choice: only its value may change,
  // while its name stays that of the label.
  uikit::ChooseItem(Extra(), kelvaro::IDC_EXTRA_ORIENTATION, 1);
  EXPECT_EQ(orientation->text(QAccessible::Name).toStdString(), "Orientation:");
  EXPECT_EQ(orientation->text(QAccessible::Value).toStdString(), "LANDSCAPE");
}

// Screen readers name each edit and drop-down list by the label that stands right before it in
// the template; the tab order is the order the pages are designed in.
TEST_F(ValuePagesTest, EveryFieldFollowsItsLabelAndTheTabOrderIsKept) {
  // The template id is part of each row because both pages use the same control numbers: 1007 is
  // the printer name on page 131 and the description on page 132.
  struct Field {
    int templateId;
    int id;
    const char* label;
  };
  const Field fields[] = {
      {131, 1007, "Printer Name:"}, {131, 1009, "Copies:"},      {131, 1029, "Priority:"},
      {131, 1042, "Medium:"},       {131, 1045, "Destination:"}, {131, 1014, "Label:"},
      {131, 1017, "Port:"},         {131, 1302, "Server AE Title:"},
      {132, 1007, "Description:"},  {132, 1008, "Image Distance (in pt):"}, {132, 1009, "Trim Width (in pt):"},
      {132, 1042, "Default Page Size:"}, {132, 1029, "Orientation:"},
      {132, 1011, "Border Density:"}, {132, 1012, "Empty Image Density:"},  {132, 1010, "Font Size  (pt):"},
      {132, 1017, "Label Text:"},   {132, 1013, "Position X (pt):"},         {132, 1014, "Position Y (pt):"},
  };
  for (const Field& f : fields) {
    const auto& controls = kelvaro::Template(f.templateId).controls;
    size_t i = 0;
    while (i < controls.size() && controls[i].id != f.id) ++i;
    // These two checks protect the access to the control before it. A missing id would leave i at
    // the end of the list, and an id in first place has nothing in front of it.
    ASSERT_LT(i, controls.size()) << f.id;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(controls[i - 1].kind, uikit::Kind::Static) << f.templateId << "/" << f.id;
    EXPECT_EQ(controls[i - 1].text, f.label) << f.templateId << "/" << f.id;
  }
  // Every edit, list and arrow control of the two pages follows a label somewhere before it.
  for (int templateId : {131, 132}) {
    // This is the weaker rule for all edits, lists and arrows: some label has come before them.
    // The table above demands more of its fields, namely that their own label stands directly in
    // front.
    bool seenLabel = false;
    for (const uikit::ControlTemplate& c : kelvaro::Template(templateId).controls) {
      if (c.kind == uikit::Kind::Static) seenLabel = true;
      if (c.kind == uikit::Kind::Edit || c.kind == uikit::Kind::DropDown || c.kind == uikit::Kind::UpDown) {
        EXPECT_TRUE(seenLabel) << templateId << "/" << c.id;
      }
    }
  }
  // The tab order (template order of the controls that take the focus).
  const std::pair<int, std::vector<int>> orders[] = {
      // Where they are seen: "Ignore Annotation Format" between the checks above and below it; under
      // the port "Test server", the server AE title and its check.
      {131, {1007, 1012, 1013, 1022, 1023, 1009, 1031, 1029, 1042, 1045, 1014, 1019, 1018, 1024, 1025, 1026,
             1028, 1027, 1017, 1300, 1302, 1303}},
      // The label text's row above the font size's.
      {132, {1007, 1008, 1034, 1009, 1032, 1042, 1029, 1035, 1036, 1037, 1011, 1031, 1039, 1040, 1041, 1012,
             1038, 1018, 1019, 1017, 1010, 1033, 1013, 1043, 1014, 1044}},
  };
  for (const auto& [templateId, order] : orders) {
    // Labels and group boxes take no focus and are left out. What remains, in template order, is
    // the tab order, so moving a control in the template means changing the list above.
    std::vector<int> ids;
    for (const uikit::ControlTemplate& c : kelvaro::Template(templateId).controls)
      if (c.kind != uikit::Kind::Static && c.kind != uikit::Kind::GroupBox) ids.push_back(c.id);
    EXPECT_EQ(ids, order) << templateId;
  }
}

// A page's fields bound by their settings' names: a name that is no setting, or a member of another
// type than the key's kind, is refused when the list is made; loading and storing move each kind
// between the model and the members (a switch as 1 or 0, a word as its position).
struct BoundMembers {
  // The numbers start at -5, which none of the loaded settings has, so a member that was not
  // loaded stands out.
  std::string text;
  int number = -5;
  int other = -5;
  double real = -5;
};
TEST(KeyFields, AreCheckedWhenMadeAndMoveEachKind) {
  using F = kelvaro::sKeyField<BoundMembers>;
  const std::vector<F> fields = kelvaro::KeyFields<BoundMembers>({
      {"PrinterName", 1, &BoundMembers::text},
      {"Trim", 2, &BoundMembers::number},
      {"Orientation", 3, &BoundMembers::other},
      {"ImageDistance", 4, &BoundMembers::real},
  });
  // Each bad entry gets a list of its own, so the exception can only come from that entry. They
  // cover an unknown name and each kind of mismatch, such as a whole number bound to a text or a
  // switch bound to a double.
  for (const F& bad : {F{"NoSuchKey", 1, &BoundMembers::text}, F{"Copies", 1, &BoundMembers::text},
                       F{"PrinterName", 1, &BoundMembers::number}, F{"ImageDistance", 1, &BoundMembers::number},
                       F{"Trim", 1, &BoundMembers::real}, F{"Printer", 1, &BoundMembers::number}}) {
    EXPECT_THROW(kelvaro::KeyFields<BoundMembers>({bad}), std::logic_error) << bad.Key;
  }

  sConfiguration c;
  c.PrinterName = "Ward 3";
  c.Layout.Trim = true;
  c.Layout.Orientation = 1;
  c.Layout.ImageDistance = 7.09;
  BoundMembers m;
  // Loading turns the switch into 1 and the orientation into its position 1. These are the forms
  // in which check boxes and lists hold their state, so the members can go straight to the
  // controls.
  kelvaro::LoadKeyFields(m, fields, c);
  EXPECT_EQ(m.text, "Ward 3");
  EXPECT_EQ(m.number, 1);
  EXPECT_EQ(m.other, 1);
  EXPECT_EQ(m.real, 7.09);

  m.text = "Ward 4";
  m.number = 2;  // a check box's third state is no tick
  m.other = 0;
  m.real = 0.5;
  // The expected model is a copy of the current one with just the four bound settings changed.
  // Comparing whole configurations therefore also catches a store that touches a setting outside
  // the list.
  sConfiguration expected = c;
  expected.PrinterName = "Ward 4";
  expected.Layout.Trim = false;
  expected.Layout.Orientation = 0;
  expected.Layout.ImageDistance = 0.5;
  kelvaro::StoreKeyFields(m, fields, c);
  EXPECT_EQ(c, expected) << "the bound settings, and nothing else";
}

}  // namespace
