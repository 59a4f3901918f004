#include "kelvaro/ui/page_paper.h"

#include <string>
#include <vector>

#include "kelvaro/res/paper_resources.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/paper_dialogs.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"

using namespace kelvaro;

namespace {

// Positions in the paper list's context menu.
constexpr int kMenuEdit = 1;
constexpr int kMenuDelete = 2;

// Removes the entries of the selected rows (row i is entry i), from the last to the first
// so that each removal leaves the positions of the others alone.
template <class List>
void RemoveRows(List& entries, const std::vector<int>& ascendingRows) {
  for (auto row = ascendingRows.rbegin(); row != ascendingRows.rend(); ++row) entries.RemoveAt(*row);
}

}  // namespace

CPage2PaperLayout::CPage2PaperLayout() : CKelvaroPage(IDD_PAGE2_PAPER) {
  OnClicked(IDC_PAPER_ADD, &CPage2PaperLayout::OnAddPaper);
  OnClicked(IDC_PAPER_EDIT, &CPage2PaperLayout::OnEditPaper);
  OnClicked(IDC_PAPER_DELETE, &CPage2PaperLayout::OnDeletePapers);
  OnMenuCommand(ID_PAPER_ADD, &CPage2PaperLayout::OnAddPaper);
  OnMenuCommand(ID_PAPER_EDIT, &CPage2PaperLayout::OnEditPaper);
  OnMenuCommand(ID_PAPER_DELETE, &CPage2PaperLayout::OnDeletePapers);
  OnDoubleClicked(IDC_PAPER_LIST, &CPage2PaperLayout::OnEditPaper);
  OnClicked(IDC_HEADER_ADD, &CPage2PaperLayout::OnAddHeader);
  OnClicked(IDC_HEADER_EDIT, &CPage2PaperLayout::OnEditHeader);
  OnClicked(IDC_HEADER_DELETE, &CPage2PaperLayout::OnDeleteHeaders);
  OnDoubleClicked(IDC_HEADER_LIST, &CPage2PaperLayout::OnEditHeader);
  OnContextMenu(&CPage2PaperLayout::OnListContextMenu);
}

sConfiguration* CPage2PaperLayout::Model() const {
  CKelvaro* sheet = KelvaroSheet();
  return sheet ? &sheet->Configuration : nullptr;
}

bool CPage2PaperLayout::OnInitDialog() {
  CKelvaroPage::OnInitDialog();
  uikit::ListView* papers = List(IDC_PAPER_LIST);
  papers->SetGridLines(true);
  papers->SetFullRowSelect(true);
  const struct {
    const char* title;
    int width;
  } columns[] = {{"Title", 80}, {"Description", 80}, {"Label", 55}, {"Header", 55}, {"Width", 38},
                 {"Height", 38}, {"SkipX", 38},      {"SkipY", 38}, {"OffX", 35},   {"OffY", 35}};
  int column = 0;
  for (const auto& c : columns) papers->InsertColumn(column++, QString::fromLatin1(c.title), c.width);

  uikit::ListView* headers = List(IDC_HEADER_LIST);
  headers->SetGridLines(true);
  headers->SetFullRowSelect(true);
  headers->InsertColumn(0, QStringLiteral("Name"), 140);
  headers->InsertColumn(1, QStringLiteral("File"), 280);
  // Both lists have Add, Edit and Delete: a screen reader tells them apart by what they act on.
  const struct {
    int id;
    const char* what;
  } buttons[] = {{IDC_PAPER_ADD, "Add a paper size"},
                 {IDC_PAPER_EDIT, "Edit the selected paper size"},
                 {IDC_PAPER_DELETE, "Delete the selected paper sizes"},
                 {IDC_HEADER_ADD, "Add a header bitmap"},
                 {IDC_HEADER_EDIT, "Edit the selected header bitmap"},
                 {IDC_HEADER_DELETE, "Delete the selected header bitmaps"}};
  for (const auto& b : buttons)
    if (QWidget* button = Control(b.id)) button->setAccessibleDescription(QString::fromLatin1(b.what));
  Refill();
  return true;
}

bool CPage2PaperLayout::OnSetActive() {
  const bool result = CKelvaroPage::OnSetActive();
  Refill();
  return result;
}

void CPage2PaperLayout::Refill() {
  uikit::ListView* papers = List(IDC_PAPER_LIST);
  uikit::ListView* headers = List(IDC_HEADER_LIST);
  const sConfiguration* model = Model();
  if (!papers || !headers) return;
  if (!model) {
    papers->DeleteAllItems();
    headers->DeleteAllItems();
    return;
  }
  auto number = [](int value) { return std::to_string(value); };
  uikit::FillReport(
      *papers, model->PaperSizes, [](const sPaper& p) { return p.Name; },
      [](const sPaper& p) { return p.Description; }, [](const sPaper& p) { return p.PaperLabel; },
      [](const sPaper& p) { return p.HeaderName; }, [&](const sPaper& p) { return number(p.SizeX); },
      [&](const sPaper& p) { return number(p.SizeY); }, [&](const sPaper& p) { return number(p.SkipX); },
      [&](const sPaper& p) { return number(p.SkipY); }, [&](const sPaper& p) { return number(p.OffsetX); },
      [&](const sPaper& p) { return number(p.OffsetY); });
  uikit::FillReport(
      *headers, model->Headers, [](const sHeader& h) { return h.Name; },
      [](const sHeader& h) { return h.IncludeFile; });
}

