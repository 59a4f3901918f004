/*
 * Lets the user pick a paper size, a server configuration and a printer entry, then prints the
 * calibration target or saves it with its layout file. A change of path reloads the printer
 * entries, and a change of any choice rebuilds plan_ and sets ready_, which decides whether Print
 * is enabled. A print runs inside OnPrint, which handles pending events at each step, so printing_
 * and stop_ are how the other handlers learn of it and end it. The outcome is then shown in a
 * second dialog that only displays text it is given.
 */
#include "lumetra/app/print_target_dlg.h"

#include <QCoreApplication>

#include <cctype>
#include <memory>

#include "lumetra/app/printer_choice.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/res/print_target_resources.h"
#include "lumetra/res/resources.h"
#include "lumetra/scanio/scan_image_io.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using kelvaro::dicomprint::eTestPrintOutcome;
using kelvaro::dicomprint::eTestPrintStep;

namespace {

// The separator depends on the text so far, so there is no newline at the end and an empty list
// gives "": {"a", "b"} becomes "a\nb".
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// After a print: the layout file a scan is read with comes from saving the target.
const char* const kReadScanNote =
    "To read a scan of the print, save the target in the same size with \"Save target...\": \"From scan...\" "
    "reads its layout file.";

// Every control of the print's choice, which a running print keeps as they are.
constexpr int kChoiceControls[] = {lumetra::IDC_PT_SIZE,   lumetra::IDC_PT_CONFIG, lumetra::IDC_PT_BROWSE,
                                   lumetra::IDC_PT_PRINTER, lumetra::IDC_PT_PRINT, lumetra::IDC_PT_SAVE};

}  // namespace

CPrintTargetDlg::CPrintTargetDlg(QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_PRINT_TARGET), parent) {
  // Set here rather than in OnInitDialog, so a caller can put another path in before the dialog is
  // shown, as the gallery does.
  ConfigPath = DefaultServerConfig();
  OnClicked(lumetra::IDC_PT_BROWSE, &CPrintTargetDlg::OnBrowse);
  OnClicked(lumetra::IDC_PT_PRINT, &CPrintTargetDlg::OnPrint);
  OnClicked(lumetra::IDC_PT_SAVE, &CPrintTargetDlg::OnSaveTarget);
  OnEditChanged(lumetra::IDC_PT_CONFIG, &CPrintTargetDlg::LoadPrinters);
  OnSelectionChanged(lumetra::IDC_PT_PRINTER, &CPrintTargetDlg::Recompute);
  OnSelectionChanged(lumetra::IDC_PT_SIZE, &CPrintTargetDlg::Recompute);
}

bool CPrintTargetDlg::OnInitDialog() {
  if (uikit::DropDownList* sizes = Combo(lumetra::IDC_PT_SIZE)) {
    // The entries keep the order of TargetPaperNames(), because Size is an index into it and
    // Options() looks the name up by that index.
    sizes->ResetContent();
    for (const std::string& name : lumetra::TargetPaperNames()) sizes->AddString(uikit::FromUtf8(name));
  }
  uikit::Dialog::OnInitDialog();
  AddTooltip(lumetra::IDC_PT_SIZE, "The paper the target is laid out for; a film printer scales it to its film.");
  AddTooltip(lumetra::IDC_PT_SAVE,
             "Save the target's picture (PNG) and its layout file (JSON) beside it, to print elsewhere and to read "
             "a scan of it.");
  // LoadPrinters reads Size and ConfigPath back from the controls, so it has to come after the
  // controls have been given their values.
  LoadPrinters();
  return true;
}

void CPrintTargetDlg::DoDataExchange(uikit::DataExchange& dx) {
  dx.ComboIndex(lumetra::IDC_PT_SIZE, Size);
  dx.TextUtf8(lumetra::IDC_PT_CONFIG, ConfigPath);
}

// A Size outside the list, such as -1 for no selection, leaves the default paper of TargetOptions.
// The sign is tested before the cast, which would turn -1 into a huge index.
lumetra::TargetOptions CPrintTargetDlg::Options() const {
  lumetra::TargetOptions options;
  const std::vector<std::string> names = lumetra::TargetPaperNames();
  if (Size >= 0 && Size < static_cast<int>(names.size())) options.paper = names[static_cast<size_t>(Size)];
  return options;
}

void CPrintTargetDlg::OnBrowse() {
  UpdateData(true);
  if (!ChooseServerConfig(ConfigPath)) return;
  // The new path must reach the edit before LoadPrinters, which begins by reading the edit and
  // would otherwise bring the old path back.
  UpdateData(false);
  LoadPrinters();
}

void CPrintTargetDlg::LoadPrinters() {
  // Edit notifications can come before the controls exist, or during a print through
  // processEvents; the list must not change in either case.
  if (!IsCreated() || printing_) return;
  UpdateData(true);
  FillPrinterEntries(*Combo(lumetra::IDC_PT_PRINTER), ConfigPath, printers_);
  Recompute();
}

