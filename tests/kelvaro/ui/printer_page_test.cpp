// The Printer page and the Add/Edit Printer dialog: the list and the general switches
// moving between model and page, adding, editing and deleting entries, the context
// menu, the dialog's enable rules, checks and file choosers, and the printer tests.
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <regex>

#include "kelvaro/res/printer_resources.h"
#include "kelvaro/server/test_page.h"
#include "kelvaro/ui/printer_dialog.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "tests/support/files.h"
#include "tests/support/lpd_peer.h"
#include "tests/support/net_namespace.h"
#include "uikit/controls.h"
#include "uikit/text.h"

namespace {

using uikit::Answer;
using uikit::Buttons;
using uikit::Icon;
using namespace kelvaro;

// The default texts are all non-empty, so an entry built from a title alone passes the dialog's
// check for empty fields. The graduation switches and paths are left as a new sPrinter has them; a
// test that needs them sets them on the result.
sPrinter MakePrinter(const std::string& title, const std::string& description = "desc",
                     const std::string& address = "host", const std::string& queue = "lp") {
  sPrinter p;
  p.PrinterAETitle = title;
  p.Description = description;
  p.PrinterAddress = address;
  p.PrinterQueue = queue;
  return p;
}

// Returns the titles in list order, so that one comparison checks count, order and content
// together. RowTitles gives the rows in the same form, which lets the two be compared directly.
std::vector<std::string> Titles(const CPrinterList& printers) {
  std::vector<std::string> titles;
  for (const sPrinter& p : printers) titles.push_back(p.PrinterAETitle);
  return titles;
}

using uikit::AsDialog;

// Fills the four texts of the printer dialog and presses Save.
uikit::ScriptedModals::Action FillAndSave(const QString& description, const QString& title,
                                          const QString& address, const QString& queue) {
  // Captures by value because the action runs later, when the dialog opens, and the strings passed
  // in may be temporaries of the caller. A refused save leaves the dialog open, so an action that
  // calls this one can go on working in it.
  return [=](QDialog& d) {
    uikit::TypeText(d, IDC_PRN_DESCRIPTION, description);
    uikit::TypeText(d, IDC_PRN_AETITLE, title);
    uikit::TypeText(d, IDC_PRN_ADDRESS, address);
    uikit::TypeText(d, IDC_PRN_QUEUE, queue);
    uikit::Press(d, uikit::kIdOk);
  };
}

class PrinterPageTest : public kvtest::SheetTest {
 protected:
  // New with the given printers in the model: the Printer page is current.
  void Open(const std::vector<sPrinter>& printers) {
    // The model is filled before New, so the page finds the entries when it is first shown.
    // Switches that a test sets before it calls Open reach the page in the same way.
    for (const sPrinter& p : printers) sheet->Configuration.Printers.AddTail(p);
    New();
    // A failed ASSERT returns from Open only; the test that called it still runs on.
    ASSERT_EQ(sheet->ActivePage(), &sheet->m_Printer);
  }
  CPage1Printer& page() { return sheet->m_Printer; }
  uikit::ListView& list() { return *page().List(IDC_PRINTER_LIST); }
  // Reads the first column back in code page 1252, the encoding in which the model holds its
  // texts, so the result can be compared byte for byte with Titles(printers()).
  std::vector<std::string> RowTitles() {
    std::vector<std::string> titles;
    for (int r = 0; r < list().ItemCount(); ++r) titles.push_back(list().ItemTextCp1252(r, 0));
    return titles;
  }
  // A read-only view of the live list, so changes made by the page show through it at once. Tests
  // that alter the model themselves go through sheet->Configuration.Printers.
  const CPrinterList& printers() { return sheet->Configuration.Printers; }
};

TEST_F(PrinterPageTest, ShowsTheModelsRowsAndSwitchesAndStoresTheSwitchesWhenLeft) {
  // The switches alternate between on and off, so a box tied to the wrong switch or left at a
  // fixed state shows up. Further down all three are inverted for the same reason.
  sheet->Configuration.SuppressPrinting = true;
  sheet->Configuration.DeleteJobFile = false;
  sheet->Configuration.Asynchronous = true;
  Open({MakePrinter("LASER1", "First floor", "10.0.0.5", "lp"), MakePrinter("FILM", "Film printer", "film", "raw")});

  // Must hold before the loop, which dereferences the header item of each of the four columns.
  ASSERT_EQ(list().columnCount(), 4);
  const char* const headers[] = {"AETitle", "Description", "Address", "Queue"};
  const int widths[] = {100, 150, 100, 80};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(list().horizontalHeaderItem(c)->text(), headers[c]);
    EXPECT_EQ(list().columnWidth(c), widths[c]);
  }
  ASSERT_EQ(list().ItemCount(), 2);
  EXPECT_EQ(list().ItemText(0, 0), "LASER1");
  EXPECT_EQ(list().ItemText(0, 1), "First floor");
  EXPECT_EQ(list().ItemText(0, 2), "10.0.0.5");
  EXPECT_EQ(list().ItemText(0, 3), "lp");
  EXPECT_EQ(list().ItemText(1, 0), "FILM");
  EXPECT_EQ(page().IsChecked(IDC_SUPPRESS_PRINTING), 1);
  EXPECT_EQ(page().IsChecked(IDC_DELETE_JOB_FILE), 0);
  EXPECT_EQ(page().IsChecked(IDC_ASYNCHRONOUS), 1);

  // Leaving without a change keeps the switches.
  ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  EXPECT_TRUE(sheet->Configuration.SuppressPrinting);
  EXPECT_FALSE(sheet->Configuration.DeleteJobFile);
  EXPECT_TRUE(sheet->Configuration.Asynchronous);

  // Changes are stored when the page is left, and shown again when it comes back.
  ASSERT_TRUE(sheet->SetActivePage(kPagePrinter));
  // These clicks change only the boxes. Until SetActivePage leaves the page, the model keeps its
  // old values, so SuppressPrinting is still true below although its box is already clear.
  uikit::ClickCheck(page(), IDC_SUPPRESS_PRINTING, false);
  uikit::ClickCheck(page(), IDC_DELETE_JOB_FILE, true);
  uikit::ClickCheck(page(), IDC_ASYNCHRONOUS, false);
  EXPECT_TRUE(sheet->Configuration.SuppressPrinting) << "nothing is stored before the page is left";
  ASSERT_TRUE(sheet->SetActivePage(kPageStart));
  EXPECT_FALSE(sheet->Configuration.SuppressPrinting);
  EXPECT_TRUE(sheet->Configuration.DeleteJobFile);
  EXPECT_FALSE(sheet->Configuration.Asynchronous);

