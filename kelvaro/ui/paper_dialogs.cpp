/*
 * Modal dialogs for a paper size, for the values of a standard sheet and for a page header bitmap.
 * The caller fills the public members, runs the dialog and reads the members back after OK.
 * UpdateData(true) carries the fields into the members through DoDataExchange and
 * UpdateData(false) carries them back, so the handlers that change a member read the fields first
 * and write them afterwards. The OnOK methods here close their dialog only once their checks have
 * passed; until then it stays open with what was typed.
 */
#include "kelvaro/ui/paper_dialogs.h"

#include "kelvaro/config/paper_sizes.h"
#include "kelvaro/res/paper_resources.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/server/dicom_warnings.h"
#include "kelvaro/ui/field_warnings.h"
#include "platform/encoding.h"
#include "platform/number_text.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using namespace kelvaro;

// ---------------------------------------------------------------------------
// Add/Edit Paper Size

CPaperSizeDialog::CPaperSizeDialog(QWidget* parent) : Dialog(kelvaro::Template(IDD_PAPER_SIZE), parent) {
  OnClicked(IDC_PSZ_STANDARD, &CPaperSizeDialog::OnGetStandardValues);
  // Modalities ask for a film size by its name: a name no modality can send is told at once.
  WarnWhenLeft(*this, IDC_PSZ_TITLE, [this](const std::string& title) {
    // Width and height are read straight from their controls, not with UpdateData, so leaving the
    // title field changes no member and reports no half-typed number. The parse results are not
    // looked at; both values start at 0.
    int width = 0, height = 0;
    platform::ParseIntText(uikit::ToCp1252(ControlText(IDC_PSZ_WIDTH)), width);
    platform::ParseIntText(uikit::ToCp1252(ControlText(IDC_PSZ_HEIGHT)), height);
    return FilmSizeWarning(title, width, height);
  });
}

// Fills the members only, so it belongs before DoModal: OnInitDialog looks for m_HeaderName once,
// when it fills the drop-down.
void CPaperSizeDialog::SetFrom(const sPaper& p) {
  m_Title = p.Name;
  m_Description = p.Description;
  m_PaperLabel = p.PaperLabel;
  m_HeaderName = p.HeaderName;
  m_Width = p.SizeX;
  m_Height = p.SizeY;
  m_SkipX = p.SkipX;
  m_SkipY = p.SkipY;
  m_OffsetX = p.OffsetX;
  m_OffsetY = p.OffsetY;
}

// To be called after the dialog ended with OK. After Cancel the members may already hold part of
// the input, because OnGetStandardValues reads the fields into them too.
void CPaperSizeDialog::CopyTo(sPaper& p) const {
  p.Name = m_Title;
  p.Description = m_Description;
  p.PaperLabel = m_PaperLabel;
  p.HeaderName = m_HeaderName;
  p.SizeX = m_Width;
  p.SizeY = m_Height;
  p.SkipX = m_SkipX;
  p.SkipY = m_SkipY;
  p.OffsetX = m_OffsetX;
  p.OffsetY = m_OffsetY;
}

// The header drop-down has no line here: OnInitDialog selects its entry and OnOK reads it, so
// UpdateData leaves m_HeaderName alone.
void CPaperSizeDialog::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_PSZ_DESCRIPTION, m_Description);
  dx.Int(IDC_PSZ_WIDTH, m_Width);
  dx.Int(IDC_PSZ_HEIGHT, m_Height);
  dx.Int(IDC_PSZ_SKIPX, m_SkipX);
  dx.Int(IDC_PSZ_SKIPY, m_SkipY);
  dx.Int(IDC_PSZ_OFFSETX, m_OffsetX);
  dx.Int(IDC_PSZ_OFFSETY, m_OffsetY);
  dx.TextCp1252(IDC_PSZ_TITLE, m_Title);
  dx.TextCp1252(IDC_PSZ_LABEL, m_PaperLabel);
}

