// The Paper page and its dialogs: paper sizes and header bitmaps added, edited and
// deleted (by the row the user chose, also when names repeat), the default page size
// following a rename, the header drop-down, the standard sizes and the paper size checks.
#include <QAccessible>

#include <functional>
#include <string>

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/res/paper_resources.h"
#include "kelvaro/ui/paper_dialogs.h"
#include "tests/kelvaro/ui/sheet_fixture.h"
#include "uikit/controls.h"
#include "uikit/text.h"

namespace {

using uikit::Answer;
using uikit::Buttons;
using uikit::Icon;
using namespace kelvaro;
using kelvaro::config::ConfigFileText;
using kelvaro::config::DiffConfigTexts;
using kelvaro::config::FormatDiff;

// Builds an entry that the paper dialog saves without a message, as it has a title, a label and a
// size that is not zero. 595 by 842 is A4 in points; skips and offsets keep the defaults of
// sPaper.
sPaper MakePaper(const std::string& name, const std::string& description = "", const std::string& header = "") {
  sPaper p;
  p.Name = name;
  p.Description = description;
  p.PaperLabel = name;
  p.HeaderName = header;
  p.SizeX = 595;
  p.SizeY = 842;
  return p;
}

// Stores the name exactly as given. The dialog would turn it into upper case, so a test that needs
// a lower case name in the model gets it this way.
sHeader MakeHeader(const std::string& name, const std::string& file) {
  sHeader h;
  h.Name = name;
  h.IncludeFile = file;
  return h;
}

using uikit::AsDialog;

// Fills the paper size dialog and presses Save.
uikit::ScriptedModals::Action FillPaper(const QString& title, const QString& width, const QString& height,
                                        const QString& label) {
  // The texts are captured by value because the action runs later, when the dialog opens and the
  // caller's temporaries are gone. The press comes last, so a test that wants other fields filled
  // must type them before it runs this action.
  return [=](QDialog& d) {
    uikit::TypeText(d, IDC_PSZ_TITLE, title);
    uikit::TypeText(d, IDC_PSZ_WIDTH, width);
    uikit::TypeText(d, IDC_PSZ_HEIGHT, height);
    uikit::TypeText(d, IDC_PSZ_LABEL, label);
    uikit::Press(d, uikit::kIdOk);
  };
}

uikit::ScriptedModals::Action FillHeader(const QString& name, const QString& file) {
  // Captured by value for the same reason as in FillPaper. The name goes in as typed, which lets
  // the tests see what the dialog makes of its letter case.
  return [=](QDialog& d) {
    uikit::TypeText(d, IDC_HDR_NAME, name);
    uikit::TypeText(d, IDC_HDR_FILE, file);
    uikit::Press(d, uikit::kIdOk);
  };
}

// An action for the Standard Paper Size dialog: choose a position (or none) and press Copy.
uikit::ScriptedModals::Action ChooseStandard(int position, std::vector<std::string>* shown = nullptr) {
  // The pointer is copied, not the vector behind it, so a caller that passes one must keep the
  // vector alive until the dialog has run.
  return [=](QDialog& d) {
    auto& dialog = AsDialog(d);
    EXPECT_EQ(d.objectName(), "141");
    EXPECT_EQ(dialog.ControlText(uikit::kIdOk), "Copy");
    // The 30 standard sizes, then DICOM's 12 film sizes.
    EXPECT_EQ(dialog.Combo(IDC_STD_SIZES)->count(), 42);
    // These start values are checked on each opening, so an earlier choice must not be carried
    // over into the next one.
    EXPECT_EQ(dialog.Combo(IDC_STD_SIZES)->GetCurSel(), -1);
    EXPECT_EQ(dialog.ControlText(IDC_STD_WIDTH), "0");
    EXPECT_EQ(dialog.ControlText(IDC_STD_HEIGHT), "0");
    EXPECT_EQ(dialog.ControlText(IDC_STD_LABEL), "");
    // Position 0 is a real entry, so a negative number stands for choosing nothing.
    if (position >= 0) uikit::ChooseItem(d, IDC_STD_SIZES, position);
    if (shown) {
      *shown = {dialog.ControlText(IDC_STD_WIDTH).toStdString(), dialog.ControlText(IDC_STD_HEIGHT).toStdString(),
                dialog.ControlText(IDC_STD_LABEL).toStdString()};
    }
    uikit::Press(d, uikit::kIdOk);
  };
}

// Gives the tests both sides of the page: the configuration behind it and the two list views. Many
// tests change one side through the buttons and then compare names from the model with the first
// column of the list, so a list that was not refreshed shows up at once.
class PaperPageTest : public kvtest::SheetTest {
 protected:
  // The entries go into the configuration before New() and the page is made active after it, so
  // the lists are filled without a call to Refill(). An entry that a test adds to the model later
  // needs that call before its row can be selected.
  void Open(const std::vector<sPaper>& papers, const std::vector<sHeader>& headers = {}) {
    for (const sPaper& p : papers) sheet->Configuration.PaperSizes.AddTail(p);
    for (const sHeader& h : headers) sheet->Configuration.Headers.AddTail(h);
    New();
    ASSERT_TRUE(sheet->SetActivePage(kPagePaper));
  }
  CPage2PaperLayout& page() { return sheet->m_Paper; }
  uikit::ListView& papers() { return *page().List(IDC_PAPER_LIST); }
  uikit::ListView& headers() { return *page().List(IDC_HEADER_LIST); }
  sConfiguration& model() { return sheet->Configuration; }
  // The order is that of the model, and an index here is also the row number in the list.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const sPaper& p : model().PaperSizes) names.push_back(p.Name);
    return names;
  }
  std::vector<std::string> HeaderNames() {
    std::vector<std::string> names;
    for (const sHeader& h : model().Headers) names.push_back(h.Name);
    return names;
  }
  // Reads the cells as Windows-1252 bytes, the encoding of the model's strings, so both can be
  // compared directly, also for letters beyond ASCII.
  std::vector<std::string> Column(uikit::ListView& list, int column) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.ItemCount(); ++r) texts.push_back(list.ItemTextCp1252(r, column));
    return texts;
  }
};

