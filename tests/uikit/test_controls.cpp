// The controls: drop-down lists, the report list view, popup menus through the seam, the wait
// cursor, static texts, and the text-fit check itself.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>

#include "test_app.h"
#include "test_templates.h"
#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/modal.h"
#include "uikit/textfit.h"
#include "uikit/units.h"
#include "uikit/testing.h"

using namespace uikit;

namespace {

// Exercises the toolkit's controls, from a bare drop-down list to list views and buttons inside
// dialogs built from templates. Each test here runs on this fixture, which gets the application
// and then the test module ready before a widget is built or a template id is loaded. Menus are
// covered twice: through ScriptedModals, which records each popup and answers it from a queue, and
// as a real QMenu that a timer inspects and closes. The last test builds a template of texts that
// are too long and compares the ids reported for it.
struct ControlsTest : ::testing::Test {
  void SetUp() override {
    uikit_test::App();
    uikit_test::TestModule();
  }
};

TEST_F(ControlsTest, DropDownListStartsWithoutSelection) {
  DropDownList d;
  EXPECT_EQ(d.AddString(QStringLiteral("LOW")), 0);
  EXPECT_EQ(d.AddString(std::string("MED")), 1);
  EXPECT_EQ(d.GetCurSel(), -1);
  d.SetCurSel(1);
  EXPECT_EQ(d.GetCurSel(), 1);
  // With two items the index 7 is out of range. It clears the selection, so GetCurSel gives -1
  // rather than the earlier 1.
  d.SetCurSel(7);
  EXPECT_EQ(d.GetCurSel(), -1);
  // The search ignores case unless the second argument is true: "med" finds "MED" at 1 here, and
  // gives -1 in the exact form below.
  EXPECT_EQ(d.FindStringExact(QStringLiteral("med")), 1);
  EXPECT_EQ(d.FindStringExact(QStringLiteral("med"), true), -1);
  d.ResetContent();
  EXPECT_EQ(d.count(), 0);
  EXPECT_EQ(d.GetCurSel(), -1);
}

TEST_F(ControlsTest, SortedDropDownKeepsTheSelectedItem) {
  DropDownList d;
  d.SetSorted(true);
  d.AddString(QStringLiteral("beta"));
  d.AddString(QStringLiteral("Delta"));
  d.SetCurSel(1);  // Delta
  // The selection has to follow the item, not the index. Delta starts at 1, Alpha goes in at 0 and
  // moves it to 2, charlie goes in at 2 and moves it to 3. The order ignores case; by character
  // codes "Delta" would come before "beta".
  EXPECT_EQ(d.AddString(QStringLiteral("Alpha")), 0);
  EXPECT_EQ(d.AddString(QStringLiteral("charlie")), 2);
  EXPECT_EQ(d.ItemText(d.GetCurSel()), QStringLiteral("Delta"));
  QStringList items;
  for (int i = 0; i < d.count(); ++i) items << d.ItemText(i);
  EXPECT_EQ(items, (QStringList{"Alpha", "beta", "charlie", "Delta"}));
}

TEST_F(ControlsTest, ReportListView) {
  Dialog dlg(uikit_test::kListWithButtons);
  dlg.Create();
  ListView* l = dlg.List(1004);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->showGrid());
  EXPECT_EQ(l->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(l->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_FALSE(l->isSortingEnabled());
  EXPECT_FALSE(l->horizontalHeader()->sectionsClickable());
  l->InsertColumn(0, QStringLiteral("Name"), 100);
  l->InsertColumn(1, QStringLiteral("Description"), 150);
  EXPECT_EQ(l->columnWidth(0), 100);
  EXPECT_EQ(l->columnWidth(1), 150);
  for (int i = 0; i < 4; ++i) {
    int r = l->AppendItem(QStringLiteral("P%1").arg(i));
    // The std::string form takes Windows-1252, where the byte E9 is "é". Below, the cell is read
    // back both as Unicode text and as that same byte.
    l->SetItemText(r, 1, std::string("caf\xe9"));
  }
  EXPECT_EQ(l->ItemCount(), 4);
  EXPECT_EQ(l->ItemText(2, 0), QStringLiteral("P2"));
  EXPECT_EQ(l->ItemText(2, 1), QString::fromUtf8("café"));
  EXPECT_EQ(l->ItemTextCp1252(2, 1), "caf\xe9");
  EXPECT_EQ(l->SelectedCount(), 0);
  EXPECT_EQ(l->FirstSelected(), -1);
  // Row 3 is selected before row 1 on purpose: SelectedRows answers in row order, {1, 3}, and
  // FirstSelected gives the topmost row, not the one selected first.
  l->SetSelected(3, true);
  l->SetSelected(1, true);
  EXPECT_EQ(l->SelectedRows(), (std::vector<int>{1, 3}));
  EXPECT_EQ(l->FirstSelected(), 1);
  l->SetSelected(1, false);
  EXPECT_EQ(l->SelectedRows(), (std::vector<int>{3}));
  l->InsertItem(0, QStringLiteral("first"));
  EXPECT_EQ(l->ItemText(0, 0), QStringLiteral("first"));
  // This removes the rows, and the selection with them, but leaves the two columns standing.
  l->DeleteAllItems();
  EXPECT_EQ(l->ItemCount(), 0);
  EXPECT_EQ(l->SelectedCount(), 0);
  EXPECT_EQ(l->columnCount(), 2);
  l->SetGridLines(false);
  l->SetFullRowSelect(false);
  l->SetMultiSelect(false);
  EXPECT_FALSE(l->showGrid());
  EXPECT_EQ(l->selectionMode(), QAbstractItemView::SingleSelection);
}

// A dialog whose popup menu depends on how many rows of list 1004 are selected. OnContext loads
// the menu, grays items and hands it to Track; a chosen command then arrives at the OnMenuCommand
// handlers, which note it in `commands`.
class MenuDialog : public Dialog {
 public:
  MenuDialog() : Dialog(uikit_test::kListWithButtons) {
    OnContextMenu(&MenuDialog::OnContext);
    OnMenuCommand(32778, [this] { commands.push_back(32778); });
    OnMenuCommand(32775, [this] { commands.push_back(32775); });
  }
  void OnContext(int, const QPoint& p) {
    // A request from outside the list returns before the menu is loaded, so the seam records no
    // menu for it.
    if (!ControlContainsScreenPoint(1004, p)) return;
    PopupMenu menu = PopupMenu::Load(uikit_test::kTestMenu);
    const int selected = List(1004)->SelectedCount();
    if (selected == 0) {
      // Positions count the separator too: 0 is Add, 1 Edit, 2 Delete, 3 the separator and 4 the
      // More submenu. Without a selection only Add is left to choose; with several rows Delete
      // stays enabled as well.
      menu.EnableByPosition(1, false);
      menu.EnableByPosition(2, false);
      menu.EnableByPosition(4, false);
    } else if (selected > 1) {
      menu.EnableByPosition(1, false);
      menu.EnableByPosition(4, false);
    }
    menu.Track(p, this);
  }
  std::vector<int> commands;
};

TEST_F(ControlsTest, ContextMenuGrayedByPositionAndCommandsRouted) {
  ScriptedModals modals;
  MenuDialog d;
  d.Create();
  ListView* l = d.List(1004);
  l->InsertColumn(0, QStringLiteral("Name"), 100);
  l->AppendItem(QStringLiteral("A"));
  l->AppendItem(QStringLiteral("B"));
  // The answers are used up in the order the menus open. The 0 chooses nothing, so three menus
  // leave just two entries in `commands`.
  modals.menuChoices = {0, 32778, 32775};
  RightClick(d, 1004);               // nothing selected
  SelectRows(d, 1004, {0});
  RightClick(d, 1004);               // one: Edit chosen
  SelectRows(d, 1004, {0, 1});
  RightClick(d, 1004);               // two
  RightClick(d, 1012);               // outside the list: no menu
  ASSERT_EQ(modals.menus.size(), 3u);
  EXPECT_EQ(modals.menus[0].texts, (std::vector<std::string>{"&Add", "&Edit", "&Delete", "", "&More"}));
  EXPECT_EQ(modals.menus[0].enabled, (std::vector<bool>{true, false, false, true, false}));
  EXPECT_EQ(modals.menus[1].enabled, (std::vector<bool>{true, true, true, true, true}));
  EXPECT_EQ(modals.menus[2].enabled, (std::vector<bool>{true, false, true, true, false}));
  EXPECT_EQ(d.commands, (std::vector<int>{32778, 32775}));
  // The recorded point is in screen coordinates, so the list's rectangle is mapped to the screen
  // before the two are compared.
  EXPECT_TRUE(QRect(l->mapToGlobal(QPoint(0, 0)), l->size()).contains(modals.menus[0].point));
}

// The real menu (no seam): asked for by the menu key it opens with its first item current, which
// a screen reader says at once; opened by the mouse it has none.
TEST_F(ControlsTest, AMenuFromTheKeyboardOpensOnItsFirstItem) {
  MenuDialog d;
  d.Create();
  d.activateWindow();
  QApplication::setActiveWindow(&d);
  ListView* l = d.List(1004);
  l->InsertColumn(0, QStringLiteral("Name"), 100);
  l->AppendItem(QStringLiteral("A"));
  l->setFocus(Qt::TabFocusReason);
  std::vector<QString> current;
  auto look = [&] {
    // The timer has to be started before the event that opens the menu, because the menu holds up
    // the caller until it is closed. The shot fires while the menu is open, notes the current item
    // and closes it, which lets the test go on.
    QTimer::singleShot(50, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      current.push_back(menu && menu->activeAction() ? menu->activeAction()->text() : QStringLiteral("-"));
      if (menu) menu->close();
    });
  };
  look();
  QTest::keyClick(l, Qt::Key_Menu);
  look();
  const QPoint inside = l->viewport()->mapToGlobal(QPoint(5, 5));
  // The event carries the same point twice, relative to the viewport and on the screen. It goes to
  // the viewport, which is the widget that receives mouse input in a Qt scroll area.
  QContextMenuEvent mouse(QContextMenuEvent::Mouse, l->viewport()->mapFromGlobal(inside), inside);
  QApplication::sendEvent(l->viewport(), &mouse);
  EXPECT_EQ(current, (std::vector<QString>{QStringLiteral("&Add"), QStringLiteral("-")}));
}

TEST_F(ControlsTest, PopupMenuBuildsTheQtMenu) {
  PopupMenu menu = PopupMenu::Load(uikit_test::kTestMenu);
  EXPECT_EQ(menu.ItemCount(), 5);
  menu.EnableByPosition(1, false);
  // The menu is made without a parent, so the unique_ptr has to delete it.
  std::unique_ptr<QMenu> q(menu.MakeQMenu(nullptr));
  QList<QAction*> actions = q->actions();
  ASSERT_EQ(actions.size(), 5);
  // Each command's id travels in its action's data, in the submenu as well: 32776 is the second
  // entry under position 4.
  EXPECT_EQ(actions[0]->data().toInt(), 32777);
  EXPECT_FALSE(actions[1]->isEnabled());
  EXPECT_TRUE(actions[3]->isSeparator());
  ASSERT_NE(actions[4]->menu(), nullptr);
  EXPECT_EQ(actions[4]->menu()->actions().size(), 2);
  EXPECT_EQ(actions[4]->menu()->actions()[1]->data().toInt(), 32776);
  EXPECT_THROW(PopupMenu::Load(4711), std::runtime_error);
}

TEST_F(ControlsTest, WaitCursor) {
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    // The inner block ends the object's life, and its destructor must take the override cursor
    // away again; Qt answers null when none is set.
    WaitCursor wait;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ControlsTest, StaticTextLinesAndAmpersands) {
  StaticText t;
  t.SetText(QStringLiteral("a\r\nb"));
  // A Windows line end is turned into a single "\n", and Text() returns the converted form.
  EXPECT_EQ(t.Text(), QStringLiteral("a\nb"));
  EXPECT_TRUE(t.DrawFlags() & Qt::TextExpandTabs);
  EXPECT_TRUE(t.DrawFlags() & Qt::TextWordWrap);
  EXPECT_TRUE(t.DrawFlags() & Qt::TextShowMnemonic);
  t.SetWordWrap(false);
  EXPECT_FALSE(t.DrawFlags() & Qt::TextWordWrap);
}

TEST_F(ControlsTest, MultiLineButtonsWrapTheirText) {
  Dialog d(uikit_test::kMultiLineButton);
  d.Create();
  auto* multi = d.ControlAs<QPushButton>(1001);
  auto* plain = d.ControlAs<QPushButton>(1002);
  ASSERT_NE(multi, nullptr);
  ASSERT_NE(plain, nullptr);
  // Both buttons have the same caption, so the difference comes from the template's style. The
  // line breaks exist in the widget's text alone; ControlText gives the caption without them.
  EXPECT_TRUE(multi->text().contains(QChar('\n')));
  EXPECT_EQ(plain->text(), QStringLiteral("Fill In Standard Values")) << "only the multi-line style wraps";
  EXPECT_EQ(d.ControlText(1001), QStringLiteral("Fill In Standard Values"));
  const QFontMetrics fm(multi->font());
  for (const QString& line : multi->text().split(QChar('\n')))
    EXPECT_LT(fm.horizontalAdvance(line), multi->width()) << line.toStdString();
  // A new text is wrapped as well, and read back as it was set.
  d.SetControlText(1001, QStringLiteral("Another rather long caption"));
  EXPECT_TRUE(multi->text().contains(QChar('\n')));
  EXPECT_EQ(d.ControlText(1001), QStringLiteral("Another rather long caption"));
}

TEST_F(ControlsTest, TextFitCheckFindsTextsThatDoNotFit) {
  // Just 1051 fits. 1056 fails by height: its text takes two lines, sixteen units, in a box of 8.
  // 1057 has height to spare, but its long word cannot be broken and is wider than 30 units. For
  // 1055 it is the item in the list that is too wide.
  DialogTemplate t{990, "Too small", 200, 100};
  t.controls = {
      Static(1050, "A label far too long for its box", 5, 5, 30, 8),
      Static(1051, "Fits.", 5, 20, 30, 8),
      CheckBox(1052, "A check box text that is too long", 5, 35, 40, 10),
      PushButton(1053, "Button text too long", 5, 50, 30, 14),
      GroupBox(1054, "A group box title that is far too long", 100, 5, 40, 30),
      DropDown(1055, 100, 50, 30, 40, 0, {"PROCESSOR"}),
      Static(1056, "Two lines of wrapped text need sixteen units", 5, 70, 80, 8),
      Static(1057, "Word: Incomprehensibilities", 5, 80, 30, 30),
  };
  Dialog d(t);
  d.Create();
  auto problems = CheckTextFit(d);
  std::vector<int> ids;
  for (auto& p : problems) ids.push_back(p.id);
  // Sorted so that the comparison does not depend on the order in which the controls are checked.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1050, 1052, 1053, 1054, 1055, 1056, 1057})) << Describe(problems);
}

}  // namespace
