// What a screen reader and a keyboard user get from the main sheet: readable texts, fields named
// by their labels, focus order and page switching from the keyboard.
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kelvaro/ui/dialogs.h"
#include "kelvaro/ui/printer_dialog.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/window_checks.h"

namespace {

using kvtest::SheetTest;

QAccessibleInterface* Accessible(QWidget* w) {
  return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

// Every accessible static text in the tree below w.
std::vector<std::string> StaticTexts(QAccessibleInterface* a) {
  std::vector<std::string> texts;
  if (!a) return texts;
  if (a->role() == QAccessible::StaticText) texts.push_back(a->text(QAccessible::Name).toStdString());
  for (int i = 0; i < a->childCount(); ++i) {
    std::vector<std::string> more = StaticTexts(a->child(i));
    texts.insert(texts.end(), more.begin(), more.end());
  }
  return texts;
}

TEST_F(SheetTest, StartPageTextsAreReadable) {
  std::vector<std::string> texts = StaticTexts(Accessible(sheet->Page(kPageStart)));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Use the configuration wizard to set up the most common parameters of the DICOM "
                       "MORVIDA application. You can access all parameters on the configuration pages "
                       "before saving the file.",
                       "Skip the 'configuration wizard' and set all parameters manually."}));
  EXPECT_EQ(uikit::AccessibleName(*sheet, 1001), "Configuration Wizard");
  EXPECT_EQ(Accessible(uikit::FindControl(*sheet, 1001))->role(), QAccessible::Button);
}

TEST_F(SheetTest, DicomFieldsAreNamedByTheirLabels) {
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  const struct {
    int id;
    const char* name;
  } fields[] = {
      {1007, "Printer Name:"}, {1009, "Copies:"}, {1031, "Copies:"},    {1029, "Priority:"},
      {1042, "Medium:"},       {1045, "Destination:"}, {1014, "Label:"}, {1017, "Port:"},
      {1302, "Server AE Title:"}, {1303, " Check AE titles"},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.id);
    EXPECT_EQ(uikit::AccessibleName(*sheet, f.id), f.name);
  }
}

TEST_F(SheetTest, EveryFieldOfEveryPageHasAName) {
  New();
  for (int page = kPageStart; page <= kPageExtra; ++page) {
    ASSERT_TRUE(sheet->SetActivePage(page));
    for (QWidget* w : sheet->ActivePage()->Controls()) {
      if (!(w->focusPolicy() & Qt::TabFocus)) continue;
      SCOPED_TRACE("page " + std::to_string(page) + " control " + w->objectName().toStdString());
      EXPECT_FALSE(uikit::AccessibleName(w).empty());
    }
  }
}

TEST_F(SheetTest, TabGoesThroughThePageBeforeTheButtons) {
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  // From the last field of the page, Tab reaches "Save and Exit", then "Exit".
  std::vector<QWidget*> fields;
  for (QWidget* w : sheet->ActivePage()->Controls())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) fields.push_back(w);
  ASSERT_GE(fields.size(), 2u);
  QWidget* ok = sheet->Button(uikit::kIdOk);
  QWidget* cancel = sheet->Button(uikit::kIdCancel);
  QWidget* w = fields.front();
  std::set<QWidget*> seen;
  // Walk the chain from the first field: every field of the page comes before the buttons.
  size_t fieldsBefore = 0;
  for (int guard = 0; guard < 200 && w != ok; ++guard) {
    if (std::find(fields.begin(), fields.end(), w) != fields.end() && seen.insert(w).second) ++fieldsBefore;
    w = w->nextInFocusChain();
  }
  EXPECT_EQ(w, ok);
  EXPECT_EQ(fieldsBefore, fields.size());
  EXPECT_EQ(ok->nextInFocusChain(), cancel);
}

// The names of the controls Tab reaches, from the first, as a keyboard user meets them.
std::vector<std::string> TabWalk(QWidget& window) {
  std::vector<std::string> reached;
  const std::vector<std::string> problems = uikit::KeyboardWalkProblems(window, &reached);
  EXPECT_TRUE(problems.empty()) << problems.front();
  return reached;
}