TEST_F(PaperPageTest, ListsShowTheModel) {
  // The film's six numbers all differ, so a column that shows another field's number fails. The
  // negative offset makes sure that the sign is shown.
  sPaper film = MakePaper("14INX17IN", "Film", "LOGO");
  film.SizeX = 1008;
  film.SizeY = 1224;
  film.SkipX = 10;
  film.SkipY = 11;
  film.OffsetX = -3;
  film.OffsetY = 4;
  Open({MakePaper("A4"), film}, {MakeHeader("LOGO", "/h/logo.bmp")});

  const std::vector<std::pair<const char*, int>> paperColumns = {
      {"Title", 80}, {"Description", 80}, {"Label", 55}, {"Header", 55}, {"Width", 38},
      {"Height", 38}, {"SkipX", 38},      {"SkipY", 38}, {"OffX", 35},   {"OffY", 35}};
  // An ASSERT, because the loop below follows the pointer of each header item, and a table widget
  // gives null for one it does not have.
  ASSERT_EQ(papers().columnCount(), 10);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(papers().horizontalHeaderItem(c)->text(), paperColumns[c].first);
    EXPECT_EQ(papers().columnWidth(c), paperColumns[c].second);
  }
  ASSERT_EQ(papers().ItemCount(), 2);
  const std::vector<std::string> row = {"14INX17IN", "Film", "14INX17IN", "LOGO", "1008", "1224", "10", "11", "-3", "4"};
  for (int c = 0; c < 10; ++c) EXPECT_EQ(papers().ItemTextCp1252(1, c), row[c]) << c;

  ASSERT_EQ(headers().columnCount(), 2);
  EXPECT_EQ(headers().horizontalHeaderItem(0)->text(), "Name");
  EXPECT_EQ(headers().columnWidth(0), 140);
  EXPECT_EQ(headers().horizontalHeaderItem(1)->text(), "File");
  EXPECT_EQ(headers().columnWidth(1), 280);
  EXPECT_EQ(Column(headers(), 0), (std::vector<std::string>{"LOGO"}));
  EXPECT_EQ(Column(headers(), 1), (std::vector<std::string>{"/h/logo.bmp"}));
}

TEST_F(PaperPageTest, AddAppendsAPaperSize) {
  Open({MakePaper("A4")});

  modals.actions.push_back([](QDialog& d) {
    auto& dialog = AsDialog(d);
    EXPECT_EQ(d.objectName(), "140");
    EXPECT_EQ(d.windowTitle(), "Add/Edit Paper Size");
    EXPECT_EQ(dialog.ControlText(uikit::kIdOk), "Save");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_TITLE), "");
    // The loop counts on the ids from width to the vertical offset being consecutive; a new id put
    // between them would have to belong to a number field as well.
    for (int id = IDC_PSZ_WIDTH; id <= IDC_PSZ_OFFSETY; ++id) EXPECT_EQ(dialog.ControlText(id), "0") << id;
    uikit::TypeText(d, IDC_PSZ_DESCRIPTION, "US Letter");
    uikit::TypeText(d, IDC_PSZ_SKIPX, "18");
    uikit::TypeText(d, IDC_PSZ_OFFSETY, "5");
    // Makes the action and runs it at once on the open dialog. It ends with Save, which is why the
    // description, the skip and the offset are typed first.
    FillPaper("LETTER", "612", "792", "Letter")(d);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_ADD));
  ASSERT_EQ(Names(), (std::vector<std::string>{"A4", "LETTER"}));
  const sPaper& added = model().PaperSizes.GetAt(1);
  EXPECT_EQ(added.Description, "US Letter");
  EXPECT_EQ(added.PaperLabel, "Letter");
  EXPECT_EQ(added.SizeX, 612);
  EXPECT_EQ(added.SizeY, 792);
  EXPECT_EQ(added.SkipX, 18);
  // This field was left alone, so it keeps the 0 it started with, while the skip next to it was
  // typed.
  EXPECT_EQ(added.SkipY, 0);
  EXPECT_EQ(added.OffsetY, 5);
  EXPECT_EQ(added.HeaderName, "");
  // No Refill() is called here: adding through the button has to update the list by itself.
  EXPECT_EQ(Column(papers(), 0), Names());
  EXPECT_TRUE(prompts.messages.empty());

  // The menu adds too.
  modals.menuChoices.push_back(ID_PAPER_ADD);
  // Both queues are filled before the click, since the click shows the menu, takes the choice and
  // runs the dialog before it returns.
  modals.actions.push_back(FillPaper("B5", "516", "729", "B5"));
  uikit::RightClick(page(), IDC_PAPER_LIST);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A4", "LETTER", "B5"}));
  EXPECT_TRUE(prompts.messages.empty());
}

// The layout refers to its default page size by name, not by position. A rename that left the
// layout alone would leave it pointing to an entry that no longer exists.
TEST_F(PaperPageTest, RenamingTheDefaultPageSizeRenamesTheDefault) {
  Open({MakePaper("A4", "first"), MakePaper("LETTER", "second")});
  model().Layout.PageSize = "A4";

  uikit::SelectRows(page(), IDC_PAPER_LIST, {0});
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PSZ_TITLE), "A4");
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PSZ_DESCRIPTION), "first");
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PSZ_WIDTH), "595");
    uikit::TypeText(d, IDC_PSZ_TITLE, "A4-FILM");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_EDIT));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A4-FILM", "LETTER"}));
  EXPECT_EQ(model().Layout.PageSize, "A4-FILM");

  // Renaming another one leaves the default alone; so does a cancelled edit of the default.
  uikit::SelectRows(page(), IDC_PAPER_LIST, {1});
  modals.actions.push_back([](QDialog& d) {
    uikit::TypeText(d, IDC_PSZ_TITLE, "A4-FILM");  // the other's title: accepted on edit
    uikit::Press(d, uikit::kIdOk);
  });
  // A double click leads to the same edit as the button. After it both entries bear one name, and
  // the description shows that the second entry was the one changed.
  uikit::DoubleClickList(page(), IDC_PAPER_LIST);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A4-FILM", "A4-FILM"}));
  EXPECT_EQ(model().PaperSizes.GetAt(1).Description, "second");
  EXPECT_EQ(model().Layout.PageSize, "A4-FILM");

  uikit::SelectRows(page(), IDC_PAPER_LIST, {0});
  modals.actions.push_back([](QDialog& d) {
    uikit::TypeText(d, IDC_PSZ_TITLE, "GONE");
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_EDIT));
  // The new title was typed but cancelled, so neither the entry nor the layout may take it over.
  EXPECT_EQ(model().Layout.PageSize, "A4-FILM");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A4-FILM", "A4-FILM"}));

  // With no row or two rows selected, Edit opens nothing.
  const size_t opened = modals.opened.size();
  // Editing needs exactly one row. Both ways to start it are tried with none and with two, and the
  // number of opened dialogs must stay as it was.
  for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{0, 1}}) {
    uikit::SelectRows(page(), IDC_PAPER_LIST, rows);
    ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_EDIT));
    page().Dispatch(uikit::Notify::DoubleClicked, IDC_PAPER_LIST);  // the list's notification
  }
  EXPECT_EQ(modals.opened.size(), opened);
}

