// The dialog base: data exchange with the standard messages, command routing, OK and Cancel,
// and the modal seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "test_app.h"
#include "test_templates.h"
#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/screen_fit.h"
#include "uikit/testing.h"
#include "uikit/units.h"

using namespace uikit;

namespace {

// Operates dialogs built from templates as a user would, then compares members, control texts,
// recorded messages and handler logs. One DoDataExchange serves both directions: UpdateData(false)
// fills the controls, UpdateData(true) reads them in the same order and stops at the first field
// it refuses. ScriptedPrompts collects the message boxes, and ScriptedModals runs a queued action
// for each dialog that DoModal opens, so both are set up before the step that needs them. Small
// dialog classes log what reaches their handlers. Further tests cover leaving a field, ids the
// template lacks and a dialog taller than its screen.
class ExchangeDialog : public Dialog {
 public:
  ExchangeDialog() : Dialog(uikit_test::kExchange) {}
  // The order of these calls is the order in which fields are read, and the tests rely on it: 1005
  // comes after the text and number fields so that its member shows whether the exchange got past
  // them. `exchanges` counts the runs in either direction.
  void DoDataExchange(DataExchange& dx) override {
    ++exchanges;
    dx.TextCp1252(1001, text);
    dx.Int(1002, number);
    dx.Int(1003, bounded, 1, 1000);
    dx.Real(1004, real);
    dx.TextCp1252(1005, after);
    dx.Check(1010, check);
    // Radio takes the id of the group's first button and exchanges the index within the group. A
    // value of 2 counted from 1011 means button 1013, and -1 means that none is checked.
    dx.Radio(1011, radio);
    dx.Radio(1015, radio2);
    dx.ComboIndex(1020, orientation);
    // Exchanged by text, since a sorted list decides for itself at which index an item stands.
    dx.ComboText(1021, sortedText);
    dx.TextCp1252(1022, multi);
  }
  std::string text = "caf\xe9 \x80";  // Windows-1252: "café €"
  int number = 42;
  int bounded = 500;
  double real = 14.17;
  std::string after = "after";
  int check = 1;
  int radio = 2;
  int radio2 = -1;
  int orientation = 1;
  std::string sortedText = "b";
  // The member holds Windows line ends while the control shows plain "\n"; the exchange converts
  // in both directions.
  std::string multi = "one\r\ntwo";
  int exchanges = 0;
};

// One fixture for several suites: the aliases below only give the tests different suite names. The
// application must exist before the first widget is made.
struct Fixture : ::testing::Test {
  void SetUp() override {
    uikit_test::App();
    uikit_test::TestModule();
  }
};

using DataExchangeTest = Fixture;
using RoutingTest = Fixture;
using ModalTest = Fixture;

TEST_F(DataExchangeTest, MembersToControls) {
  ExchangeDialog d;
  d.Create();  // OnInitDialog: UpdateData(false)
  EXPECT_EQ(d.exchanges, 1);
  EXPECT_EQ(d.ControlText(1001), QString::fromUtf8("café €"));
  EXPECT_EQ(d.ControlText(1002), QStringLiteral("42"));
  EXPECT_EQ(d.ControlText(1004), QStringLiteral("14.17"));
  EXPECT_EQ(d.IsChecked(1010), 1);
  EXPECT_EQ(d.IsChecked(1011), 0);
  EXPECT_EQ(d.IsChecked(1013), 1);
  EXPECT_EQ(d.IsChecked(1015), 0);
  EXPECT_EQ(d.IsChecked(1016), 0);
  EXPECT_EQ(d.Combo(1020)->currentIndex(), 1);
  // The list is sorted without regard to case; by character codes "C" would come first. The
  // member's text "b" is therefore found at index 1.
  EXPECT_EQ(d.Combo(1021)->itemText(0), QStringLiteral("a"));
  EXPECT_EQ(d.Combo(1021)->itemText(1), QStringLiteral("b"));
  EXPECT_EQ(d.Combo(1021)->itemText(2), QStringLiteral("C"));
  EXPECT_EQ(d.Combo(1021)->currentIndex(), 1);
  EXPECT_EQ(d.ControlAs<QPlainTextEdit>(1022)->toPlainText(), QStringLiteral("one\ntwo"));
}

TEST_F(DataExchangeTest, ControlsToMembers) {
  ScriptedPrompts prompts;
  ExchangeDialog d;
  d.Create();
  d.SetControlText(1001, QString::fromUtf8("Straße €"));
  // Spaces around an integer are accepted, so this reads as -17.
  d.SetControlText(1002, QStringLiteral("  -17 "));
  d.SetControlText(1003, QStringLiteral("1000"));
  d.SetControlText(1004, QStringLiteral("1e3"));
  d.CheckButton(1010, 0);
  ClickRadio(d, 1012);
  ClickRadio(d, 1016);
  ChooseItem(d, 1020, 0);
  // Index 2 in the sorted list is "C", and that text is what the member receives.
  ChooseItem(d, 1021, 2);
  d.SetControlText(1022, QStringLiteral("x\ny"));
  ASSERT_TRUE(d.UpdateData(true));
  EXPECT_TRUE(prompts.messages.empty());
  // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
  // the "e" would become part of it.
  EXPECT_EQ(d.text, "Stra\xdf" "e \x80");
  EXPECT_EQ(d.number, -17);
  EXPECT_EQ(d.bounded, 1000);
  EXPECT_EQ(d.real, 1000.0);
  EXPECT_EQ(d.check, 0);
  EXPECT_EQ(d.radio, 1);
  EXPECT_EQ(d.radio2, 1);
  EXPECT_EQ(d.orientation, 0);
  EXPECT_EQ(d.sortedText, "C");
  EXPECT_EQ(d.multi, "x\r\ny");
}

TEST_F(DataExchangeTest, RealsAreShownWithFifteenSignificantDigits) {
  ExchangeDialog d;
  d.Create();
  // Fifteen digits hide the rounding of binary fractions: 0.1 + 0.2 is stored as about
  // 0.30000000000000004 and shown as 0.3. Longer values are rounded, so the eighteen digits of
  // 123456789012345678 end in ...346e+17, and trailing zeros are dropped, as in "5".
  struct { double v; const char* shown; } cases[] = {
      {14.17, "14.17"}, {5.0, "5"}, {0.0, "0"}, {-2.5, "-2.5"}, {1e-20, "1e-20"},
      {123456789012345678.0, "1.23456789012346e+17"}, {0.1 + 0.2, "0.3"}, {14.17 + 0.01, "14.18"},
      {10000.000000000002, "10000"}, {1.0 / 3, "0.333333333333333"}};
  for (auto& c : cases) {
    d.real = c.v;
    d.UpdateData(false);
    EXPECT_EQ(d.ControlText(1004).toStdString(), c.shown) << c.v;
  }
}

TEST_F(DataExchangeTest, NotAnIntegerStopsTheExchangeAndFocusesTheControl) {
  ScriptedPrompts prompts;
  ExchangeDialog d;
  d.Create();
  d.SetControlText(1001, QStringLiteral("new text"));
  d.SetControlText(1002, QStringLiteral("12a"));
  // A valid number in a field after the bad one: had the exchange gone on past "12a", `real` would
  // be 99 afterwards.
  d.SetControlText(1004, QStringLiteral("99"));
  d.SetControlText(1005, QStringLiteral("changed"));
  EXPECT_FALSE(d.UpdateData(true));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Please enter an integer.");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompts.messages[0].buttons, Buttons::Ok);
  // The dialog's own focusWidget is asked, as it names the child that has the focus within this
  // window even when the window is not the active one.
  EXPECT_EQ(d.focusWidget(), d.Control(1002));
  EXPECT_EQ(d.text, "new text");   // before the failure: read
  EXPECT_EQ(d.number, 42);         // the failing member keeps its value
  EXPECT_EQ(d.real, 14.17);        // after it: untouched
  EXPECT_EQ(d.after, "after");
  EXPECT_EQ(d.check, 1);
}

// A text that Windows-1252 cannot hold is refused, never stored with '?': the message names
// what does not fit, the field gets the focus, the member and those after it keep their values.
TEST_F(DataExchangeTest, TextsOutsideWindows1252AreRefused) {
  ScriptedPrompts prompts;
  ExchangeDialog d;
  d.Create();
  // The repeated omega is listed once. U+1F600 takes two UTF-16 units in a QString and must still
  // be named as one character. In the accepted text, ö, the dash and the euro sign each become a
  // single byte: F6, 96 and 80.
  const struct {
    const char* typed;    // UTF-8
    const char* stored;   // Windows-1252, nullptr: refused
    const char* refused;  // what the message names
  } cases[] = {
      {"Station \xE7\x97\x85\xE6\xA3\x9F", nullptr, "'\xE7\x97\x85' (U+75C5), '\xE6\xA3\x9F' (U+68DF)"},
      {"\xCE\xA9 \xCE\xA9", nullptr, "'\xCE\xA9' (U+03A9)"},  // each character named once
      {"x\xF0\x9F\x98\x80", nullptr, "'\xF0\x9F\x98\x80' (U+1F600)"},
      {"R\xC3\xB6ntgen \xE2\x80\x93 \xE2\x82\xAC", "R\xF6ntgen \x96 \x80", nullptr},
      {"", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    prompts.messages.clear();
    // Both members and the message list are reset for each case, so that no result can come from
    // the case before. Field 1005 is read after 1001 and shows whether the exchange went on.
    d.text = "before";
    d.after = "after";
    d.SetControlText(1001, QString::fromUtf8(c.typed));
    d.SetControlText(1005, QStringLiteral("changed"));
    const bool read = d.UpdateData(true);
    if (c.stored) {
      EXPECT_TRUE(read);
      EXPECT_EQ(d.text, c.stored);
      EXPECT_EQ(d.after, "changed");
      EXPECT_TRUE(prompts.messages.empty());
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(d.text, "before");
    EXPECT_EQ(d.after, "after");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              std::string("This text cannot be stored: the configuration file is written in Windows-1252, which "
                          "cannot hold ") + c.refused + ".\n\nPlease enter the text without these characters.");
    EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(d.focusWidget(), d.Control(1001));
  }
}

TEST_F(DataExchangeTest, IntegerReading) {
  ScriptedPrompts prompts;
  ExchangeDialog d;
  d.Create();
  // An empty or blank field is not taken as 0, a number too large for an int is refused rather
  // than cut down, and hexadecimal is not read. The messages are not cleared in the loop, so nine
  // refusals must leave exactly nine.
  for (const char* bad : {"", " ", "abc", "1.5", "1 2", "--1", "+", "99999999999", "0x10"}) {
    d.SetControlText(1002, QString::fromLatin1(bad));
    EXPECT_FALSE(d.UpdateData(true)) << bad;
  }
  EXPECT_EQ(prompts.messages.size(), 9u);
  for (auto& m : prompts.messages) EXPECT_EQ(m.text, "Please enter an integer.");
  // Accepted are a plus sign, surrounding blanks and tabs, and both ends of the int range. Leading
  // zeros do not make a number octal: "007" is 7.
  for (auto [text, value] : std::vector<std::pair<const char*, int>>{{"0", 0}, {"+7", 7}, {"\t-2147483648 ", INT_MIN}, {"2147483647", INT_MAX}, {"007", 7}}) {
    d.SetControlText(1002, QString::fromLatin1(text));
    EXPECT_TRUE(d.UpdateData(true)) << text;
    EXPECT_EQ(d.number, value);
  }
}

TEST_F(DataExchangeTest, RangeMessageHasTheBoundsFilledIn) {
  ScriptedPrompts prompts;
  ExchangeDialog d;
  d.Create();
  // One above the upper bound. The bound itself, 1000, is accepted in ControlsToMembers; the 0 and
  // 1 further down test the lower one in the same way.
  d.SetControlText(1003, QStringLiteral("1001"));
  d.SetControlText(1004, QStringLiteral("1"));
  EXPECT_FALSE(d.UpdateData(true));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Please enter an integer between 1 and 1000.");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(d.focusWidget(), d.Control(1003));
  EXPECT_EQ(d.bounded, 1001);  // read, then refused
  EXPECT_EQ(d.real, 14.17);    // after it: untouched
  d.SetControlText(1003, QStringLiteral("0"));
  EXPECT_FALSE(d.UpdateData(true));
  d.SetControlText(1003, QStringLiteral("1"));
  EXPECT_TRUE(d.UpdateData(true));
  // The "1" typed into 1004 at the start is read only now, since both earlier attempts stopped at
  // 1003.
  EXPECT_EQ(d.real, 1.0);
  // Writing out-of-range values tests nothing.
  d.bounded = 5000;
  prompts.messages.clear();
  EXPECT_TRUE(d.UpdateData(false));
  EXPECT_EQ(d.ControlText(1003), QStringLiteral("5000"));
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(DataExchangeTest, NotANumber) {
  ScriptedPrompts prompts;
  ExchangeDialog d;
  d.Create();
  // Stricter than C's strtod, which would take "nan" and "inf", and would read "1,5" and "1e" as
  // far as the 1. Here the whole text has to be a finite number with a decimal point.
  for (const char* bad : {"", "x", "1,5", "1.5.", "nan", "inf", "1e"}) {
    d.SetControlText(1004, QString::fromLatin1(bad));
    EXPECT_FALSE(d.UpdateData(true)) << bad;
    EXPECT_EQ(prompts.messages.back().text, "Please enter a number.");
    EXPECT_EQ(d.focusWidget(), d.Control(1004));
  }
  // Blanks around the number, a missing leading zero, a plus sign and a capital E are all
  // accepted.
  for (auto [text, value] : std::vector<std::pair<const char*, double>>{{"14.17", 14.17}, {" -0.5 ", -0.5}, {".25", 0.25}, {"+3", 3.0}, {"1E2", 100.0}}) {
    d.SetControlText(1004, QString::fromLatin1(text));
    EXPECT_TRUE(d.UpdateData(true)) << text;
    EXPECT_EQ(d.real, value);
  }
}

TEST_F(DataExchangeTest, RadioGroupsFollowTheTemplateGroups) {
  ExchangeDialog d;
  d.Create();
  // Two groups: 1011-1013 and 1015-1016; choosing in one leaves the other.
  ClickRadio(d, 1011);
  ClickRadio(d, 1016);
  EXPECT_EQ(d.IsChecked(1011), 1);
  EXPECT_EQ(d.IsChecked(1016), 1);
  ClickRadio(d, 1013);
  EXPECT_EQ(d.IsChecked(1011), 0);
  EXPECT_EQ(d.IsChecked(1013), 1);
  EXPECT_EQ(d.IsChecked(1016), 1);
  // The id passed in is that of the group's first button, and the answer lists the whole group in
  // template order.
  EXPECT_EQ(d.RadioGroupIds(1011), (std::vector<int>{1011, 1012, 1013}));
  EXPECT_EQ(d.RadioGroupIds(1015), (std::vector<int>{1015, 1016}));
  EXPECT_NE(d.RadioGroup(1011), d.RadioGroup(1015));
  // Writing -1 clears the whole group.
  d.radio = -1;
  d.UpdateData(false);
  EXPECT_EQ(d.IsChecked(1011) + d.IsChecked(1012) + d.IsChecked(1013), 0);
  // Reading a group with nothing checked gives -1, not 0, so "no choice" survives a round trip
  // through the controls.
  d.UpdateData(true);
  EXPECT_EQ(d.radio, -1);
  // The arguments are the first and last id of the range and the button to check. It has to work
  // on a group that was just cleared.
  d.CheckRadioButton(1011, 1013, 1012);
  EXPECT_EQ(d.IsChecked(1012), 1);
}

TEST_F(DataExchangeTest, ComboWithoutSelection) {
  ExchangeDialog d;
  // Neither an index of -1 nor a text missing from the list falls back to the first item; both
  // lists start without a selection.
  d.orientation = -1;
  d.sortedText = "nothing like it";
  d.Create();
  EXPECT_EQ(d.Combo(1020)->currentIndex(), -1);
  EXPECT_EQ(d.Combo(1021)->currentIndex(), -1);
  d.orientation = 5;
  // The member was set to 5 without being written to the control, so reading must replace it by
  // what the control has: -1 for the index and an empty string for the text.
  d.UpdateData(true);
  EXPECT_EQ(d.orientation, -1);
  EXPECT_EQ(d.sortedText, "");
}

// Registers one handler of nearly every kind, some as member functions and some as lambdas, and
// each adds a line to `log`. The tests compare these lines to see which notification arrived, from
// which control and with what value.
class RoutingDialog : public Dialog {
 public:
  RoutingDialog() : Dialog(uikit_test::kAllControls) {
    OnClicked(1021, &RoutingDialog::OnAdd);
    OnClicked(1010, [this] { log.push_back("check " + std::to_string(IsChecked(1010))); });
    OnDoubleClicked(1020, [this] { log.push_back("double 1020"); });
    OnSelectionChanged(1013, [this] { log.push_back("select 1013 " + std::to_string(Combo(1013)->currentIndex())); });
    OnSelectionChanged(1020, [this] { log.push_back("rows " + std::to_string(List(1020)->SelectedCount())); });
    OnUpDown(1022, &RoutingDialog::OnArrows);
    OnEditChanged(1001, [this] { log.push_back("edit " + ControlText(1001).toStdString()); });
    OnMenuCommand(32778, [this] { log.push_back("menu edit"); });
    OnContextMenu(&RoutingDialog::OnContext);
  }
  void OnAdd() { log.push_back("add"); }
  void OnArrows(int delta) { log.push_back("delta " + std::to_string(delta)); }
  // The id names the control the request came from, while the point is tested against list 1020
  // whatever that id is. The log line thus shows both independently.
  void OnContext(int id, const QPoint& p) {
    log.push_back("context " + std::to_string(id) + (ControlContainsScreenPoint(1020, p) ? " inside" : " outside"));
  }
  // Gets the notifications for which no handler is registered, such as a click on 1025. Returning
  // true marks one as handled; for the rest the false returned here becomes the answer of
  // Dispatch, as with menu command 32779.
  bool OnNotify(Notify what, int id, int, const QPoint&) override {
    if (what == Notify::Clicked && id == 1025) {
      log.push_back("fallback 1025");
      return true;
    }
    return false;
  }
  std::vector<std::string> log;
};

// ------------------------------------------------------------------------- leaving a field

using FieldLeaveTest = Fixture;

// The exchange dialog shown and active, with a check of its own on field 1005 that records its
// runs and answers `verdict`.
struct LeaveDialog : ExchangeDialog {
  LeaveDialog() {
    OnFieldLeft(1005, [this] {
      ++checks;
      // True lets the focus move on, false keeps it in the field.
      return verdict;
    });
    // Create runs the virtual DoDataExchange while this constructor is still at work. That is fine
    // here because ExchangeDialog is complete by then and this class does not override the
    // function.
    Create();
    activateWindow();
    // Without a window manager a window may never be reported active; the test goes on regardless.
    (void)QTest::qWaitForWindowActive(this);
  }
  int checks = 0;
  bool verdict = true;
};

const char* const kWard = "Station \xE7\x97\x85\xE6\xA3\x9F";  // "Station 病棟"

TEST_F(FieldLeaveTest, TabOutOfAWindows1252FieldRefusesWhatItCannotHold) {
  ScriptedPrompts prompts;
  LeaveDialog d;
  d.SetControlText(1001, QString::fromUtf8(kWard));
  // LeaveField answers whether the focus was allowed to go; false means that it stayed in the
  // field.
  EXPECT_FALSE(LeaveField(d, 1001));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].text.find("'\xE7\x97\x85' (U+75C5), '\xE6\xA3\x9F' (U+68DF)"), std::string::npos)
      << prompts.messages[0].text;
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(QApplication::focusWidget(), d.Control(1001));
  // Leaving a field only checks it. The member still holds its starting value, because storing is
  // left to UpdateData(true).
  EXPECT_EQ(d.text, "caf\xe9 \x80") << "nothing stored";

  // Shift+Tab is leaving too; a text that fits goes without a word.
  QTest::keyClick(d.Control(1001), Qt::Key_Backtab, Qt::ShiftModifier);
  // The text is still the refused one, so the second attempt to leave brings a second message.
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), d.Control(1001));
  // Split for the same reason as above: "d" is a hex digit and would be drawn into the escape
  // before it.
  d.SetControlText(1001, QString::fromUtf8("Station S\xC3\xBC" "d"));
  EXPECT_TRUE(LeaveField(d, 1001));
  EXPECT_EQ(prompts.messages.size(), 2u);
  // The multi-line field is checked the same way.
  d.SetControlText(1022, QString::fromUtf8(kWard));
  EXPECT_FALSE(LeaveField(d, 1022));
  EXPECT_EQ(prompts.messages.size(), 3u);
}

