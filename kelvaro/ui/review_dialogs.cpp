/*
 * Lets the user see what a save or a restore would change before the file is written.
 * ReviewAndSave asks DecideSave which window is due, shows it and hands the agreed version to the
 * save routine, starting again if the file changed in between. The backups dialog keeps the same
 * rule for a restore: the difference must be on show, and neither file may have changed since.
 * Both rest on file stamps taken with the text that was shown and compared again later. Paths and
 * messages are UTF-8, while differences are Windows-1252 like the lines of the files.
 */
#include "kelvaro/ui/review_dialogs.h"

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/server/save_guard.h"
#include "platform/encoding.h"
#include "platform/path.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using kelvaro::config::DiffConfigTexts;
using kelvaro::config::FormatDiff;
using kelvaro::config::sFileStamp;
using uikit::Buttons;
using uikit::Icon;

namespace {

// Gives a control the name a screen reader speaks; an id without a control is passed over.
void NameControl(uikit::Dialog& dialog, int id, const char* name) {
  if (QWidget* w = dialog.Control(id)) w->setAccessibleName(QString::fromUtf8(name));
}

std::string FileName(const std::string& path) {
  std::string directory, name;
  platform::SplitPath(path, directory, name);
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Review

CReviewDialog::CReviewDialog(QWidget* parent) : Dialog(kelvaro::Template(kelvaro::IDD_REVIEW), parent) {}

bool CReviewDialog::OnInitDialog() {
  bool result = Dialog::OnInitDialog();
  SetControlText(kelvaro::IDC_REVIEW_INTRO, uikit::FromUtf8(m_Intro));
  SetControlText(kelvaro::IDC_REVIEW_WARNINGS, uikit::FromUtf8(m_Warnings));
  // The changes are lines of the configuration file, hence Windows-1252; the intro and the
  // warnings are UTF-8.
  SetControlText(kelvaro::IDC_REVIEW_CHANGES, uikit::FromCp1252(m_Changes));
  NameControl(*this, kelvaro::IDC_REVIEW_WARNINGS, "Warnings:");
  NameControl(*this, kelvaro::IDC_REVIEW_CHANGES, "Changes (- removed line, + added line):");
  if (m_Warnings.empty()) {
    // No warnings: the changes take the place of their section.
    QWidget* warningsLabel = Control(kelvaro::IDC_REVIEW_WARNINGS_LABEL);
    QWidget* warnings = Control(kelvaro::IDC_REVIEW_WARNINGS);
    QWidget* changesLabel = Control(kelvaro::IDC_REVIEW_CHANGES_LABEL);
    QWidget* changes = Control(kelvaro::IDC_REVIEW_CHANGES);
    // The layout changes only if all four controls are there, so it is never left half moved.
    if (warningsLabel && warnings && changesLabel && changes) {
      warningsLabel->hide();
      warnings->hide();
      changesLabel->setGeometry(warningsLabel->geometry());
      // The box grows upwards and keeps its lower right corner: with warnings from 60 to 140 and
      // changes from 170 to 400, the changes then reach from 60 to 400.
      changes->setGeometry(QRect(warnings->geometry().topLeft(), changes->geometry().bottomRight()));
    }
  }
  return result;
}

// Cancel reads the check box too, so that ReviewAndSave gets the user's choice about later reviews
// even when this save is called off.
void CReviewDialog::OnCancel() {
  UpdateData(true);
  EndDialog(uikit::kIdCancel);
}

void CReviewDialog::DoDataExchange(uikit::DataExchange& dx) { dx.Check(kelvaro::IDC_REVIEW_AGAIN, m_ReviewAgain); }

// ---------------------------------------------------------------------------
// Changed on disk

CChangedOnDiskDialog::CChangedOnDiskDialog(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_CHANGED_ON_DISK), parent) {
  OnClicked(kelvaro::IDC_CHANGED_SHOW, &CChangedOnDiskDialog::OnShowDifference);
}

bool CChangedOnDiskDialog::OnInitDialog() {
  bool result = Dialog::OnInitDialog();
  SetControlText(kelvaro::IDC_CHANGED_TEXT,
                 uikit::FromUtf8("The file '" + m_Path +
                                 "' has been changed on disk since it was loaded, by another program or "
                                 "another user.\n\nSaving now replaces that version with this configuration "
                                 "(the version on disk is kept as a backup)."));
  return result;
}

// The review opened here also counts as the answer: its Save closes both windows with OK, its
// Cancel returns to this one.
void CChangedOnDiskDialog::OnShowDifference() {
  CReviewDialog review(this);
  review.m_Intro = "The version of '" + m_Path +
                   "' on disk against the configuration being saved: saving changes the file on disk as "
                   "follows.";
  review.m_Warnings = m_Warnings;
  review.m_Changes = FormatDiff(DiffConfigTexts(m_DiskText, m_NewText));
  // Set whatever the review's answer is: a later Save Anyway in this window then does not bring up
  // the same difference again.
  m_DifferenceShown = true;
  if (review.DoModal() == uikit::kIdOk) EndDialog(uikit::kIdOk);
}

// False means the user declined. True means only that the save routine ended with something other
// than Changed, so the caller must look at saved for the outcome. reviewChanges is updated from
// the review's check box in either case.
bool ReviewAndSave(QWidget* parent, const std::string& path, const sConfiguration& configuration,
                   const std::string& stampedPath, const sFileStamp& loadedStamp, bool& reviewChanges,
                   kelvaro::sSaveResult& saved, int waitMs) {
  kelvaro::sSaveCheck check;
  check.Path = path;
  // Built once, before the loop: each pass shows and writes the same text.
  check.NewText = kelvaro::config::ConfigFileText(configuration);
  // Relative graduation and bitmap files are looked for beside the file, where the server finds them.
  check.Warnings = WarningLines(ConfigurationWarnings(configuration, ConfigFolderOf(path)));
  // The version the user knows: the loaded one, or later the one a window has just shown.
  if (loadedStamp.Exists && !stampedPath.empty() && platform::FullPath(stampedPath) == platform::FullPath(path)) {
    // Full paths are compared, so two spellings of one file can match. When saving to another file
    // the loaded stamp says nothing about it, and Known keeps its default.
    check.Known = loadedStamp;
  }
  // The review of what the save writes against oldText; true: Save.
  auto review = [&](const std::string& intro, const std::string& oldText) {
    CReviewDialog window(parent);
    window.m_Intro = intro;
    window.m_Warnings = check.Warnings;
    window.m_Changes = FormatDiff(DiffConfigTexts(oldText, check.NewText));
    window.m_ReviewAgain = reviewChanges ? 1 : 0;
    const bool save = window.DoModal() == uikit::kIdOk;
    // Taken over before the answer is returned, thus also after Cancel.
    reviewChanges = window.m_ReviewAgain != 0;
    check.WarningsShown = true;
    return save;
  };
  // Runs again only when the file changed between the decision and the write. check carries over
  // what the user has already seen.
  for (;;) {
    check.ReviewChanges = reviewChanges;
    // Any step other than the two handled below goes straight to the save without a window.
    const kelvaro::sSaveDecision decision = kelvaro::DecideSave(check);
    if (decision.Step == kelvaro::eSaveStep::ChangedOnDisk) {
      CChangedOnDiskDialog warning(parent);
      warning.m_Path = path;
      warning.m_DiskText = decision.DiskText;
      warning.m_NewText = check.NewText;
      warning.m_Warnings = check.Warnings;
      if (warning.DoModal() != uikit::kIdOk) return false;
      if (warning.m_DifferenceShown) check.WarningsShown = true;
      // "Save Anyway" without the difference: the warnings are still to be seen.
      if (!warning.m_DifferenceShown && !check.Warnings.empty() && !review(decision.Intro, decision.DiskText)) {
        return false;
      }
    } else if (decision.Step == kelvaro::eSaveStep::Review) {
      if (!review(decision.Intro, decision.DiskText)) return false;
    }
    // The one save routine, under the lock: it writes only over the version just looked at.
    saved = kelvaro::SaveConfigurationFile(path, check.NewText, decision.Disk, nullptr, waitMs);
    // Example: A was loaded and B is on disk. The user agrees to replace B, but C is there when
    // the write comes, so the outcome is Changed. B becomes the known version and the next pass
    // decides about C.
    if (saved.Outcome != kelvaro::eSaveOutcome::Changed) return true;
    // Changed again while the window was open: what was agreed to is not what would be replaced.
    check.Known = decision.Disk;
  }
}

// ---------------------------------------------------------------------------
// Backups

CBackupsDialog::CBackupsDialog(const std::string& configPath, QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_BACKUPS), parent), m_Path(configPath) {
  OnSelectionChanged(kelvaro::IDC_BACKUPS_LIST, &CBackupsDialog::OnBackupChosen);
  OnDoubleClicked(kelvaro::IDC_BACKUPS_LIST, &CBackupsDialog::OnShowDifference);
  OnClicked(kelvaro::IDC_BACKUPS_SHOW, &CBackupsDialog::OnShowDifference);
  OnClicked(kelvaro::IDC_BACKUPS_RESTORE, &CBackupsDialog::OnRestore);
}