void CPage2PaperLayout::OnAddPaper() {
  sConfiguration* model = Model();
  if (!model) return;
  CPaperSizeDialog dialog(this);
  dialog.m_Headers = &model->Headers;
  // The dialog refuses a title that exists ("Paper already exists") and stays open.
  dialog.m_PaperSizes = &model->PaperSizes;
  if (dialog.DoModal() == uikit::kIdOk) {
    sPaper paper;
    dialog.CopyTo(paper);
    model->PaperSizes.AddTail(paper);
  }
  Refill();
}

// Edits the entry of the selected row. Names may repeat (an edit does not compare the
// new title with the others), so the row's position, not its name, picks the entry.
void CPage2PaperLayout::OnEditPaper() {
  sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_PAPER_LIST);
  if (!model || !list || list->SelectedCount() != 1) return;
  const int index = list->FirstSelected();
  if (!model->PaperSizes.IsValidIndex(index)) return;
  CPaperSizeDialog dialog(this);
  dialog.SetFrom(model->PaperSizes.GetAt(index));
  dialog.m_Headers = &model->Headers;
  const bool isDefaultPageSize = model->PaperSizes.GetAt(index).Name == model->Layout.PageSize;
  if (dialog.DoModal() == uikit::kIdOk) {
    dialog.CopyTo(model->PaperSizes.GetAt(index));
    if (isDefaultPageSize) model->Layout.PageSize = dialog.m_Title;
  }
  Refill();
}

// The default page size keeps its name even when its paper size goes: the check before
// saving reports it.
void CPage2PaperLayout::OnDeletePapers() {
  sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_PAPER_LIST);
  if (!model || !list || list->SelectedCount() == 0) return;
  RemoveRows(model->PaperSizes, list->SelectedRows());
  Refill();
}

void CPage2PaperLayout::OnAddHeader() {
  sConfiguration* model = Model();
  if (!model) return;
  CHeaderDialog dialog(this);
  if (CKelvaro* sheet = KelvaroSheet()) dialog.m_ConfigFolder = sheet->ConfigFolder();
  // The dialog refuses a name that exists in upper case ("Header bitmap already exists") and
  // stays open.
  dialog.m_Headers = &model->Headers;
  if (dialog.DoModal() == uikit::kIdOk) {
    sHeader header;
    header.Name = UpperCaseCp1252(dialog.m_Name);
    header.IncludeFile = dialog.m_File;
    model->Headers.AddTail(header);
  }
  Refill();
}

// As for paper sizes, the selected row's position picks the entry. Paper sizes that
// named the old header keep that name.
void CPage2PaperLayout::OnEditHeader() {
  sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_HEADER_LIST);
  if (!model || !list || list->SelectedCount() != 1) return;
  const int index = list->FirstSelected();
  if (!model->Headers.IsValidIndex(index)) return;
  CHeaderDialog dialog(this);
  dialog.m_Name = model->Headers.GetAt(index).Name;
  dialog.m_File = model->Headers.GetAt(index).IncludeFile;
  if (CKelvaro* sheet = KelvaroSheet()) dialog.m_ConfigFolder = sheet->ConfigFolder();
  if (dialog.DoModal() == uikit::kIdOk) {
    sHeader& header = model->Headers.GetAt(index);
    header.Name = UpperCaseCp1252(dialog.m_Name);
    header.IncludeFile = dialog.m_File;
  }
  Refill();
}

// Paper sizes that name a removed header keep that name.
void CPage2PaperLayout::OnDeleteHeaders() {
  sConfiguration* model = Model();
  uikit::ListView* list = List(IDC_HEADER_LIST);
  if (!model || !list || list->SelectedCount() == 0) return;
  RemoveRows(model->Headers, list->SelectedRows());
  Refill();
}

// Only the paper list has a menu: a request elsewhere, or from the keyboard, shows none.
void CPage2PaperLayout::OnListContextMenu(int, const QPoint& globalPos) {
  if (!ControlContainsScreenPoint(IDC_PAPER_LIST, globalPos)) return;
  const int selected = List(IDC_PAPER_LIST)->SelectedCount();
  uikit::PopupMenu menu = LoadMenu(IDR_PAPER_MENU, 0);
  if (selected == 0) {
    menu.EnableByPosition(kMenuEdit, false);
    menu.EnableByPosition(kMenuDelete, false);
  } else if (selected >= 2) {
    menu.EnableByPosition(kMenuEdit, false);
  }
  menu.Track(globalPos, this);
}