TEST_F(FieldLeaveTest, AFieldsOwnCheckRunsAfterTheCharactersFitAndCanKeepTheFocus) {
  ScriptedPrompts prompts;
  LeaveDialog d;
  d.SetControlText(1005, QString::fromUtf8(kWard));
  EXPECT_FALSE(LeaveField(d, 1005));
  // The character check comes first and ends the matter when it fails, so a field's own check can
  // count on text that Windows-1252 can hold.
  EXPECT_EQ(d.checks, 0) << "refused before its own check";
  EXPECT_EQ(prompts.messages.size(), 1u);

  d.SetControlText(1005, QStringLiteral("fits"));
  d.verdict = false;
  EXPECT_FALSE(LeaveField(d, 1005));
  // The check runs anew at each attempt to leave, whichever way it answers. The message count
  // below stays at 1: refusing by `verdict` shows nothing, so a check that wants to explain itself
  // must do so on its own.
  EXPECT_EQ(d.checks, 1);
  EXPECT_EQ(QApplication::focusWidget(), d.Control(1005));
  d.verdict = true;
  EXPECT_TRUE(LeaveField(d, 1005));
  EXPECT_EQ(d.checks, 2);
  EXPECT_EQ(prompts.messages.size(), 1u);
  // Fields without checks are left freely.
  d.SetControlText(1002, QStringLiteral("not a number"));
  // The text is no integer, yet the field lets go: whether a number is well formed is judged when
  // UpdateData reads it.
  EXPECT_TRUE(LeaveField(d, 1002));
}

