// The up-down arrows of the value pages' number fields.
#pragma once

#include <type_traits>

#include "uikit/dialog.h"
#include "uikit/text.h"

namespace kelvaro {

// One click on the arrows of the number field `id`, which is exchanged with `member`: the field
// alone is read, stepped (uikit::StepWithin) and written back, so that the arrows change only
// their own field and nothing else of the page is read or rewritten. A field that holds no number
// shows its standard message and steps from the member's last valid value.
template <class T>
void StepField(uikit::Dialog& page, int id, int delta, T& member, T step, T upWhileBelow, T downWhileAbove) {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>, "int or double fields");
  T shown = member;
  bool readable = false;
  if constexpr (std::is_same_v<T, int>) {
    readable = uikit::ParseInt(page.ControlText(id), shown);
  } else {
    readable = uikit::ParseReal(page.ControlText(id), shown);
  }
  if (readable) {
    member = shown;
  } else {
    uikit::DataExchange read(page, true);  // the message, naming the field
    if constexpr (std::is_same_v<T, int>) {
      read.Int(id, shown);
    } else {
      read.Real(id, shown);
    }
  }
  member = uikit::StepWithin(member, delta, step, upWhileBelow, downWhileAbove);
  uikit::DataExchange write(page, false);
  if constexpr (std::is_same_v<T, int>) {
    write.Int(id, member);
  } else {
    write.Real(id, member);
  }
  page.MarkOutsideBounds(id);
}

}  // namespace kelvaro
