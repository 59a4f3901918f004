// Kelvaro's main window: the property sheet CKelvaro with its five pages, and the
// application object that runs it.
#pragma once

#include <QIcon>

#include <string>

#include "kelvaro/config/config_review.h"
#include "kelvaro/config/configuration.h"
#include "kelvaro/server/validation.h"
#include "kelvaro/ui/page_dicom.h"
#include "kelvaro/ui/page_extra.h"
#include "kelvaro/ui/page_paper.h"
#include "kelvaro/ui/page_printer.h"
#include "kelvaro/ui/page_start.h"
#include "uikit/sheet.h"

// Page indexes of the main sheet.
enum eKelvaroPage {
  kPageStart = 0,
  kPagePrinter = 1,
  kPagePaper = 2,
  kPageDicom = 3,
  kPageExtra = 4,
};

// The close question of the sheet's "Exit".
extern const char* const kCloseQuestion;

// The page where the user corrects a configuration error.
eKelvaroPage PageOfError(eConfigError error);

// The main sheet. Owns the pages, the one configuration model of the run, the name
// of the file being edited and the two flags of the save flow.
class CKelvaro : public uikit::PropertySheet {
  Q_OBJECT
 public:
  explicit CKelvaro(const std::string& caption, QWidget* parent = nullptr, int startPage = 0);
  ~CKelvaro() override;

  CPage0Start m_Start;
  CPage1Printer m_Printer;
  CPage2PaperLayout m_Paper;
  CPage3Dicom m_Dicom;
  CPage4Extra m_Extra;

  sConfiguration Configuration;
  std::string ConfigFileName;  // native path (UTF-8)
  bool CheckDone = false;
  bool SaveDone = false;
  QIcon m_Icon;

  // The file as it was when it was loaded (or last saved), to notice changes made by others.
  std::string StampedPath;
  kelvaro::config::sFileStamp LoadedStamp;
  // The "Review changes" step before a save over an existing file; it can be switched off.
  bool ReviewChanges = true;
  // How long a save waits for another save of the same file to end.
  int SaveWaitMs = 10000;
  // How long a restart gives a server to end after SIGTERM before it is killed.
  int ServerStopWaitMs = 10000;
  // The file text of the configuration as last marked saved.
  std::string SavedText;
  // How long the check after a restart waits for the server to answer.
  int ServerCheckTimeoutMs = 30000;
  // How long the DICOM test print waits for each answer of the server.
  int TestPrintTimeoutMs = 15000;

  bool OnInitDialog() override;

  // Where relative graduation and bitmap files are looked for: the folder of ConfigFileName (the
  // current folder while there is none), where the server finds them too.
  std::string ConfigFolder() const;

  // Adds pages 1 to 4, in this order; once per run.
  void AddConfigurationPages();
  // The four editing pages are there: a configuration is being edited.
  bool IsEditing() const { return PageCount() > 1; }
  // What the configuration holds now counts as saved (after New, a Load or a save).
  void MarkSaved();
  // The configuration differs from what was last marked saved.
  bool HasUnsavedChanges() const;
  // Before New or another Load replace a configuration being edited that has unsaved changes:
  // the close question; false only on No.
  bool ConfirmReplace();
  // The configuration replaced by another (New: the defaults, no file; Load: the file read,
  // stamped as it was read); the pages show it when they become active.
  void StartOver(sConfiguration configuration, const std::string& fileName, const std::string& stampedPath,
                 const kelvaro::config::sFileStamp& stamp);
  // "Changes made will not be saved. Do you really want to close?": false only on No.
  bool ConfirmClose();
  // The five checks; false when the user chose to correct the errors (the sheet has
  // then been switched to the page of the first error).
  bool CheckConfiguration();
  // The save dialog, the write, the report and the optional server restart; true
  // when the file was written (now or earlier in this run).
  bool SaveConfiguration();
};

// The application object: runs the main sheet and ends when it closes.
class CKelvaroApp {
 public:
  // The file named on the command line (full path), proposed for Load and Save; empty: none.
  std::string ProposedFile;

  // Always false: the program ends when it returns.
  bool InitInstance();
};