bool CPaperSizeDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  AddTooltip(IDC_PSZ_TITLE_LABEL,
             "The name of the paper size. The name has to correspond with the name you configure in the "
             "print clients, i.e. '14INX17IN'.");
  AddTooltip(IDC_PSZ_DESCRIPTION_LABEL,
             "Description of the paper size entry. The description appears only in the configuration file.");
  AddTooltip(IDC_PSZ_LABEL_LABEL,
             "Name of the paper. The paper label will be included as  postscript command to select the proper "
             "paper tray.");
  AddTooltip(IDC_PSZ_HEADER_LABEL,
             "Logo on each page header. The header bitmap will appear in the top of each page.");
  AddTooltip(IDC_PSZ_WIDTH_LABEL,
             "Total horizontal size of the sheet (in pt). 'Horizontal' refers to the default page "
             "orientation of the printer, usually portrait.");
  AddTooltip(IDC_PSZ_HEIGHT_LABEL, "Total vertical size of the sheet (in pt).");
  AddTooltip(IDC_PSZ_SKIPX_LABEL, "Size (in pt) of the left/right border area on which cannot be printed.");
  AddTooltip(IDC_PSZ_SKIPY_LABEL, "Size (in pt) of the top/bottom border");
  AddTooltip(IDC_PSZ_OFFSETX_LABEL, "X offset (in pt). The whole page is moved to the right by this value.");
  AddTooltip(IDC_PSZ_OFFSETY_LABEL, "Y offset (in pt). The whole page is moved to the top by this value.");
  AddTooltip(IDC_PSZ_STANDARD, "Get the width, the height and the label values for standard paper formats.");

  uikit::DropDownList* headers = Combo(IDC_PSZ_HEADER);
  if (m_Headers && !m_Headers->IsEmpty()) {
    // The first header whose name matches exactly is preselected: with the headers LOGO and CLINIC
    // and m_HeaderName CLINIC, that is index 1. Without a match it stays -1 and nothing is
    // selected.
    int selected = -1;
    for (const sHeader& header : *m_Headers) {
      const int index = headers->AddString(header.Name);
      if (selected < 0 && header.Name == m_HeaderName) selected = index;
    }
    headers->SetCurSel(selected);
  } else {
    EnableControl(IDC_PSZ_HEADER, false);
  }
  SetControlText(uikit::kIdOk, QStringLiteral("Save"));
  SetControlText(uikit::kIdCancel, QStringLiteral("Cancel"));
  return true;
}

// The fields are read first because the UpdateData(false) at the end rewrites them from the
// members; anything typed and not read would be lost. Copy replaces width, height and label only.
// After Cancel the members go back to the fields unchanged.
void CPaperSizeDialog::OnGetStandardValues() {
  // A number field that holds no integer has been reported; the standard values wait.
  if (!UpdateData(true)) return;
  CStandardPaperSizeDialog standard(this);
  if (standard.DoModal() == uikit::kIdOk) {
    m_Width = standard.m_Width;
    m_Height = standard.m_Height;
    m_PaperLabel = standard.m_PaperLabel;
  }
  UpdateData(false);
}

// The checks run in a fixed order: readable numbers, title, size, duplicate title, label. The
// first that fails gives its message and returns. The label question comes last, so it is asked
// only about an entry that is otherwise acceptable.
void CPaperSizeDialog::OnOK() {
  if (!UpdateData(true)) return;
  if (m_Title.empty()) {
    uikit::MessageBox(
        "No title for paper size defined. Fill in a proper title that is available at your printing client, "
        "i.e. '14INX17IN'.",
        uikit::Icon::Error);
    return;
  }
  if (m_Width == 0 || m_Height == 0) {
    uikit::MessageBox("No proper page size defined. A Page can not have the width or height defined with 0.",
                      uikit::Icon::Error);
    return;
  }
  // An existing title: said here, before the question that closes the dialog, so that nothing
  // typed is lost.
  if (m_PaperSizes && m_PaperSizes->ContainsName(m_Title)) {
    uikit::MessageBox("Paper already exists", uikit::Icon::Exclamation);
    FocusControl(IDC_PSZ_TITLE);
    return;
  }
  // The question is asked only when the label is empty. No returns to the dialog; Yes goes on and
  // keeps the empty label.
  if (m_PaperLabel.empty() &&
      uikit::MessageBox("No proper paper label defined. The selection of the correct paper tray of the printer "
                        "might fail. Close the paper dialog?",
                        uikit::Icon::Exclamation, uikit::Buttons::YesNo) == uikit::Answer::No) {
    return;
  }
  // With nothing selected m_HeaderName stays as it was, so an entry whose header is not in the
  // list keeps that name when it is saved.
  const int selected = Combo(IDC_PSZ_HEADER)->GetCurSel();
  if (selected >= 0) {
    // The drop-down holds the list's names in list order.
    if (m_Headers && m_Headers->IsValidIndex(selected)) {
      m_HeaderName = m_Headers->GetAt(selected).Name;
    } else {
      m_HeaderName = ControlTextCp1252(IDC_PSZ_HEADER);
    }
  }
  EndDialog(uikit::kIdOk);
}