  // Every activation loads the model again: a change made elsewhere shows.
  sheet->Configuration.Printers.AddTail(MakePrinter("NEW"));
  sheet->Configuration.Asynchronous = true;
  // Set by hand so that the expectation after the activation can hold only if the activation
  // itself clears it.
  sheet->CheckDone = true;
  ASSERT_TRUE(sheet->SetActivePage(kPagePrinter));
  EXPECT_FALSE(sheet->CheckDone);
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"LASER1", "FILM", "NEW"}));
  EXPECT_EQ(page().IsChecked(IDC_ASYNCHRONOUS), 1);

  // "Save and Exit" leaves the page first: the switches reach the file.
  uikit::ClickCheck(page(), IDC_SUPPRESS_PRINTING, true);
  // The layout names the paper size added here, so that it refers to an entry that exists in the
  // configuration being saved.
  sheet->Configuration.PaperSizes.AddTail(sPaper{"A4", "", "", "", 595, 842, 0, 0, 0, 0});
  sheet->Configuration.Layout.PageSize = "A4";
  prompts.files.push_back(Path("config.cfg"));
  // Three is an upper limit, not an expected number: nothing here checks how many of the actions
  // were used.
  for (int i = 0; i < 3; ++i) {  // whatever the save shows on the way is confirmed
    modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdOk); });
  }
  sheet->PressOk();
  const std::string file = kvtest::ReadFile(dir / "config.cfg");
  // Shows that leaving the page comes before writing. The model's SuppressPrinting became false
  // when the page was last left, and only the box was ticked since then; a save that did not first
  // store the page would write the old value.
  EXPECT_NE(file.find("SuppressPrinting = YES"), std::string::npos) << file;
}

TEST_F(PrinterPageTest, AddAppendsAndRefusesAnExactDuplicateAETitleInTheDialog) {
  Open({MakePrinter("LASER1")});

  // Queued before the button is pressed, because the press runs the dialog modally and returns
  // only once the action has closed it.
  modals.actions.push_back([](QDialog& d) {
    auto& dialog = AsDialog(d);
    EXPECT_EQ(d.objectName(), "135");
    EXPECT_EQ(d.windowTitle(), "Add/Edit Printer");
    EXPECT_EQ(dialog.ControlText(uikit::kIdOk), "Save");
    EXPECT_EQ(dialog.ControlText(uikit::kIdCancel), "Cancel");
    for (int id : {IDC_PRN_DESCRIPTION, IDC_PRN_AETITLE, IDC_PRN_ADDRESS, IDC_PRN_QUEUE}) {
      EXPECT_EQ(dialog.ControlText(id), "") << id;
    }
    for (int id : {IDC_PRN_GRAY, IDC_PRN_COLOR, IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) {
      EXPECT_EQ(dialog.IsChecked(id), 0) << id;
    }
    // FillAndSave only builds an action; the trailing call with d runs it at once in the dialog
    // that is already open.
    FillAndSave("Second", "LASER2", "10.1.1.1", "q2")(d);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_ADD));
  ASSERT_EQ(printers().GetCount(), 2);
  const sPrinter& added = printers().GetAt(1);
  EXPECT_EQ(added.PrinterAETitle, "LASER2");
  EXPECT_EQ(added.Description, "Second");
  EXPECT_EQ(added.PrinterAddress, "10.1.1.1");
  EXPECT_EQ(added.PrinterQueue, "q2");
  EXPECT_FALSE(added.UseGrayGraduation);
  EXPECT_EQ(RowTitles(), (std::vector<std::string>{"LASER1", "LASER2"}));
  EXPECT_TRUE(prompts.messages.empty());

  // The same AE title again: refused by the dialog, which stays open with everything typed; another
  // title then saves the entry.
  bool stayedOpen = false;
  // Captured by reference and filled while the dialog is open. That works because Press does not
  // return before the dialog is closed, so both locals outlive the action.
  std::vector<std::string> kept;
  modals.actions.push_back([&](QDialog& d) {
    // Gray is given a path as well, so the duplicate title is the only reason left for a refusal.
    // It also shows that a refusal keeps the boxes and paths, not just the four texts.
    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    uikit::TypeText(d, IDC_PRN_GRAY_FILE, "curves/gray.grd");
    FillAndSave("Other", "LASER1", "elsewhere", "q")(d);
    stayedOpen = d.isVisible();
    ASSERT_EQ(prompts.messages.size(), 1u) << "shown while the dialog is open";
    for (int id : {IDC_PRN_DESCRIPTION, IDC_PRN_AETITLE, IDC_PRN_ADDRESS, IDC_PRN_QUEUE, IDC_PRN_GRAY_FILE}) {
      kept.push_back(AsDialog(d).ControlText(id).toStdString());
    }
    EXPECT_EQ(AsDialog(d).IsChecked(IDC_PRN_GRAY), 1);
    // The refusal puts the focus on the field that has to change, so the user can type another
    // title straight away.
    EXPECT_EQ(d.focusWidget(), uikit::FindControl(d, IDC_PRN_AETITLE));
    uikit::TypeText(d, IDC_PRN_AETITLE, "LASER3");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_ADD));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Printer already exists");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(prompts.messages[0].buttons, Buttons::Ok);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(kept, (std::vector<std::string>{"Other", "LASER1", "elsewhere", "q", "curves/gray.grd"}));
  EXPECT_EQ(Titles(printers()), (std::vector<std::string>{"LASER1", "LASER2", "LASER3"}));
  EXPECT_EQ(printers().GetAt(2).GrayGraduationFile, "curves/gray.grd");
  EXPECT_EQ(printers().GetAt(0).Description, "desc");
  // Takes LASER3 out of the model again, leaving LASER1 and LASER2. The rows do not follow a
  // change made directly in the model, so the page has to be refilled afterwards.
  ASSERT_TRUE(sheet->Configuration.Printers.RemoveByIndex(2));
  page().Refill();

  // Differing only in letter case is another AE title; from the menu, too.
  modals.menuChoices.push_back(ID_PRINTER_ADD);
  // The right click uses both queued answers in turn: the menu takes ID_PRINTER_ADD, and the
  // dialog that this command opens takes the action.
  modals.actions.push_back(FillAndSave("Lower", "laser1", "h", "q"));
  uikit::RightClick(page(), IDC_PRINTER_LIST);
  EXPECT_EQ(Titles(printers()), (std::vector<std::string>{"LASER1", "LASER2", "laser1"}));
  EXPECT_EQ(RowTitles(), Titles(printers()));

  // Cancel adds nothing.
  modals.actions.push_back([](QDialog& d) {
    uikit::TypeText(d, IDC_PRN_AETITLE, "CANCELLED");
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_ADD));
  EXPECT_EQ(printers().GetCount(), 3);
  // Still the one message from the refused duplicate: neither the title in lower case nor the
  // cancelled dialog added another.
  EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(PrinterPageTest, EditChangesTheSelectedEntryInPlace) {
  // The first entry has a graduation switch and path, so that editing its description also shows
  // whether the fields left untouched are carried through the dialog.
  sPrinter first = MakePrinter("A", "first", "ha", "qa");
  first.UseGrayGraduation = true;
  first.GrayGraduationFile = "/curves/a.grd";
  Open({first, MakePrinter("B", "second", "hb", "qb"), MakePrinter("C", "third", "hc", "qc")});

  // By the button: the dialog shows the entry of the selected row.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {0});
  modals.actions.push_back([](QDialog& d) {
    auto& dialog = AsDialog(d);
    EXPECT_EQ(dialog.ControlText(IDC_PRN_AETITLE), "A");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_DESCRIPTION), "first");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_ADDRESS), "ha");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_QUEUE), "qa");
    EXPECT_EQ(dialog.IsChecked(IDC_PRN_GRAY), 1);
    EXPECT_EQ(dialog.ControlText(IDC_PRN_GRAY_FILE), "/curves/a.grd");
    EXPECT_TRUE(dialog.IsControlEnabled(IDC_PRN_GRAY_FILE));
    // Another entry's AE title is refused, as for Add, and the dialog keeps what was typed; its own
    // title is kept.
    uikit::TypeText(d, IDC_PRN_AETITLE, "C");
    uikit::TypeText(d, IDC_PRN_DESCRIPTION, "renamed");
    // Refused because C belongs to the third entry. The dialog stays open, so the following lines
    // work on in the same dialog.
    uikit::Press(d, uikit::kIdOk);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_DESCRIPTION), "renamed");
    // A is the title of the entry being edited. The duplicate check has to leave that entry out;
    // otherwise an edit that keeps the title could not be saved.
    uikit::TypeText(d, IDC_PRN_AETITLE, "A");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_EDIT));
  // The order is unchanged, so the edited entry is replaced at its index rather than removed and
  // appended, which would give B, C, A.
  EXPECT_EQ(Titles(printers()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(printers().GetAt(0).Description, "renamed");
  EXPECT_EQ(printers().GetAt(0).GrayGraduationFile, "/curves/a.grd");
  EXPECT_TRUE(printers().GetAt(0).UseGrayGraduation);
  EXPECT_EQ(RowTitles(), Titles(printers()));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "Printer already exists");
  prompts.messages.clear();

  // By a double click with one row selected: the third row's entry, not the first "C".
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {2});
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_DESCRIPTION), "third");
    uikit::TypeText(d, IDC_PRN_QUEUE, "q3");
    uikit::Press(d, uikit::kIdOk);
  });
  uikit::DoubleClickList(page(), IDC_PRINTER_LIST);
  // Only index 2 takes the new queue and index 0 still has its own, so the selected row and not
  // the first one decided what was changed. Column 3 of the same row shows the new value without
  // an explicit refill.
  EXPECT_EQ(printers().GetAt(2).PrinterQueue, "q3");
  EXPECT_EQ(printers().GetAt(0).PrinterQueue, "qa");
  EXPECT_EQ(list().ItemText(2, 3), "q3");

  // Cancel keeps the entry.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {1});
  modals.actions.push_back([](QDialog& d) {
    uikit::TypeText(d, IDC_PRN_AETITLE, "X");
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_EDIT));
  EXPECT_EQ(printers().GetAt(1).PrinterAETitle, "B");

  // With no row or two rows selected, neither the button nor the list's double-click
  // notification (a mouse double click first selects its row alone) opens anything.
  const size_t opened = modals.opened.size();
  // An edit needs exactly one selected row; the loop tries the counts on both sides of it, zero
  // and two. No action is queued, and the number of opened dialogs must stay as it was before the
  // loop.
  for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{0, 1}}) {
    uikit::SelectRows(page(), IDC_PRINTER_LIST, rows);
    ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_EDIT));
    page().Dispatch(uikit::Notify::DoubleClicked, IDC_PRINTER_LIST);
  }
  EXPECT_EQ(modals.opened.size(), opened);
  EXPECT_EQ(modals.unscripted, 0);
}

