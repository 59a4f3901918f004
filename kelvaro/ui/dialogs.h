// The two small dialogs of the main sheet: the manual-start question and the report
// shown after saving.
#pragma once

#include <string>

#include "uikit/dialog.h"

// "Manual configuration" (template 148): New ends it with OK (1), Load with IDC_MANUAL_LOAD;
// Esc and the close box end it with Cancel (2), which opens nothing.
class CManualStartDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CManualStartDialog(QWidget* parent = nullptr);
  bool OnInitDialog() override;
};

// The report after a save (template 149, caption "Kelvaro"): the report text, and the
// box that asks for a restart of the server. The box is read back only when the
// dialog is left with its button ("Close"); Esc and the close box leave it at 0.
class CExitDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CExitDialog(QWidget* parent = nullptr);

  int m_Restart = 0;           // check box 1018
  bool m_AllowRestart = true;  // false: box 1018 is disabled
  std::string m_Report;        // text 1091 (UTF-8)
  std::string m_ConfigPath;    // the file saved (UTF-8): button 1221 shows its backups; empty: disabled

  void OnBackups();

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
};