// A click into another field leaves the field too: it is checked once the click is over. A click
// on a push button checks nothing: the button's command reads the fields (OK refuses the text
// itself, once), Cancel needs nothing.
TEST_F(FieldLeaveTest, ClicksLeaveTheFieldButPushButtonsReadItThemselves) {
  ScriptedPrompts prompts;
  LeaveDialog d;
  d.SetControlText(1001, QString::fromUtf8(kWard));
  d.Control(1001)->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(d.Control(1002), Qt::LeftButton, Qt::NoModifier, d.Control(1002)->rect().center());
  EXPECT_TRUE(prompts.messages.empty()) << "not while the click is delivered";
  // The check is put off to the event loop, so the test has to let events run, for at most two
  // seconds, until the message is there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.messages.empty(); }, 2000));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), d.Control(1001));

  d.Control(1001)->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(d.Control(kIdOk)), Qt::LeftButton);
  // Gives a check that was put off the chance to run. If the click on OK had also started one, a
  // third message would be counted below.
  QCoreApplication::processEvents();
  ASSERT_EQ(prompts.messages.size(), 2u) << "the refusal of OK's exchange only";
  EXPECT_EQ(QApplication::focusWidget(), d.Control(1001));
  EXPECT_TRUE(d.isVisible());

  d.Control(1001)->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(qobject_cast<QAbstractButton*>(d.Control(kIdCancel)), Qt::LeftButton);
  QCoreApplication::processEvents();
  // Cancel closes the dialog although the field still holds text it would refuse, and no message
  // is added.
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_FALSE(d.isVisible());
}