TEST_F(PaperPageTest, DeleteRemovesTheSelectedRowsAndLeavesThePageSizeAlone) {
  Open({MakePaper("A4"), MakePaper("A3"), MakePaper("LETTER"), MakePaper("LEGAL")});
  model().Layout.PageSize = "A4";

  // With nothing selected, Delete leaves all four entries in place, and the check further down
  // finds that no message was shown either.
  uikit::SelectRows(page(), IDC_PAPER_LIST, {});
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_DELETE));
  EXPECT_EQ(model().PaperSizes.GetCount(), 4);

  // Rows 0 and 2 are A4 and LETTER. If row 0 were removed first and row 2 then counted anew, LEGAL
  // would go in place of LETTER, and A3 and LETTER would be left instead of A3 and LEGAL.
  uikit::SelectRows(page(), IDC_PAPER_LIST, {0, 2});
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_DELETE));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A3", "LEGAL"}));
  EXPECT_EQ(Column(papers(), 0), Names());
  // Deleting does not follow the name the way renaming does: the layout still names A4, although
  // that entry is gone.
  EXPECT_EQ(model().Layout.PageSize, "A4");
  EXPECT_TRUE(prompts.messages.empty());

  uikit::SelectRows(page(), IDC_PAPER_LIST, {1});
  modals.menuChoices.push_back(ID_PAPER_DELETE);
  uikit::RightClick(page(), IDC_PAPER_LIST);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A3"}));

  // The check before saving then names the missing default.
  sheet->CheckDone = false;
  EXPECT_FALSE(sheet->CheckConfiguration());
  // An ASSERT, because back() on an empty list of messages is undefined.
  ASSERT_FALSE(prompts.messages.empty());
  EXPECT_NE(prompts.messages.back().text.find("No valid paper size defined for [STANDARD] layout.\n"),
            std::string::npos);
}

// An entry is identified by its row, not by its name. A search by name for the second A4 would
// find the first one, and the differing descriptions and files would reveal it.
TEST_F(PaperPageTest, EditAndDeleteActOnTheChosenRowWhenNamesRepeat) {
  Open({MakePaper("A4", "first"), MakePaper("A4", "second"), MakePaper("A5", "third")},
       {MakeHeader("LOGO", "/h/one.bmp"), MakeHeader("LOGO", "/h/two.bmp")});

  uikit::SelectRows(page(), IDC_PAPER_LIST, {1});
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(AsDialog(d).ControlText(IDC_PSZ_DESCRIPTION), "second");
    uikit::TypeText(d, IDC_PSZ_DESCRIPTION, "second, edited");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_EDIT));
  EXPECT_EQ(model().PaperSizes.GetAt(0).Description, "first");
  EXPECT_EQ(model().PaperSizes.GetAt(1).Description, "second, edited");

  // Row 1 is the entry edited above. Once it is gone, "first" and "third" remain, so the equal
  // name in row 0 did not take it along.
  uikit::SelectRows(page(), IDC_PAPER_LIST, {1});
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_DELETE));
  ASSERT_EQ(model().PaperSizes.GetCount(), 2);
  EXPECT_EQ(model().PaperSizes.GetAt(0).Description, "first");
  EXPECT_EQ(model().PaperSizes.GetAt(1).Description, "third");

  // Selecting both rows of a repeated name removes both.
  model().PaperSizes.AddTail(MakePaper("A4", "fourth"));
  // The entry went straight into the model, so the list has to be filled again before row 2
  // exists. The rows are then first, third and fourth, and taking 0 and 2 leaves A5.
  page().Refill();
  uikit::SelectRows(page(), IDC_PAPER_LIST, {0, 2});
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_DELETE));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A5"}));

  // The header list alike.
  uikit::SelectRows(page(), IDC_HEADER_LIST, {1});
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(AsDialog(d).ControlText(IDC_HDR_FILE), "/h/two.bmp");
    uikit::TypeText(d, IDC_HDR_FILE, "/h/two-b.bmp");
    uikit::Press(d, uikit::kIdOk);
  });
  // The edit is started by a double click on row 1, and the file of the other LOGO in row 0 must
  // stay as it was.
  uikit::DoubleClickList(page(), IDC_HEADER_LIST);
  EXPECT_EQ(model().Headers.GetAt(0).IncludeFile, "/h/one.bmp");
  EXPECT_EQ(model().Headers.GetAt(1).IncludeFile, "/h/two-b.bmp");
  uikit::SelectRows(page(), IDC_HEADER_LIST, {1});
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_DELETE));
  ASSERT_EQ(model().Headers.GetCount(), 1);
  EXPECT_EQ(model().Headers.GetAt(0).IncludeFile, "/h/one.bmp");
}

TEST_F(PaperPageTest, HeaderNamesAreStoredInUpperCase) {
  Open({MakePaper("A4", "", "LOGO")});

  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(d.objectName(), "160");
    EXPECT_EQ(d.windowTitle(), "Add/Edit page header bitmap");
    FillHeader("logo", "/h/logo.bmp")(d);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_ADD));
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"LOGO"}));
  EXPECT_EQ(model().Headers.GetAt(0).IncludeFile, "/h/logo.bmp");
  EXPECT_EQ(Column(headers(), 0), HeaderNames());

  // Letters beyond ASCII have capitals in Windows-1252 as well; an empty name is accepted.
  modals.actions.push_back(FillHeader(QString::fromUtf8("kardiologie-süd"), ""));
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_ADD));
  modals.actions.push_back(FillHeader("", ""));
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_ADD));
  // The literal is split because a hex escape takes in all hex digits that follow: written in one
  // piece, the D would become part of the escape and the value would no longer fit a char.
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"LOGO", "KARDIOLOGIE-S\xdc" "D", ""}));

  // Editing stores upper case too; paper sizes keep the old name.
  uikit::SelectRows(page(), IDC_HEADER_LIST, {0});
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(AsDialog(d).ControlText(IDC_HDR_NAME), "LOGO");
    uikit::TypeText(d, IDC_HDR_NAME, "brand");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_EDIT));
  EXPECT_EQ(model().Headers.GetAt(0).Name, "BRAND");
  // A renamed header is not followed into the paper sizes, unlike a renamed default page size,
  // which is followed into the layout.
  EXPECT_EQ(model().PaperSizes.GetAt(0).HeaderName, "LOGO");

  // Several rows: Edit and a double click do nothing; Delete removes them; paper sizes keep the name.
  const size_t opened = modals.opened.size();
  uikit::SelectRows(page(), IDC_HEADER_LIST, {0, 2});
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_EDIT));
  page().Dispatch(uikit::Notify::DoubleClicked, IDC_HEADER_LIST);  // the list's notification
  EXPECT_EQ(modals.opened.size(), opened);
  // Rows 0 and 2 are BRAND and the empty name, so the middle entry is what stays. An entry without
  // a name is deleted by its row like the others.
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_DELETE));
  EXPECT_EQ(HeaderNames(), (std::vector<std::string>{"KARDIOLOGIE-S\xdc" "D"}));
  EXPECT_EQ(model().PaperSizes.GetAt(0).HeaderName, "LOGO");
}