// The part of a walk from `from` on, `count` names long.
std::vector<std::string> Stretch(const std::vector<std::string>& walk, const std::string& from, size_t count) {
  auto at = std::find(walk.begin(), walk.end(), from);
  if (at == walk.end()) return {};
  return std::vector<std::string>(at, at + std::min<size_t>(count, walk.end() - at));
}

TEST_F(SheetTest, AddedControlsComeInTheTabOrderWhereTheyAreSeen) {
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  const std::vector<std::string> page = TabWalk(*sheet);
  EXPECT_EQ(Stretch(page, "1026", 3), (std::vector<std::string>{"1026", "1028", "1027"}));
  EXPECT_EQ(Stretch(page, "1017", 4), (std::vector<std::string>{"1017", "1300", "1302", "1303"}));

  // The printer dialog: "DICOM Print" at its top right first, "Test Page" under PING.
  CPrinterDialog printer;
  printer.m_DicomTestPrint = [](const sPrinter&) {};  // enabled, as the Printer page opens it
  printer.Create();
  const std::vector<std::string> dialog = TabWalk(printer);
  ASSERT_FALSE(dialog.empty());
  EXPECT_EQ(dialog.front(), "1030");
  EXPECT_EQ(Stretch(dialog, "1009", 4), (std::vector<std::string>{"1009", "1001", "1010", "1031"}));
  // The help texts are on the fields too, where a screen reader reads them as their descriptions.
  EXPECT_EQ(uikit::AccessibleDescription(printer.Control(1007)),
            "Description of the printer entry. The description appears only in the configuration file.");
  EXPECT_EQ(uikit::AccessibleDescription(printer.Control(1009)),
            "IP address or hostname of the printer or the server the printer is attached to.");

  // The report: "Backups..." left of "Close", in that order.
  CExitDialog report;
  report.m_ConfigPath = "/tmp/config.cfg";
  report.Create();
  EXPECT_EQ(Stretch(TabWalk(report), "1221", 2), (std::vector<std::string>{"1221", "1"}));
}

TEST_F(SheetTest, CtrlPageDownAndUpSwitchPages) {
  New();
  ASSERT_EQ(sheet->ActiveIndex(), kPagePrinter);
  sheet->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
  QWidget* focus = sheet->ActivePage()->Controls().front();  // the printer list
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(sheet->ActiveIndex(), kPagePaper);
  QTest::keyClick(sheet.get(), Qt::Key_PageUp, Qt::ControlModifier);
  QTest::keyClick(sheet.get(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(sheet->ActiveIndex(), kPageStart);
  QTest::keyClick(sheet.get(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(sheet->ActiveIndex(), kPageExtra) << "round the end";
}

}  // namespace

namespace {

using kvtest::SheetTest;

TEST_F(SheetTest, EnterPressesTheFocusedButtonAndOtherwiseSaveAndExit) {
  // Enter on "Exit" asks the close question (answered No here), not "Save and Exit".
  sheet->Button(uikit::kIdCancel)->setFocus();
  QTest::keyClick(sheet->Button(uikit::kIdCancel), Qt::Key_Return);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Changes made will not be saved. Do you really want to close?\n");
  EXPECT_FALSE(sheet->IsEnded());
  // Enter in a field of a page is "Save and Exit": the check of the defaults (answered No).
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  QWidget* field = uikit::FindControl(*sheet, 1007);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text.rfind("There are errors in the configuration.", 0), 0u) << prompts.messages[1].text;
  EXPECT_FALSE(sheet->IsEnded());
}

}  // namespace

namespace {

using kvtest::SheetTest;

// Each density radio button lies in a grouping named by its group, so that a screen reader
// announces "Border Density" with "White"; the custom numbers are named by what they hold.
TEST_F(SheetTest, RadioButtonsAreReadWithTheirGroupsName) {
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  const struct {
    int id;
    const char* group;
  } radios[] = {{1035, "Border Density"}, {1036, "Border Density"}, {1037, "Border Density"},
                {1039, "Empty Image Density"}, {1040, "Empty Image Density"}, {1041, "Empty Image Density"}};
  for (const auto& r : radios) {
    SCOPED_TRACE(r.id);
    QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(uikit::FindControl(*sheet, r.id));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->role(), QAccessible::RadioButton);
    QAccessibleInterface* group = radio->parent();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name).toStdString(), r.group);
    EXPECT_EQ(group->childCount(), 3);
    EXPECT_GE(group->indexOfChild(radio), 0);
  }
  EXPECT_EQ(uikit::AccessibleName(*sheet, 1011), "Custom border density");
  EXPECT_EQ(uikit::AccessibleName(*sheet, 1012), "Custom empty image density");
  // The arrow keys still move within a group, and Tab leaves it as one stop.
  QWidget* white = uikit::FindControl(*sheet, 1036);
  sheet->activateWindow();
  QApplication::setActiveWindow(sheet.get());
  uikit::ClickRadio(*sheet, 1036);
  white->setFocus(Qt::TabFocusReason);
  QTest::keyClick(white, Qt::Key_Right);
  EXPECT_EQ(sheet->m_Extra.IsChecked(1037), 1);
  EXPECT_TRUE(sheet->m_Extra.IsControlEnabled(1011)) << "Custom chosen by the arrow key enables its number";
}

}  // namespace