// The program moving the focus, or hiding the field, is no leaving.
TEST_F(FieldLeaveTest, FocusMovesOfTheProgramCheckNothing) {
  ScriptedPrompts prompts;
  LeaveDialog d;
  // The text is one that any check would refuse, so a check started by mistake would show up as a
  // message.
  d.SetControlText(1005, QString::fromUtf8(kWard));
  d.Control(1005)->setFocus(Qt::OtherFocusReason);
  d.Control(1002)->setFocus(Qt::OtherFocusReason);
  d.Control(1005)->setFocus(Qt::OtherFocusReason);
  d.Control(1005)->hide();
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(d.checks, 0);
}

TEST_F(RoutingTest, CommandsReachTheirHandlersById) {
  RoutingDialog d;
  d.Create();
  // The double click and the row selection below need rows to land on, and rows need a column.
  d.List(1020)->InsertColumn(0, "A", 50);
  d.List(1020)->AppendItem(QStringLiteral("row"));
  d.List(1020)->AppendItem(QStringLiteral("row 2"));
  EXPECT_TRUE(Press(d, 1021));
  ClickCheck(d, 1010, true);
  ChooseItem(d, 1013, 2);
  DoubleClickList(d, 1020);
  SelectRows(d, 1020, {0, 1});
  ClickUpDown(d, 1022, -1);
  ClickUpDown(d, 1022, 1);
  TypeText(d, 1001, QStringLiteral("abc"));
  // No handler is registered for 1025, so this press ends up in OnNotify.
  EXPECT_TRUE(Press(d, 1025));
  EXPECT_TRUE(d.Dispatch(Notify::MenuCommand, 32778));
  EXPECT_FALSE(d.Dispatch(Notify::MenuCommand, 32779));
  // The double click's first press selects the row it lands on.
  std::vector<std::string> expected{"add", "check 1", "select 1013 2", "rows 1", "double 1020"};
  ASSERT_GE(d.log.size(), 5u);
  // Just the first five entries are compared in order. The later ones are looked up by content,
  // since a selection or typed text may log more than one line on its way to the final state.
  EXPECT_EQ(std::vector<std::string>(d.log.begin(), d.log.begin() + 5), expected);
  auto has = [&](const std::string& s) { return std::find(d.log.begin(), d.log.end(), s) != d.log.end(); };
  EXPECT_TRUE(has("rows 2"));
  EXPECT_TRUE(has("delta -1"));
  EXPECT_TRUE(has("delta 1"));
  EXPECT_TRUE(has("edit abc"));
  EXPECT_TRUE(has("fallback 1025"));
  EXPECT_TRUE(has("menu edit"));
}

