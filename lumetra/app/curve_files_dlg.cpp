// CLoadCurvesDlg and CSaveCurvesDlg.
#include "lumetra/app/curve_files_dlg.h"

#include "lumetra/res/templates.h"
#include "uikit/prompts.h"

using namespace lumetra;

// Wires each row's box and button to its handlers. The button's handler captures slot by value,
// since the loop variable is gone by the time of a click.
CCurveFilesDlg::CCurveFilesDlg(int templateId, bool open, QWidget* parent)
    : Dialog(lumetra::Template(templateId), parent), open_(open) {
  for (int slot = 0; slot < 5; ++slot) {
    OnClicked(kCurveFileRows[slot].check, [this] { EnableRows(); });
    OnClicked(kCurveFileRows[slot].button, [this, slot] { ChooseFile(slot); });
  }
}

// Returns the named member itself, so callers can assign through it. The order here must match
// File and kCurveFileRows, and slot must be 0 to 4, as it is not checked.
bool& CCurveFilesDlg::Use(int slot) {
  bool* flags[5] = {&UseGray, &UseColor, &UseRed, &UseGreen, &UseBlue};
  return *flags[slot];
}

std::string& CCurveFilesDlg::File(int slot) {
  std::string* files[5] = {&GrayFile, &ColorFile, &RedFile, &GreenFile, &BlueFile};
  return *files[slot];
}

void CCurveFilesDlg::DoDataExchange(uikit::DataExchange& dx) {
  for (int slot = 0; slot < 5; ++slot) {
    // The exchange works on an int, so the flag is copied out and back. This holds in both
    // directions: when the controls are being written, state comes back unchanged.
    int state = Use(slot) ? 1 : 0;
    dx.Check(kCurveFileRows[slot].check, state);
    Use(slot) = state != 0;
  }
  for (int slot = 0; slot < 5; ++slot) dx.TextUtf8(kCurveFileRows[slot].edit, File(slot));
}

bool CCurveFilesDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // The check box above each path is its label: screen readers name the path and its "..."
  // button by it.
  for (const CurveFileRow& row : kCurveFileRows) {
    const QString label = ControlText(row.check).trimmed();
    if (QWidget* edit = Control(row.edit)) edit->setAccessibleName(label);
    if (QWidget* button = Control(row.button)) button->setAccessibleDescription(label);
  }
  EnableRows();
  return true;
}

// A row's edit and "..." button are enabled while its box is ticked; the path stays.
void CCurveFilesDlg::EnableRows() {
  // Reads the controls first; otherwise writing the members back at the end would undo the new
  // tick and any typed path.
  UpdateData(true);
  for (int slot = 0; slot < 5; ++slot) {
    EnableControl(kCurveFileRows[slot].edit, Use(slot));
    EnableControl(kCurveFileRows[slot].button, Use(slot));
  }
  UpdateData(false);
}

// The row's path becomes the chosen file, or empty when the chooser is cancelled.
void CCurveFilesDlg::ChooseFile(int slot) {
  // Picks up what was typed in the other rows, which the write-back below would otherwise replace
  // with older text.
  UpdateData(true);
  uikit::FileRequest request;
  request.open = open_;
  request.filter = "All files (*.*)|*.*||";
  request.overwritePrompt = !open_;
  std::string chosen;
  File(slot) = uikit::CurrentPrompts().ChooseFile(request, chosen) ? chosen : std::string();
  UpdateData(false);
}

CLoadCurvesDlg::CLoadCurvesDlg(QWidget* parent) : CCurveFilesDlg(IDD_LOAD_CURVES, true, parent) {}

CSaveCurvesDlg::CSaveCurvesDlg(QWidget* parent) : CCurveFilesDlg(IDD_SAVE_CURVES, false, parent) {
  OnClicked(IDC_FILES_USE_FOR_PRINTER, &CSaveCurvesDlg::OnUseForPrinter);
}

void CSaveCurvesDlg::OnUseForPrinter() {
  if (!UpdateData(true)) return;
  std::vector<int> ticked;
  for (int slot = 0; slot < 5; ++slot) {
    if (Use(slot)) ticked.push_back(slot);
  }
  if (ticked.empty()) {
    uikit::MessageBox("Please tick the curves to use for the printer.", uikit::Icon::Exclamation);
    return;
  }
  // Without a callback, or when it returns false, the dialog stays open with its ticks.
  if (UseForPrinter && UseForPrinter(ticked)) EndDialog(kUsedForPrinter);
}