void CPrintTargetDlg::Recompute() {
  if (!IsCreated() || printing_) return;
  UpdateData(true);
  // Cleared first, so that every path but a successful plan leaves Print disabled. plan_ is to be
  // used only while ready_ is true.
  ready_ = false;
  std::vector<std::string> lines;
  uikit::DropDownList* list = Combo(lumetra::IDC_PT_PRINTER);
  // An empty reason also means that an entry is selected, so GetCurSel() below is a valid index.
  if (const std::string reason = NoPrinterEntryReason(*list, ConfigPath); !reason.empty()) {
    lines.push_back(reason);
  } else {
    std::string error;
    if (lumetra::PlanTargetPrint(ConfigPath, uikit::ToUtf8(list->ItemText(list->GetCurSel())), Options(),
                                 lumetra::TargetDateToday(), plan_, error)) {
      ready_ = true;
      // The timeout is not an argument of PlanTargetPrint, so it is set again on each new plan.
      plan_.request.AnswerTimeoutMs = AnswerTimeoutMs;
      lines = plan_.review;
    } else {
      // Errors are worded to follow a colon, as in OnSaveTarget; here one stands alone, so "cannot
      // read x" becomes "Cannot read x." The cast to unsigned char is needed because toupper is
      // undefined for negative values, which bytes of UTF-8 text can be.
      if (!error.empty()) error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
      lines.push_back(error + ".");
    }
  }
  SetControlText(lumetra::IDC_PT_REVIEW, uikit::FromUtf8(Joined(lines)));
  EnableControl(lumetra::IDC_PT_PRINT, ready_);
}

void CPrintTargetDlg::ShowPrinting(bool printing) {
  printing_ = printing;
  for (int id : kChoiceControls) EnableControl(id, !printing);
  // The loop has just enabled Print with the rest; this puts it back to what the current plan
  // allows.
  if (!printing) EnableControl(lumetra::IDC_PT_PRINT, ready_);
  SetControlText(uikit::kIdCancel, printing ? QStringLiteral("Stop") : QStringLiteral("Close"));
}

void CPrintTargetDlg::OnCancel() {
  if (printing_) {
    // Only the flag is set, because OnPrint is still running further up the stack and uses this
    // dialog. Its step callback sees the flag and ends the print.
    stop_ = true;
    return;
  }
  uikit::Dialog::OnCancel();
}

void CPrintTargetDlg::OnPrint() {
  if (printing_) return;
  Recompute();  // the configuration as it is now
  if (!ready_) return;
  // The copy keeps the step numbers, the summary and the step list on the request that was sent.
  const kelvaro::dicomprint::sTestPrintRequest request = plan_.request;
  // Without this, a Stop from the previous print would end the new one at its first step.
  stop_ = false;
  ShowPrinting(true);
  FocusControl(uikit::kIdCancel);
  // RunTestPrint holds this thread, so the disabled controls and the Stop button are painted now.
  QCoreApplication::processEvents();
  // Called with each step as the print proceeds. processEvents delivers a click on Stop to
  // OnCancel, and the false returned then ends the print. A click made between two calls waits for
  // the next one.
  result_ = kelvaro::dicomprint::RunTestPrint(request, [&](eTestPrintStep step) {
    SetControlText(lumetra::IDC_PT_STEP,
                   uikit::FromUtf8("Step " + std::to_string(kelvaro::dicomprint::StepNumber(request, step)) + " of " +
                                   std::to_string(kelvaro::dicomprint::PlannedSteps(request).size()) + ": " +
                                   kelvaro::dicomprint::StepName(step)));
    QCoreApplication::processEvents();
    return !stop_;
  });
  // The controls are enabled before the focus returns to Print, since a disabled control cannot
  // take it.
  ShowPrinting(false);
  SetControlText(lumetra::IDC_PT_STEP, QString());
  FocusControl(lumetra::IDC_PT_PRINT);

  CTargetPrintResultDlg shown(this);
  shown.Summary = kelvaro::dicomprint::TestPrintSummary(request, result_);
  shown.Steps = Joined(kelvaro::dicomprint::FormatTestPrintSteps(request, result_));
  if (shown.Steps.empty()) shown.Steps = "No step was made.";
  if (result_.Outcome == eTestPrintOutcome::Printed) {
    shown.Note = kReadScanNote;
  }
  shown.DoModal();
}