// Cancel or Esc in a dialog opened from the page changes nothing, also after the dialog has taken
// in what was typed (the standard sizes and the file chooser read the fields first).
TEST_F(PaperPageTest, CancelledDialogsChangeNothing) {
  Open({MakePaper("A4", "first", "LOGO")}, {MakeHeader("LOGO", "/h/logo.bmp")});
  model().Layout.PageSize = "A4";
  // The text of the configuration file serves as the snapshot, so a change to any setting that is
  // saved would be noticed, not just one in the two lists.
  const std::string before = ConfigFileText(model());
  // Types into two fields and then opens the standard sizes, which makes the dialog read its
  // fields and take over a size, all before it is cancelled. Case holds references to this
  // function and to the next, so both are declared before the table and outlive it.
  const std::function<void(QDialog&)> paper = [this](QDialog& d) {
    uikit::TypeText(d, IDC_PSZ_TITLE, "LETTER");
    uikit::TypeText(d, IDC_PSZ_DESCRIPTION, "typed");
    modals.actions.push_back(ChooseStandard(13));
    uikit::Press(d, IDC_PSZ_STANDARD);
  };
  const std::function<void(QDialog&)> header = [this](QDialog& d) {
    uikit::TypeText(d, IDC_HDR_NAME, "brand");
    // The chooser's answer has to be queued before the press, since the press runs the chooser
    // before it returns.
    prompts.files.push_back(dir.path() + "/brand.bmp");
    uikit::Press(d, IDC_HDR_BROWSE);
  };
  struct Case {
    const char* what;
    int list;
    int button;
    const std::function<void(QDialog&)>& fill;
  };
  const Case cases[] = {
      {"paper Add", IDC_PAPER_LIST, IDC_PAPER_ADD, paper},
      {"paper Edit", IDC_PAPER_LIST, IDC_PAPER_EDIT, paper},
      {"header Add", IDC_HEADER_LIST, IDC_HEADER_ADD, header},
      {"header Edit", IDC_HEADER_LIST, IDC_HEADER_EDIT, header},
  };
  for (const Case& c : cases) {
    // Each of the four cases runs twice, once with Cancel and once with Esc, which makes eight
    // rounds against the same snapshot.
    for (bool escape : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (escape ? ", Esc" : ", Cancel"));
      // Edit needs a selected row. Add gets one too, so a selection must not turn adding into a
      // change of that row.
      uikit::SelectRows(page(), c.list, {0});
      const std::size_t opened = modals.opened.size();
      modals.actions.push_back([&c, escape](QDialog& d) {
        c.fill(d);
        if (escape) {
          uikit::PressEscape(d);
        } else {
          uikit::Press(d, uikit::kIdCancel);
        }
      });
      ASSERT_TRUE(uikit::Press(page(), c.button));
      // Greater, not one more: in the paper cases the standard sizes dialog is opened and counted
      // as well.
      EXPECT_GT(modals.opened.size(), opened) << "the dialog opened";
      // What a save would change: nothing.
      EXPECT_EQ(FormatDiff(DiffConfigTexts(before, ConfigFileText(model()))), "No changes.");
      EXPECT_TRUE(prompts.messages.empty());
    }
  }
  EXPECT_EQ(modals.leftOpen, 0);
}

