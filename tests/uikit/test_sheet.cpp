// Property sheets and pages: creation on first activation, leaving, OK, Cancel, wizard mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "test_app.h"
#include "test_templates.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/sheet.h"
#include "uikit/testing.h"

using namespace uikit;

namespace {

// Every LogPage appends "name.event" here, so one list shows the order of calls across all pages
// of a sheet. ModuleReady empties it for each test, and tests clear it again just before the step
// they examine.
std::vector<std::string> journal;

// A page that writes each hook to the journal first and then answers from its public fields.
// Because the entry comes before the decision, a refused call leaves a trace as well. Tests change
// the fields to make a page refuse, or to steer a wizard.
class LogPage : public PropertyPage {
 public:
  LogPage(int templateId, std::string name, int edit) : PropertyPage(templateId), name_(std::move(name)), edit_(edit) {}
  bool OnInitDialog() override {
    journal.push_back(name_ + ".init");
    return PropertyPage::OnInitDialog();
  }
  // One function serves both directions, control to value and value to control, so exchanges
  // counts reads and writes together.
  void DoDataExchange(DataExchange& dx) override {
    ++exchanges;
    dx.Int(edit_, value);
  }
  bool OnSetActive() override {
    journal.push_back(name_ + ".setactive");
    return PropertyPage::OnSetActive();
  }
  bool OnKillActive() override {
    journal.push_back(name_ + ".killactive");
    // Returns before the base class, whose OnKillActive() reads the controls. A refused leave
    // therefore does not touch value.
    if (!allowLeave) return false;
    return PropertyPage::OnKillActive();
  }
  bool OnApply() override {
    journal.push_back(name_ + ".apply");
    return allowApply;
  }
  bool OnQueryCancel() override {
    journal.push_back(name_ + ".querycancel");
    return allowCancel;
  }
  void OnReset() override { journal.push_back(name_ + ".reset"); }
  // The result steers the wizard: 0 goes on to the following page, -1 stays, and a template id
  // jumps to that page.
  int OnWizardNext() override {
    journal.push_back(name_ + ".next");
    return next;
  }
  int OnWizardBack() override {
    journal.push_back(name_ + ".back");
    return back;
  }
  bool OnWizardFinish() override {
    journal.push_back(name_ + ".finish");
    return allowFinish;
  }
  std::string name_;
  // Id of the edit control that is exchanged with value.
  int edit_;
  int value = 1;
  int exchanges = 0;
  // All hooks agree by default; a test clears the one it wants refused.
  bool allowLeave = true, allowApply = true, allowCancel = true, allowFinish = true;
  int next = 0, back = 0;
};

// Registers the test module before the pages (members) are made.
struct ModuleReady {
  ModuleReady() {
    uikit_test::App();
    uikit_test::TestModule();
    // The journal is global and would otherwise still hold entries from the previous test.
    journal.clear();
  }
};

// ModuleReady is the first base, so its constructor runs before the LogPage members are made;
// SetUp() would come too late for them. The pages belong to the fixture and outlive a sheet that
// is local to a test body.
struct SheetTest : ModuleReady, ::testing::Test {
  LogPage a{uikit_test::kPageA, "A", 1007};
  LogPage b{uikit_test::kPageB, "B", 1008};
  LogPage c{uikit_test::kPageC, "C", 1009};
};

TEST_F(SheetTest, OnlyTheStartPageIsCreatedAtFirst) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.Create();
  // The start page is initialised before it is activated, and page B leaves no entry at all.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.init", "A.setactive"}));
  EXPECT_TRUE(a.IsCreated());
  EXPECT_FALSE(b.IsCreated());
  // A page that has not been created has no controls to find, although its tab and caption are
  // already there.
  EXPECT_EQ(b.Control(1008), nullptr);
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  EXPECT_EQ(sheet.TabBar()->count(), 2);
  EXPECT_EQ(sheet.TabBar()->tabText(1), QStringLiteral("Beta"));
  EXPECT_EQ(a.objectName(), QStringLiteral("910"));
  EXPECT_EQ(sheet.objectName(), QStringLiteral("Sheet"));
  EXPECT_EQ(a.Sheet(), &sheet);
  journal.clear();
  EXPECT_TRUE(sheet.SetActivePage(1));
  // The old page is left before the new one is created, so a refused leave costs nothing.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.killactive", "B.init", "B.setactive"}));
  EXPECT_TRUE(b.IsCreated());
  EXPECT_EQ(sheet.ActivePage(), &b);
  EXPECT_EQ(sheet.TabBar()->currentIndex(), 1);
}

