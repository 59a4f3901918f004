// The up-down arrows of the value pages' number fields.
#pragma once

#include <type_traits>

#include "uikit/dialog.h"
#include "uikit/text.h"

namespace kelvaro {

// One click on the arrows of the number field `id`, which is exchanged with `member`: reads the
// controls, steps the member (uikit::StepWithin) and writes the members back to the controls.
// When some field of the page holds no valid value, its message has been shown and the members
// from it on still hold older values; writing them all back would throw away what was typed
// there. Then only this field changes: it steps from its own text when that is a number (else
// from the member's last valid value) and the other fields keep what they show.
template <class T>
void StepField(uikit::Dialog& page, int id, int delta, T& member, T step, T upWhileBelow, T downWhileAbove) {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>, "int or double fields");
  if (page.UpdateData(true)) {
    member = uikit::StepWithin(member, delta, step, upWhileBelow, downWhileAbove);
    page.UpdateData(false);
    return;
  }
  T shown = member;
  bool readable = false;
  if constexpr (std::is_same_v<T, int>) {
    readable = uikit::ParseInt(page.ControlText(id), shown);
  } else {
    readable = uikit::ParseReal(page.ControlText(id), shown);
  }
  if (readable) member = shown;
  member = uikit::StepWithin(member, delta, step, upWhileBelow, downWhileAbove);
  uikit::DataExchange write(page, false);
  if constexpr (std::is_same_v<T, int>) {
    write.Int(id, member);
  } else {
    write.Real(id, member);
  }
}

}  // namespace kelvaro
