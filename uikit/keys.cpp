/*
 * Picks one target for Enter or Esc in a fixed order and reports whether the key was used up, so
 * that the caller knows when to pass the event on.
 */
#include "uikit/keys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace uikit {

bool RouteEnterAndEscape(QKeyEvent* event, QWidget& scope, QPushButton* defaultButton,
                         const std::function<void()>& noDefault, const std::function<void()>& escape) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier);
  if (enter) {
    auto* focused = qobject_cast<QPushButton*>(scope.focusWidget());
    if (focused && scope.isAncestorOf(focused)) {
      // A focused button that is disabled or hidden still uses up the key, so Enter does not fall
      // through from it to the default button.
      if (focused->isEnabled() && focused->isVisible()) focused->click();
      return true;
    }
    if (defaultButton && defaultButton->isVisible()) {
      if (defaultButton->isEnabled()) defaultButton->click();
      return true;
    }
    if (noDefault) {
      noDefault();
      return true;
    }
    return false;
  }
  if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && escape) {
    escape();
    return true;
  }
  return false;
}

}  // namespace uikit