TEST_F(SheetTest, PagesAreNamedForScreenReadersByTheirTabCaption) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.Create();
  EXPECT_EQ(uikit::AccessibleName(&a), "Alpha");
  // B has never been activated; its caption still reaches both the tab and the accessible name.
  b.SetCaption(QStringLiteral("Second"));
  EXPECT_EQ(sheet.TabBar()->tabText(1), QStringLiteral("Second"));
  EXPECT_EQ(uikit::AccessibleName(&b), "Second");
}

TEST_F(SheetTest, StartPageCanBeAnyPage) {
  // The third argument is the index of the start page. It is given before any page exists and
  // takes effect in Create(), after the pages have been added.
  PropertySheet sheet(QStringLiteral("Sheet"), nullptr, 1);
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.Create();
  EXPECT_EQ(journal, (std::vector<std::string>{"B.init", "B.setactive"}));
  EXPECT_EQ(sheet.ActiveIndex(), 1);
}

// The counter goes 1, 2, 3: the exchange at initialisation, the read on leaving, the write on
// coming back. The first activation adds none of its own, since OnInitDialog() has just filled the
// controls.
TEST_F(SheetTest, DataIsExchangedOnEveryActivationButTheFirst) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.Create();
  EXPECT_EQ(a.exchanges, 1);  // OnInitDialog
  sheet.SetActivePage(1);     // A leaves: read
  EXPECT_EQ(a.exchanges, 2);
  // Changed only after A was left, because leaving reads the control and would overwrite the 77.
  a.value = 77;
  sheet.SetActivePage(0);     // A again: written
  EXPECT_EQ(a.exchanges, 3);
  EXPECT_EQ(a.ControlText(1007), QStringLiteral("77"));
}

TEST_F(SheetTest, AnAbsentIndexDoesNothing) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  journal.clear();
  EXPECT_FALSE(sheet.SetActivePage(1));
  EXPECT_FALSE(sheet.SetActivePage(-1));
  EXPECT_FALSE(sheet.SetActivePage(nullptr));
  // An index past the end, a negative one and a null page are all turned down before the current
  // page is asked to leave.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(sheet.ActiveIndex(), 0);
}

TEST_F(SheetTest, ALeaveCanBeRefused) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.Create();
  a.allowLeave = false;
  journal.clear();
  EXPECT_FALSE(sheet.SetActivePage(1));
  EXPECT_EQ(journal, (std::vector<std::string>{"A.killactive"}));
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  // The refusal comes before the target page is created.
  EXPECT_FALSE(b.IsCreated());
  // A tab click is undone as well.
  sheet.TabBar()->setCurrentIndex(1);
  // The tab bar has already moved by itself when the sheet hears of the click, so on a refusal the
  // sheet must move it back to keep it in step with ActiveIndex().
  EXPECT_EQ(sheet.TabBar()->currentIndex(), 0);
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  a.allowLeave = true;
  sheet.TabBar()->setCurrentIndex(1);
  EXPECT_EQ(sheet.ActiveIndex(), 1);
  EXPECT_EQ(sheet.TabBar()->currentIndex(), 1);
}

TEST_F(SheetTest, ABadValueKeepsThePageWithTheStandardMessage) {
  // Takes the error message, which would otherwise go to whatever prompts are current.
  ScriptedPrompts prompts;
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.Create();
  // Leaving the page reads the edit as an integer. "x" fails, the message names the field on its
  // second line, and the page stays.
  a.SetControlText(1007, QStringLiteral("x"));
  EXPECT_FALSE(sheet.SetActivePage(1));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Please enter an integer.\nField: Value");
  // OK has to leave the current page first, so it fails on the same bad value.
  EXPECT_FALSE(sheet.PressOk());
  EXPECT_FALSE(sheet.IsEnded());
  EXPECT_TRUE(sheet.PressCancel());  // Cancel does not leave the page
}

