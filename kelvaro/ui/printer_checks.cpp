/*
 * Runs a printer test while the caller waits, then shows the outcome in a message box and hands
 * the success back.
 */
#include "kelvaro/ui/printer_checks.h"

#include "kelvaro/server/test_page.h"
#include "platform/encoding.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"

bool PingAndReport(const std::string& host, int timeoutMs) {
  std::string message;
  bool answered;
  {
    // The inner block ends the wait cursor before the message box opens, so the user answers it
    // with the normal pointer.
    uikit::WaitCursor wait;
    answered = PingPrinter(host, message, timeoutMs);
  }
  // The message quotes the host as typed: Windows-1252 bytes.
  uikit::MessageBox(platform::Windows1252ToUtf8(message),
                    answered ? uikit::Icon::Information : uikit::Icon::Exclamation);
  return answered;
}

bool SendTestPageAndReport(const std::string& address, const std::string& queue) {
  sTestPageResult result;
  {
    uikit::WaitCursor wait;
    result = SendTestPage(address, queue);
  }
  uikit::MessageBox(TestPageMessage(result), result.Succeeded() ? uikit::Icon::None : uikit::Icon::Error);
  return result.Succeeded();
}