// A name the list already has is refused in the dialog: the page's message is shown while the
// dialog stays open with everything typed (and what the standard sizes filled in) and the focus
// in the name field, and nothing is added; Save/OK with a free name then adds the entry. The same
// name is exactly the same title (letter case counts), or for a header bitmap the same name in
// upper case. An edit compares no names.
TEST_F(PaperPageTest, AnExistingNameKeepsTheDialogOpenWithEverythingTyped) {
  Open({MakePaper("A4", "first", "LOGO"), MakePaper("LETTER", "second")},
       {MakeHeader("LOGO", "/h/logo.bmp"), MakeHeader("KARDIOLOGIE-S\xdc" "D", "/h/k.bmp")});
  // A copy, to which the model is set back before each case, so that no case builds on the entries
  // of the one before.
  const sConfiguration base = model();
  const std::string bitmap = Path("other.bmp");

  // Each dialog gets its name first, then the other fields (so that the focus leaves the name).
  const auto fillPaper = [this](QDialog& d, const QString& name) {
    uikit::TypeText(d, IDC_PSZ_TITLE, name);
    uikit::TypeText(d, IDC_PSZ_DESCRIPTION, "typed");
    uikit::TypeText(d, IDC_PSZ_SKIPX, "9");
    modals.actions.push_back(ChooseStandard(14));  // A5
    // The standard size replaces width, height and label. Title, description and skip were typed
    // before it and have to survive it.
    uikit::Press(d, IDC_PSZ_STANDARD);
    uikit::ChooseItem(d, IDC_PSZ_HEADER, 0);
    uikit::Press(d, uikit::kIdOk);
  };
  const auto fillHeader = [&bitmap](QDialog& d, const QString& name) {
    uikit::TypeText(d, IDC_HDR_NAME, name);
    uikit::TypeText(d, IDC_HDR_FILE, QString::fromStdString(bitmap));
    uikit::Press(d, uikit::kIdOk);
  };
  // The order of these ids is the order of the expected texts further down, and the two have to be
  // changed together.
  const std::vector<int> paperFields = {IDC_PSZ_TITLE, IDC_PSZ_DESCRIPTION, IDC_PSZ_WIDTH, IDC_PSZ_HEIGHT,
                                        IDC_PSZ_LABEL, IDC_PSZ_SKIPX,       IDC_PSZ_HEADER};
  const std::vector<int> headerFields = {IDC_HDR_NAME, IDC_HDR_FILE};
  // What Save/OK stores for a name (UTF-8): at index, or appended (-1).
  const auto store = [&bitmap](sConfiguration& c, bool paper, int index, const char* name) {
    // The table holds UTF-8, while the model holds Windows-1252, so the name is converted before
    // it is stored.
    const std::string cp1252 = uikit::ToCp1252(QString::fromUtf8(name));
    if (paper) {
      sPaper p = MakePaper(cp1252, "typed", "LOGO");
      p.PaperLabel = "A5";
      p.SizeX = 420;
      p.SizeY = 595;
      p.SkipX = 9;
      if (index < 0) c.PaperSizes.AddTail(p);
      else c.PaperSizes.GetAt(index) = p;
    } else {
      // Capitals are made after the conversion, as the function works on Windows-1252 bytes; UTF-8
      // bytes would be misread.
      const sHeader h = MakeHeader(UpperCaseCp1252(cp1252), bitmap);
      if (index < 0) c.Headers.AddTail(h);
      else c.Headers.GetAt(index) = h;
    }
  };

  struct Case {
    const char* what;
    bool paper;
    int button;
    int row;            // selected before the button; -1: none
    const char* typed;  // the name typed first (UTF-8)
    const char* fresh;  // typed after the refusal; nullptr: the first name is accepted
  };
  const Case cases[] = {
      {"paper Add, the same title", true, IDC_PAPER_ADD, -1, "LETTER", "LETTER-2"},
      {"paper Add, the title in other letters", true, IDC_PAPER_ADD, -1, "a4", nullptr},
      {"paper Edit, another entry's title", true, IDC_PAPER_EDIT, 1, "A4", nullptr},
      {"header Add, the name in lower case", false, IDC_HEADER_ADD, -1, "Logo", "logo-2"},
      {"header Add, letters beyond ASCII", false, IDC_HEADER_ADD, -1, "kardiologie-s\xc3\xbc" "d", "kardiologie"},
      {"header Edit, another entry's name", false, IDC_HEADER_EDIT, 1, "logo", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changing the model directly leaves the list showing the former case, hence the Refill()
    // before a row is selected. The messages are cleared too, as the checks below count them from
    // zero.
    model() = base;
    page().Refill();
    prompts.messages.clear();
    const int list = c.paper ? IDC_PAPER_LIST : IDC_HEADER_LIST;
    // Both ids are made plain int, so that the two branches share one type.
    const int nameField = c.paper ? int{IDC_PSZ_TITLE} : int{IDC_HDR_NAME};
    uikit::SelectRows(page(), list, c.row < 0 ? std::vector<int>{} : std::vector<int>{c.row});

    bool stayedOpen = false;
    bool focusInName = false;
    bool modelUnchanged = false;
    std::size_t messagesWhileOpen = 0;
    std::vector<std::string> shown;
    // Captures the locals by reference, which holds because the dialog runs within the press
    // below, while they are still alive.
    modals.actions.push_back([&](QDialog& d) {
      if (c.paper) {
        fillPaper(d, QString::fromUtf8(c.typed));
      } else {
        fillHeader(d, QString::fromUtf8(c.typed));
      }
      stayedOpen = d.isVisible();
      // When the name was accepted the dialog has already closed, so there is nothing left to read
      // or to type again.
      if (!stayedOpen || !c.fresh) return;
      messagesWhileOpen = prompts.messages.size();
      for (int id : c.paper ? paperFields : headerFields) shown.push_back(AsDialog(d).ControlText(id).toStdString());
      // The name was typed first and other fields after it, so the focus had moved on; finding it
      // here means that the refusal brought it back.
      focusInName = d.focusWidget() == uikit::FindControl(d, nameField);
      // Compared between the two attempts, since afterwards the accepted entry would hide one that
      // was added too early.
      modelUnchanged = ConfigFileText(model()) == ConfigFileText(base);
      uikit::TypeText(d, nameField, QString::fromUtf8(c.fresh));
      uikit::Press(d, uikit::kIdOk);
    });
    ASSERT_TRUE(uikit::Press(page(), c.button));

    // A case with a second name is one that expects the first to be refused, so the same field
    // decides whether the dialog must have stayed open.
    EXPECT_EQ(stayedOpen, c.fresh != nullptr);
    if (c.fresh) {
      ASSERT_EQ(prompts.messages.size(), 1u);
      EXPECT_EQ(messagesWhileOpen, 1u) << "shown while the dialog is open";
      EXPECT_EQ(prompts.messages[0].text, c.paper ? "Paper already exists" : "Header bitmap already exists");
      EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
      EXPECT_EQ(prompts.messages[0].buttons, Buttons::Ok);
      // 420, 595 and A5 come from the standard sizes, the rest was typed. The name is compared as
      // typed: a refused "Logo" is not turned into capitals in its field.
      const std::vector<std::string> typed =
          c.paper ? std::vector<std::string>{c.typed, "typed", "420", "595", "A5", "9", "LOGO"}
                  : std::vector<std::string>{c.typed, bitmap};
      EXPECT_EQ(shown, typed);
      EXPECT_TRUE(focusInName);
      EXPECT_TRUE(modelUnchanged);
    } else {
      EXPECT_TRUE(prompts.messages.empty());
    }
    // The entry as typed, under the name that was accepted, and nothing else.
    sConfiguration expected = base;
    // The selected row doubles as the place to store: the edit of row 1 with "A4" replaces LETTER
    // there, while an Add with -1 appends, as "logo-2" does under the name LOGO-2.
    store(expected, c.paper, c.row, c.fresh ? c.fresh : c.typed);
    EXPECT_EQ(FormatDiff(DiffConfigTexts(ConfigFileText(expected), ConfigFileText(model()))), "No changes.");
    EXPECT_EQ(Column(c.paper ? papers() : headers(), 0), c.paper ? Names() : HeaderNames());
  }
  EXPECT_EQ(modals.leftOpen, 0);
  // No dialog opened beyond those an action was queued for, so the refusal did not lead to a
  // second dialog.
  EXPECT_EQ(modals.unscripted, 0);
}

TEST_F(PaperPageTest, HeaderFileChooser) {
  Open({});
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, IDC_HDR_NAME, "x");
    prompts.files.push_back((dir / "Köpfe.bmp").string());
    uikit::Press(d, IDC_HDR_BROWSE);
    // The name was typed before the chooser opened and must still be there once the chosen file
    // has been put into its field.
    EXPECT_EQ(AsDialog(d).ControlText(IDC_HDR_NAME), "x");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_HEADER_ADD));
  ASSERT_EQ(prompts.fileRequests.size(), 1u);
  const uikit::FileRequest& r = prompts.fileRequests[0];
  EXPECT_TRUE(r.open);
  // Pairs of a shown text and a pattern, divided by bars and closed by two of them, the form that
  // MFC file dialogs take.
  EXPECT_EQ(r.filter, "Windows Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||");
  EXPECT_EQ(r.defaultExtension, "bmp");
  EXPECT_EQ(r.initialName, "");
  ASSERT_EQ(model().Headers.GetCount(), 1);
  // The path enters as UTF-8 and is stored as Windows-1252, where the umlaut is the single byte
  // f6. The literal needs no split here, as p is not a hex digit.
  EXPECT_EQ(model().Headers.GetAt(0).IncludeFile, dir.path() + "/K\xf6pfe.bmp");
}