TEST_F(PrinterPageTest, DeleteRemovesExactlyTheSelectedEntries) {
  Open({MakePrinter("P0"), MakePrinter("P1"), MakePrinter("P2"), MakePrinter("P3"), MakePrinter("P4")});

  // Nothing selected: nothing happens.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {});
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_DELETE));
  EXPECT_EQ(printers().GetCount(), 5);

  // Rows 0, 2 and 3 catch a deletion that forgets that indexes shift. Removing 0, then 2, then 3
  // in rising order would take P0 and P3 and then find no index 3, leaving P1, P2 and P4 instead
  // of P1 and P4.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {0, 2, 3});
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_DELETE));
  EXPECT_EQ(Titles(printers()), (std::vector<std::string>{"P1", "P4"}));
  EXPECT_EQ(RowTitles(), Titles(printers()));
  // The selection must not pass on to the rows that moved up, or a second press of Delete would
  // remove entries the user never chose.
  EXPECT_EQ(list().SelectedCount(), 0);
  EXPECT_TRUE(prompts.messages.empty()) << "no question";

  // From the menu.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {1});
  // After the deletion above the rows are numbered afresh: row 1 is now P4, so P1 is the entry
  // that remains.
  modals.menuChoices.push_back(ID_PRINTER_DELETE);
  uikit::RightClick(page(), IDC_PRINTER_LIST);
  EXPECT_EQ(Titles(printers()), (std::vector<std::string>{"P1"}));
}