bool CBackupsDialog::OnInitDialog() {
  bool result = Dialog::OnInitDialog();
  uikit::ListView* list = List(kelvaro::IDC_BACKUPS_LIST);
  list->SetFullRowSelect(true);
  list->SetGridLines(true);
  // The columns come before FillList, which sets texts in columns 1 and 2.
  list->InsertColumn(0, QStringLiteral("Backup"), 300);
  list->InsertColumn(1, QStringLiteral("Date"), 150);
  list->InsertColumn(2, QStringLiteral("Size (bytes)"), 90, Qt::AlignRight);
  NameControl(*this, kelvaro::IDC_BACKUPS_LIST, "Backups");
  NameControl(*this, kelvaro::IDC_BACKUPS_CHANGES,
              "What a restore would change in the file (- current line, + line of the backup):");
  FillList();
  return result;
}

// Rows are added in the order of m_Backups, and the other methods use a row number as an index
// into it. Sorting the view alone would make them show or restore the wrong backup.
void CBackupsDialog::FillList() {
  m_Backups = kelvaro::config::ListBackups(m_Path);
  uikit::ListView* list = List(kelvaro::IDC_BACKUPS_LIST);
  list->DeleteAllItems();
  for (const kelvaro::config::sBackupFile& backup : m_Backups) {
    const int row = list->AppendItem(uikit::FromUtf8(FileName(backup.Path)));
    list->SetItemText(row, 1, uikit::FromUtf8(kelvaro::config::FormatFileTime(backup.ModifiedNs)));
    // The cast picks one overload of QString::number that is wide enough for a file size.
    list->SetItemText(row, 2, QString::number(static_cast<qulonglong>(backup.Size)));
  }
  SetControlText(kelvaro::IDC_BACKUPS_INTRO,
                 uikit::FromUtf8(m_Backups.empty() ? "There are no backups of '" + m_Path + "'."
                                                   : "Backups of '" + m_Path + "':"));
  // A row number from before the refill may now stand for another backup, so the shown difference
  // has to go.
  ClearDifference();
  EnableControl(kelvaro::IDC_BACKUPS_SHOW, false);
}