TEST_F(PaperPageTest, HeaderDropDownOffersTheHeadersOrIsDisabled) {
  Open({MakePaper("A4", "", "OLD")});

  // No header bitmaps: the drop-down is disabled and the paper size keeps its header name.
  uikit::SelectRows(page(), IDC_PAPER_LIST, {0});
  modals.actions.push_back([](QDialog& d) {
    EXPECT_FALSE(AsDialog(d).IsControlEnabled(IDC_PSZ_HEADER));
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_EDIT));
  EXPECT_EQ(model().PaperSizes.GetAt(0).HeaderName, "OLD");

  // The three names tell the possible mistakes apart: sorting would put ALPHA first, and a match
  // that ignores letter case would choose ZETA at 0 instead of zeta at 2.
  model().Headers.AddTail(MakeHeader("ZETA", "/z.bmp"));
  model().Headers.AddTail(MakeHeader("ALPHA", "/a.bmp"));
  model().Headers.AddTail(MakeHeader("zeta", "/z2.bmp"));
  model().PaperSizes.GetAt(0).HeaderName = "zeta";
  page().Refill();

  // The names in list order (not sorted), the paper size's own one chosen (letter case counts).
  uikit::SelectRows(page(), IDC_PAPER_LIST, {0});
  modals.actions.push_back([](QDialog& d) {
    uikit::DropDownList* combo = AsDialog(d).Combo(IDC_PSZ_HEADER);
    EXPECT_TRUE(combo->isEnabled());
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->ItemText(0), "ZETA");
    EXPECT_EQ(combo->ItemText(1), "ALPHA");
    EXPECT_EQ(combo->ItemText(2), "zeta");
    EXPECT_EQ(combo->GetCurSel(), 2);
    uikit::ChooseItem(d, IDC_PSZ_HEADER, 1);
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_EDIT));
  // Row 1 of the drop-down was chosen, so the name stored is the one at that place in the header
  // list.
  EXPECT_EQ(model().PaperSizes.GetAt(0).HeaderName, "ALPHA");

  // A new paper size starts with no header chosen; choosing none keeps it empty.
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(AsDialog(d).Combo(IDC_PSZ_HEADER)->GetCurSel(), -1);
    FillPaper("B5", "516", "729", "B5")(d);
  });
  ASSERT_TRUE(uikit::Press(page(), IDC_PAPER_ADD));
  EXPECT_EQ(model().PaperSizes.GetAt(1).HeaderName, "");
}

// ---------------------------------------------------------------------------
// The paper size dialog and the standard sizes

using PaperDialogTest = kvtest::DialogTest;

TEST_F(PaperDialogTest, GetStandardValuesCopiesWidthHeightAndLabelOnly) {
  CPaperSizeDialog dialog;
  dialog.SetFrom(MakePaper("MINE", "desc", ""));
  // Set on the object before the dialog runs, so this value has to pass through its field and back
  // unchanged.
  dialog.m_SkipX = 7;
  std::vector<std::string> shown;
  modals.actions.push_back([&](QDialog& d) {
    modals.actions.push_back(ChooseStandard(13, &shown));  // A4
    // Typed before the standard sizes are opened. If the dialog showed its fields again without
    // reading them first, this 3 would be lost.
    uikit::TypeText(d, IDC_PSZ_OFFSETX, "3");
    uikit::Press(d, IDC_PSZ_STANDARD);
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_WIDTH), "595");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_HEIGHT), "842");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_LABEL), "A4");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_TITLE), "MINE");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_OFFSETX), "3");

    // Cancel in the standard dialog changes nothing.
    modals.actions.push_back([](QDialog& s) {
      // Another size is chosen and then cancelled; the width checked afterwards must still be the
      // 595 of the first choice.
      uikit::ChooseItem(s, IDC_STD_SIZES, 7);
      uikit::Press(s, uikit::kIdCancel);
    });
    uikit::Press(d, IDC_PSZ_STANDARD);
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_WIDTH), "595");
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_EQ(dialog.DoModal(), uikit::kIdOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"595", "842", "A4"}));
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"140", "141", "141"}));
  sPaper saved;
  // Copies the dialog's values into a fresh entry, so what is checked below can't be left over
  // from the one passed to SetFrom().
  dialog.CopyTo(saved);
  EXPECT_EQ(saved.Name, "MINE");
  EXPECT_EQ(saved.Description, "desc");
  EXPECT_EQ(saved.SizeX, 595);
  EXPECT_EQ(saved.SizeY, 842);
  EXPECT_EQ(saved.PaperLabel, "A4");
  EXPECT_EQ(saved.SkipX, 7);
  EXPECT_EQ(saved.OffsetX, 3);
  EXPECT_TRUE(prompts.messages.empty());
}

// After the 30 standard sizes, DICOM's film sizes, named by their Film Size ID, with their exact
// sheets; the label is the Film Size ID.
TEST_F(PaperDialogTest, TheFilmSizesFollowTheStandardSizes) {
  // Positions count from 0, so 30 is the first film size and 41 the last of the 42 entries. Inches
  // convert at 72 points, 8 giving 576, and 24 cm gives 24 / 2.54 * 72, rounded to 680. The size
  // can't be worked out from each name, though: 10INX14IN is 729 by 1032, not 720 by 1008.
  const struct {
    int position;
    std::vector<std::string> values;
  } cases[] = {
      {30, {"576", "720", "8INX10IN"}},
      {33, {"729", "1032", "10INX14IN"}},
      {37, {"1008", "1224", "14INX17IN"}},
      {39, {"680", "850", "24CMX30CM"}},
      {41, {"842", "1191", "A3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    // A new dialog for each case, as ChooseStandard expects to find nothing chosen.
    CStandardPaperSizeDialog standard;
    std::vector<std::string> shown;
    modals.actions.push_back([&](QDialog& d) {
      EXPECT_EQ(AsDialog(d).Combo(IDC_STD_SIZES)->ItemText(c.position).toStdString(), c.values[2]);
      ChooseStandard(c.position, &shown)(d);
    });
    ASSERT_EQ(standard.DoModal(), uikit::kIdOk);
    EXPECT_EQ(shown, c.values);
  }
}

TEST_F(PaperDialogTest, CopyWithNothingChosenGivesZeroAndSaveReportsTheSize) {
  CPaperSizeDialog dialog;
  dialog.SetFrom(MakePaper("MINE"));
  modals.actions.push_back([&](QDialog& d) {
    modals.actions.push_back(ChooseStandard(-1));
    uikit::Press(d, IDC_PSZ_STANDARD);
    // The dialog came with 595 by 842, so these zeros were copied over a valid size; Copy does not
    // insist on a choice.
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_WIDTH), "0");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_HEIGHT), "0");
    EXPECT_EQ(dialog.ControlText(IDC_PSZ_LABEL), "");
    uikit::Press(d, uikit::kIdOk);
    // The size error is no question: Save keeps the dialog open, and Cancel is the way out without
    // a size.
    EXPECT_TRUE(d.isVisible());
    uikit::Press(d, uikit::kIdCancel);
  });
  EXPECT_EQ(dialog.DoModal(), uikit::kIdCancel);
  // One message, from Save. Neither the Copy without a choice nor the closing Cancel adds another.
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text,
            "No proper page size defined. A Page can not have the width or height defined with 0.");
  EXPECT_EQ(prompts.messages[0].icon, Icon::Error);
}

