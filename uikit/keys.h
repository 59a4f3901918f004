// Enter and Esc in the windows of the dialog layer: one rule for dialogs, pages and sheets.
#pragma once

#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;

namespace uikit {

// Enter (alone or from the keypad) clicks the push button that has the focus inside `scope`;
// otherwise it clicks `defaultButton` when there is one and it is shown (a disabled default
// button swallows the key); otherwise it calls `noDefault`. Esc (alone) calls `escape`. An empty
// action leaves its key to the parent window. True when the key was handled.
bool RouteEnterAndEscape(QKeyEvent* event, QWidget& scope, QPushButton* defaultButton,
                         const std::function<void()>& noDefault, const std::function<void()>& escape);

}  // namespace uikit