// m_ShownRow at -1 means that no difference is on show, and Restore is disabled along with it.
void CBackupsDialog::ClearDifference() {
  m_ShownRow = -1;
  SetControlText(kelvaro::IDC_BACKUPS_CHANGES, QString());
  EnableControl(kelvaro::IDC_BACKUPS_RESTORE, false);
}

void CBackupsDialog::OnBackupChosen() {
  const int row = List(kelvaro::IDC_BACKUPS_LIST)->FirstSelected();
  EnableControl(kelvaro::IDC_BACKUPS_SHOW, row >= 0);
  // Selecting the shown row again keeps its difference. With row 2 shown, choosing row 0, or no
  // row (-1), clears it and disables Restore until a difference is shown again.
  if (row != m_ShownRow) ClearDifference();
}

void CBackupsDialog::OnShowDifference() {
  const int row = List(kelvaro::IDC_BACKUPS_LIST)->FirstSelected();
  if (row < 0 || row >= static_cast<int>(m_Backups.size())) return;
  const std::string& backupPath = m_Backups[static_cast<std::size_t>(row)].Path;

  std::string backupText;
  // Text and stamp come from one call, so the stamp OnRestore compares belongs to the text on
  // show.
  const sFileStamp backup = kelvaro::config::TakeFileStamp(backupPath, &backupText);
  if (!backup.Exists) {
    uikit::MessageBox("The backup '" + backupPath + "' no longer exists or cannot be read.", Icon::Exclamation,
                      Buttons::Ok);
    // backupPath refers into m_Backups, which FillList replaces; it must not be used after this
    // call.
    FillList();
    return;
  }
  std::string currentText;
  const sFileStamp current = kelvaro::config::TakeFileStamp(m_Path, &currentText);

  // The path is the system's (UTF-8), the difference the files' lines (Windows-1252).
  QString shown;
  // A missing configuration file does not stop the restore: the note goes above the difference and
  // Restore is enabled all the same.
  if (!current.Exists) shown = uikit::FromUtf8("There is no file '" + m_Path + "' now.\n\n");
  shown += uikit::FromCp1252(FormatDiff(DiffConfigTexts(currentText, backupText)));
  SetControlText(kelvaro::IDC_BACKUPS_CHANGES, shown);
  // The row and both stamps are recorded together; OnRestore accepts only this combination.
  m_ShownRow = row;
  m_ShownBackup = backup;
  m_ShownCurrent = current;
  EnableControl(kelvaro::IDC_BACKUPS_RESTORE, true);
}