TEST_F(PaperDialogTest, EnvelopeHasNoLabelAndSaveAsksTheLabelQuestion) {
  const char* const question =
      "No proper paper label defined. The selection of the correct paper tray of the printer might fail. "
      "Close the paper dialog?";
  CPaperSizeDialog dialog;
  // The title is checked before the label, so without one Save would stop at that message and
  // never ask the question.
  dialog.m_Title = "ENV";
  std::vector<std::string> shown;
  bool openAfterNo = false;
  modals.actions.push_back([&](QDialog& d) {
    modals.actions.push_back(ChooseStandard(0, &shown));  // "Comm 10 # Envelope"
    uikit::Press(d, IDC_PSZ_STANDARD);
    // The first Save takes No and the dialog stays; the second takes Yes and it closes as saved.
    // The question comes again at each Save, as nothing remembers the earlier answer.
    prompts.answers = {Answer::No, Answer::Yes};
    uikit::Press(d, uikit::kIdOk);
    openAfterNo = d.isVisible();
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_EQ(dialog.DoModal(), uikit::kIdOk);
  EXPECT_EQ(shown, (std::vector<std::string>{"297", "684", ""}));
  EXPECT_TRUE(openAfterNo);
  ASSERT_EQ(prompts.messages.size(), 2u);
  for (const auto& m : prompts.messages) {
    EXPECT_EQ(m.text, question);
    EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(m.buttons, Buttons::YesNo);
  }
  EXPECT_EQ(dialog.m_Width, 297);
  EXPECT_EQ(dialog.m_Height, 684);
  EXPECT_EQ(dialog.m_PaperLabel, "");
}

// The first case lacks both title and size and must get just the message about the title, which
// proves the order. The last has a single space for a title, which counts as one, and 1 by 1 is
// accepted as a size.
TEST_F(PaperDialogTest, SaveChecksTitleThenSize) {
  struct Case {
    const char* what;
    const char* title;
    const char* width;
    const char* height;
    // Null where the save must go through without a message.
    const char* message;
  };
  const Case cases[] = {
      {"no title", "", "0", "0",
       "No title for paper size defined. Fill in a proper title that is available at your printing client, i.e. "
       "'14INX17IN'."},
      {"no width", "T", "0", "842",
       "No proper page size defined. A Page can not have the width or height defined with 0."},
      {"no height", "T", "595", "0",
       "No proper page size defined. A Page can not have the width or height defined with 0."},
      {"a title of spaces and a size", " ", "1", "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.messages.clear();
    CPaperSizeDialog dialog;
    modals.actions.push_back([&](QDialog& d) {
      // With a label filled in, the question about a missing one can't get in the way of the
      // messages tested here.
      uikit::TypeText(d, IDC_PSZ_LABEL, "L");
      uikit::TypeText(d, IDC_PSZ_TITLE, c.title);
      uikit::TypeText(d, IDC_PSZ_WIDTH, c.width);
      uikit::TypeText(d, IDC_PSZ_HEIGHT, c.height);
      uikit::Press(d, uikit::kIdOk);
    });
    ExpectSaveOutcome(dialog.DoModal(), c.message);
  }
}

TEST_F(PaperDialogTest, NumberFieldsMustHoldIntegers) {
  // An empty text is no number, and 99999999999 lies beyond 2147483647, the largest value of a
  // 32-bit int.
  const char* const bad[] = {"", "99999999999"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    prompts.messages.clear();
    CPaperSizeDialog dialog;
    bool open = false;
    modals.actions.push_back([&](QDialog& d) {
      uikit::TypeText(d, IDC_PSZ_DESCRIPTION, "described");
      uikit::TypeText(d, IDC_PSZ_TITLE, "T");
      uikit::TypeText(d, IDC_PSZ_WIDTH, "595");
      uikit::TypeText(d, IDC_PSZ_HEIGHT, text);
      uikit::TypeText(d, IDC_PSZ_SKIPX, "9");
      uikit::Press(d, uikit::kIdOk);
      open = d.isVisible();
      // The standard values are not offered while a number is wrong.
      uikit::Press(d, IDC_PSZ_STANDARD);
      uikit::Press(d, uikit::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), uikit::kIdCancel);
    EXPECT_TRUE(open);
    // One message comes from Save and one from the button for the standard values, since both read
    // the fields first; Cancel reads nothing and stays silent.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, "Please enter an integer.\nField: Height (SizeY)");
    EXPECT_EQ(prompts.messages[0].icon, Icon::Exclamation);
    // Read up to the wrong field; the fields after it keep their values.
    EXPECT_EQ(dialog.m_Description, "described");
    EXPECT_EQ(dialog.m_Width, 595);
    EXPECT_EQ(dialog.m_SkipX, 0);
    // The T was typed, yet the member is still empty: the title is read after the height, while
    // description and width are read before it.
    EXPECT_EQ(dialog.m_Title, "");
    EXPECT_EQ(modals.opened, (std::vector<std::string>{"140"}));
    // The record of opened dialogs grows from pass to pass, so it is emptied for the next text to
    // be compared with a single entry.
    modals.opened.clear();
  }
}

TEST_F(PaperDialogTest, TooltipsAndLabels) {
  CPaperSizeDialog dialog;
  // Create() builds the controls without running the dialog, so no action has to be queued to
  // close it.
  dialog.Create();
  EXPECT_EQ(dialog.ControlText(IDC_PSZ_STANDARD), "Get Standard Values");
  EXPECT_EQ(dialog.Tooltip(IDC_PSZ_LABEL_LABEL).toStdString(),
            "Name of the paper. The paper label will be included as  postscript command to select the proper paper "
            "tray.");
  EXPECT_EQ(dialog.Tooltip(IDC_PSZ_SKIPY_LABEL).toStdString(), "Size (in pt) of the top/bottom border");
  EXPECT_EQ(dialog.Tooltip(IDC_PSZ_STANDARD).toStdString(),
            "Get the width, the height and the label values for standard paper formats.");
}

TEST(UpperCaseCp1252, LettersWithCapitals) {
  EXPECT_EQ(UpperCaseCp1252("logo-1_a"), "LOGO-1_A");
  // In this range a capital lies 0x20 below its small letter, as in e4 and c4.
  EXPECT_EQ(UpperCaseCp1252("\xe4\xf6\xfc\xe9\xfe"), "\xc4\xd6\xdc\xc9\xde");  // äöüéþ
  // These four break that rule: the first three have their capitals 0x10 lower, and ff has its
  // capital at 9f. A plain subtraction would give other characters.
  EXPECT_EQ(UpperCaseCp1252("\x9a\x9c\x9e\xff"), "\x8a\x8c\x8e\x9f");          // šœžÿ
  // The first two have no single capital in Windows-1252. The division sign sits among the small
  // letters, and taking 0x20 off it would make it the multiplication sign d7.
  EXPECT_EQ(UpperCaseCp1252("\xdf\xb5\xf7"), "\xdf\xb5\xf7");                  // ß µ ÷ stay
}

// ---------------------------------------------------------------------------
// The context menu

TEST_F(PaperPageTest, ContextMenuGraysBySelectionAndBelongsToThePaperList) {
  Open({MakePaper("A"), MakePaper("B"), MakePaper("C")}, {MakeHeader("H", "/h.bmp")});
  struct Case {
    std::vector<int> rows;
    // In the order Add, Edit, Delete. Add is open in all three cases, Edit needs exactly one row
    // and Delete at least one.
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {{}, {true, false, false}},
      {{2}, {true, true, true}},
      {{0, 1}, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.rows));
    modals.menus.clear();
    uikit::SelectRows(page(), IDC_PAPER_LIST, c.rows);
    // No menu choice is queued, so the menu is recorded and closed again without a command.
    uikit::RightClick(page(), IDC_PAPER_LIST);
    ASSERT_EQ(modals.menus.size(), 1u);
    EXPECT_EQ(modals.menus[0].texts, (std::vector<std::string>{"Add", "Edit", "Delete"}));
    EXPECT_EQ(modals.menus[0].enabled, c.enabled);
  }

  // Edit from the menu.
  uikit::SelectRows(page(), IDC_PAPER_LIST, {1});
  // Row 1 is selected and the edit comes through the menu, so the description has to arrive at the
  // second entry.
  modals.menuChoices.push_back(ID_PAPER_EDIT);
  modals.actions.push_back([](QDialog& d) {
    uikit::TypeText(d, IDC_PSZ_DESCRIPTION, "from the menu");
    uikit::Press(d, uikit::kIdOk);
  });
  uikit::RightClick(page(), IDC_PAPER_LIST);
  EXPECT_EQ(model().PaperSizes.GetAt(1).Description, "from the menu");

  // The header list has no menu; nor has a keyboard request.
  modals.menus.clear();
  uikit::SelectRows(page(), IDC_HEADER_LIST, {0});
  uikit::RightClick(page(), IDC_HEADER_LIST);
  uikit::RightClick(page(), IDC_PAPER_ADD);
  // The position -1, -1 is how Windows marks a context menu asked for by key instead of by mouse,
  // so the page can tell the two apart.
  page().Dispatch(uikit::Notify::ContextMenu, IDC_PAPER_LIST, 0, QPoint(-1, -1));
  EXPECT_TRUE(modals.menus.empty());
}

}  // namespace

// ---------------------------------------------------------------------------
// Names for screen readers

namespace {

using uikit::AccessibleName;

// A screen reader announces a field by this name, so a label that is reworded or no longer tied to
// its field fails here. The button is named by its own text.
TEST_F(PaperDialogTest, FieldsAreNamedByTheirLabels) {
  struct Field {
    int id;
    const char* name;
  };
  CPaperSizeDialog paper;
  paper.Create();
  const Field paperFields[] = {
      {IDC_PSZ_TITLE, "Title"},          {IDC_PSZ_DESCRIPTION, "Description"}, {IDC_PSZ_HEADER, "Header Bitmap"},
      {IDC_PSZ_LABEL, "Paper Label"},    {IDC_PSZ_WIDTH, "Width (SizeX)"},     {IDC_PSZ_HEIGHT, "Height (SizeY)"},
      {IDC_PSZ_SKIPX, "SkipX"},          {IDC_PSZ_SKIPY, "SkipY"},             {IDC_PSZ_OFFSETX, "OffsetX"},
      {IDC_PSZ_OFFSETY, "OffsetY"},      {IDC_PSZ_STANDARD, "Get Standard Values"},
  };
  for (const Field& f : paperFields) EXPECT_EQ(AccessibleName(paper, f.id), f.name) << f.id;

  CStandardPaperSizeDialog standard;
  standard.Create();
  const Field standardFields[] = {{IDC_STD_SIZES, "Paper Size"},
                                  {IDC_STD_WIDTH, "Width (in pt)"},
                                  {IDC_STD_HEIGHT, "Height (in pt)"},
                                  {IDC_STD_LABEL, "Paper Label"}};
  for (const Field& f : standardFields) EXPECT_EQ(AccessibleName(standard, f.id), f.name) << f.id;

  CHeaderDialog header;
  header.Create();
  // The colon belongs to the label's text in this dialog and is kept in the name, while the labels
  // of the two dialogs above have none.
  EXPECT_EQ(AccessibleName(header, IDC_HDR_NAME), "Name:");
  EXPECT_EQ(AccessibleName(header, IDC_HDR_FILE), "File:");
}

// The lists have no label of their own and take the title of the group around them; this has to
// work for empty lists too.
TEST_F(PaperPageTest, ListsAreNamedByTheirGroups) {
  Open({});
  EXPECT_EQ(AccessibleName(page(), IDC_PAPER_LIST), "Paper Layout");
  EXPECT_EQ(AccessibleName(page(), IDC_HEADER_LIST), "Header Bitmaps");
}

}  // namespace
