// Fields that show their own warning when they are left: a value the server or the print clients
// cannot use (config_warnings.h) is told at once, and the field may still be left.
#pragma once

#include <functional>
#include <string>

#include "kelvaro/server/config_warnings.h"
#include "uikit/dialog.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

namespace kelvaro {

// When field `id` of dialog is left holding a text, warning(text) is asked (the text in
// Windows-1252, as the field's exchange stores it) and what it returns, unless "", is shown with
// the exclamation icon. An empty field warns of nothing: the dialog's own checks ask for it.
inline void WarnWhenLeft(uikit::Dialog& dialog, int id, std::function<std::string(const std::string&)> warning) {
  dialog.OnFieldLeft(id, [&dialog, id, warning] {
    // The field's characters fit Windows-1252 by now: that is checked first.
    const std::string text = uikit::ToCp1252(dialog.ControlText(id));
    if (text.empty()) return true;
    const std::string shown = warning(text);
    if (!shown.empty()) uikit::MessageBox(WarningSentence(shown), uikit::Icon::Exclamation, uikit::Buttons::Ok);
    return true;
  });
}

}  // namespace kelvaro