void CBackupsDialog::OnRestore() {
  const int row = List(kelvaro::IDC_BACKUPS_LIST)->FirstSelected();
  // The test for a negative row is needed because -1 would equal m_ShownRow when nothing is shown.
  if (row < 0 || row != m_ShownRow) {
    ClearDifference();
    return;
  }
  const std::string backupPath = m_Backups[static_cast<std::size_t>(row)].Path;

  // What is restored must be what was shown.
  const sFileStamp backupNow = kelvaro::config::TakeFileStamp(backupPath);
  const sFileStamp currentNow = kelvaro::config::TakeFileStamp(m_Path);
  // A backup that has disappeared passes this test and is left to RestoreConfigurationBackup,
  // whose report is shown to the user. A backup or a current file that differs from its recorded
  // stamp stops here.
  if ((backupNow.Exists && backupNow != m_ShownBackup) || currentNow != m_ShownCurrent) {
    uikit::MessageBox("The backup or the configuration file has changed since the difference was shown. "
                      "Nothing was restored; please look at the difference again.",
                      Icon::Exclamation, Buttons::Ok);
    // Shows the new difference and records new stamps, so that Restore can be pressed again after
    // another look.
    OnShowDifference();
    return;
  }

  std::string report;
  const bool restored = kelvaro::RestoreConfigurationBackup(m_Path, backupPath, report);
  uikit::MessageBox(report, restored ? Icon::Information : Icon::Error, Buttons::Ok);
  // Done after a failure as well: the list is read anew and the difference cleared, so another
  // restore starts with choosing a backup.
  FillList();
}

// Returns when the window closes and does not tell the caller whether a backup was restored.
void ShowBackups(QWidget* parent, const std::string& path) {
  CBackupsDialog dialog(path, parent);
  dialog.DoModal();
}
