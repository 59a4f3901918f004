/*
 * Sends the print server a verification request while a modal window shows the time waited, then
 * reports the outcome in a message box. RunServerCheck builds the request from the configuration,
 * creates the window and runs the check in the same call, so the window lives on the check's
 * callback: it moves the bar, processes Qt events and reads m_Cancelled. Cancel merely sets that
 * flag, which the check learns at its next callback.
 */
#include "kelvaro/ui/server_check_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

#include "kelvaro/dicomcheck/server_check.h"
#include "kelvaro/res/resources.h"
#include "platform/encoding.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using uikit::Buttons;
using uikit::Icon;

CServerCheckDialog::CServerCheckDialog(QWidget* parent)
    : Dialog(kelvaro::Template(kelvaro::IDD_SERVER_CHECK), parent) {}

bool CServerCheckDialog::OnInitDialog() {
  bool result = Dialog::OnInitDialog();
  SetControlText(kelvaro::IDC_CHECK_TEXT, uikit::FromUtf8(m_Text));
  if (QWidget* bar = Control(kelvaro::IDC_CHECK_PROGRESS)) bar->setAccessibleName(QStringLiteral("Time waited"));
  return result;
}

// Does not end the dialog: the window stays up until RunServerCheck hides it after the check has
// returned.
void CServerCheckDialog::OnCancel() { m_Cancelled = true; }

QWidget* CServerCheckDialog::CreateCustomControl(const uikit::ControlTemplate& c) {
  if (c.id != kelvaro::IDC_CHECK_PROGRESS) return nullptr;
  auto* bar = new QProgressBar(this);
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

void CServerCheckDialog::SetProgress(int elapsedMs, int totalMs) {
  if (auto* bar = ControlAs<QProgressBar>(kelvaro::IDC_CHECK_PROGRESS)) {
    // 100LL makes the product 64-bit, so a long wait cannot overflow int. 7500 of 30000 ms gives
    // 25; time beyond the total stays at 100, and a total of zero or less shows a full bar instead
    // of dividing by zero.
    bar->setValue(totalMs > 0 ? std::min(100, static_cast<int>(100LL * elapsedMs / totalMs)) : 100);
  }
}

void RunServerCheck(QWidget* parent, const sConfiguration& configuration, int timeoutMs,
                    std::function<bool()> mayStillBeStarting, const std::string& before) {
  kelvaro::sServerCheckRequest request;
  request.Port = configuration.Port;
  request.CalledAETitle = configuration.ServerAETitle;
  request.TotalTimeoutMs = timeoutMs;
  request.MayStillBeStarting = std::move(mayStillBeStarting);

  CServerCheckDialog progress(parent);
  progress.m_Text = "Waiting for the DICOM MORVIDA server to answer a verification request (C-ECHO) on " +
                    request.Host + ", port " + std::to_string(request.Port) + ", AE title '" +
                    platform::Windows1252ToUtf8(request.CalledAETitle) + "'...";
  // Modal while it waits: no second check, page change or save meanwhile; its Cancel still works.
  progress.setWindowModality(Qt::ApplicationModal);
  progress.Create();
  QCoreApplication::processEvents();
  const kelvaro::sServerCheckResult result =
      kelvaro::CheckDicomServer(request, [&](int elapsedMs, int) {
        progress.SetProgress(elapsedMs, timeoutMs);
        QCoreApplication::processEvents();
        return !progress.m_Cancelled;
      });
  progress.hide();

  const Icon icon = result.Outcome == kelvaro::eServerCheckOutcome::Answered ||
                            result.Outcome == kelvaro::eServerCheckOutcome::Cancelled
                        ? Icon::Information
                        : Icon::Exclamation;
  uikit::MessageBox((before.empty() ? std::string() : before + "\n\n") + kelvaro::ServerCheckMessage(request, result),
                    icon, Buttons::Ok);
}
