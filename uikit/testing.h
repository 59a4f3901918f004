// Test support for windows built on uikit: the scripted modal hook and helpers that act on
// dialogs as a user would. Only tests link this (library uikit_testing).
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

#include "uikit/modal.h"
#include "uikit/scripted_prompts.h"

class QDialog;
class QWidget;

namespace uikit {

class Dialog;

// A scripted hook for tests: installs itself, restores the previous hook when destroyed.
// A dialog that opens with no action left is recorded and ended with Cancel (2) at once.
class ScriptedModals : public ModalHook {
 public:
  using Action = std::function<void(QDialog& dialog)>;
  ScriptedModals();
  ~ScriptedModals() override;

  void Opened(QDialog& dialog) override;
  int Menu(const ShownMenu& menu) override;

  std::deque<Action> actions;           // one per dialog opened, in order
  std::deque<int> menuChoices;          // one per menu shown; 0 = dismissed; empty: dismissed
  std::vector<std::string> opened;      // object names of the dialogs opened, in order
  std::vector<ShownMenu> menus;         // every menu shown, in order
  int unscripted = 0;                   // dialogs opened without an action
  int leftOpen = 0;                     // dialogs an action left open (then ended with 2)

 private:
  ModalHook* previous_;
};

// Helpers for tests and scripted actions. `dialog` is a uikit::Dialog, a uikit::PropertySheet
// (its buttons, then the controls of its current page) or any widget holding id-named controls.
QWidget* FindControl(QWidget& dialog, int id);     // nullptr when absent
// Clicks the button with that id (does nothing when it is disabled, as a real click);
// false when there is no such button or it is disabled or hidden.
bool Press(QWidget& dialog, int id);
void PressEscape(QWidget& dialog);                  // the Esc key
void PressEnter(QWidget& dialog);                   // the Enter key (default button)
// Typing into an edit, key by key through its validator (replaces the text; a disabled edit
// takes nothing).
void TypeText(QWidget& dialog, int id, const QString& text);
// Puts a text into an edit as the program would (no validator; also when the edit is disabled):
// for contents a user could not type there.
void SetFieldText(QWidget& dialog, int id, const QString& text);
// Leaves a field as a user does with Tab: the field's window becomes the active one, the field
// gets the focus (from the program, which checks nothing), then Tab moves it on, running the
// field's leave checks (Dialog::OnFieldLeft). True when the focus left the field.
bool LeaveField(QWidget& dialog, int id);
// Ticks or clears a check box, chooses a radio button, as a click would (reports the click).
void ClickCheck(QWidget& dialog, int id, bool checked);
void ClickRadio(QWidget& dialog, int id);
// Chooses an item of a drop-down list as the user would (reports the selection change).
void ChooseItem(QWidget& dialog, int id, int index);
// Selects rows of a list view (replacing the selection) / double-clicks the list.
void SelectRows(QWidget& dialog, int id, const std::vector<int>& rows);
void DoubleClickList(QWidget& dialog, int id);
// Clicks an up-down's arrow: delta -1 up, +1 down.
void ClickUpDown(QWidget& dialog, int id, int delta);
// A context-menu request at the centre of the control (as a right click there).
void RightClick(QWidget& dialog, int id);

// The name a screen reader reads for the control, through Qt's accessibility interface;
// "<no control>" or "<no interface>" when there is nothing to read.
std::string AccessibleName(QWidget& dialog, int id);
std::string AccessibleName(QWidget* control);
// The description a screen reader reads for the control (its tooltip unless it has its own).
std::string AccessibleDescription(QWidget* control);

// The dialog a scripted action was handed, as the uikit::Dialog it must be (throws
// std::logic_error for any other dialog).
Dialog& AsDialog(QDialog& dialog);

}  // namespace uikit