TEST_F(PrinterPageTest, ContextMenuGraysBySelectionAndOnlyOpensOverTheList) {
  Open({MakePrinter("P0"), MakePrinter("P1"), MakePrinter("P2")});
  const std::vector<std::string> texts = {"&Add", "&Edit", "&Delete", "", "&Test Printer"};
  struct Case {
    std::vector<int> rows;
    std::vector<bool> enabled;
  };
  // The flags follow the order of the texts above. Add is enabled in all four cases, Edit and Test
  // Printer only with exactly one row selected, and Delete with one or more.
  const Case cases[] = {
      {{}, {true, false, false, true, false}},
      {{1}, {true, true, true, true, true}},
      {{0, 2}, {true, false, true, true, false}},
      {{0, 1, 2}, {true, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rows));
    modals.menus.clear();
    uikit::SelectRows(page(), IDC_PRINTER_LIST, c.rows);
    // No menu choice is queued, so the menu is recorded but runs no command. The click must also
    // leave the selection alone: the expected flags for no row and for several rows hold only if
    // it does.
    uikit::RightClick(page(), IDC_PRINTER_LIST);
    ASSERT_EQ(modals.menus.size(), 1u);
    EXPECT_EQ(modals.menus[0].texts, texts);
    // The separator's state does not matter.
    std::vector<bool> enabled = modals.menus[0].enabled;
    ASSERT_EQ(enabled.size(), 5u);
    // Setting the separator's flag to a fixed value lets the whole vector be compared at once. The
    // size check before it makes the index valid.
    enabled[3] = true;
    EXPECT_EQ(enabled, c.enabled);
  }
  // The menus recorded above are checked only at their top level, so the entries under Test
  // Printer and their commands are read from the menu resource instead.
  const uikit::PopupMenu menu = page().LoadMenu(IDR_PRINTER_MENU, 0);
  ASSERT_EQ(menu.Items()[4].popup.size(), 3u);
  EXPECT_EQ(menu.Items()[4].popup[0].text, "&Network Ping");
  EXPECT_EQ(menu.Items()[4].popup[0].command, ID_PRINTER_PING);
  EXPECT_EQ(menu.Items()[4].popup[1].text, "Send Test Page");
  EXPECT_EQ(menu.Items()[4].popup[1].command, ID_PRINTER_TEST_PAGE);
  EXPECT_EQ(menu.Items()[4].popup[2].text, "DICOM Test Print");
  EXPECT_EQ(menu.Items()[4].popup[2].command, ID_PRINTER_DICOM_PRINT);

  // A request over another control, or from the keyboard, shows no menu.
  modals.menus.clear();
  // With one row selected every command would be usable, so a missing menu is due to where the
  // request came from and not to the selection.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {1});
  uikit::RightClick(page(), IDC_SUPPRESS_PRINTING);
  uikit::RightClick(page(), IDC_PRINTER_ADD);
  // The point (-1, -1) stands for a request without a mouse position, and the page ignores it.
  // Real key presses take another way: the keyboard test below sends them to the list, which opens
  // the menu at a point inside the selected row.
  page().Dispatch(uikit::Notify::ContextMenu, IDC_PRINTER_LIST, 0, QPoint(-1, -1));
  EXPECT_TRUE(modals.menus.empty());
  EXPECT_EQ(printers().GetCount(), 3);
}

TEST_F(PrinterPageTest, NetworkPingOfTheSelectedEntryShowsTheSuccessText) {
  // If the private network cannot be entered or an ICMP socket cannot be opened, the test is
  // skipped with the reason instead of failing, since that depends on the rights of the process
  // and not on the page.
  kvtest::PrivateNetwork net;
  std::string why;
  if (!net.Enter(why)) GTEST_SKIP() << why;
  if (!kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;

  // The first entry's address lies in a range reserved for documentation, and the second entry is
  // the selected one. A ping that took the first row could not give the success text for the
  // loopback address.
  Open({MakePrinter("ELSEWHERE", "d", "192.0.2.1", "q"), MakePrinter("LOCAL", "d", "127.0.0.1", "q")});
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {1});
  modals.menuChoices.push_back(ID_PRINTER_PING);
  uikit::RightClick(page(), IDC_PRINTER_LIST);
  ASSERT_EQ(prompts.messages.size(), 1u);
  // Only the response time varies, so it alone is matched by a pattern. regex_match has to cover
  // the whole text, so anything extra before or after it fails too.
  EXPECT_TRUE(std::regex_match(prompts.messages[0].text,
                               std::regex("SUCCESS!\n\n'127\\.0\\.0\\.1' successfully pinged\\.\n"
                                          "Response time was [0-9]+ms\\.")))
      << prompts.messages[0].text;
  EXPECT_EQ(prompts.messages[0].icon, Icon::Information);
  EXPECT_EQ(prompts.messages[0].buttons, Buttons::Ok);

  // The dialog's PING pings what is typed in the address field, and the dialog stays open.
  modals.actions.push_back([](QDialog& d) {
    uikit::TypeText(d, IDC_PRN_ADDRESS, "127.0.0.1");
    uikit::Press(d, IDC_PRN_PING);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_ADDRESS), "127.0.0.1");
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_ADD));
  ASSERT_EQ(prompts.messages.size(), 2u);
  // rfind with start position 0 is a test for a prefix: it returns 0 only if the message begins
  // with this text. The line with the response time is left out of the comparison in this way.
  EXPECT_EQ(prompts.messages[1].text.rfind("SUCCESS!\n\n'127.0.0.1' successfully pinged.", 0), 0u)
      << prompts.messages[1].text;
  EXPECT_EQ(prompts.messages[1].icon, Icon::Information);
  EXPECT_EQ(modals.leftOpen, 0);
}

TEST_F(PrinterPageTest, PingFailureShowsTheHostAsTypedWithTheExclamationIcon) {
  // In a network of its own (only loopback), a name no resolver knows fails at once.
  kvtest::PrivateNetwork net;
  std::string why;
  if (!net.Enter(why)) GTEST_SKIP() << why;

  // The literal is split after \xfc because a hex escape takes in every hex digit that follows,
  // and the c of "cker" is one. The byte is ü in code page 1252; the list and the message below
  // must show it as that character. Names under .invalid are reserved and never resolve.
  Open({MakePrinter("UMLAUT", "d", "dr\xfc" "cker.invalid", "q")});
  EXPECT_EQ(list().ItemText(0, 2), QString::fromUtf8("drücker.invalid"));
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {0});
  modals.menuChoices.push_back(ID_PRINTER_PING);
  uikit::RightClick(page(), IDC_PRINTER_LIST);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, "FAILED!\n\nPing to 'drücker.invalid' failed.");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
}

TEST_F(PrinterPageTest, SendTestPageReportsWithTheErrorIconWhenThePageIsMissing) {
  Open({MakePrinter("P", "d", "printhost", "lp")});
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {0});
  modals.menuChoices.push_back(ID_PRINTER_TEST_PAGE);
  uikit::RightClick(page(), IDC_PRINTER_LIST);
  ASSERT_EQ(prompts.messages.size(), 1u);
  // The message names the file in the current directory first and the installed page second, so
  // the test needs both to be absent. From here on this local hides the fixture's page() method.
  const std::string page = (std::filesystem::current_path() / "testpage.ps").string();
  EXPECT_EQ(prompts.messages[0].text, "Printing failed.\n\nTest page file '" + page + "' not found.\nThe installed test page '" +
                                          InstalledTestPagePath() + "' was not found either.");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
}