// The current index is not a shortcut: the page is left and activated again, which exchanges its
// data, but it is not initialised a second time.
TEST_F(SheetTest, ActivatingTheCurrentPageLeavesAndActivatesItAgain) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  journal.clear();
  EXPECT_TRUE(sheet.SetActivePage(0));
  EXPECT_EQ(journal, (std::vector<std::string>{"A.killactive", "A.setactive"}));
}

TEST_F(SheetTest, OkLeavesThenAppliesEveryShownPageInOrder) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.AddPage(&c);
  sheet.Create();
  // Jumps from A to C, so B is never created.
  sheet.SetActivePage(2);
  journal.clear();
  EXPECT_TRUE(sheet.PressOk());
  // The current page is left once, then the created pages are applied in the order they were
  // added. B has no entry because it was never shown.
  EXPECT_EQ(journal, (std::vector<std::string>{"C.killactive", "A.apply", "C.apply"}));
  EXPECT_TRUE(sheet.IsEnded());
  EXPECT_EQ(sheet.result(), kIdOk);
}

TEST_F(SheetTest, OkStopsAtTheFirstRefusal) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.AddPage(&c);
  sheet.Create();
  // Visits every page, so that all three would take part in OK.
  sheet.SetActivePage(1);
  sheet.SetActivePage(2);
  b.allowApply = false;
  journal.clear();
  EXPECT_FALSE(sheet.PressOk());
  // B's refusal keeps C from being applied, but A has been applied by then and is not taken back.
  // The sheet stays open on C.
  EXPECT_EQ(journal, (std::vector<std::string>{"C.killactive", "A.apply", "B.apply"}));
  EXPECT_FALSE(sheet.IsEnded());
  EXPECT_EQ(sheet.ActiveIndex(), 2);
}

TEST_F(SheetTest, OkDoesNothingWhenTheCurrentPageCannotBeLeft) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  a.allowLeave = false;
  journal.clear();
  // Press() tells whether the button could be pressed, not whether the sheet closed; PressOk()
  // returns the outcome.
  EXPECT_TRUE(Press(sheet, kIdOk));
  EXPECT_FALSE(sheet.IsEnded());
  EXPECT_EQ(journal, (std::vector<std::string>{"A.killactive"}));
}

TEST_F(SheetTest, CancelAsksTheCurrentPage) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.AddPage(&c);
  sheet.Create();
  sheet.SetActivePage(1);
  b.allowCancel = false;
  journal.clear();
  EXPECT_TRUE(Press(sheet, kIdCancel));
  // Only the current page is asked, and no page is reset while it refuses.
  EXPECT_EQ(journal, (std::vector<std::string>{"B.querycancel"}));
  EXPECT_FALSE(sheet.IsEnded());
  // Escape and closing the window take the same path as the Cancel button, so each adds one more
  // question to B.
  PressEscape(sheet);
  sheet.close();
  EXPECT_EQ(journal, (std::vector<std::string>{"B.querycancel", "B.querycancel", "B.querycancel"}));
  EXPECT_FALSE(sheet.IsEnded());
  b.allowCancel = true;
  journal.clear();
  PressEscape(sheet);
  // Once B agrees, the created pages are reset in page order. C was never shown and is left out.
  EXPECT_EQ(journal, (std::vector<std::string>{"B.querycancel", "A.reset", "B.reset"}));
  EXPECT_TRUE(sheet.IsEnded());
  EXPECT_EQ(sheet.result(), kIdCancel);
}

TEST_F(SheetTest, EscapeInAPageControlGoesToTheSheet) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  a.Control(1007)->setFocus();
  journal.clear();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent to the edit itself, so the key must travel from the control through the page to the
  // sheet. sendEvent() delivers at once, without an event loop.
  QApplication::sendEvent(a.Control(1007), &esc);
  EXPECT_EQ(journal, (std::vector<std::string>{"A.querycancel", "A.reset"}));
  EXPECT_TRUE(sheet.IsEnded());
}