TEST_F(RoutingTest, DisabledButtonsCannotBePressed) {
  RoutingDialog d;
  d.Create();
  d.EnableControl(1021, false);
  EXPECT_FALSE(d.IsControlEnabled(1021));
  // Press reports that the button could not be used, and nothing reaches the handler.
  EXPECT_FALSE(Press(d, 1021));
  EXPECT_TRUE(d.log.empty());
}

TEST_F(RoutingTest, ContextMenuRequestsCarryTheControlAndThePoint) {
  RoutingDialog d;
  d.Create();
  RightClick(d, 1020);
  ASSERT_EQ(d.log.size(), 1u);
  EXPECT_EQ(d.log[0], "context 1020 inside");
  RightClick(d, 1050);  // the label: outside the list
  ASSERT_EQ(d.log.size(), 2u);
  EXPECT_EQ(d.log[1], "context 1050 outside");
  // From the keyboard: in a list, the point of its current row, inside the list.
  d.Control(1020)->setFocus();
  // The event is built by hand with the keyboard as its reason and sent straight to the viewport,
  // so it does not depend on a window manager or on where the mouse is.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), d.Control(1020)->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(d.ControlAs<ListView>(1020)->viewport(), &key);
  ASSERT_EQ(d.log.size(), 3u);
  EXPECT_EQ(d.log[2], "context 1020 inside");
  // Elsewhere (-1, -1), outside every control; the menu key and Shift+F10 ask as well.
  d.Control(1001)->setFocus();
  QTest::keyClick(d.focusWidget(), Qt::Key_Menu);
  QTest::keyClick(d.focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
  d.Control(1020)->setFocus();
  QTest::keyClick(d.focusWidget(), Qt::Key_Menu);
  ASSERT_EQ(d.log.size(), 6u);
  // Only the last word of the entry is compared, which leaves open which control's id is reported
  // for a request from the field.
  EXPECT_EQ(d.log[3].substr(d.log[3].rfind(' ')), " outside");
  EXPECT_EQ(d.log[4].substr(d.log[4].rfind(' ')), " outside");
  EXPECT_EQ(d.log[5], "context 1020 inside");
}

TEST_F(RoutingTest, UpDownArrowKeysWhenFocused) {
  RoutingDialog d;
  d.Create();
  // Ids belong to their template: 1022 is an up-down control here, whereas in the exchange dialog
  // it is the multi-line field.
  UpDown* u = d.Spin(1022);
  ASSERT_NE(u, nullptr);
  EXPECT_NE(u->focusPolicy(), Qt::NoFocus);
  // Up means -1 and Down means +1, the direction in which a row's index changes when it is moved
  // in a list.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(u, &up);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(u, &down);
  EXPECT_EQ(d.log, (std::vector<std::string>{"delta -1", "delta 1"}));
  // The arrow buttons themselves.
  d.log.clear();
  // The two buttons are found by their object names "up" and "down"; renaming them would make
  // findChild return null here.
  u->findChild<QToolButton*>(QStringLiteral("up"))->click();
  u->findChild<QToolButton*>(QStringLiteral("down"))->click();
  EXPECT_EQ(d.log, (std::vector<std::string>{"delta -1", "delta 1"}));
}

TEST_F(RoutingTest, ControlAccessHelpers) {
  RoutingDialog d;
  d.Create();
  // An id that is not in the dialog gives null instead of an error. ControlAs also gives null when
  // the control exists but is of another class, as with the edit field asked for as a check box.
  EXPECT_EQ(d.Control(4711), nullptr);
  EXPECT_NE(d.ControlAs<QLineEdit>(1001), nullptr);
  EXPECT_EQ(d.ControlAs<QCheckBox>(1001), nullptr);
  d.SetControlText(1021, QStringLiteral("Remove"));
  EXPECT_EQ(d.ControlText(1021), QStringLiteral("Remove"));
  EXPECT_EQ(d.ControlText(1025), QStringLiteral("Fill In Standard Values"));  // wrapped on screen only
  d.ShowControl(1021, false);
  EXPECT_FALSE(d.IsControlVisible(1021));
  d.ShowControl(1021, true);
  EXPECT_TRUE(d.IsControlVisible(1021));
  // The std::string form is read as Windows-1252, where the single byte 80 is the euro sign; the
  // Cp1252 getter returns the same byte.
  d.SetControlText(1001, std::string("\x80"));
  EXPECT_EQ(d.ControlText(1001), QString::fromUtf8("€"));
  EXPECT_EQ(d.ControlTextCp1252(1001), "\x80");
  d.AddTooltip({1050, 1001}, "Help text.");
  EXPECT_EQ(d.Tooltip(1050), QStringLiteral("Help text."));
  EXPECT_EQ(d.Control(1001)->toolTip(), QStringLiteral("Help text."));
}

TEST_F(RoutingTest, TooltipsSurviveARebuild) {
  RoutingDialog d;
  // No control exists yet, so the dialog has to keep the text by id and put it on the control at
  // every Create, including the second one, which builds new widgets.
  d.AddTooltip(1001, "Before creation.");
  d.Create();
  EXPECT_EQ(d.Control(1001)->toolTip(), QStringLiteral("Before creation."));
  d.Create();
  EXPECT_EQ(d.Control(1001)->toolTip(), QStringLiteral("Before creation."));
}

// ---------------------------------------------------------------- OK, Cancel, the seam

TEST_F(ModalTest, OkReadsTheControlsAndEndsWithOne) {
  ScriptedPrompts prompts;
  ScriptedModals modals;
  ExchangeDialog d;
  // Actions are queued before DoModal, because that call returns only once the dialog has ended.
  // Each action gets the open dialog and plays the user in it.
  modals.actions.push_back([](QDialog& dlg) {
    TypeText(dlg, 1002, QStringLiteral("7"));
    Press(dlg, kIdOk);
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_EQ(d.number, 7);
  // Opened dialogs are recorded by their template id, written as text.
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"901"}));
  EXPECT_EQ(modals.unscripted, 0);
  EXPECT_EQ(modals.leftOpen, 0);
}

