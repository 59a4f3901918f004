#include "kelvaro/ui/page_start.h"

#include "kelvaro/config/config_text.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/server/validation.h"
#include "kelvaro/ui/dialogs.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/review_dialogs.h"
#include "kelvaro/wizard/configuration_wizard.h"
#include "kelvaro/wizard/wizard_answers.h"
#include "platform/path.h"
#include "uikit/prompts.h"

using uikit::Buttons;
using uikit::Icon;

namespace {

const char* const kLoadFilter = "Configuration files (*.cfg)|*.cfg|All Files (*.*)|*.*||";

}  // namespace

CPage0Start::CPage0Start() : CKelvaroPage(kelvaro::IDD_PAGE0_START) {
  OnClicked(kelvaro::IDC_START_WIZARD, &CPage0Start::RunWizard);
  OnClicked(kelvaro::IDC_START_MANUAL, &CPage0Start::OnManualConfiguration);
  OnClicked(kelvaro::IDC_START_BACKUPS, &CPage0Start::OnBackups);
}

void CPage0Start::RunWizard() {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return;

  WizardAnswers answers;
  {
    CConfigurationWizard wizard(sheet);
    // Cancel: nothing outside the wizard has changed.
    if (wizard.DoModal() != uikit::kIdFinish) return;
    answers = wizard.Answers;
  }
  // The answers join the configuration being edited, if there is one; nothing of it is lost.
  ApplyWizardAnswers(answers, sheet->Configuration, sheet->ConfigFileName);

  CWizardFinishDlg question;
  question.m_Question = kWizardFinishQuestion;
  if (question.DoModal() != uikit::kIdOk) {
    // "Proceed", Esc or the close box.
    EnterEditing(true);
    return;
  }

  // "Save and Exit": the apply path; the sheet closes once the file is written.
  if (OnApply()) {
    sheet->EndDialog(uikit::kIdOk);
    return;
  }
  // The errors were to be corrected, the save was cancelled or the write failed: closing now
  // would lose the answers. Go on editing, on the page of the first error (or the Printer page).
  EnterEditing(true);
  const sValidationResult result = ValidateConfiguration(sheet->Configuration);
  if (result.HasErrors()) sheet->SetActivePage(PageOfError(result.FirstError));
}

void CPage0Start::OnManualConfiguration() {
  CKelvaro* sheet = KelvaroSheet();
  if (!sheet) return;

  CManualStartDialog question(this);
  const int choice = question.DoModal();
  if (choice == uikit::kIdOk) {
    // New: the defaults; a configuration being edited with changes is closed only when the user
    // says so.
    if (!sheet->ConfirmReplace()) return;
    if (sheet->IsEditing()) sheet->StartOver(sConfiguration(), std::string(), std::string(), {});
    EnterEditing(false);
    return;
  }
  // Esc and the close box: nothing.
  if (choice != kelvaro::IDC_MANUAL_LOAD) return;

  uikit::FileRequest request;
  request.open = true;
  request.filter = kLoadFilter;
  request.defaultExtension = "cfg";
  // The file named on the command line, if any.
  request.initialName = sheet->ConfigFileName.empty() ? "config" : sheet->ConfigFileName;
  request.fileMustExist = true;
  std::string path;
  if (!uikit::CurrentPrompts().ChooseFile(request, path)) return;

  // Stamped before reading: a change made while it is read shows at the save.
  const kelvaro::config::sFileStamp stamp = kelvaro::config::TakeFileStamp(path);
  // Read beside the model: a file that is no configuration changes nothing unless the user says
  // so. Into the defaults: another file loaded later does not inherit what the first one set.
  sConfiguration loaded;
  kelvaro::config::sReadCounts counts;
  std::string message;
  if (!loaded.ReadConfigFile(path, message, &counts)) {
    uikit::MessageBox(message, Icon::Error, Buttons::Ok);
    return;
  }
  if (!kelvaro::config::LooksLikeConfiguration(counts) &&
      uikit::MessageBox(kelvaro::config::NotAConfigurationText(counts) + " Load it anyway?", Icon::Exclamation,
                        Buttons::YesNo, uikit::DefaultButton::No) != uikit::Answer::Yes) {
    return;
  }
  if (!sheet->ConfirmReplace()) return;
  sheet->StartOver(std::move(loaded), path, path, stamp);
  EnterEditing(false);
}

void CPage0Start::OnBackups() {
  CKelvaro* sheet = KelvaroSheet();
  const std::string path = sheet && !sheet->ConfigFileName.empty() ? sheet->ConfigFileName : "config.cfg";
  ShowBackups(this, platform::FullPath(path));
}

void CPage0Start::EnterEditing(bool changedSinceSaved) {
  CKelvaro* sheet = KelvaroSheet();
  // The Start page's buttons stay: another New, Load or wizard can follow, with the close
  // question when the configuration has changes that are not saved.
  if (!sheet->IsEditing()) sheet->AddConfigurationPages();
  if (!changedSinceSaved) sheet->MarkSaved();
  sheet->SetActivePage(kPagePrinter);
}