TEST_F(SheetTest, EnterInAPageEditPressesOk) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  journal.clear();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(a.Control(1007), &enter);
  // Enter in the edit runs the whole OK sequence: leave, apply, close.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.killactive", "A.apply"}));
  EXPECT_TRUE(sheet.IsEnded());
}

TEST_F(SheetTest, PagesCanBeAddedWhileRunning) {
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  sheet.AddPage(&b);
  sheet.AddPage(&c);
  // Adding a page that is already in the sheet changes neither the page count nor the tabs.
  sheet.AddPage(&c);  // twice: ignored
  EXPECT_EQ(sheet.PageCount(), 3);
  EXPECT_EQ(sheet.TabBar()->count(), 3);
  EXPECT_FALSE(b.IsCreated());
  EXPECT_TRUE(sheet.SetActivePage(2));
  EXPECT_TRUE(c.IsCreated());
  // Going straight to index 2 does not create the page in between.
  EXPECT_FALSE(b.IsCreated());
  EXPECT_EQ(sheet.TabBar()->currentIndex(), 2);
}

TEST_F(SheetTest, ButtonTextsCanBeChanged) {
  PropertySheet sheet(QStringLiteral("Sample Sheet"));
  sheet.AddPage(&a);
  sheet.Create();
  sheet.SetButtonText(kIdOk, QStringLiteral("Save and Exit"));
  // The text can be given as a QString or as a std::string.
  sheet.SetButtonText(kIdCancel, std::string("Exit"));
  EXPECT_EQ(sheet.Button(kIdOk)->text(), QStringLiteral("Save and Exit"));
  EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(sheet, kIdCancel))->text(), QStringLiteral("Exit"));
  // The object name comes from the button's id and stays the same when the text changes.
  EXPECT_EQ(sheet.Button(kIdOk)->objectName(), QStringLiteral("1"));
  // The Next button exists in wizard mode only, so the lookup gives null here.
  EXPECT_EQ(sheet.Button(kIdNext), nullptr);
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Sample Sheet"));
  // FindControl reaches the current page's controls through the sheet.
  EXPECT_EQ(FindControl(sheet, 1007), a.Control(1007));
}

TEST_F(SheetTest, DoModalGoesThroughTheSeam) {
  ScriptedModals modals;
  PropertySheet sheet(QStringLiteral("Sheet"));
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  // ScriptedModals runs the queued action on the dialog in place of a blocking modal loop, so the
  // action must be queued before DoModal() and has to end the dialog itself.
  modals.actions.push_back([](QDialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    s.SetActivePage(1);
    // Typing changes the control only. Pressing OK leaves page B, which reads 12 into b.value.
    TypeText(d, 1008, QStringLiteral("12"));
    Press(d, kIdOk);
  });
  EXPECT_EQ(sheet.DoModal(), kIdOk);
  EXPECT_EQ(b.value, 12);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"Sheet"}));
}

// Holds its pages as members. They are constructed before the constructor body adds them and
// destroyed before the PropertySheet base, so here the pages go away first while the sheet still
// knows them.
class OwningSheet : public PropertySheet {
 public:
  OwningSheet() : PropertySheet(QStringLiteral("Owning")) {
    AddPage(&first);
    AddPage(&second);
  }
  LogPage first{uikit_test::kPageA, "first", 1007};
  LogPage second{uikit_test::kPageB, "second", 1008};
};

// Covers both orders of destruction: pages before the sheet in the first block, the sheet before
// its pages in the second.
TEST_F(SheetTest, PagesOwnedByValueBySheetSubclassAreDestroyedCleanly) {
  {
    OwningSheet sheet;
    sheet.Create();
    sheet.SetActivePage(1);
  }
  {
    auto sheet = std::make_unique<PropertySheet>(QStringLiteral("Sheet"));
    sheet->AddPage(&a);
    sheet->AddPage(&b);
    sheet->Create();
    sheet->SetActivePage(1);
    sheet.reset();  // the sheet goes first: its pages remain usable objects
    EXPECT_EQ(a.Sheet(), nullptr);
    // A Qt parent deletes its children. These pages are fixture members and not heap objects, so
    // the sheet must release them before it goes.
    EXPECT_EQ(a.parent(), nullptr);
  }
  // The first page was activated once, at Create(); moving to the second page did not activate it
  // again.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "first.setactive"), 1);
}

