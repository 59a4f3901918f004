#include "uikit/testing.h"

#include <QAbstractButton>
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

#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/sheet.h"
#include "uikit/templates.h"

namespace uikit {

ScriptedModals::ScriptedModals() : previous_(CurrentModalHook()) { SetModalHook(this); }
ScriptedModals::~ScriptedModals() { SetModalHook(previous_); }

void ScriptedModals::Opened(QDialog& dialog) {
  opened.push_back(dialog.objectName().toStdString());
  if (actions.empty()) {
    ++unscripted;
    dialog.done(kIdCancel);
    return;
  }
  Action a = std::move(actions.front());
  actions.pop_front();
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

bool Press(QWidget& dialog, int id) {
  auto* b = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  if (!b || !b->isEnabled() || b->isHidden()) return false;
  b->click();
  return true;
}

namespace {
void SendKey(QWidget& target, int key) {
  QWidget* receiver = target.focusWidget();
  if (!receiver || !target.isAncestorOf(receiver)) receiver = &target;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(receiver, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(receiver, &release);
}
}  // namespace

void PressEscape(QWidget& dialog) { SendKey(dialog, Qt::Key_Escape); }
void PressEnter(QWidget& dialog) { SendKey(dialog, Qt::Key_Return); }

void TypeText(QWidget& dialog, int id, const QString& text) {
  QWidget* w = FindControl(dialog, id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setFocus();
    e->setText(text);
    emit e->textEdited(text);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    e->setFocus();
    e->setPlainText(text);
  }
}

void ClickCheck(QWidget& dialog, int id, bool checked) {
  auto* b = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  if (!b || !b->isEnabled()) return;
  if (b->isChecked() != checked) b->click();
  else {
    // Clicking would toggle; the caller wants the state, so set it and report the click.
    b->setChecked(checked);
    emit b->clicked(checked);
  }
}

void ClickRadio(QWidget& dialog, int id) {
  auto* b = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  if (b && b->isEnabled()) b->click();
}

void ChooseItem(QWidget& dialog, int id, int index) {
  auto* c = qobject_cast<QComboBox*>(FindControl(dialog, id));
  if (!c || !c->isEnabled() || index < 0 || index >= c->count()) return;
  c->setCurrentIndex(index);
  emit c->activated(index);
}

void SelectRows(QWidget& dialog, int id, const std::vector<int>& rows) {
  auto* l = qobject_cast<ListView*>(FindControl(dialog, id));
  if (!l) return;
  l->clearSelection();
  for (int r : rows) l->SetSelected(r, true);
}

void DoubleClickList(QWidget& dialog, int id) {
  auto* l = qobject_cast<ListView*>(FindControl(dialog, id));
  if (l) emit l->listDoubleClicked();
}

void ClickUpDown(QWidget& dialog, int id, int delta) {
  auto* u = qobject_cast<UpDown*>(FindControl(dialog, id));
  if (u && u->isEnabled()) u->Step(delta < 0 ? -1 : 1);
}

void RightClick(QWidget& dialog, int id) {
  QWidget* w = FindControl(dialog, id);
  if (!w) return;
  QPoint local(w->width() / 2, w->height() / 2);
  QContextMenuEvent e(QContextMenuEvent::Mouse, local, w->mapToGlobal(local));
  QWidget* target = w;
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
