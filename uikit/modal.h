// The seam for modal runs of our own dialogs and sheets, and for context menus.
//
// Dialog::DoModal and PropertySheet::DoModal go through RunModal(); PopupMenu::Track goes through
// RunMenu(). Without a hook installed they show the window and run its loop. A test installs a
// ScriptedModals, which acts on each dialog when it has opened (the dialog is built, initialised
// and shown): fill controls, press buttons, press Esc. Nested dialogs opened by an action take
// the next actions of the queue.
//
//   uikit::ScriptedPrompts prompts;
//   uikit::ScriptedModals modals;
//   modals.actions.push_back([](QDialog& d) { uikit::Press(d, uikit::kIdCancel); });  // "Load"
//   prompts.files.push_back("/tmp/x/config.cfg");
//   uikit::Press(startPage, 1002);
//   EXPECT_EQ(modals.opened, (std::vector<std::string>{"148"}));
#pragma once

#include <QPoint>
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace uikit {

class PopupMenu;

// What a context menu looked like when it was shown.
struct ShownMenu {
  std::vector<std::string> texts;   // top-level items by position (UTF-8; "" for separators)
  std::vector<bool> enabled;        // by position
  QPoint point;                     // screen point
};

class ModalHook {
 public:
  virtual ~ModalHook() = default;
  // The dialog has opened (its modal loop runs). Whatever the hook does not end, RunModal ends
  // with 2 after the hook returns, so that a test never hangs.
  virtual void Opened(QDialog& dialog) = 0;
  // A context menu is about to be shown; returns the chosen command id, 0 for none.
  virtual int Menu(const ShownMenu& menu) = 0;
};

// Runs a dialog modally through the seam; returns its result code.
int RunModal(QDialog& dialog);
// Runs the modal loop of a window (ours, a message box, a chooser) and, once it has closed, gives
// the activation back to the window that was active when it opened (else to its parent's window),
// with that window's focus widget. A window manager does this by itself; without one nothing
// would, the input focus would stay on no window, and a keyboard or screen reader user would be
// left with no window to work in. RunModal and the Qt prompts run their windows through it.
int ExecReturningFocus(QDialog& dialog);
// Shows a context menu through the seam; returns the chosen command id or 0. A menu asked for
// from the keyboard (while a MenuFromKeyboard lives) opens with its first usable item current, as
// the Down key would make it, so that a screen reader says it at once.
int RunMenu(const PopupMenu& menu, const QPoint& globalPos);
class MenuFromKeyboard {
 public:
  MenuFromKeyboard();
  ~MenuFromKeyboard();
  MenuFromKeyboard(const MenuFromKeyboard&) = delete;
  MenuFromKeyboard& operator=(const MenuFromKeyboard&) = delete;
  static bool Now();

 private:
  bool before_;
};

void SetModalHook(ModalHook* hook);   // not owned; nullptr: real runs
ModalHook* CurrentModalHook();

}  // namespace uikit
