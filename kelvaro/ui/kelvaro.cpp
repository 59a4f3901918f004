#include "kelvaro/ui/kelvaro.h"

#include <new>

#include "kelvaro/config/config_text.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/server/restart.h"
#include "kelvaro/server/save_guard.h"
#include "kelvaro/server/save_report.h"
#include "kelvaro/server/validation.h"
#include "kelvaro/ui/dialogs.h"
#include "kelvaro/ui/review_dialogs.h"
#include "kelvaro/ui/server_check_dialog.h"
#include "platform/path.h"
#include "uikit/prompts.h"

using uikit::Answer;
using uikit::Buttons;
using uikit::Icon;

const char* const kCloseQuestion = "Changes made will not be saved. Do you really want to close?\n";

namespace {

const char* const kSaveFilter = "Config files (*.cfg)|*.cfg|All files (*.*)|*.*||";

}  // namespace

// ---------------------------------------------------------------------------
// The main sheet

eKelvaroPage PageOfError(eConfigError error) {
  switch (error) {
    case eConfigError::NoPrinter: return kPagePrinter;
    case eConfigError::NoPaperSize: return kPagePaper;
    case eConfigError::NoPrintClass:
    case eConfigError::NoServerAETitle: return kPageDicom;
    case eConfigError::NoStandardPageSize: return kPageExtra;
    case eConfigError::None: break;
  }
  return kPageStart;
}

CKelvaro::CKelvaro(const std::string& caption, QWidget* parent, int startPage)
    : PropertySheet(caption, parent, startPage) {
  setObjectName(QStringLiteral("CKelvaro"));
  kelvaro::RegisterResources();
  m_Icon = uikit::GetModule("kelvaro").Icon(kelvaro::IDI_KELVARO);
  AddPage(&m_Start);
  MarkSaved();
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

std::string CKelvaro::ConfigFolder() const { return ConfigFolderOf(ConfigFileName); }

void CKelvaro::AddConfigurationPages() {
  AddPage(&m_Printer);
  AddPage(&m_Paper);
  AddPage(&m_Dicom);
  AddPage(&m_Extra);
}

void CKelvaro::MarkSaved() { SavedText = kelvaro::config::ConfigFileText(Configuration); }

bool CKelvaro::HasUnsavedChanges() const { return kelvaro::config::ConfigFileText(Configuration) != SavedText; }

bool CKelvaro::ConfirmReplace() {
  if (!IsEditing() || !HasUnsavedChanges()) return true;
  return ConfirmClose();
}

void CKelvaro::StartOver(sConfiguration configuration, const std::string& fileName, const std::string& stampedPath,
                         const kelvaro::config::sFileStamp& stamp) {
  Configuration = std::move(configuration);
  ConfigFileName = fileName;
  StampedPath = stampedPath;
  LoadedStamp = stamp;
  CheckDone = false;
  SaveDone = false;
}

bool CKelvaro::ConfirmClose() {
  // Yes throws the changes away: No is the default.
  return uikit::MessageBox(kCloseQuestion, Icon::Exclamation, Buttons::YesNo, uikit::DefaultButton::No) != Answer::No;
}

bool CKelvaro::CheckConfiguration() {
  if (CheckDone) return true;
  sValidationResult result = ValidateConfiguration(Configuration);
  CheckDone = true;
  if (!result.HasErrors()) return true;
  // Yes writes a configuration the server cannot work with: No is the default.
  if (uikit::MessageBox(ValidationQuestion(result), Icon::Exclamation, Buttons::YesNo, uikit::DefaultButton::No) ==
      Answer::Yes) {
    return true;
  }
  // No ends this press: the next one checks again, also when there is no page to switch
  // to (the Start page alone), whose activation would have cleared the flag.
  CheckDone = false;
  SetActivePage(PageOfError(result.FirstError));
  // The field that fixes the first error, where it has one of its own.
  if (result.FirstError == eConfigError::NoServerAETitle && ActivePage() == &m_Dicom) {
    m_Dicom.FocusControl(kelvaro::IDC_DICOM_SERVER_AE_TITLE);
  }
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

  // The changed-on-disk warning or the review of the changes, then the one save routine with the
  // lock, as kelvaroctl saves.
  kelvaro::sSaveResult saved;
  try {
    if (!ReviewAndSave(this, path, Configuration, StampedPath, LoadedStamp, ReviewChanges, saved, SaveWaitMs)) {
      return false;
    }
  } catch (const std::bad_alloc&) {
    saved = kelvaro::sSaveResult();
    saved.Report = kelvaro::OutOfMemoryText("save", path) + "\nNothing was changed.";
  }
  const bool written = saved.Written();
  // Only a written file counts as saved: after a failed write the next press tries again.
  if (written) {
    SaveDone = true;
    MarkSaved();
    StampedPath = path;
    LoadedStamp = kelvaro::config::TakeFileStamp(path);
  }

  // The server a restart would stop is the one of the file's folder; those of other folders are
  // named here and left running.
  const std::string folder = ConfigFolderOf(platform::FullPath(path));
  std::vector<std::string> notes;
  const bool canRestart = written && IsServerConfigFileName(path);
  if (canRestart) {
    std::vector<sServerProcess> ofFolder, others;
    FindServers(kServerProcessName, folder, ofFolder, others);
    for (const sServerProcess& other : others) {
      notes.push_back("A restart stops only the server of this folder: " + std::string(kServerProcessName) +
                      " (process " + std::to_string(other.Pid) + ")" +
                      (other.Folder.empty() ? std::string(" in a folder that cannot be read")
                                            : " in " + other.Folder) +
                      " is left running.");
    }
  }

  CExitDialog report;
  report.m_Report = BuildSaveReport(written, saved.Report, path, notes);
  report.m_ConfigPath = platform::FullPath(path);
  // A restart after a failed write would start the server with the configuration it has.
  if (!canRestart) report.m_AllowRestart = false;
  report.DoModal();
  if (report.m_Restart == 1 && report.m_AllowRestart) {
    // A start script that cannot be started or trusted is told before anything is stopped, and
    // nothing is.
    sRestartOptions options;
    options.StopWaitMs = ServerStopWaitMs;
    const sRestartResult restart = RestartServer(folder.empty() ? "." : folder, options);
    if (restart.Started) {
      // What was stopped and how; the servers left running were named in the report.
      std::string done;
      for (const std::string& line : StoppedServerLines(restart, options.StopWaitMs)) {
        done += (done.empty() ? "" : "\n") + line;
      }
      RunServerCheck(
          this, Configuration, ServerCheckTimeoutMs,
          [&restart, &folder] { return ServerMayStillBeStarting(restart.Script, folder.empty() ? "." : folder); },
          done);
    } else {
      uikit::MessageBox(restart.Problem, Icon::Error, Buttons::Ok);
    }
  }
  return written;
}

// ---------------------------------------------------------------------------
// The application object

bool CKelvaroApp::InitInstance() {
  // The socket library needs no start-up here (the failure text stays a string resource).
  kelvaro::RegisterResources();
  CKelvaro sheet("Kelvaro 1.3", nullptr, 0);
  sheet.ConfigFileName = ProposedFile;
  sheet.DoModal();
  return false;
}
