/*
 * Acts on uikit windows as a user would and scripts the modal dialogs and menus they open. The
 * input helpers look a control up by id through FindControl, then send it Qt events, so the
 * control's own handlers run as for real input. Several fall back to calling the widget or
 * emitting its signal when it is not visible. While a ScriptedModals is alive, dialogs and menus
 * reported to the hook consume its queues front to back, so a script must be queued before the
 * call that opens the window.
 */
#include "uikit/testing.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <stdexcept>

#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/sheet.h"
#include "uikit/templates.h"

namespace uikit {

// The hook in place before this one is kept and put back by the destructor, so nested instances
// must be destroyed in reverse order of construction.
ScriptedModals::ScriptedModals() : previous_(CurrentModalHook()) { SetModalHook(this); }
ScriptedModals::~ScriptedModals() { SetModalHook(previous_); }

void ScriptedModals::Opened(QDialog& dialog) {
  opened.push_back(dialog.objectName().toStdString());
  if (actions.empty()) {
    ++unscripted;
    dialog.done(kIdCancel);
    return;
  }
  // The action leaves the queue before it runs because it may itself open a dialog, which
  // re-enters Opened. With actions {A, B}, a dialog opened from inside A is handled by B.
  Action a = std::move(actions.front());
  actions.pop_front();
  // An action may delete the dialog. The guard then turns null, and the check below does not touch
  // freed memory.
  QPointer<QDialog> guard(&dialog);
  a(dialog);
  if (guard && guard->isVisible()) {
    ++leftOpen;
    guard->done(kIdCancel);
  }
}

int ScriptedModals::Menu(const ShownMenu& menu) {
  menus.push_back(menu);
  if (menuChoices.empty()) return 0;
  int c = menuChoices.front();
  menuChoices.pop_front();
  return c;
}

// ---------------------------------------------------------------- helpers

std::string AccessibleName(QWidget* control) {
  if (!control) return "<no control>";
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
  return a ? a->text(QAccessible::Name).toStdString() : std::string("<no interface>");
}

std::string AccessibleName(QWidget& dialog, int id) { return AccessibleName(FindControl(dialog, id)); }

std::string AccessibleDescription(QWidget* control) {
  if (!control) return "<no control>";
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
  return a ? a->text(QAccessible::Description).toStdString() : std::string("<no interface>");
}

Dialog& AsDialog(QDialog& dialog) {
  auto* d = qobject_cast<Dialog*>(&dialog);
  if (!d) throw std::logic_error("dialog '" + dialog.objectName().toStdString() + "' is not a uikit::Dialog");
  return *d;
}

// A sheet's own buttons win over page controls with the same id, and only the active page is
// searched, so a control on another page gives nullptr. For a Dialog, its own Control() lookup
// comes first and the search by object name second.
QWidget* FindControl(QWidget& dialog, int id) {
  const QString name = QString::number(id);
  if (auto* sheet = qobject_cast<PropertySheet*>(&dialog)) {
    if (QPushButton* b = sheet->Button(id)) return b;
    if (PropertyPage* page = sheet->ActivePage()) return FindControl(*page, id);
    return nullptr;
  }
  if (auto* d = qobject_cast<Dialog*>(&dialog)) {
    if (QWidget* w = d->Control(id)) return w;
  }
  return dialog.findChild<QWidget*>(name);
}

namespace {

// A left click in the middle of a widget, as the mouse gives it; a widget that is not on the
// screen (its window not shown) gets the click from the program instead.
void Click(QAbstractButton* b) {
  // A widget can count as invisible merely because its window was never shown. click() still
  // toggles it and emits its signals.
  if (!b->isVisible()) {
    b->click();
    return;
  }
  // Check boxes and radio buttons are clicked on their indicator, push buttons in the middle.
  QPoint at = b->rect().center();
  // Qt limits the clickable part of a check box or radio button to its indicator and label, so the
  // middle of a wide one may not react.
  const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
  if (check || qobject_cast<QRadioButton*>(b)) {
    QStyleOptionButton option;
    option.initFrom(b);
    at = b->style()->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                                    &option, b).center();
  }
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
}

// Keys go to the focused descendant, or to the target itself when no descendant has the focus.
void SendKey(QWidget& target, int key) {
  QWidget* receiver = target.focusWidget();
  if (!receiver || !target.isAncestorOf(receiver)) receiver = &target;
  QTest::keyClick(receiver, static_cast<Qt::Key>(key));
}

}  // namespace

bool Press(QWidget& dialog, int id) {
  auto* b = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  // isHidden() is true only for a button that was explicitly hidden. One in a window not yet shown
  // passes, and Click then presses it without the mouse.
  if (!b || !b->isEnabled() || b->isHidden()) return false;
  Click(b);
  return true;
}

void PressEscape(QWidget& dialog) { SendKey(dialog, Qt::Key_Escape); }
void PressEnter(QWidget& dialog) { SendKey(dialog, Qt::Key_Return); }

