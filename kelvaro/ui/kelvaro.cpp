#include "kelvaro/ui/kelvaro.h"

#include "kelvaro/res/resources.h"
#include "kelvaro/server/restart.h"
#include "kelvaro/server/save_report.h"
#include "kelvaro/server/validation.h"
#include "kelvaro/ui/dialogs.h"
#include "uikit/prompts.h"

using uikit::Answer;
using uikit::Buttons;
using uikit::Icon;

namespace {

const char* const kCloseQuestion = "Changes made will not be saved. Do you really want to close?\n";
const char* const kSaveFilter = "Config files (*.cfg)|*.cfg|All files (*.*)|*.*||";
const char* const kLoadFilter = "Configuration files (*.cfg)|*.cfg|All Files (*.*)|*.*||";

}  // namespace

// ---------------------------------------------------------------------------
// The shared page behaviour

CKelvaroPage::CKelvaroPage(int templateId) : PropertyPage(kelvaro::Template(templateId)) {}

CKelvaro* CKelvaroPage::KelvaroSheet() const { return qobject_cast<CKelvaro*>(Sheet()); }

bool CKelvaroPage::OnApply() {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return false;
  if (!sheet->CheckConfiguration()) return false;
  if (!sheet->SaveConfiguration()) return false;
  return PropertyPage::OnApply();
}

bool CKelvaroPage::OnQueryCancel() {
  CKelvaro* sheet = KelvaroSheet();
  return sheet ? sheet->ConfirmClose() : true;
}

void CKelvaroPage::ClearCheckDone() {
  if (CKelvaro* sheet = KelvaroSheet()) sheet->CheckDone = false;
}

// ---------------------------------------------------------------------------
// Page 0: Start

CPage0Start::CPage0Start() : CKelvaroPage(kelvaro::IDD_PAGE0_START) {
  OnClicked(kelvaro::IDC_START_WIZARD, &CPage0Start::RunWizard);
  OnClicked(kelvaro::IDC_START_MANUAL, &CPage0Start::OnManualConfiguration);
}

bool CPage0Start::OnSetActive() {
  ClearCheckDone();
  return CKelvaroPage::OnSetActive();
}

void CPage0Start::RunWizard() {
  // The configuration wizard is not part of this version yet: say so, change nothing.
  uikit::MessageBox("The configuration wizard is not available in this version.\n"
                    "Please use \"Manual Configuration\".",
                    Icon::Information, Buttons::Ok);
}

void CPage0Start::OnManualConfiguration() {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return;

  CManualStartDialog question(this);
  if (question.DoModal() == uikit::kIdOk) {
    // New: the model keeps its defaults.
    EnterEditing();
    return;
  }

  // Load (also Esc and the close box of the question).
  uikit::FileRequest request;
  request.open = true;
  request.filter = kLoadFilter;
  request.defaultExtension = "cfg";
  request.initialName = "config";
  request.fileMustExist = true;
  std::string path;
  if (!uikit::CurrentPrompts().ChooseFile(request, path)) return;

  std::string message;
  if (!sheet->Configuration.ReadConfigFile(path, message)) {
    uikit::MessageBox(message, Icon::Error, Buttons::Ok);
    return;
  }
  sheet->ConfigFileName = path;
  EnterEditing();
}

void CPage0Start::EnterEditing() {
  CKelvaro* sheet = KelvaroSheet();
  EnableControl(kelvaro::IDC_START_WIZARD, false);
  EnableControl(kelvaro::IDC_START_MANUAL, false);
  sheet->AddConfigurationPages();
  sheet->SetActivePage(kPagePrinter);
}

// ---------------------------------------------------------------------------
// The editing pages

CPage1Printer::CPage1Printer() : CKelvaroPage(kelvaro::IDD_PAGE1_PRINTER) {}

bool CPage1Printer::OnSetActive() {
  ClearCheckDone();
  return CKelvaroPage::OnSetActive();
}

bool CPage1Printer::OnKillActive() { return CKelvaroPage::OnKillActive(); }

CPage2PaperLayout::CPage2PaperLayout() : CKelvaroPage(kelvaro::IDD_PAGE2_PAPER) {}