TEST_F(ModalTest, OkWithABadValueKeepsTheDialogOpen) {
  ScriptedPrompts prompts;
  ScriptedModals modals;
  ExchangeDialog d;
  bool stillOpen = false;
  modals.actions.push_back([&](QDialog& dlg) {
    TypeText(dlg, 1003, QStringLiteral("0"));
    Press(dlg, kIdOk);
    // Noted inside the action, since the dialog is closed in any case by the time DoModal returns.
    stillOpen = dlg.isVisible();
    TypeText(dlg, 1003, QStringLiteral("3"));
    PressEnter(dlg);  // the default button
  });
  EXPECT_EQ(d.DoModal(), kIdOk);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Please enter an integer between 1 and 1000.");
  EXPECT_EQ(d.bounded, 3);
}

TEST_F(ModalTest, CancelEscapeAndCloseEndWithTwoWithoutReading) {
  ScriptedModals modals;
  ExchangeDialog d;
  modals.actions.push_back([](QDialog& dlg) {
    TypeText(dlg, 1002, QStringLiteral("8"));
    Press(dlg, kIdCancel);
  });
  modals.actions.push_back([](QDialog& dlg) {
    TypeText(dlg, 1002, QStringLiteral("9"));
    PressEscape(dlg);
  });
  modals.actions.push_back([](QDialog& dlg) { dlg.close(); });
  // The same object runs three times, and each run takes the next action: the button, Escape, then
  // closing the window. The 8 and 9 typed on the way must not reach `number`.
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(d.number, 42);
  EXPECT_EQ(modals.leftOpen, 0);
}

// Holds the dialog open by not passing OnCancel on to the base class, which is what ends the run.
// `asked` counts every request, refused or not.
class CancelRefusingDialog : public Dialog {
 public:
  CancelRefusingDialog() : Dialog(uikit_test::kExchange) {}
  void OnCancel() override {
    ++asked;
    if (allow) Dialog::OnCancel();
  }
  int asked = 0;
  bool allow = false;
};

TEST_F(ModalTest, EscapeGoesThroughOnCancel) {
  ScriptedModals modals;
  CancelRefusingDialog d;
  bool open = false;
  modals.actions.push_back([&](QDialog& dlg) {
    // Escape and the window's close are both refused, so the dialog is still visible afterwards.
    // Once `allow` is set, the second Escape ends it, which makes three requests in all.
    PressEscape(dlg);
    dlg.close();
    open = dlg.isVisible();
    d.allow = true;
    PressEscape(dlg);
  });
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_TRUE(open);
  EXPECT_EQ(d.asked, 3);
}

TEST_F(ModalTest, UnscriptedAndLeftOpenDialogsEndWithCancel) {
  ScriptedModals modals;
  ExchangeDialog d;
  // With no action queued the run ends by itself with Cancel, so a forgotten script is counted
  // instead of leaving the test waiting.
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(modals.unscripted, 1);
  // This action returns without ending the dialog. The seam then cancels it and counts it as left
  // open, not as unscripted.
  modals.actions.push_back([](QDialog&) {});
  EXPECT_EQ(d.DoModal(), kIdCancel);
  EXPECT_EQ(modals.leftOpen, 1);
}

// Runs a second modal dialog from inside a button's handler and keeps its result and number,
// because the inner dialog is gone when the handler returns.
class OuterDialog : public Dialog {
 public:
  OuterDialog() : Dialog(uikit_test::kAllControls) {
    OnClicked(1021, [this] {
      ExchangeDialog inner;
      innerResult = inner.DoModal();
      innerNumber = inner.number;
    });
  }
  int innerResult = 0;
  int innerNumber = 0;
};

TEST_F(ModalTest, NestedDialogsTakeTheNextActions) {
  ScriptedModals modals;
  OuterDialog outer;
  // An action is taken when a dialog opens. The first is still inside its Press of 1021 when the
  // inner dialog takes the second; only after that one has ended with OK does the first go on and
  // close the outer dialog.
  modals.actions.push_back([](QDialog& dlg) {
    Press(dlg, 1021);  // opens the inner dialog, which takes the next action
    Press(dlg, kIdOk);
  });
  modals.actions.push_back([](QDialog& dlg) {
    TypeText(dlg, 1002, QStringLiteral("5"));
    Press(dlg, kIdOk);
  });
  EXPECT_EQ(outer.DoModal(), kIdOk);
  EXPECT_EQ(outer.innerResult, kIdOk);
  EXPECT_EQ(outer.innerNumber, 5);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"900", "901"}));
}