// The selected entry's address and queue reach the LPR client, each in its place: the page goes
// to the test's LPD receiver on 127.0.0.1 in the named queue.
TEST_F(PrinterPageTest, SendTestPageSendsToTheSelectedEntrysAddressAndQueue) {
  kvtest::PrivateNetwork net;
  std::string why;
  if (!net.Enter(why)) GTEST_SKIP() << why;
  if (!kvtest::CanOpenIcmpSocket(why)) GTEST_SKIP() << why;
  // The receiver is given the queue name that only the second entry below carries.
  kvtest::LpdPeer peer({"ward-queue"});
  if (!peer.Start(why)) GTEST_SKIP() << why;
  // The page has to exist before the menu command runs. Path must lead to the current directory,
  // as the message below is expected to name the file there.
  kvtest::WriteFile(Path("testpage.ps"), "%!PS\n");

  // The two entries differ in both address and queue, so taking the wrong row, or mixing the
  // fields of the two, cannot deliver the job to the expected queue.
  Open({MakePrinter("OTHER", "d", "192.0.2.1", "other-queue"), MakePrinter("WARD", "d", "127.0.0.1", "ward-queue")});
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {1});
  modals.menuChoices.push_back(ID_PRINTER_TEST_PAGE);
  uikit::RightClick(page(), IDC_PRINTER_LIST);
  ASSERT_EQ(prompts.messages.size(), 1u);
  const std::string sent = (std::filesystem::current_path() / "testpage.ps").string();
  ASSERT_EQ(prompts.messages[0].text,
            "Printing succeed.\n\nCheck output at the printer.\nTest page file: '" + sent + "'");
  EXPECT_EQ(prompts.messages[0].icon, Icon::None);
  // The receiver works alongside the test, so its connection is waited for, with a time limit,
  // before the jobs are read. Without the wait the list could be read too early.
  ASSERT_TRUE(peer.WaitForConnections(1, 5000));
  const std::vector<kvtest::LpdJob> jobs = peer.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].queue, "ward-queue");
  EXPECT_TRUE(jobs[0].accepted);
  EXPECT_TRUE(jobs[0].complete);
}

// ---------------------------------------------------------------------------
// The dialog on its own

using PrinterDialogTest = kvtest::DialogTest;