namespace {

using kvtest::SheetTest;

// Number fields with arrows are spin boxes to assistive tools: their number is the value, the
// DICOM page's bounds their range, and increasing steps the arrows of that field alone.
TEST_F(SheetTest, NumberFieldsWithArrowsAreSpinBoxes) {
  New();
  ASSERT_TRUE(sheet->SetActivePage(kPageDicom));
  QWidget* copies = uikit::FindControl(*sheet, 1009);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(copies);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::SpinBox);
  EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Copies:");
  QAccessibleValueInterface* value = a->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toDouble(), 1.0);
  EXPECT_EQ(value->minimumValue().toDouble(), 1.0);
  EXPECT_EQ(value->maximumValue().toDouble(), 1000.0);
  ASSERT_NE(a->textInterface(), nullptr);
  EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()).toStdString(), "1");
  ASSERT_NE(a->actionInterface(), nullptr);
  const QString port = static_cast<uikit::Dialog*>(sheet->ActivePage())->ControlText(1017);
  a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(value->currentValue().toDouble(), 2.0);
  EXPECT_EQ(static_cast<uikit::Dialog*>(sheet->ActivePage())->ControlText(1017), port) << "only its own field";
  value->setCurrentValue(7);
  ASSERT_TRUE(sheet->SetActivePage(kPageExtra));
  EXPECT_EQ(sheet->Configuration.Copies, 7) << "a value set by the tool is an edit of the field";
  // A field without arrows stays an edit.
  EXPECT_NE(QAccessible::queryAccessibleInterface(uikit::FindControl(*sheet, 1007))->role(), QAccessible::SpinBox);
  QAccessibleInterface* distance = QAccessible::queryAccessibleInterface(uikit::FindControl(*sheet, 1008));
  EXPECT_EQ(distance->role(), QAccessible::SpinBox);
  // A field without bounds tells no range that its number lies outside of.
  QAccessibleValueInterface* unbounded = distance->valueInterface();
  ASSERT_NE(unbounded, nullptr);
  ASSERT_TRUE(unbounded->minimumValue().isValid());
  ASSERT_TRUE(unbounded->maximumValue().isValid());
  EXPECT_LE(unbounded->minimumValue().toDouble(), unbounded->currentValue().toDouble());
  EXPECT_GE(unbounded->maximumValue().toDouble(), unbounded->currentValue().toDouble());
  EXPECT_GT(unbounded->maximumValue().toDouble(), 1e300);
}

}  // namespace