TEST_F(ModalTest, EachRunBuildsTheControlsAfresh) {
  ScriptedModals modals;
  ExchangeDialog d;
  modals.actions.push_back([](QDialog& dlg) {
    // The seam passes a plain QDialog, so the cast is needed to reach the toolkit's own functions.
    // The control disabled here must be enabled in the next run, because DoModal builds the
    // controls again.
    auto& x = static_cast<Dialog&>(dlg);
    x.EnableControl(1001, false);
    Press(dlg, kIdCancel);
  });
  modals.actions.push_back([](QDialog& dlg) {
    EXPECT_TRUE(static_cast<Dialog&>(dlg).IsControlEnabled(1001));
    Press(dlg, kIdCancel);
  });
  d.DoModal();
  d.DoModal();
  EXPECT_EQ(modals.opened.size(), 2u);
}

}  // namespace

namespace {

// OnOK only logs and does not call the base class, so the dialog stays as it is and several keys
// can be tried one after another.
class EnterDialog : public Dialog {
 public:
  explicit EnterDialog(const DialogTemplate& t) : Dialog(t) {
    OnClicked(1001, [this] { log.push_back("1001"); });
  }
  void OnOK() override { log.push_back("ok"); }
  std::vector<std::string> log;
};

TEST_F(ModalTest, EnterWithoutADefaultButtonSendsOk) {
  DialogTemplate t{995, "No default", 150, 60};
  // An ordinary push button on purpose. Qt by itself tends to make such a button in a dialog the
  // default one, and Enter in the edit field would then press Add instead of sending OK.
  t.controls = {Edit(1007, 5, 5, 60, 12), PushButton(1001, "Add", 5, 25, 50, 14)};
  EnterDialog d(t);
  d.Create();
  d.Control(1007)->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(d.Control(1007), &enter);
  EXPECT_EQ(d.log, (std::vector<std::string>{"ok"}));
  EXPECT_FALSE(d.ControlAs<QPushButton>(1001)->isDefault());
  // Enter on a focused button presses that button.
  d.Control(1001)->setFocus();
  QKeyEvent enter2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(d.Control(1001), &enter2);
  EXPECT_EQ(d.log, (std::vector<std::string>{"ok", "1001"}));
}

}  // namespace

namespace {

TEST_F(RoutingTest, ManualCheckBoxesReportClicksButKeepTheirState) {
  DialogTemplate t{996, "Manual", 150, 60};
  ControlTemplate manual = CheckBox(1010, "Manual", 5, 5, 60, 10);
  // Without kAuto a click is only reported, and the program has to change the mark itself with
  // CheckButton. The box 1012 keeps the style and is there for contrast: it toggles when pressed,
  // and having no handler it adds nothing to `clicks`.
  manual.styles &= ~kAuto;
  ControlTemplate radio = Radio(1011, "Manual radio", 5, 20, 60, 10, kGroup);
  radio.styles &= ~kAuto;
  t.controls = {manual, radio, CheckBox(1012, "Auto", 5, 35, 60, 10)};
  Dialog d(t);
  int clicks = 0;
  d.OnClicked(1010, [&] { ++clicks; });
  d.OnClicked(1011, [&] { ++clicks; });
  d.Create();
  Press(d, 1010);
  Press(d, 1011);
  Press(d, 1012);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(d.IsChecked(1010), 0);
  EXPECT_EQ(d.IsChecked(1011), 0);
  EXPECT_EQ(d.IsChecked(1012), 1);
  d.CheckButton(1010, 1);
  EXPECT_EQ(d.IsChecked(1010), 1);
}

}  // namespace