TEST_F(PrinterDialogTest, ColorStandsForRedGreenAndBlue) {
  CPrinterDialog dialog;
  // The action is handed the open dialog as d, which the input helpers need, while states are read
  // through the captured object. The expectations inside run during DoModal at the end of the
  // test, not here.
  modals.actions.push_back([&](QDialog& d) {
    auto enabled = [&](int id) { return dialog.IsControlEnabled(id); };
    // At the start every path is disabled and the three channels are free.
    for (int id : {IDC_PRN_GRAY_FILE, IDC_PRN_GRAY_BROWSE, IDC_PRN_COLOR_FILE, IDC_PRN_COLOR_BROWSE, IDC_PRN_RED_FILE,
                   IDC_PRN_RED_BROWSE, IDC_PRN_GREEN_FILE, IDC_PRN_BLUE_FILE, IDC_PRN_BLUE_BROWSE}) {
      EXPECT_FALSE(enabled(id)) << id;
    }
    for (int id : {IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) EXPECT_TRUE(enabled(id)) << id;

    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    EXPECT_TRUE(enabled(IDC_PRN_GRAY_FILE));
    EXPECT_TRUE(enabled(IDC_PRN_GRAY_BROWSE));
    uikit::ClickCheck(d, IDC_PRN_RED, true);
    uikit::ClickCheck(d, IDC_PRN_BLUE, true);
    EXPECT_TRUE(enabled(IDC_PRN_RED_FILE));
    EXPECT_TRUE(enabled(IDC_PRN_RED_BROWSE));
    // Green is left off between Red and Blue, so this line shows that each channel's box frees
    // only its own path.
    EXPECT_FALSE(enabled(IDC_PRN_GREEN_FILE));
    EXPECT_TRUE(enabled(IDC_PRN_BLUE_FILE));
    uikit::TypeText(d, IDC_PRN_RED_FILE, "/curves/red.grd");

    // Color clears and disables the three; their paths stay in the disabled edits.
    uikit::ClickCheck(d, IDC_PRN_COLOR, true);
    // Red and Blue were ticked before, Green was not; all three must end up clear and disabled.
    // Color and the single channels can therefore not be set together in the dialog.
    for (int id : {IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) {
      EXPECT_EQ(dialog.IsChecked(id), 0) << id;
      EXPECT_FALSE(enabled(id)) << id;
    }
    for (int id : {IDC_PRN_RED_FILE, IDC_PRN_RED_BROWSE, IDC_PRN_GREEN_FILE, IDC_PRN_GREEN_BROWSE, IDC_PRN_BLUE_FILE,
                   IDC_PRN_BLUE_BROWSE}) {
      EXPECT_FALSE(enabled(id)) << id;
    }
    EXPECT_TRUE(enabled(IDC_PRN_COLOR_FILE));
    EXPECT_TRUE(enabled(IDC_PRN_COLOR_BROWSE));
    EXPECT_TRUE(enabled(IDC_PRN_GRAY_FILE)) << "Gray is independent of Color";
    EXPECT_EQ(dialog.ControlText(IDC_PRN_RED_FILE), "/curves/red.grd");

    // Clearing Color enables the three again, all clear.
    uikit::ClickCheck(d, IDC_PRN_COLOR, false);
    // Red and Blue do not get back the ticks they had before Color was set. That is why the red
    // path stays disabled below although its text is still there.
    for (int id : {IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) {
      EXPECT_EQ(dialog.IsChecked(id), 0) << id;
      EXPECT_TRUE(enabled(id)) << id;
    }
    EXPECT_FALSE(enabled(IDC_PRN_COLOR_FILE));
    EXPECT_FALSE(enabled(IDC_PRN_RED_FILE));
    EXPECT_EQ(dialog.ControlText(IDC_PRN_RED_FILE), "/curves/red.grd");
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_EQ(dialog.DoModal(), uikit::kIdCancel);
}

TEST_F(PrinterDialogTest, AnEntryWithColorSetOpensWithTheChannelsDisabledAndKeepsTheirPaths) {
  sPrinter p = MakePrinter("T");
  p.UseColorGraduation = true;
  p.ColorGraduationFile = "/curves/rgb.grd";
  p.UseRedGraduation = true;  // as a hand-written file could have it
  p.RedGraduationFile = "/curves/red.grd";
  CPrinterDialog dialog;
  // The entry is loaded before DoModal, so the dialog already opens with these values and applies
  // its enable rules to them.
  dialog.SetFrom(p);
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(dialog.IsChecked(IDC_PRN_RED), 0);
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_PRN_RED));
    EXPECT_FALSE(dialog.IsControlEnabled(IDC_PRN_RED_FILE));
    EXPECT_EQ(dialog.ControlText(IDC_PRN_RED_FILE), "/curves/red.grd");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_EQ(dialog.DoModal(), uikit::kIdOk);
  // A fresh entry holds only what CopyTo writes. Color and Red both went in as set; Color comes
  // out set and Red clear, while both paths survive. Opening and saving such an entry thus settles
  // the conflict in favour of Color without losing the red path.
  sPrinter saved;
  dialog.CopyTo(saved);
  EXPECT_TRUE(saved.UseColorGraduation);
  EXPECT_FALSE(saved.UseRedGraduation);
  EXPECT_EQ(saved.RedGraduationFile, "/curves/red.grd");
  EXPECT_EQ(saved.ColorGraduationFile, "/curves/rgb.grd");
}

TEST_F(PrinterDialogTest, SaveChecksInOrderAndStaysOpenOnTheFirstFailure) {
  struct Case {
    const char* what;
    sPrinter printer;
    const char* message;  // nullptr: saved
  };
  // Takes the printer by value, so each case changes a copy and full stays complete for the next
  // one. The lambdas passed in capture nothing, which is what lets them convert to a plain
  // function pointer.
  auto with = [](sPrinter p, void (*change)(sPrinter&)) {
    change(p);
    return p;
  };
  const sPrinter full = MakePrinter("T", "d", "h", "q");
  // Cases with two things missing fix the order of the checks: the four texts come before Gray,
  // Gray before Color and Red before Green. A path is required only if its box is ticked; its file
  // need not exist, and texts are not trimmed before the test for empty.
  const Case cases[] = {
      {"all empty", sPrinter{}, "Fill out all fields."},
      {"no description", with(full, [](sPrinter& p) { p.Description.clear(); }), "Fill out all fields."},
      {"no AE title", with(full, [](sPrinter& p) { p.PrinterAETitle.clear(); }), "Fill out all fields."},
      {"no address", with(full, [](sPrinter& p) { p.PrinterAddress.clear(); }), "Fill out all fields."},
      {"no queue, gray without path",
       with(full,
            [](sPrinter& p) {
              // The queue and the gray path are both missing; the message about the fields shows
              // that the texts are checked first.
              p.PrinterQueue.clear();
              p.UseGrayGraduation = true;
            }),
       "Fill out all fields."},
      {"gray and color without paths",
       with(full,
            [](sPrinter& p) {
              p.UseGrayGraduation = true;
              p.UseColorGraduation = true;
            }),
       "Gray graduation file is empty."},
      {"color without path", with(full, [](sPrinter& p) { p.UseColorGraduation = true; }),
       "Color graduation file is empty."},
      {"red and green without paths",
       with(full,
            [](sPrinter& p) {
              p.UseRedGraduation = true;
              p.UseGreenGraduation = true;
            }),
       "Red graduation file is empty."},
      {"green without path", with(full, [](sPrinter& p) { p.UseGreenGraduation = true; }),
       "Green graduation file is empty."},
      {"blue without path",
       with(full,
            [](sPrinter& p) {
              // Red has its path and passes, so the checks go on to Blue and do not stop at the
              // first ticked box.
              p.UseBlueGraduation = true;
              p.UseRedGraduation = true;
              p.RedGraduationFile = "/r.grd";
            }),
       "Blue graduation file is empty."},
      {"only spaces count as filled", MakePrinter(" ", " ", " ", " "), nullptr},
      {"a path that names no file",
       with(full,
            [](sPrinter& p) {
              p.UseGrayGraduation = true;
              p.GrayGraduationFile = "/no/such/file.grd";
            }),
       nullptr},
      {"a path without its box", with(full, [](sPrinter& p) { p.BlueGraduationFile = "/b.grd"; }), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    // Each case gets a new dialog, so no box or path from the case before can influence the
    // result.
    CPrinterDialog dialog;
    dialog.SetFrom(c.printer);
    bool openAfterSave = false;
    modals.actions.push_back([&](QDialog& d) {
      uikit::Press(d, uikit::kIdOk);
      // Has to be read inside the action, straight after the press: once DoModal has returned, the
      // dialog no longer shows whether the save was refused.
      openAfterSave = d.isVisible();
    });
    ExpectSaveOutcome(dialog.DoModal(), c.message);
    EXPECT_EQ(openAfterSave, c.message != nullptr) << "a refused save keeps the dialog open";
  }
}

TEST_F(PrinterDialogTest, FileChoosersFillTheirOwnPath) {
  CPrinterDialog dialog;
  modals.actions.push_back([&](QDialog& d) {
    // The boxes are ticked first because a browse button is enabled only while its box is set.
    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    uikit::ClickCheck(d, IDC_PRN_COLOR, true);
    // The answers are used in order, so the first goes to the Gray button and the second to the
    // Color button pressed below.
    prompts.files = {"/c/gray.grd", "/c/rgb.grd"};
    uikit::Press(d, IDC_PRN_GRAY_BROWSE);
    uikit::Press(d, IDC_PRN_COLOR_BROWSE);
    // Color has to be cleared before the next line, as the three channel boxes are disabled while
    // it is set.
    uikit::ClickCheck(d, IDC_PRN_COLOR, false);
    for (int id : {IDC_PRN_RED, IDC_PRN_GREEN, IDC_PRN_BLUE}) uikit::ClickCheck(d, id, true);
    prompts.files = {"/c/red.grd", "/c/green.grd", "/c/blue.grd", ""};
    uikit::Press(d, IDC_PRN_RED_BROWSE);
    uikit::Press(d, IDC_PRN_GREEN_BROWSE);
    uikit::Press(d, IDC_PRN_BLUE_BROWSE);
    uikit::Press(d, IDC_PRN_GRAY_BROWSE);  // cancelled: the path stays
    EXPECT_EQ(dialog.ControlText(IDC_PRN_GRAY_FILE), "/c/gray.grd");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_COLOR_FILE), "/c/rgb.grd");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_RED_FILE), "/c/red.grd");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_GREEN_FILE), "/c/green.grd");
    EXPECT_EQ(dialog.ControlText(IDC_PRN_BLUE_FILE), "/c/blue.grd");
    uikit::Press(d, uikit::kIdCancel);
  });
  dialog.DoModal();
  // Two requests from the first round and four from the second; the cancelled one counts as well.
  ASSERT_EQ(prompts.fileRequests.size(), 6u);
  // The last request is included, which was made while the gray field already held a path: the
  // chooser is not started with the current file name.
  for (const uikit::FileRequest& r : prompts.fileRequests) {
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.filter, "All Files (*.*)|*.*||");
    EXPECT_EQ(r.defaultExtension, "");
    EXPECT_EQ(r.initialName, "");
  }
  // The members hold the chosen paths although the dialog was closed with Cancel. Only the result
  // of DoModal tells a caller whether the values may be taken over.
  EXPECT_EQ(dialog.m_GrayFile, "/c/gray.grd");
  EXPECT_EQ(dialog.m_BlueFile, "/c/blue.grd");
}

