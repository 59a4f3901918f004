// What screen readers get from a built dialog and what the keyboard does in it: roles, names
// that follow the texts shown, accessible actions that click, radio groups as one tab stop,
// fields stepped by Up and Down, the focus drawn unlike the default button, and the checks the
// gallery runs on every window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include "test_app.h"
#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/testing.h"
#include "uikit/window_checks.h"

using namespace uikit;

namespace {

// A form with every kind of control a screen reader or a keyboard user meets.
DialogTemplate Form() {
  DialogTemplate t(995, "Keyboard", 240, 140);
  t.controls = {
      Static(1100, "&Copies:", 5, 7, 40, 8),
      Edit(1001, 50, 5, 30, 12),
      UpDownArrows(1002, 81, 5, 10, 12),
      GroupBox(1101, "Mode", 5, 22, 120, 26),
      Radio(1003, "&Fast", 10, 32, 40, 10, kGroup),
      Radio(1004, "Slow", 55, 32, 40, 10),
      Radio(1005, "Off", 95, 32, 25, 10),
      CheckBox(1006, "Gray", 5, 55, 50, 10, kGroup),
      PushButton(1007, "Get Standard Values", 130, 5, 40, 30, kMultiLineText),
      DefPushButton(kIdOk, "OK", 130, 120, 50, 14),
      PushButton(kIdCancel, "Cancel", 185, 120, 50, 14),
  };
  return t;
}

struct FormTest : ::testing::Test {
  void SetUp() override {
    uikit_test::App();
    dlg = std::make_unique<Dialog>(Form());
    dlg->OnClicked(1003, [this] { clicks.push_back(1003); });
    dlg->OnClicked(1004, [this] { clicks.push_back(1004); });
    dlg->OnClicked(1005, [this] { clicks.push_back(1005); });
    dlg->OnClicked(1006, [this] { clicks.push_back(1006); });
    dlg->OnClicked(1007, [this] { clicks.push_back(1007); });
    dlg->OnUpDown(1002, [this](int delta) { deltas.push_back(delta); });
    dlg->Create();
    dlg->activateWindow();
    QApplication::setActiveWindow(dlg.get());
  }
  QAccessibleInterface* Iface(int id) { return QAccessible::queryAccessibleInterface(dlg->Control(id)); }
  QString Name(int id) { return Iface(id)->text(QAccessible::Name); }
  void Act(int id, const QString& action) {
    Iface(id)->actionInterface()->doAction(action);
    QApplication::processEvents();  // actions click once the tool's request has returned
  }

