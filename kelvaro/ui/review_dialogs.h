// Looking before a file changes: the review of a save, the warning that the file changed on disk,
// and the backups window.
#pragma once

#include <string>

#include "kelvaro/config/config_backup.h"
#include "kelvaro/config/config_review.h"
#include "kelvaro/config/configuration.h"
#include "kelvaro/server/save_guard.h"
#include "uikit/dialog.h"

// "Review changes" (template 170): what a save changes in the file it replaces. Save ends it with
// OK (1), Cancel, Esc and the close box with Cancel (2). The check box is read back either way.
class CReviewDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CReviewDialog(QWidget* parent = nullptr);

  std::string m_Intro;     // text 1200 (UTF-8)
  std::string m_Warnings;  // edit 1204: one warning a line (UTF-8); empty: the section is hidden
  std::string m_Changes;   // edit 1201: the formatted difference (Windows-1252, as the file's lines)
  int m_ReviewAgain = 1;   // check box 1202

  bool OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
};

// "File changed on disk" (template 171): "Show Difference..." opens the review of the version on
// disk against the one being saved (its Save ends this window with OK too); "Save Anyway" ends it
// with OK, Cancel with Cancel.
class CChangedOnDiskDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CChangedOnDiskDialog(QWidget* parent = nullptr);

  std::string m_Path;      // native path (UTF-8)
  std::string m_DiskText;  // the file as it is on disk now
  std::string m_NewText;   // what the save writes
  std::string m_Warnings;  // shown with the difference (UTF-8, one a line)
  bool m_DifferenceShown = false;

  bool OnInitDialog() override;
  void OnShowDifference();
};

// "Backups" (template 172): the backups beside a configuration file with their dates, the
// difference of the chosen one against the current file, and its restore, possible only once its
// difference has been shown.
class CBackupsDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CBackupsDialog(const std::string& configPath, QWidget* parent = nullptr);

  const std::string& ConfigPath() const { return m_Path; }
  const std::vector<kelvaro::config::sBackupFile>& Backups() const { return m_Backups; }

  bool OnInitDialog() override;
  void OnBackupChosen();
  void OnShowDifference();
  void OnRestore();

 private:
  void FillList();
  void ClearDifference();

  std::string m_Path;  // native path (UTF-8) of the configuration file
  std::vector<kelvaro::config::sBackupFile> m_Backups;
  int m_ShownRow = -1;                        // the row whose difference is shown
  kelvaro::config::sFileStamp m_ShownBackup;  // that backup as it was when shown
  kelvaro::config::sFileStamp m_ShownCurrent; // the configuration file as it was then
};

// The window's save of configuration to path, through the save guard (kelvaro/server/save_guard.h)
// as kelvaroctl's: when the file there is the one that was loaded (stampedPath, stamped then as
// loadedStamp) and has changed on disk since, the warning with the offer to show the difference;
// otherwise, when reviewChanges is set, the review (its check box updates reviewChanges). A
// configuration with warnings (ConfigurationWarnings, relative files taken from path's folder) is
// always reviewed with them, also when the file is new or the review is switched off. Then the one
// save routine writes under the lock of the file's saves (waiting up to waitMs for another save),
// only over the version that was looked at; a file changed meanwhile is looked at again. False: the
// user chose not to save, nothing was written. True: the save ran, saved says how it ended.
bool ReviewAndSave(QWidget* parent, const std::string& path, const sConfiguration& configuration,
                   const std::string& stampedPath, const kelvaro::config::sFileStamp& loadedStamp,
                   bool& reviewChanges, kelvaro::sSaveResult& saved, int waitMs = kelvaro::kDefaultSaveWaitMs);

// Opens the backups window for the configuration file at path (native, UTF-8).
void ShowBackups(QWidget* parent, const std::string& path);