// ---------------------------------------------------------------------------
// Standard Paper Size

CStandardPaperSizeDialog::CStandardPaperSizeDialog(QWidget* parent)
    : Dialog(kelvaro::Template(IDD_STANDARD_PAPER_SIZE), parent) {
  OnSelectionChanged(IDC_STD_SIZES, &CStandardPaperSizeDialog::OnSizeChosen);
}

void CStandardPaperSizeDialog::DoDataExchange(uikit::DataExchange& dx) {
  dx.Int(IDC_STD_WIDTH, m_Width);
  dx.Int(IDC_STD_HEIGHT, m_Height);
  dx.TextCp1252(IDC_STD_LABEL, m_PaperLabel);
}

bool CStandardPaperSizeDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  uikit::DropDownList* sizes = Combo(IDC_STD_SIZES);
  // Sheets are added in index order because OnSizeChosen passes the drop-down's position on as the
  // sheet index. Sorting or filtering the entries would break that link.
  for (int i = 0; i < StandardSheetCount; ++i) sizes->AddString(std::string(StandardSheetName(i)));
  SetControlText(uikit::kIdOk, QStringLiteral("Copy"));
  SetControlText(uikit::kIdCancel, QStringLiteral("Cancel"));
  return true;
}

// Each choice replaces the three values shown. The result of the first UpdateData is not needed,
// as the members are then filled for the chosen sheet.
void CStandardPaperSizeDialog::OnSizeChosen() {
  UpdateData(true);
  StandardSheetValues(Combo(IDC_STD_SIZES)->GetCurSel(), m_Width, m_Height, m_PaperLabel);
  UpdateData(false);
}

// ---------------------------------------------------------------------------
// Add/Edit page header bitmap

CHeaderDialog::CHeaderDialog(QWidget* parent) : Dialog(kelvaro::Template(IDD_HEADER), parent) {
  OnClicked(IDC_HDR_BROWSE, &CHeaderDialog::OnBrowse);
  // The folder is read when the field is left, not here, so the caller can set m_ConfigFolder
  // after constructing the dialog.
  WarnWhenLeft(*this, IDC_HDR_FILE,
               [this](const std::string& path) { return FileWarning("bitmap file", path, m_ConfigFolder); });
}

void CHeaderDialog::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextCp1252(IDC_HDR_NAME, m_Name);
  dx.TextCp1252(IDC_HDR_FILE, m_File);
}

// Only the comparison uses upper case: Logo is refused when the list has LOGO, while m_Name itself
// stays as typed.
void CHeaderDialog::OnOK() {
  if (!UpdateData(true)) return;
  // The page stores the name in upper case: that is the name that must be new.
  if (m_Headers && m_Headers->ContainsName(UpperCaseCp1252(m_Name))) {
    uikit::MessageBox("Header bitmap already exists", uikit::Icon::Exclamation);
    FocusControl(IDC_HDR_NAME);
    return;
  }
  EndDialog(uikit::kIdOk);
}

// The name field is read as well, so that the UpdateData(false) at the end gives back what was
// typed there, also when the chooser is cancelled.
void CHeaderDialog::OnBrowse() {
  if (!UpdateData(true)) return;
  uikit::FileRequest request;
  request.open = true;
  // Pairs of shown text and pattern, separated by single bars and closed by a double one.
  request.filter = "Windows Bitmap (*.bmp)|*.bmp|All Files (*.*)|*.*||";
  request.defaultExtension = "bmp";
  std::string chosen;
  // The chooser gives a native (UTF-8) path; the configuration holds Windows-1252. A path it
  // cannot hold is refused (the field keeps what it had).
  if (uikit::CurrentPrompts().ChooseFile(request, chosen)) uikit::ChosenPathToCp1252(chosen, m_File);
  UpdateData(false);
}

std::string UpperCaseCp1252(std::string text) { return platform::UpperCaseWindows1252(std::move(text)); }