void TypeText(QWidget& dialog, int id, const QString& text) {
  QWidget* w = FindControl(dialog, id);
  if (!w || !w->isEnabled()) return;
  w->setFocus(Qt::TabFocusReason);
  // Select what is there and type over it, key by key, through the field's validator.
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->selectAll();
    // With an empty text the loop below sends no key that would replace the selection, so Delete
    // clears the field.
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    e->selectAll();
    if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  } else {
    return;
  }
  for (const QChar c : text) {
    // A line feed becomes Return and a carriage return is dropped, so "a\r\nb" types a, Return, b.
    if (c == QChar('\n')) QTest::keyClick(w, Qt::Key_Return);
    else if (c == QChar('\r')) continue;
    else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

bool LeaveField(QWidget& dialog, int id) {
  QWidget* w = FindControl(dialog, id);
  if (!w || !w->isEnabled()) return false;
  QWidget* window = w->window();
  // Qt gives the keyboard focus only to widgets of the active window, so without this step the
  // focus test at the end would say nothing about the field.
  if (!window->isActiveWindow()) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return false;
    // A modal window opened while another was active may not have taken over from it yet.
    if (!window->isActiveWindow()) QApplication::setActiveWindow(window);
    if (!window->isActiveWindow()) return false;
  }
  w->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w, Qt::Key_Tab);
  // False also covers a Tab that found no other widget to go to, or a leave check that put the
  // focus back.
  return QApplication::focusWidget() != w;
}

void SetFieldText(QWidget& dialog, int id, const QString& text) {
  QWidget* w = FindControl(dialog, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(text);
}

void ClickCheck(QWidget& dialog, int id, bool checked) {
  auto* b = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  if (!b || !b->isEnabled()) return;
  // A box already in the wanted state gets no click and so reports nothing, whereas ClickRadio
  // clicks even a selected button.
  if (b->isChecked() != checked) Click(b);
}

void ClickRadio(QWidget& dialog, int id) {
  auto* b = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  if (b && b->isEnabled()) Click(b);
}

void ChooseItem(QWidget& dialog, int id, int index) {
  auto* c = qobject_cast<QComboBox*>(FindControl(dialog, id));
  if (!c || !c->isEnabled() || index < 0 || index >= c->count()) return;
  // What choosing from the open list does: the item becomes current and the list reports it.
  c->setCurrentIndex(index);
  // setCurrentIndex() does not emit activated(), which Qt reserves for user choices. It is emitted
  // here even when the item was already current.
  emit c->activated(index);
}

void SelectRows(QWidget& dialog, int id, const std::vector<int>& rows) {
  auto* l = qobject_cast<ListView*>(FindControl(dialog, id));
  if (!l) return;
  l->clearSelection();
  bool first = true;
  for (int r : rows) {
    // A skipped row leaves `first` set, so the first valid row still gets the plain click that
    // starts a new selection.
    if (r < 0 || r >= l->rowCount()) continue;
    if (!l->isVisible()) {
      l->SetSelected(r, true);
      continue;
    }
    // A click on the row, with Ctrl for every row after the first.
    l->scrollToItem(l->item(r, 0));
    // The rectangle is in viewport coordinates and depends on the scroll position, so it is read
    // after scrolling.
    const QRect cell = l->visualRect(l->model()->index(r, 0));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                      cell.center());
    first = false;
  }
}

void DoubleClickList(QWidget& dialog, int id) {
  auto* l = qobject_cast<ListView*>(FindControl(dialog, id));
  if (!l) return;
  if (!l->isVisible()) {
    emit l->listDoubleClicked();
    return;
  }
  // On the current row, or the first, or anywhere in the list when it is empty.
  int row = l->currentRow() >= 0 ? l->currentRow() : 0;
  // A selected row takes precedence over the current one: with current row 4 and a selection
  // starting at row 2, row 2 is double-clicked.
  if (!l->SelectedRows().empty()) row = l->SelectedRows().front();
  QPoint at = l->viewport()->rect().center();
  if (row < l->rowCount() && l->columnCount() > 0) at = l->visualRect(l->model()->index(row, 0)).center();
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void ClickUpDown(QWidget& dialog, int id, int delta) {
  auto* u = qobject_cast<UpDown*>(FindControl(dialog, id));
  if (!u || !u->isEnabled()) return;
  // Only the sign of delta counts: -3 clicks "up" once, and zero counts as down.
  auto* arrow = u->findChild<QAbstractButton*>(delta < 0 ? QStringLiteral("up") : QStringLiteral("down"));
  if (arrow && arrow->isVisible()) QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, arrow->rect().center());
  else u->Step(delta < 0 ? -1 : 1);
}

void RightClick(QWidget& dialog, int id) {
  QWidget* w = FindControl(dialog, id);
  if (!w) return;
  QPoint local(w->width() / 2, w->height() / 2);
  QContextMenuEvent e(QContextMenuEvent::Mouse, local, w->mapToGlobal(local));
  QWidget* target = w;
  // A scroll area gets its mouse input through the viewport, so the event goes there with its
  // position translated. If the viewport starts at (1, 1) in the control, local (50, 30) becomes
  // (49, 29), while the global position stays the same.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    target = area->viewport();
    QPoint vlocal = target->mapFrom(w, local);
    QContextMenuEvent ve(QContextMenuEvent::Mouse, vlocal, w->mapToGlobal(local));
    QApplication::sendEvent(target, &ve);
    return;
  }
  QApplication::sendEvent(target, &e);
}

}  // namespace uikit