// ---------------------------------------------------------------- wizard mode

struct WizardTest : SheetTest {
  LogPage w1{uikit_test::kWizard1, "W1", 1007};
  LogPage w2{uikit_test::kWizard2, "W2", 1007};
  LogPage w3{uikit_test::kWizard3, "W3", 1007};
  // Declared after the pages, so it is destroyed before them.
  PropertySheet sheet{QStringLiteral("Test Wizard")};
  // Wizard mode is chosen before Create(), which then builds Back, Next and Finish in place of the
  // tabs and OK.
  void Start() {
    sheet.AddPage(&w1);
    sheet.AddPage(&w2);
    sheet.AddPage(&w3);
    sheet.SetWizardMode();
    sheet.Create();
  }
};

TEST_F(WizardTest, ButtonsAndNoTabs) {
  Start();
  EXPECT_TRUE(sheet.IsWizard());
  EXPECT_EQ(sheet.TabBar(), nullptr);
  EXPECT_EQ(sheet.Button(kIdOk), nullptr);
  ASSERT_NE(sheet.Button(kIdBack), nullptr);
  ASSERT_NE(sheet.Button(kIdNext), nullptr);
  ASSERT_NE(sheet.Button(kIdFinish), nullptr);
  ASSERT_NE(sheet.Button(kIdCancel), nullptr);
  // With Next alone, Back stays in place but is disabled, and Finish is hidden.
  sheet.SetWizardButtons(kWizNext);
  EXPECT_FALSE(sheet.Button(kIdBack)->isEnabled());
  EXPECT_TRUE(sheet.Button(kIdNext)->isEnabled());
  // isHidden() reports whether the button itself was hidden, whereas isVisible() would also depend
  // on the sheet being on the screen.
  EXPECT_TRUE(sheet.Button(kIdFinish)->isHidden());
  // Finish takes the place of Next; the two are not shown together here.
  sheet.SetWizardButtons(kWizBack | kWizFinish);
  EXPECT_TRUE(sheet.Button(kIdBack)->isEnabled());
  EXPECT_TRUE(sheet.Button(kIdNext)->isHidden());
  EXPECT_FALSE(sheet.Button(kIdFinish)->isHidden());
  EXPECT_TRUE(sheet.Button(kIdFinish)->isEnabled());
  sheet.SetWizardButtons(kWizBack | kWizDisabledFinish);
  EXPECT_FALSE(sheet.Button(kIdFinish)->isEnabled());
  sheet.SetButtonText(kIdNext, QStringLiteral("Next"));
  sheet.SetButtonText(kIdBack, QStringLiteral("Back"));
  EXPECT_EQ(sheet.Button(kIdNext)->text(), QStringLiteral("Next"));
  EXPECT_EQ(sheet.Button(kIdBack)->text(), QStringLiteral("Back"));
}