namespace {

// Exchanges two ids that have no control before one that has. A skipped id must leave its member
// alone and must not end the exchange, so `after` is still read.
class MissingControlDialog : public Dialog {
 public:
  MissingControlDialog() : Dialog(uikit_test::kExchange) {}
  void DoDataExchange(DataExchange& dx) override {
    dx.TextCp1252(4711, text);
    dx.Int(4712, number);
    dx.Int(1002, after);
  }
  std::string text = "kept";
  int number = 3;
  int after = 0;
};

TEST_F(DataExchangeTest, AnIdWithoutAControlIsSkipped) {
  ScriptedPrompts prompts;
  MissingControlDialog d;
  d.Create();
  d.SetControlText(1002, QStringLiteral("9"));
  EXPECT_TRUE(d.UpdateData(true));
  EXPECT_EQ(d.text, "kept");
  EXPECT_EQ(d.number, 3);
  EXPECT_EQ(d.after, 9);
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace

namespace {

// A class that exchanges and handles ids its template lacks: 1099 and 1098 are not in it, and
// neither is 1097, which only gets a tooltip; the menu command and OK are no controls.
class MismatchedDialog : public Dialog {
 public:
  MismatchedDialog() : Dialog(uikit_test::kExchange) {
    OnClicked(1010, [] {});
    OnClicked(1098, [] {});
    OnMenuCommand(32771, [] {});
    OnClicked(kIdOk, [] {});
  }
  void DoDataExchange(DataExchange& dx) override {
    dx.Int(1002, number, 1, 10);  // out of its range: the audit shows no message
    // Exchanged only while reading, so the audit has to go through the reading direction too in
    // order to find 1099.
    if (dx.Saving()) dx.Check(1099, state);
  }
  bool OnInitDialog() override {
    // The tooltip is added while the dialog is being built, so the audit cannot know of 1097
    // before Create has run. This is why it names two ids first and three later.
    AddTooltip(1097, "no such control");
    return Dialog::OnInitDialog();
  }
  int number = 500;
  int state = 0;
};

TEST_F(DataExchangeTest, IdsTheTemplateLacksAreFoundBeforeAndAfterTheWindowIsBuilt) {
  ScriptedPrompts prompts;
  MismatchedDialog d;
  EXPECT_EQ(d.UnknownControlIds(), (std::vector<std::string>{
                                       "dialog 901: exchanges control 1099, which its template lacks",
                                       "dialog 901: handles control 1098, which its template lacks"}));
  EXPECT_EQ(d.number, 500) << "the audit changes no member";
  d.Create();
  EXPECT_EQ(d.UnknownControlIds().size(), 3u);
  EXPECT_EQ(d.UnknownControlIds().back(), "dialog 901: gives a tooltip to control 1097, which its template lacks");
  EXPECT_TRUE(prompts.messages.empty());

  // At run time the exchange skips the control and records it.
  ClearControlIdMismatches();
  // The 5 lies within 1 to 10. With the starting value of 500 the exchange would stop at 1002 and
  // never come to 1099.
  d.SetControlText(1002, QStringLiteral("5"));
  EXPECT_TRUE(d.UpdateData(true));
  EXPECT_EQ(ControlIdMismatches(),
            (std::vector<std::string>{"dialog 901: exchanges control 1099, which its template lacks"}));
  // The records are kept outside the dialog object, so they are cleared again for whatever runs
  // next.
  ClearControlIdMismatches();
  EXPECT_TRUE(ControlIdMismatches().empty());
}

}  // namespace

namespace {

// A list entered with Tab selects its first row; Enter on a row is its double click (the window's
// Edit), not the default button; without rows Enter goes on to the default button.
TEST_F(RoutingTest, EnterInAListActsOnItsRow) {
  RoutingDialog d;
  d.Create();
  QApplication::setActiveWindow(&d);
  ListView* list = d.List(1020);
  list->InsertColumn(0, "A", 50);
  list->AppendItem(QStringLiteral("row"));
  list->AppendItem(QStringLiteral("row 2"));
  // The reason matters: it is entering by Tab that selects the first row.
  list->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(list->SelectedRows(), (std::vector<int>{0}));
  d.log.clear();
  // Down moves from row 0 to row 1 and logs that selection as well, which is why only the last
  // entry is compared after Enter.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_FALSE(d.log.empty());
  EXPECT_EQ(d.log.back(), "double 1020");
  EXPECT_EQ(list->SelectedRows(), (std::vector<int>{1}));
  EXPECT_TRUE(d.isVisible()) << "Enter did not end the dialog";
  // Without rows Enter goes on to the default button.
  list->DeleteAllItems();
  d.log.clear();
  QTest::keyClick(list, Qt::Key_Return);
  // No double click is logged, and the dialog is gone because the default button ended it.
  EXPECT_TRUE(d.log.empty());
  EXPECT_FALSE(d.isVisible());
}

}  // namespace

// ---------------------------------------------------------------- A window taller than its screen

namespace {

// A dialog taller than the screen scrolls what it holds within the screen's free area, Tab brings
// each control into view (the buttons at its foot too), and it does so again when it is opened
// once more (its controls built anew); one that fits keeps its size and scrolls nothing.
TEST(ScreenFitTest, ADialogTallerThanTheScreenScrollsAndTabBringsEveryControlIntoView) {
  uikit_test::App();
  ScriptedPrompts prompts;
  ScriptedModals modals;
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const int tall = available.height();  // dialog units: over 1.5 times the screen in pixels
  DialogTemplate t(989, "Tall", 160, tall);
  // The controls are spread over the top, the middle and the foot, so that no single scroll
  // position can show them all.
  t.controls = {Static(kNoId, "&Name:", 5, 5, 40, 8), Edit(1001, 50, 5, 60, 12),
                CheckBox(1002, "Gray", 5, tall / 2, 50, 10),
                DefPushButton(kIdOk, "OK", 50, tall - 20, 50, 14), PushButton(kIdCancel, "Cancel", 105, tall - 20, 50, 14)};
  struct OpensInGray : Dialog {
    using Dialog::Dialog;
    // Puts the focus on the check box in the middle and returns false, since it has chosen the
    // focus itself. The test then sees whether that choice outlasts the move into the scroll area.
    bool OnInitDialog() override {
      Dialog::OnInitDialog();
      Control(1002)->setFocus();
      return false;
    }
  } d(t);
  const QSize natural = DuSize(t.w, t.h);
  // The rest proves nothing unless the dialog is really too tall, so the test stops here if this
  // screen and font make it fit.
  ASSERT_GT(natural.height(), available.height());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    modals.actions.push_back([&](QDialog& dlg) {
      EXPECT_TRUE(ScrollsOnScreen(dlg));
      // The control the dialog opened in keeps the focus when it moves into the scroll area.
      EXPECT_EQ(dlg.focusWidget(), FindControl(dlg, 1002));
      // The frame is measured, title bar included, because the whole window has to fit into the
      // free area and not just its contents.
      EXPECT_LE(dlg.frameGeometry().height(), available.height());
      EXPECT_TRUE(available.contains(dlg.frameGeometry()));
      dlg.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
      for (int id : {1001, 1002, static_cast<int>(kIdOk), static_cast<int>(kIdCancel)}) {
        QWidget* c = FindControl(dlg, id);
        ASSERT_NE(c, nullptr) << id;
        // Given as a Tab focus, which is what makes the area scroll; the events are then processed
        // so that the new position has taken effect before it is measured.
        c->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(c->isVisible()) << id;
        // isVisible stays true for a control that is merely scrolled away, so its rectangle is
        // mapped into the dialog and must lie wholly within it.
        const QRect seen(c->mapTo(&dlg, QPoint(0, 0)), c->size());
        EXPECT_TRUE(dlg.rect().contains(seen)) << id << " lies out of view";
      }
      TypeText(dlg, 1001, QStringLiteral("x"));
      Press(dlg, kIdOk);
    });
    EXPECT_EQ(d.DoModal(), kIdOk);
  }

  DialogTemplate s(988, "Small", 100, 40);
  s.controls = {DefPushButton(kIdOk, "OK", 25, 20, 50, 14)};
  Dialog small(s);
  modals.actions.push_back([&](QDialog& dlg) {
    // The counterpart: a dialog that fits gets no scroll area and has exactly the size its
    // template asks for.
    EXPECT_FALSE(ScrollsOnScreen(dlg));
    EXPECT_EQ(dlg.size(), DuSize(s.w, s.h));
    Press(dlg, kIdOk);
  });
  EXPECT_EQ(small.DoModal(), kIdOk);
}

}  // namespace