bool CPage2PaperLayout::OnSetActive() {
  ClearCheckDone();
  return CKelvaroPage::OnSetActive();
}

CPage3Dicom::CPage3Dicom() : CKelvaroPage(kelvaro::IDD_PAGE3_DICOM) {}

bool CPage3Dicom::OnSetActive() {
  ClearCheckDone();
  return CKelvaroPage::OnSetActive();
}

bool CPage3Dicom::OnKillActive() { return CKelvaroPage::OnKillActive(); }

CPage4Extra::CPage4Extra() : CKelvaroPage(kelvaro::IDD_PAGE4_EXTRA) {}

bool CPage4Extra::OnSetActive() {
  ClearCheckDone();
  return CKelvaroPage::OnSetActive();
}

bool CPage4Extra::OnKillActive() { return CKelvaroPage::OnKillActive(); }

// ---------------------------------------------------------------------------
// The main sheet

CKelvaro::CKelvaro(const std::string& caption, QWidget* parent, int startPage)
    : PropertySheet(caption, parent, startPage) {
  setObjectName(QStringLiteral("CKelvaro"));
  kelvaro::RegisterResources();
  m_Icon = uikit::GetModule("kelvaro").Icon(kelvaro::IDI_KELVARO);
  AddPage(&m_Start);
}

CKelvaro::~CKelvaro() = default;

bool CKelvaro::OnInitDialog() {
  bool result = PropertySheet::OnInitDialog();
  setWindowIcon(m_Icon);
  CheckDone = false;
  SaveDone = false;
  SetButtonText(uikit::kIdOk, QStringLiteral("Save and Exit"));
  SetButtonText(uikit::kIdCancel, QStringLiteral("Exit"));
  return result;
}

void CKelvaro::AddConfigurationPages() {
  AddPage(&m_Printer);
  AddPage(&m_Paper);
  AddPage(&m_Dicom);
  AddPage(&m_Extra);
}

bool CKelvaro::ConfirmClose() {
  return uikit::MessageBox(kCloseQuestion, Icon::Exclamation, Buttons::YesNo) != Answer::No;
}

bool CKelvaro::CheckConfiguration() {
  if (CheckDone) return true;
  sValidationResult result = ValidateConfiguration(Configuration);
  CheckDone = true;
  if (!result.HasErrors()) return true;
  if (uikit::MessageBox(ValidationQuestion(result), Icon::Exclamation, Buttons::YesNo) == Answer::Yes) {
    return true;
  }
  // No ends this press: the next one checks again, also when there is no page to switch
  // to (the Start page alone), whose activation would have cleared the flag.
  CheckDone = false;
  SetActivePage(result.FirstErrorPage);
  return false;
}

bool CKelvaro::SaveConfiguration() {
  if (SaveDone) return true;

  uikit::FileRequest request;
  request.open = false;
  request.filter = kSaveFilter;
  request.defaultExtension = "cfg";
  request.initialName = ConfigFileName;
  request.fileMustExist = false;
  request.overwritePrompt = false;  // the writer keeps a backup of an older file
  std::string path;
  if (!uikit::CurrentPrompts().ChooseFile(request, path)) return false;

  std::string status;
  bool written = Configuration.WriteConfigFile(path, status);
  // Only a written file counts as saved: after a failed write the next press tries again.
  if (written) SaveDone = true;

  CExitDialog report;
  report.m_Report = BuildSaveReport(written, status, path);
  // A restart after a failed write would start the server without its configuration:
  // the older file may already have been renamed to its backup.
  if (!written || !IsServerConfigFileName(path)) report.m_AllowRestart = false;
  report.DoModal();
  if (report.m_Restart == 1 && report.m_AllowRestart) RestartServer();
  return written;
}

// ---------------------------------------------------------------------------
// The application object

bool CKelvaroApp::InitInstance() {
  // The socket library needs no start-up here (the failure text stays a string resource).
  kelvaro::RegisterResources();
  CKelvaro sheet("Kelvaro 1.3", nullptr, 0);
  sheet.DoModal();
  return false;
}
