// Fields that show their own warning when they are left: a value the server or the print clients
// cannot use (config_warnings.h) is marked where it is (uikit::Dialog::MarkField: a tinted field
// with the warning as its description and tooltip), no message box opens, and the field may be
// left; the review before a save lists the warning again.
#pragma once

#include <functional>
#include <string>

#include "kelvaro/server/config_warnings.h"
#include "uikit/dialog.h"
#include "uikit/text.h"

namespace kelvaro {

// Marks field `id` by what it holds now: warning(text) (the text in Windows-1252, as the field's
// exchange stores it) as a sentence, or no mark. An empty field warns of nothing: the dialog's
// own checks ask for it.
inline void MarkWarning(uikit::Dialog& dialog, int id, const std::function<std::string(const std::string&)>& warning) {
  const std::string text = uikit::ToCp1252(dialog.ControlText(id));
  dialog.MarkField(id, text.empty() ? std::string() : WarningSentence(warning(text)));
}

// When field `id` is left, MarkWarning.
inline void WarnWhenLeft(uikit::Dialog& dialog, int id, std::function<std::string(const std::string&)> warning) {
  // The field's characters fit Windows-1252 by now: that is checked first.
  dialog.OnFieldLeft(id, [&dialog, id, warning] {
    MarkWarning(dialog, id, warning);
    return true;
  });
}

// A number field that warns when it is left holding a number outside [min, max]; what: "the image
// distance". A text that is no number is the exchange's to refuse.
inline void WarnOutsideWhenLeft(uikit::Dialog& dialog, int id, const std::string& what, double min, double max) {
  WarnWhenLeft(dialog, id, [what, min, max](const std::string& text) {
    double value = 0;
    if (!uikit::ParseReal(uikit::FromCp1252(text), value)) return std::string();
    return RangeWarning(what, value, min, max);
  });
}

}  // namespace kelvaro
