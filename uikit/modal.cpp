/*
 * Runs dialogs and context menus either for real or under the control of an installed hook. With a
 * hook, RunModal still executes the dialog and only queues the hook's turn inside its loop,
 * whereas RunMenu builds no QMenu and returns the hook's answer at once. The hook and the keyboard
 * flag are file-wide state that each run reads when it starts.
 */
#include "uikit/modal.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include "uikit/controls.h"

namespace uikit {

namespace {
ModalHook* hook = nullptr;
bool menuFromKeyboard = false;
}  // namespace

MenuFromKeyboard::MenuFromKeyboard() : before_(menuFromKeyboard) { menuFromKeyboard = true; }
MenuFromKeyboard::~MenuFromKeyboard() { menuFromKeyboard = before_; }
bool MenuFromKeyboard::Now() { return menuFromKeyboard; }

void SetModalHook(ModalHook* h) { hook = h; }
ModalHook* CurrentModalHook() { return hook; }

int ExecReturningFocus(QDialog& dialog) {
  QPointer<QWidget> from = QApplication::activeWindow();
  if ((!from || from == &dialog) && dialog.parentWidget()) from = dialog.parentWidget()->window();
  if (from == &dialog) from = nullptr;
  const int result = dialog.exec();
  // The QPointer is null if that window was destroyed during the loop; a hidden or already active
  // window is left alone.
  if (from && from->isVisible() && QApplication::activeWindow() != from) from->activateWindow();
  return result;
}

int RunModal(QDialog& dialog) {
  ModalHook* h = hook;
  if (!h) return ExecReturningFocus(dialog);
  QPointer<QDialog> guard(&dialog);
  // Must be queued before exec() blocks. The guard is tested again after Opened() because the hook
  // may have destroyed the dialog.
  QTimer::singleShot(0, &dialog, [h, guard] {
    if (!guard) return;
    h->Opened(*guard);
    // Whatever the hook left open is ended, so that a test never hangs.
    if (guard && guard->isVisible()) guard->done(kIdCancel);
  });
  return ExecReturningFocus(dialog);
}

int RunMenu(const PopupMenu& menu, const QPoint& globalPos) {
  if (hook) {
    ShownMenu shown;
    for (int i = 0; i < menu.ItemCount(); ++i) {
      shown.texts.push_back(menu.Items()[i].separator ? std::string() : menu.Items()[i].text);
      shown.enabled.push_back(menu.EnabledAt(i));
    }
    shown.point = globalPos;
    return hook->Menu(shown);
  }
  QMenu* m = menu.MakeQMenu(nullptr);
  if (menuFromKeyboard) {
    QTimer::singleShot(0, m, [m] {
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(m, &down);
    });
  }
  QAction* chosen = m->exec(globalPos);
  int command = chosen ? chosen->data().toInt() : 0;
  delete m;
  return command;
}

}  // namespace uikit