void CPrintTargetDlg::OnSaveTarget() {
  // Neither ready_ nor a printer is asked for: saving works without any server configuration.
  if (printing_ || !UpdateData(true)) return;
  const lumetra::TargetOptions options = Options();
  lumetra::TargetLayout layout;
  std::string error;
  // Made before the file prompt, so a failure shows before the user picks a name, and the
  // suggested name can carry the paper, as in "calibration-target-A4.png".
  if (!lumetra::MakeTargetLayout(options, layout, error)) {
    uikit::MessageBox("The target cannot be made: " + error + ".", uikit::Icon::Exclamation);
    return;
  }
  uikit::FileRequest request;
  request.open = false;
  request.filter = "PNG pictures (*.png)|*.png|All files (*.*)|*.*||";
  request.defaultExtension = "png";
  request.initialName = "calibration-target-" + layout.paper + ".png";
  request.overwritePrompt = true;
  std::string path;
  if (!uikit::CurrentPrompts().ChooseFile(request, path)) return;
  std::string layoutPath;
  if (!lumetra::SaveTargetFiles(path, layout, lumetra::TargetDateToday(), layoutPath, error)) {
    uikit::MessageBox("The target could not be saved:\n" + error, uikit::Icon::Exclamation);
    return;
  }
  uikit::MessageBox("Wrote " + path + " (" + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                        " pixels, " + std::to_string(layout.dpi) + " dpi, " + layout.paper + ", " +
                        std::to_string(layout.patches.size()) + " steps) and its layout file " + layoutPath +
                        ".\n\nPrint it at full size without a tone curve. \"From scan...\" reads a scan of the print "
                        "with the layout file.",
                    uikit::Icon::Information);
}

CTargetPrintResultDlg::CTargetPrintResultDlg(QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_TARGET_PRINT_RESULT), parent) {}

bool CTargetPrintResultDlg::OnInitDialog() {
  const bool result = uikit::Dialog::OnInitDialog();
  // The texts are copied to the controls once, here, so the members must be set before DoModal.
  SetControlText(lumetra::IDC_PTR_SUMMARY, uikit::FromUtf8(Summary));
  SetControlText(lumetra::IDC_PTR_STEPS, uikit::FromUtf8(Steps));
  SetControlText(lumetra::IDC_PTR_NOTE, uikit::FromUtf8(Note));
  FocusControl(uikit::kIdOk);
  return result;
}

namespace lumetra {

// For the gallery: the target to be printed for a printer of a small configuration (on an
// unused port), and the result of a print the film box refused.
void RegisterPrintTargetGalleryFactories() {
  Resources().AddFactory(IDD_PRINT_TARGET, [] {
    auto dialog = std::make_unique<CPrintTargetDlg>();
    dialog->ConfigPath = GalleryServerConfig(true);
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  // The result is filled in by hand, with no connection made, and goes through the same formatting
  // functions as a real one.
  Resources().AddFactory(IDD_TARGET_PRINT_RESULT, [] {
    using kelvaro::dicomprint::eStepState;
    using kelvaro::dicomprint::sTestPrintStep;
    kelvaro::dicomprint::sTestPrintRequest request;
    request.CalledAETitle = "FILMPRINT1";
    request.CallingAETitle = kTargetCallingAETitle;
    kelvaro::dicomprint::sTestPrintResult result;
    result.Outcome = eTestPrintOutcome::Printed;
    // A status of -1 marks a step without a DICOM status, here opening and releasing the
    // association, and leaves StatusMeaning unset.
    auto step = [](eTestPrintStep s, int status, std::string detail) {
      sTestPrintStep t;
      t.Step = s;
      t.State = eStepState::Done;
      t.Status = status;
      if (status >= 0) t.StatusMeaning = kelvaro::dicomprint::StatusMeaning(s, status);
      t.Detail = std::move(detail);
      return t;
    };
    result.Steps = {
        step(eTestPrintStep::Association, -1, "LUMETRA to 'FILMPRINT1' on 127.0.0.1, port 104 accepted"),
        step(eTestPrintStep::PrinterGet, 0, "printer status NORMAL, status info NORMAL"),
        step(eTestPrintStep::SessionCreate, 0,
             "1 copy, priority MED, medium BLUE FILM, destination MAGAZINE, label 'Kelvaro test print'"),
        step(eTestPrintStep::FilmBoxCreate, 0,
             "format STANDARD\\1,1, film size ID '14INX17IN', PORTRAIT, magnification not sent, border density "
             "WHITE, empty image density WHITE, trim NO"),
        step(eTestPrintStep::ImageBoxSet, 0,
             "2480 x 3508 pixels, 8 bits, MONOCHROME2, picture 'calibration target, 32 steps, A4, 300 dpi'"),
        step(eTestPrintStep::Print, 0, "print the film box"),
        step(eTestPrintStep::SessionDelete, 0, "the film session"),
        step(eTestPrintStep::Release, -1, "the association was released"),
    };
    auto dialog = std::make_unique<CTargetPrintResultDlg>();
    dialog->Summary = kelvaro::dicomprint::TestPrintSummary(request, result);
    dialog->Steps = Joined(kelvaro::dicomprint::FormatTestPrintSteps(request, result));
    dialog->Note = kReadScanNote;
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace lumetra
