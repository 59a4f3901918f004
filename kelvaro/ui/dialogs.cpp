/*
 * Builds two dialogs from their resource templates and connects the buttons and fields that need
 * their own handling. A caller fills the exit dialog's members before opening it, and the data
 * exchange moves the restart choice and report between members and controls.
 */
#include "kelvaro/ui/dialogs.h"

#include "kelvaro/res/resources.h"
#include "kelvaro/ui/review_dialogs.h"
#include "uikit/text.h"

CManualStartDialog::CManualStartDialog(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_MANUAL_START), parent) {
  OnClicked(kelvaro::IDC_MANUAL_LOAD, [this] { EndDialog(kelvaro::IDC_MANUAL_LOAD); });
}

bool CManualStartDialog::OnInitDialog() { return Dialog::OnInitDialog(); }

CExitDialog::CExitDialog(QWidget* parent) : Dialog(kelvaro::Template(kelvaro::IDD_EXIT), parent) {
  OnClicked(kelvaro::IDC_EXIT_BACKUPS, &CExitDialog::OnBackups);
}

void CExitDialog::OnBackups() { ShowBackups(this, m_ConfigPath); }

bool CExitDialog::OnInitDialog() {
  bool result = Dialog::OnInitDialog();
  // Both controls are only ever disabled here, so m_AllowRestart and m_ConfigPath must be set
  // before the dialog opens.
  if (!m_AllowRestart) EnableControl(kelvaro::IDC_EXIT_RESTART, false);
  if (m_ConfigPath.empty()) EnableControl(kelvaro::IDC_EXIT_BACKUPS, false);
  SetControlText(uikit::kIdOk, QStringLiteral("Close"));
  return result;
}

void CExitDialog::DoDataExchange(uikit::DataExchange& dx) {
  dx.Check(kelvaro::IDC_EXIT_RESTART, m_Restart);
  dx.TextUtf8(kelvaro::IDC_EXIT_REPORT, m_Report);
}
