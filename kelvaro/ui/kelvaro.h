// Kelvaro's main window: the property sheet CKelvaro with its five pages, and the
// application object that runs it.
#pragma once

#include <QIcon>

#include <string>

#include "kelvaro/config/config_review.h"
#include "kelvaro/config/configuration.h"
#include "uikit/sheet.h"

class CKelvaro;

// What the five pages of the main sheet share: the apply path into the save flow,
// the close question, and an OnOK that does nothing.
class CKelvaroPage : public uikit::PropertyPage {
  Q_OBJECT
 public:
  explicit CKelvaroPage(int templateId);

  // The main sheet the page lives on (nullptr before it is added).
  CKelvaro* KelvaroSheet() const;

  // The apply path: CheckConfiguration, then SaveConfiguration, on the sheet.
  bool OnApply() override;
  // The close question of the sheet.
  bool OnQueryCancel() override;
  void OnOK() override {}

 protected:
  // Clears the sheet's CheckDone, so that the next "Save and Exit" checks again.
  void ClearCheckDone();
};

// Page 0: the way in, through the wizard or a manual start (New or Load).
class CPage0Start : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage0Start();
  bool OnSetActive() override;

  // Button 1001.
  void RunWizard();
  // Button 1002: the "Manual configuration" question, then New or Load.
  void OnManualConfiguration();
  // Button 1220: the backups of the file being edited (or of config.cfg here).
  void OnBackups();

 private:
  // After New, a successful Load or the wizard's Proceed: the Start buttons are
  // disabled, the four editing pages added and the Printer page shown.
  void EnterEditing();
};

// The four editing pages. Their own controls come with their pages' work; here they
// have their templates, captions and the shared life cycle.
class CPage1Printer : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage1Printer();
  bool OnSetActive() override;
  bool OnKillActive() override;
};

class CPage2PaperLayout : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage2PaperLayout();
  bool OnSetActive() override;
};

class CPage3Dicom : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage3Dicom();
  bool OnSetActive() override;
  bool OnKillActive() override;
};

class CPage4Extra : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage4Extra();
  bool OnSetActive() override;
  bool OnKillActive() override;
};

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
  // How long the check after a restart waits for the server to answer.
  int ServerCheckTimeoutMs = 30000;

  bool OnInitDialog() override;

  // Adds pages 1 to 4, in this order; once per run.
  void AddConfigurationPages();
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
  // Always false: the program ends when it returns.
  bool InitInstance();
};