TEST_F(PrinterDialogTest, TooltipsAndTexts) {
  CPrinterDialog dialog;
  // Create builds the window and its controls without a modal loop, so they can be read directly
  // and no scripted action is needed.
  dialog.Create();
  EXPECT_EQ(dialog.windowTitle(), "Add/Edit Printer");
  EXPECT_EQ(dialog.ControlText(IDC_PRN_AETITLE_LABEL), "Printers AE-Title:");
  EXPECT_EQ(dialog.Tooltip(IDC_PRN_AETITLE_LABEL).toStdString(),
            "Application Entity (AE) Title of the printer entry. It has to be used on the print client to setup "
            "the destination's AE-Title.");
  EXPECT_EQ(dialog.Tooltip(IDC_PRN_PING).toStdString(),
            "Verify that the printer is reachable via network (uses network ping).");
  EXPECT_EQ(dialog.Tooltip(IDC_PRN_COLOR).toStdString(),
            "Apply color graduation (same to red, green and blue; use Lumetra to create graduation files).");
}

// ---------------------------------------------------------------------------
// Texts beyond ASCII, from the dialog through the model into the file and back

TEST_F(PrinterPageTest, NonAsciiDescriptionAndPathSurviveDialogModelAndFile) {
  // The model starts empty, so the entry added below is at index 0 both here and in the file read
  // back.
  Open({});
  const QString description = QString::fromUtf8("Drucker Röntgen – Süd");
  const std::string chosen = (dir / "Kurven" / "grün.grd").string();  // UTF-8, as the chooser gives it
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, IDC_PRN_DESCRIPTION, description);
    uikit::TypeText(d, IDC_PRN_AETITLE, "ROE");
    uikit::TypeText(d, IDC_PRN_ADDRESS, "printhost");
    uikit::TypeText(d, IDC_PRN_QUEUE, "lp");
    uikit::ClickCheck(d, IDC_PRN_GRAY, true);
    prompts.files.push_back(chosen);
    uikit::Press(d, IDC_PRN_GRAY_BROWSE);
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_GRAY_FILE), QString::fromStdString(chosen));
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_ADD));
  ASSERT_EQ(printers().GetCount(), 1);
  // The expected bytes are code page 1252, one for each character. \x96 is the en dash, which
  // Latin-1 does not have, so this also tells the two apart. The literal is split before the last
  // d because that letter is a hex digit and would be drawn into the escape.
  const std::string cp1252Description = "Drucker R\xf6ntgen \x96 S\xfc" "d";
  const std::string cp1252Path = (dir / "Kurven").string() + "/gr\xfcn.grd";
  EXPECT_EQ(printers().GetAt(0).Description, cp1252Description);
  EXPECT_EQ(printers().GetAt(0).GrayGraduationFile, cp1252Path);
  EXPECT_EQ(list().ItemText(0, 1), description);

  std::string report;
  ASSERT_TRUE(sheet->Configuration.WriteConfigFile(Path("umlaut.cfg"), report)) << report;
  const std::string file = kvtest::ReadFile(dir / "umlaut.cfg");
  // The file carries the same single bytes as the model. In UTF-8 each ü would take two bytes and
  // neither search would find its text.
  EXPECT_NE(file.find(cp1252Description), std::string::npos);
  EXPECT_NE(file.find(cp1252Path), std::string::npos);
  // Reading into a separate configuration makes sure the values come from the file and not from
  // the sheet's model.
  sConfiguration read;
  std::string message;
  ASSERT_TRUE(read.ReadConfigFile(Path("umlaut.cfg"), message)) << message;
  ASSERT_EQ(read.Printers.GetCount(), 1);
  EXPECT_EQ(read.Printers.GetAt(0).Description, cp1252Description);
  EXPECT_EQ(read.Printers.GetAt(0).GrayGraduationFile, cp1252Path);

  // Edited again, the dialog shows the same characters.
  uikit::SelectRows(page(), IDC_PRINTER_LIST, {0});
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_DESCRIPTION), description);
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PRN_GRAY_FILE), QString::fromStdString(chosen));
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PRINTER_EDIT));
  // Nothing was changed in the dialog, so this checks the way there and back: bytes to characters
  // on opening and characters to bytes on saving must give the same text, or each edit would alter
  // the entry a little.
  EXPECT_EQ(printers().GetAt(0).Description, cp1252Description);
  EXPECT_EQ(printers().GetAt(0).GrayGraduationFile, cp1252Path);
}

}  // namespace

// ---------------------------------------------------------------------------
// Names for screen readers