TEST_F(WizardTest, NextBackAndFinish) {
  Start();
  journal.clear();
  // The test sets the buttons before each move, as LogPage does not set them when it is activated.
  sheet.SetWizardButtons(kWizNext);
  EXPECT_TRUE(Press(sheet, kIdNext));
  // The Next hook runs first and decides; only then is the page left and the following one created
  // and activated.
  EXPECT_EQ(journal, (std::vector<std::string>{"W1.next", "W1.killactive", "W2.init", "W2.setactive"}));
  EXPECT_EQ(sheet.ActiveIndex(), 1);
  journal.clear();
  sheet.SetWizardButtons(kWizBack | kWizNext);
  Press(sheet, kIdBack);
  // W1 was created earlier, so going back activates it without another init.
  EXPECT_EQ(journal, (std::vector<std::string>{"W2.back", "W2.killactive", "W1.setactive"}));
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  // A Next handler can keep the page.
  w1.next = -1;
  journal.clear();
  sheet.SetWizardButtons(kWizNext);
  Press(sheet, kIdNext);
  EXPECT_EQ(journal, (std::vector<std::string>{"W1.next"}));
  EXPECT_EQ(sheet.ActiveIndex(), 0);
  // ... or jump to a page by its template id.
  w1.next = uikit_test::kWizard3;
  journal.clear();
  EXPECT_TRUE(Press(sheet, kIdNext));
  EXPECT_EQ(sheet.ActiveIndex(), 2);
  EXPECT_EQ(journal, (std::vector<std::string>{"W1.next", "W1.killactive", "W3.init", "W3.setactive"}))
      << "the page in between is passed over";
  // Finish.
  sheet.SetWizardButtons(kWizBack | kWizFinish);
  w3.allowFinish = false;
  journal.clear();
  EXPECT_TRUE(Press(sheet, kIdFinish));
  EXPECT_FALSE(sheet.IsEnded());
  w3.allowFinish = true;
  EXPECT_TRUE(Press(sheet, kIdFinish));
  EXPECT_TRUE(sheet.IsEnded());
  EXPECT_EQ(sheet.result(), kIdFinish);
  // Two presses, two questions: the first is refused, the second closes the sheet. Finish neither
  // leaves the page through OnKillActive() nor applies any page.
  EXPECT_EQ(journal, (std::vector<std::string>{"W3.finish", "W3.finish"}));
}

TEST_F(WizardTest, DisabledButtonsDoNothingAndNextStopsAtTheEnd) {
  Start();
  sheet.SetWizardButtons(kWizNext);
  EXPECT_FALSE(Press(sheet, kIdBack));
  // PressBack() is called directly here, so it is the lack of an earlier page that stops it, not
  // the disabled button.
  EXPECT_FALSE(sheet.PressBack());  // no page before the first
  sheet.SetActivePage(2);
  EXPECT_FALSE(sheet.PressNext());  // no page after the last
  EXPECT_EQ(sheet.ActiveIndex(), 2);
}

TEST_F(WizardTest, CancelAndEnter) {
  Start();
  sheet.SetWizardButtons(kWizNext);
  journal.clear();
  PressEnter(sheet);  // Enter is Next
  EXPECT_EQ(sheet.ActiveIndex(), 1);
  journal.clear();
  PressEscape(sheet);
  // Only W2, the current page, is asked. W3 was never created and so is not reset.
  EXPECT_EQ(journal, (std::vector<std::string>{"W2.querycancel", "W1.reset", "W2.reset"}));
  EXPECT_EQ(sheet.result(), kIdCancel);
}

// Setting the finish text also changes which buttons are shown: Finish stays alone, with Back and
// Next hidden.
TEST_F(WizardTest, FinishTextShowsFinishOnly) {
  Start();
  sheet.SetFinishText(QStringLiteral("Done"));
  EXPECT_EQ(sheet.Button(kIdFinish)->text(), QStringLiteral("Done"));
  EXPECT_FALSE(sheet.Button(kIdFinish)->isHidden());
  EXPECT_TRUE(sheet.Button(kIdNext)->isHidden());
  EXPECT_TRUE(sheet.Button(kIdBack)->isHidden());
}

// Does not use Start(): DoModal() creates the sheet itself, and with two pages a single Next
// reaches the last one. The result is the id of the button that ended the run, kIdFinish and not
// kIdOk.
TEST_F(WizardTest, ModalRunEndsWithFinish) {
  ScriptedModals modals;
  sheet.AddPage(&w1);
  sheet.AddPage(&w2);
  sheet.SetWizardMode();
  modals.actions.push_back([](QDialog& d) {
    auto& s = static_cast<PropertySheet&>(d);
    s.SetWizardButtons(kWizNext);
    Press(d, kIdNext);
    s.SetWizardButtons(kWizBack | kWizFinish);
    Press(d, kIdFinish);
  });
  EXPECT_EQ(sheet.DoModal(), kIdFinish);
}

}  // namespace
