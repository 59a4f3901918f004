/*
 * Puts the ticked curves to use for a printer named in a server configuration, showing a review
 * first. The constructor copies the curves; after that, a change of path, printer or note leads to
 * Recompute, which builds a new plan and shows its review or the reason there is none. A new path
 * goes through LoadPrinters first, because the printer list depends on it. OnOK carries out the
 * plan last reviewed, and ready_ tells whether there is one.
 */
#include "lumetra/app/use_for_printer_dlg.h"

#include <memory>

#include "lumetra/app/printer_choice.h"
#include "lumetra/calibration/calibration_record.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/res/printer_resources.h"
#include "lumetra/res/resources.h"
#include "platform/path.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// The comment line kept with a curve put to use, and the note's lines.
std::string UseLines(const std::string& printer, const std::string& config, const std::string& note) {
  // The time is taken when the text is built, so it is that of the last Recompute and not of the
  // click on OK.
  std::string out = "# put to use for " + printer + " of " + platform::FullPath(config) + " with Lumetra, " +
                    lumetra::LocalMinuteNow() + "\r\n";
  size_t start = 0;
  // Each line of the note becomes a comment line of its own, and blank ones are dropped:
  // "first\r\n\nsecond" gives "# note: first " and "# note: second".
  while (start < note.size()) {
    size_t end = note.find('\n', start);
    if (end == std::string::npos) end = note.size();
    std::string line = note.substr(start, end - start);
    for (char& c : line) {
      // Control characters, a carriage return among them, become spaces so that the note cannot
      // break out of its comment line. The cast matters: where char is signed, the bytes of
      // non-ASCII UTF-8 letters are negative and would be blanked too.
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    if (line.find_first_not_of(' ') != std::string::npos) out += "# note: " + line + "\r\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

CUseForPrinterDlg::CUseForPrinterDlg(const std::vector<const CCurve*>& curves, const std::vector<int>& ticked,
                                     QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_USE_FOR_PRINTER), parent) {
  for (int slot : ticked) {
    // A negative slot becomes a huge index here and is skipped by the range check, like a slot
    // without a curve.
    const size_t s = static_cast<size_t>(slot);
    if (s >= curves.size() || curves[s] == nullptr) continue;
    // The curve is copied, so the caller's pointers are needed only during construction. curves_
    // and slots_ grow together: the same index in both belongs to one curve.
    curves_.push_back(*curves[s]);
    slots_.push_back(slot);
  }
  // Only a default: a caller may set another path before DoModal, as the gallery does.
  ConfigPath = DefaultServerConfig();
  OnClicked(lumetra::IDC_UFP_BROWSE, &CUseForPrinterDlg::OnBrowse);
  OnEditChanged(lumetra::IDC_UFP_CONFIG, &CUseForPrinterDlg::LoadPrinters);
  OnSelectionChanged(lumetra::IDC_UFP_PRINTER, &CUseForPrinterDlg::Recompute);
  OnEditChanged(lumetra::IDC_UFP_NOTE, &CUseForPrinterDlg::Recompute);
}

bool CUseForPrinterDlg::OnInitDialog() {
  uikit::Dialog::OnInitDialog();
  // Runs after the base class has set up the dialog, since LoadPrinters reads the fields and fills
  // the list.
  LoadPrinters();
  return true;
}

void CUseForPrinterDlg::DoDataExchange(uikit::DataExchange& dx) {
  dx.TextUtf8(lumetra::IDC_UFP_CONFIG, ConfigPath);
  dx.TextUtf8(lumetra::IDC_UFP_NOTE, Note);
}

void CUseForPrinterDlg::OnBrowse() {
  // Reads the fields first, so that a note being typed survives the UpdateData(false) below.
  UpdateData(true);
  if (!ChooseServerConfig(ConfigPath)) return;
  UpdateData(false);
  LoadPrinters();
}

void CUseForPrinterDlg::LoadPrinters() {
  // The handlers are connected in the constructor, so this guards against a call before the
  // controls exist.
  if (!IsCreated()) return;
  UpdateData(true);
  FillPrinterEntries(*Combo(lumetra::IDC_UFP_PRINTER), ConfigPath, printers_);
  Recompute();
}

void CUseForPrinterDlg::Recompute() {
  if (!IsCreated()) return;
  UpdateData(true);
  // Cleared before anything can fail, so that OK stays disabled unless PlanInstall succeeds; plan_
  // may hold an older plan until then.
  ready_ = false;
  std::vector<std::string> lines;
  uikit::DropDownList* list = Combo(lumetra::IDC_UFP_PRINTER);
  if (const std::string reason = NoPrinterEntryReason(*list, ConfigPath); !reason.empty()) {
    lines.push_back(reason);
  } else {
    const std::string printer = uikit::ToUtf8(list->ItemText(list->GetCurSel()));
    std::vector<lumetra::InstallCurve> curves;
    for (size_t i = 0; i < curves_.size(); ++i) {
      // The text to install is the curve's graduation text followed by the comment lines, paired
      // with the slot the curve came from.
      curves.push_back({slots_[i], FormatGraduationText(curves_[i]) + UseLines(printer, ConfigPath, Note)});
    }
    std::string error;
    if (lumetra::PlanInstall(ConfigPath, printer, curves, plan_, error)) {
      ready_ = true;
      lines = plan_.review;
    } else {
      lines.push_back(error);
    }
  }
  SetControlText(lumetra::IDC_UFP_REVIEW, uikit::FromUtf8(Joined(lines)));
  EnableControl(uikit::kIdOk, ready_);
}

void CUseForPrinterDlg::OnOK() {
  // What is carried out is what the review shows: a configuration changed since then is refused
  // (and reviewed again), never changed unseen.
  if (!ready_) return;
  std::vector<std::string> report;
  // plan_ is used as reviewed, without planning again first. On failure the dialog stays open and
  // LoadPrinters makes a new plan, which the user has to confirm again.
  if (!lumetra::CarryOutInstall(plan_, report, nullptr, WaitMs)) {
    uikit::MessageBox("The curves could not be put to use:\n" + Joined(report), uikit::Icon::Exclamation);
    LoadPrinters();  // the configuration may have changed
    return;
  }
  uikit::MessageBox(Joined(report), uikit::Icon::Information);
  EndDialog(uikit::kIdOk);
}

bool UseCurvesForPrinter(const std::vector<std::unique_ptr<CCurve>>& curves, const std::vector<int>& ticked,
                         QWidget* parent) {
  std::vector<const CCurve*> pointers;
  // Null entries are passed on rather than skipped, because the position in this list is the slot
  // number that ticked refers to.
  for (const std::unique_ptr<CCurve>& c : curves) pointers.push_back(c.get());
  CUseForPrinterDlg dlg(pointers, ticked, parent);
  return dlg.DoModal() == uikit::kIdOk;
}

namespace lumetra {

// For the gallery: the gray curve to be put to use for a printer of a small configuration.
void RegisterPrinterGalleryFactories() {
  Resources().AddFactory(IDD_USE_FOR_PRINTER, [] {
    static CCurve gray;
    // The curve is default-constructed and placed in slot 0, the one slot ticked.
    auto dialog = std::make_unique<CUseForPrinterDlg>(std::vector<const CCurve*>{&gray}, std::vector<int>{0});
    dialog->ConfigPath = GalleryServerConfig(false);
    dialog->Note = "film batch 4711";
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace lumetra