namespace {

using uikit::AccessibleName;

TEST_F(PrinterDialogTest, FieldsAreNamedByTheirLabels) {
  CPrinterDialog dialog;
  dialog.Create();
  EXPECT_EQ(AccessibleName(dialog, IDC_PRN_DESCRIPTION), "Description:");
  EXPECT_EQ(AccessibleName(dialog, IDC_PRN_AETITLE), "Printers AE-Title:");
  EXPECT_EQ(AccessibleName(dialog, IDC_PRN_ADDRESS), "Printers Address:");
  EXPECT_EQ(AccessibleName(dialog, IDC_PRN_QUEUE), "Printers Queue:");
  EXPECT_EQ(AccessibleName(dialog, IDC_PRN_PING), "PING");
  EXPECT_EQ(AccessibleName(dialog, IDC_PRN_COLOR), "Color");
  // The five file fields and their "..." buttons are told apart by the graduation they hold.
  const struct {
    int field, browse;
    const char* name;
    const char* browseDescription;
  } files[] = {
      {IDC_PRN_GRAY_FILE, IDC_PRN_GRAY_BROWSE, "Gray graduation file", "Choose the gray graduation file"},
      {IDC_PRN_COLOR_FILE, IDC_PRN_COLOR_BROWSE, "Color graduation file", "Choose the color graduation file"},
      {IDC_PRN_RED_FILE, IDC_PRN_RED_BROWSE, "Red graduation file", "Choose the red graduation file"},
      {IDC_PRN_GREEN_FILE, IDC_PRN_GREEN_BROWSE, "Green graduation file", "Choose the green graduation file"},
      {IDC_PRN_BLUE_FILE, IDC_PRN_BLUE_BROWSE, "Blue graduation file", "Choose the blue graduation file"},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(AccessibleName(dialog, f.field), f.name);
    EXPECT_EQ(AccessibleName(dialog, f.browse), "...");  // read as it shows
    // All five buttons have the same accessible name, so only the description tells a screen
    // reader user which file they choose. Qt owns the returned interface; it may be null, hence
    // the check before it is used.
    QAccessibleInterface* browse = QAccessible::queryAccessibleInterface(dialog.Control(f.browse));
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(QAccessible::Description).toStdString(), f.browseDescription);
  }
}

TEST_F(PrinterPageTest, ListIsNamedByItsGroup) {
  // An empty list is enough, since the name is taken from the group around the list and not from
  // its rows.
  Open({});
  EXPECT_EQ(AccessibleName(page(), IDC_PRINTER_LIST), "Printer List");
}

}  // namespace

namespace {

using kelvaro::IDC_PRINTER_LIST;

// The list from the keyboard alone: Tab into it selects its first row, the arrows move, the menu
// key and Shift+F10 open the menu at the selected row, Enter edits it.
TEST_F(PrinterPageTest, TheListWorksFromTheKeyboard) {
  Open({MakePrinter("LASER1"), MakePrinter("FILM", "Film printer", "film", "raw")});
  // Key presses below go to the application's focus widget, which exists only while one of its
  // windows is active. Both calls are made so that this does not depend on a window manager.
  sheet->activateWindow();
  QApplication::setActiveWindow(sheet.get());
  // Tab from the last control before the list (round the window) lands in the list.
  sheet->Button(uikit::kIdCancel)->setFocus(Qt::TabFocusReason);
  // Each Tab goes to the widget that has the focus at that moment. The limit of five lets a
  // changed tab order fail at the next check rather than loop for ever.
  for (int i = 0; i < 5 && QApplication::focusWidget() != &list(); ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), &list());
  // Nothing was selected before, so Tab itself selected row 0. The Down key then moves to row 1,
  // FILM, on which the rest of the test relies.
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{0}));
  QTest::keyClick(&list(), Qt::Key_Down);
  EXPECT_EQ(list().SelectedRows(), (std::vector<int>{1}));

  // The menu at the selected row, with the printer tests usable.
  QTest::keyClick(&list(), Qt::Key_Menu);
  // No menu choice is queued, so both menus close without running a command and the selection
  // stays for the next step.
  QTest::keyClick(&list(), Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(modals.menus.size(), 2u);
  for (const uikit::ShownMenu& menu : modals.menus) {
    EXPECT_EQ(menu.texts[4], "&Test Printer");
    EXPECT_TRUE(menu.enabled[4]);
    // The menu's point is in screen coordinates while visualRect counts from the viewport, which
    // starts below the header. The point is therefore mapped through the viewport and not through
    // the list itself.
    const QRect row = list().visualRect(list().model()->index(1, 0));
    EXPECT_TRUE(row.contains(list().viewport()->mapFromGlobal(menu.point))) << "at the selected row";
  }

  // Enter edits the selected entry, in the dialog's first field; the sheet's "Save and Exit" does
  // not run.
  std::string edited;
  modals.actions.push_back([&edited](QDialog& d) {
    // Read while the dialog is open and compared afterwards. FILM is the title in row 1, so Enter
    // followed the selection made with the arrow key.
    edited = AsDialog(d).ControlText(IDC_PRN_AETITLE).toStdString();
    EXPECT_EQ(d.focusWidget(), uikit::FindControl(d, IDC_PRN_DESCRIPTION)) << "not on Save nor DICOM Print";
    uikit::PressEscape(d);
  });
  QTest::keyClick(&list(), Qt::Key_Return);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"148", "135"}));
  EXPECT_EQ(edited, "FILM");
  EXPECT_FALSE(sheet->IsEnded());
  EXPECT_TRUE(prompts.messages.empty()) << "no check of the configuration";
}

// "Test Page" in the dialog sends the page to the address and queue as they stand in its fields,
// to the test's LPD receiver on 127.0.0.1 (in a private network namespace: root).
TEST_F(PrinterPageTest, TheDialogsTestPageButtonSendsToTheFieldsShown) {
  kvtest::PrivateNetwork net;
  std::string why;
  if (!net.Enter(why)) GTEST_SKIP() << why;
  kvtest::LpdPeer peer({"ward-queue"});
  if (!peer.Start(why)) GTEST_SKIP() << why;
  kvtest::WriteFile(Path("testpage.ps"), "%!PS\n");

  CPrinterDialog dialog;
  dialog.Create();
  EXPECT_EQ(dialog.ControlText(IDC_PRN_TEST_PAGE), "Test Page");
  EXPECT_EQ(uikit::AccessibleName(dialog, IDC_PRN_TEST_PAGE), "Test Page");
  EXPECT_FALSE(dialog.Tooltip(IDC_PRN_TEST_PAGE).isEmpty());
  // Only address and queue are filled in, and nothing is saved. The test page goes out although
  // description and AE title are empty, so this button does not apply the checks that Save makes.
  uikit::TypeText(dialog, IDC_PRN_ADDRESS, "127.0.0.1");
  uikit::TypeText(dialog, IDC_PRN_QUEUE, "ward-queue");
  ASSERT_TRUE(uikit::Press(dialog, IDC_PRN_TEST_PAGE));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.rfind("Printing succeed.", 0), 0u) << prompts.messages[0].text;
  ASSERT_TRUE(peer.WaitForConnections(1, 5000));
  ASSERT_EQ(peer.Jobs().size(), 1u);
  EXPECT_EQ(peer.Jobs()[0].queue, "ward-queue");
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
}

}  // namespace