  ScriptedPrompts prompts;
  std::unique_ptr<Dialog> dlg;
  std::vector<int> clicks;
  std::vector<int> deltas;
};

TEST_F(FormTest, RolesAndNamesFollowWhatTheWindowShows) {
  EXPECT_EQ(Iface(1003)->role(), QAccessible::RadioButton);
  EXPECT_EQ(Iface(1006)->role(), QAccessible::CheckBox);
  EXPECT_EQ(Iface(1007)->role(), QAccessible::Button);
  EXPECT_EQ(Name(1003), QStringLiteral("Fast"));
  EXPECT_EQ(Iface(1003)->text(QAccessible::Accelerator), QStringLiteral("Alt+F"));
  EXPECT_EQ(Name(1007), QStringLiteral("Get Standard Values")) << "one line, as set";
  EXPECT_TRUE(Iface(kIdOk)->state().defaultButton);

  // Relabelled while open: buttons, check boxes, radio buttons, group boxes, labels and the fields
  // their labels name.
  const std::pair<int, const char*> relabel[] = {{kIdOk, "Close"}, {1007, "Copy the standard values"},
                                                 {1006, "Grey"}, {1004, "Slower"}, {1101, "Speed"},
                                                 {1100, "Cop&ies (1-9):"}};
  for (const auto& [id, text] : relabel) dlg->SetControlText(id, QString::fromUtf8(text));
  EXPECT_EQ(Name(kIdOk), QStringLiteral("Close"));
  EXPECT_EQ(Name(1007), QStringLiteral("Copy the standard values"));
  EXPECT_EQ(Name(1006), QStringLiteral("Grey"));
  EXPECT_EQ(Name(1004), QStringLiteral("Slower"));
  EXPECT_EQ(Name(1101), QStringLiteral("Speed"));
  EXPECT_EQ(Name(1100), QStringLiteral("Copies (1-9):"));
  EXPECT_EQ(Name(1001), QStringLiteral("Copies (1-9):"));
  EXPECT_EQ(Name(1002), QStringLiteral("Copies (1-9):")) << "the arrows take their field's name";

  // A name the dialog gave a field itself stays when its label changes.
  dlg->Control(1001)->setAccessibleName(QStringLiteral("Number of copies"));
  dlg->SetControlText(1100, QStringLiteral("Count:"));
  EXPECT_EQ(Name(1001), QStringLiteral("Number of copies"));
  EXPECT_TRUE(AccessibilityProblems(*dlg).empty());
}

TEST_F(FormTest, AccessibleActionsClickAndRunTheHandlers) {
  EXPECT_TRUE(Iface(1006)->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  Act(1006, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(dlg->IsChecked(1006), 1);
  Act(1006, QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dlg->IsChecked(1006), 0);
  Act(1004, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(dlg->IsChecked(1004), 1);
  Act(1007, QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, (std::vector<int>{1006, 1006, 1004, 1007}));

  dlg->EnableControl(1007, false);
  EXPECT_FALSE(Iface(1007)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  Act(1007, QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks.size(), 4u) << "a disabled button does nothing";
}

// An assistive tool puts a text into a field instead of typing it: the dialog hears of the edit
// as of typing; what the dialog writes itself is no edit.
TEST_F(FormTest, TextPutInByAnAssistiveToolIsAnEditAsTypingIs) {
  std::vector<std::string> edits;
  dlg->OnEditChanged(1001, [&] { edits.push_back(dlg->ControlText(1001).toStdString()); });
  QAccessibleEditableTextInterface* editable = Iface(1001)->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  editable->replaceText(0, static_cast<int>(dlg->ControlText(1001).size()), QStringLiteral("12"));
  EXPECT_EQ(dlg->ControlText(1001), QStringLiteral("12"));
  TypeText(*dlg, 1001, QStringLiteral("3"));
  dlg->SetControlText(1001, QStringLiteral("7"));
  EXPECT_EQ(edits, (std::vector<std::string>{"12", "3"}));
}

TEST(DropDownAccess, SelectingAnItemThroughTheScreenReaderChoosesIt) {
  uikit_test::App();
  ScriptedPrompts prompts;
  DialogTemplate t(997, "Choose", 120, 40);
  t.controls = {Static(kNoId, "Priority:", 5, 5, 30, 8), DropDown(1001, 40, 4, 60, 40, 0, {"LOW", "MED", "HIGH"})};
  Dialog d(t);
  std::vector<int> chosen;
  d.OnSelectionChanged(1001, [&] { chosen.push_back(d.Combo(1001)->GetCurSel()); });
  d.Create();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.Control(1001))->child(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->childCount(), 3);
  QAccessibleInterface* high = list->child(2);
  EXPECT_EQ(high->text(QAccessible::Name), QStringLiteral("HIGH"));
  ASSERT_NE(high->actionInterface(), nullptr);
  high->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(chosen, std::vector<int>{2});
  d.Combo(1001)->SetCurSel(0);  // the program's own choice is no notification
  EXPECT_EQ(chosen, std::vector<int>{2});
  d.EnableControl(1001, false);
  list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(d.Combo(1001)->GetCurSel(), 0) << "a disabled list takes no choice";
}

// The item shown is the list's text: a screen reader reads it as the list's value on entering it,
// and (highlighted while the list has the focus, as selected text is) hears the new item put in
// when an arrow key changes it (the event itself is heard through the accessibility bus only).
TEST(DropDownAccess, TheItemShownIsTheListsTextHighlightedWithTheFocus) {
  uikit_test::App();
  ScriptedPrompts prompts;
  DialogTemplate t(997, "Choose", 120, 40);
  t.controls = {Static(kNoId, "Priority:", 5, 5, 30, 8), DropDown(1001, 40, 4, 60, 40, 0, {"LOW", "MED", "HIGH"}),
                PushButton(kIdOk, "OK", 40, 24, 40, 14)};
  Dialog d(t);
  d.Create();
  d.activateWindow();
  QApplication::setActiveWindow(&d);
  d.Combo(1001)->SetCurSel(0);
  d.Control(kIdOk)->setFocus(Qt::TabFocusReason);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(d.Control(1001));
  QAccessibleTextInterface* text = iface->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Priority:"));
  EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("LOW"));
  EXPECT_EQ(text->selectionCount(), 0) << "not highlighted without the focus";

  d.Control(1001)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(d.Control(1001), Qt::Key_Down);
  EXPECT_EQ(d.Combo(1001)->GetCurSel(), 1);
  int start = -1, end = -1;
  ASSERT_EQ(text->selectionCount(), 1);
  text->selection(0, &start, &end);
  EXPECT_EQ(text->text(start, end), QStringLiteral("MED"));
  d.Combo(1001)->SetCurSel(-1);
  EXPECT_EQ(text->characterCount(), 0);
  EXPECT_EQ(text->selectionCount(), 0) << "nothing shown, nothing highlighted";
}

TEST_F(FormTest, ARadioGroupIsOneTabStopAndTheArrowKeysSelectWithinIt) {
  dlg->CheckRadioButton(1003, 1005, 1004);
  auto policy = [this](int id) { return dlg->Control(id)->focusPolicy(); };
  EXPECT_EQ(policy(1004), Qt::StrongFocus);
  EXPECT_EQ(policy(1003), Qt::ClickFocus);
  EXPECT_EQ(policy(1005), Qt::ClickFocus);

  dlg->Control(1004)->setFocus();
  QTest::keyClick(dlg->Control(1004), Qt::Key_Right);
  EXPECT_EQ(dlg->IsChecked(1005), 1);
  EXPECT_TRUE(dlg->Control(1005)->hasFocus());
  QTest::keyClick(dlg->Control(1005), Qt::Key_Down);  // round the end of the group
  EXPECT_EQ(dlg->IsChecked(1003), 1);
  dlg->EnableControl(1005, false);
  QTest::keyClick(dlg->Control(1003), Qt::Key_Up);  // skips the disabled button
  EXPECT_EQ(dlg->IsChecked(1004), 1);
  EXPECT_EQ(clicks, (std::vector<int>{1005, 1003, 1004}));
  EXPECT_EQ(policy(1004), Qt::StrongFocus) << "the tab stop moved with the check";
  EXPECT_EQ(policy(1003), Qt::ClickFocus);
}

TEST_F(FormTest, UpAndDownInAFieldStepItLikeItsArrowsWhichAreNoTabStop) {
  EXPECT_EQ(dlg->Control(1002)->focusPolicy(), Qt::NoFocus);
  QWidget* field = dlg->Control(1001);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Up);
  QTest::keyClick(field, Qt::Key_Down);
  QTest::keyClick(field, Qt::Key_Up, Qt::ShiftModifier);  // not a step
  ClickUpDown(*dlg, 1002, -1);
  EXPECT_EQ(deltas, (std::vector<int>{-1, 1, -1}));
  dlg->EnableControl(1002, false);
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(deltas.size(), 3u) << "disabled arrows step nothing";
}

TEST_F(FormTest, TheKeyboardReachesEveryControlWithTheFocusInSight) {
  dlg->CheckRadioButton(1003, 1005, 1003);
  std::vector<std::string> reached;
  const std::vector<std::string> problems = KeyboardWalkProblems(*dlg, &reached);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(reached, (std::vector<std::string>{"1001", "1003", "1006", "1007", "1", "2"}));
}

TEST_F(FormTest, TheFocusFrameDiffersFromTheDefaultButtonsFrame) {
  // The default button as it shows without the focus, and another button with it.
  dlg->Control(1006)->setFocus(Qt::TabFocusReason);
  const QImage byDefault = dlg->Control(kIdOk)->grab().toImage();
  dlg->Control(kIdCancel)->setFocus(Qt::TabFocusReason);
  const QImage focused = dlg->Control(kIdCancel)->grab().toImage();
  QDir().mkpath(QStringLiteral(KV_UIKIT_SHOTS_DIR));
  dlg->grab().save(QStringLiteral(KV_UIKIT_SHOTS_DIR "/focus-beside-default.png"));  // for looking at
  dlg->Control(1006)->setFocus(Qt::TabFocusReason);
  const QImage plain = dlg->Control(kIdCancel)->grab().toImage();
  EXPECT_NE(focused, plain);
  // Inside the outline: the focus frame is drawn there, the default button has none.
  int differing = 0;
  for (int x = 4; x < focused.width() - 4; ++x)
    differing += focused.pixel(x, 3) != plain.pixel(x, 3) || focused.pixel(x, 3) != byDefault.pixel(x, 3);
  EXPECT_GT(differing, 5);
}

// The checks fail where they should.
// What a screen reader reads of a field and its label: the label is the field's (and a radio
// group's) so that it is not read once more as text of its own when the dialog comes up; a field
// renamed by its dialog has that label no more; a field's text is one attribute run, all of it,
// which a screen reader reads the value by; a radio button's siblings are the buttons of its
// group, which it counts "2 of 3" from.
TEST(LabelRelations, LabelsAreTheirFieldsAndGroupsAndAFieldIsReadWhole) {
  uikit_test::App();
  ScriptedPrompts prompts;
  DialogTemplate t(994, "Labels", 220, 60);
  t.controls = {Static(1100, "Description of it:", 5, 7, 60, 8),  Edit(1001, 70, 5, 80, 12),
                Static(1101, "Border Density:", 5, 22, 60, 8),    Radio(1002, "Black", 70, 22, 30, 10, kGroup),
                Radio(1003, "White", 100, 22, 30, 10),            Radio(1004, "Custom:", 130, 22, 40, 10),
                Edit(1005, 172, 21, 20, 12),                      Static(1102, "Copies to print:", 5, 40, 60, 8),
                Edit(1006, 70, 38, 20, 12, kGroup)};
  Dialog d(t);
  d.Create();
  d.Control(1006)->setAccessibleName(QStringLiteral("Number of copies"));
  d.Control(1005)->setAccessibleName(QStringLiteral("Custom border density"));
  auto iface = [&](int id) { return QAccessible::queryAccessibleInterface(d.Control(id)); };
  auto related = [&](int id, QAccessible::Relation r) {
    std::vector<QObject*> objects;
    for (const auto& [other, relation] : iface(id)->relations(r))
      if (relation == r) objects.push_back(other->object());
    return objects;
  };
  QWidget* group = d.Control(1002)->parentWidget();
  EXPECT_EQ(related(1100, QAccessible::Labelled), (std::vector<QObject*>{d.Control(1001)}));
  EXPECT_EQ(related(1001, QAccessible::Label), (std::vector<QObject*>{d.Control(1100)}));
  EXPECT_EQ(related(1101, QAccessible::Labelled), (std::vector<QObject*>{group}));
  EXPECT_TRUE(related(1102, QAccessible::Labelled).empty()) << "the field is named otherwise now";
  EXPECT_TRUE(related(1006, QAccessible::Label).empty());

  d.SetControlText(1001, QStringLiteral("Standard Layout"));
  QAccessibleTextInterface* text = iface(1001)->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->characterCount(), 15);
  EXPECT_EQ(text->text(0, 15), QStringLiteral("Standard Layout"));
  for (int offset : {0, 7, 14}) {
    int start = -1, end = -1;
    text->attributes(offset, &start, &end);
    EXPECT_EQ(start, 0) << offset;
    EXPECT_EQ(end, 15) << offset;
  }
  EXPECT_EQ(iface(1001)->text(QAccessible::Value), QStringLiteral("Standard Layout"));
  EXPECT_EQ(iface(1001)->role(), QAccessible::EditableText);
  EXPECT_TRUE(iface(1001)->state().editable);

  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(group);
  ASSERT_EQ(box->childCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(box->child(i)->object(), d.Control(1002 + i));
  const std::vector<std::string> problems = AccessibilityProblems(d);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(WindowChecks, FindAButtonReadOtherwiseThanShownAFieldWithoutNameAndFocusNotShown) {
  uikit_test::App();
  ScriptedPrompts prompts;
  DialogTemplate t(996, "Faults", 200, 60);
  t.controls = {Edit(1001, 5, 5, 40, 12), PushButton(1002, "Apply", 50, 5, 40, 14),
                Custom(1003, "Blank", 100, 5, 40, 14)};
  Dialog d(t);
  d.Create();
  d.Control(1002)->setAccessibleName(QStringLiteral("Apply"));  // a fixed name, then relabelled
  d.SetControlText(1002, QStringLiteral("Apply now"));
  d.Control(1003)->setFocusPolicy(Qt::StrongFocus);                      // paints nothing
  d.Control(1003)->setAccessibleName(QStringLiteral("Blank"));
  const std::vector<std::string> reading = AccessibilityProblems(d);
  ASSERT_EQ(reading.size(), 2u);
  EXPECT_EQ(reading[0], "1001: takes the focus but has no name");
  EXPECT_EQ(reading[1], "1002: shows \"Apply now\" but is read \"Apply\"");
  const std::vector<std::string> walk = KeyboardWalkProblems(d);
  ASSERT_EQ(walk.size(), 1u);
  EXPECT_EQ(walk[0], "1003: the focus is not visible");
}

// Two controls read alike (role, name, description) are found: a screen reader user hears
// "Set color, button" twice and cannot tell which colour each sets. A description tells them
// apart, and so does a radio group's name; a check box read as a button's text is no twin.
TEST(WindowChecks, FindControlsThatAScreenReaderReadsAlike) {
  uikit_test::App();
  ScriptedPrompts prompts;
  DialogTemplate t(991, "Colors", 200, 80);
  t.controls = {Static(kNoId, "Grid:", 5, 5, 40, 8),         PushButton(1001, "Set color", 50, 5, 50, 14),
                Static(kNoId, "Background:", 5, 22, 40, 8),  PushButton(1002, "Set color", 50, 22, 50, 14),
                CheckBox(1003, "Set color", 110, 5, 60, 10),
                GroupBox(kNoId, "Border", 5, 40, 90, 24),    Radio(1004, "White", 10, 50, 40, 10, kGroup),
                Radio(1005, "Black", 50, 50, 40, 10),
                GroupBox(kNoId, "Empty image", 100, 40, 90, 24), Radio(1006, "White", 105, 50, 40, 10, kGroup),
                Radio(1007, "Black", 145, 50, 40, 10)};
  Dialog d(t);
  d.Create();
  EXPECT_EQ(AccessibilityProblems(d),
            (std::vector<std::string>{"1002: read the same as 1001 (\"Set color\"), nothing tells them apart"}));
  d.Control(1002)->setAccessibleDescription(QStringLiteral("Background color"));
  EXPECT_TRUE(AccessibilityProblems(d).empty());
}

// A radio button out of its group's container is found: a screen reader would count the other
// controls there in its position.
TEST(WindowChecks, FindARadioButtonAmongOtherControls) {
  uikit_test::App();
  ScriptedPrompts prompts;
  DialogTemplate t(992, "Kinds", 200, 40);
  t.controls = {Radio(1001, "Network", 5, 5, 50, 10, kGroup), Radio(1002, "Local", 60, 5, 50, 10),
                PushButton(1003, "Ping", 120, 5, 40, 14)};
  Dialog d(t);
  d.Create();
  EXPECT_TRUE(AccessibilityProblems(d).empty());
  QWidget* local = d.Control(1002);
  const QPoint at = local->mapTo(&d, QPoint(0, 0));
  local->setParent(&d);
  local->move(at);
  local->show();
  EXPECT_EQ(AccessibilityProblems(d),
            (std::vector<std::string>{"1002: its container holds more than the buttons of its group"}));
}

// The Tab walk against the reading order: rows top to bottom, left to right in a row, group boxes
// whole, two columns of group boxes read down each column or row by row, a group box's fields in
// rows or in columns; the step round from the last control to the first is no fault; a skipped
// template is not checked.
TEST(WindowChecks, TheTabWalkFollowsTheReadingOrder) {
  uikit_test::App();
  ScriptedPrompts prompts;
  auto problems = [](std::vector<ControlTemplate> controls, const std::vector<int>& skip = {}) {
    DialogTemplate t(993, "Order", 200, 110);
    t.controls = std::move(controls);
    Dialog d(t);
    d.Create();
    return ReadingOrderProblems(d, skip);
  };
  // Two columns of group boxes: each column down, then the buttons of the bottom row.
  const std::vector<ControlTemplate> columns = {
      GroupBox(kNoId, "Left top", 5, 5, 90, 40),    CheckBox(1001, "A", 10, 15, 40, 10),
      CheckBox(1002, "B", 10, 28, 40, 10),          GroupBox(kNoId, "Left bottom", 5, 50, 90, 35),
      CheckBox(1003, "C", 10, 62, 40, 10),          GroupBox(kNoId, "Right top", 100, 5, 90, 40),
      CheckBox(1004, "D", 105, 15, 40, 10),         GroupBox(kNoId, "Right bottom", 100, 50, 90, 35),
      CheckBox(1005, "E", 105, 62, 40, 10),         DefPushButton(kIdOk, "OK", 90, 90, 50, 14),
      PushButton(kIdCancel, "Cancel", 145, 90, 50, 14)};
  EXPECT_TRUE(problems(columns).empty());
  // The same row by row.
  std::vector<ControlTemplate> rows = columns;
  std::swap(rows[3], rows[5]);
  std::swap(rows[4], rows[6]);
  EXPECT_TRUE(problems(rows).empty());
  // The buttons first in the template: the walk comes round to them last, as read.
  std::vector<ControlTemplate> buttonsFirst = {columns[9], columns[10]};
  buttonsFirst.insert(buttonsFirst.end(), columns.begin(), columns.begin() + 9);
  EXPECT_TRUE(problems(buttonsFirst).empty());

  // Cancel before OK, to its left; a field of the row above reached after the one below; back in
  // a group box the walk had left.
  std::vector<ControlTemplate> wrong = columns;
  std::swap(wrong[9], wrong[10]);
  EXPECT_EQ(problems(wrong), (std::vector<std::string>{"1: reached after 2, which it is read before"}));
  const std::vector<ControlTemplate> below = {Edit(1001, 10, 40, 40, 12), Edit(1002, 10, 10, 40, 12),
                                              Edit(1003, 10, 70, 40, 12)};
  // (read from the top field, the walk comes to the first one after the last)
  EXPECT_EQ(problems(below), (std::vector<std::string>{"1001: reached after 1003, which it is read before"}));
  std::vector<ControlTemplate> again = columns;
  std::swap(again[2], again[4]);  // B (left top) after C (left bottom)
  const std::vector<std::string> found = problems(again);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), "1002: reached after 1003, back in a group box the walk has left");
  EXPECT_TRUE(problems(again, {993}).empty()) << "a template left out";

  // A group box of two columns of fields is read row by row or down each column, but not by a
  // walk that follows neither.
  auto grid = [](std::vector<int> order) {
    const int x[] = {10, 10, 100, 100}, y[] = {15, 30, 15, 30};
    std::vector<ControlTemplate> controls = {GroupBox(kNoId, "Densities", 5, 5, 190, 45)};
    for (int i : order) controls.push_back(Edit(1001 + i, x[i], y[i], 40, 12));
    return controls;
  };
  EXPECT_TRUE(problems(grid({0, 2, 1, 3})).empty()) << "row by row";
  EXPECT_TRUE(problems(grid({0, 1, 2, 3})).empty()) << "down each column";
  EXPECT_FALSE(problems(grid({0, 3, 1, 2})).empty()) << "neither";
}

}  // namespace
