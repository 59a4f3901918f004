// The check that the print server answers, as the windows offer it: a progress window while the
// verification request (C-ECHO) is awaited, modal, with Cancel; then the result in a message box.
#pragma once

#include <functional>
#include <string>

#include "kelvaro/config/configuration.h"
#include "uikit/dialog.h"

// "Checking the server" (template 173): shown while RunServerCheck waits for an answer.
class CServerCheckDialog : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CServerCheckDialog(QWidget* parent = nullptr);

  std::string m_Text;  // text 1230 (UTF-8)
  bool m_Cancelled = false;

  bool OnInitDialog() override;
  void OnCancel() override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;
  void SetProgress(int elapsedMs, int totalMs);
};

// Asks the print server on 127.0.0.1 at the configured Port, called AE title ServerAETitle,
// whether it answers a verification request (C-ECHO), trying again for up to timeoutMs while a
// progress window shows the time, then shows the result in a message box. A refused connection
// (nothing listening) ends the check at once, unless mayStillBeStarting (after a restart) says the
// server may still be on its way up. before (when given) opens the message: what a restart did.
void RunServerCheck(QWidget* parent, const sConfiguration& configuration, int timeoutMs = 30000,
                    std::function<bool()> mayStillBeStarting = std::function<bool()>(),
                    const std::string& before = std::string());
