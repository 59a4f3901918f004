#include "kelvaro/ui/page_start.h"

#include "kelvaro/res/resources.h"
#include "kelvaro/server/validation.h"
#include "kelvaro/ui/dialogs.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/review_dialogs.h"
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

  // Stamped before reading: a change made while it is read shows at the save.
  const kelvaro::config::sFileStamp stamp = kelvaro::config::TakeFileStamp(path);
  std::string message;
  if (!sheet->Configuration.ReadConfigFile(path, message)) {
    uikit::MessageBox(message, Icon::Error, Buttons::Ok);
    return;
  }
  sheet->ConfigFileName = path;
  sheet->StampedPath = path;
  sheet->LoadedStamp = stamp;
  EnterEditing();
}

void CPage0Start::OnBackups() {
  CKelvaro* sheet = KelvaroSheet();
  const std::string path = sheet && !sheet->ConfigFileName.empty() ? sheet->ConfigFileName : "config.cfg";
  ShowBackups(this, platform::FullPath(path));
}

void CPage0Start::EnterEditing() {
  CKelvaro* sheet = KelvaroSheet();
  EnableControl(kelvaro::IDC_START_WIZARD, false);
  EnableControl(kelvaro::IDC_START_MANUAL, false);
  sheet->AddConfigurationPages();
  sheet->SetActivePage(kPagePrinter);
}

