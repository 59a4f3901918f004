/*
 * Builds a dialog's widgets from a template, routes what they report to handlers, and moves values
 * between them and the program's variables. BuildControls has to run before the rest has anything
 * to work on; DoModal and Create call it first, then OnInitDialog, which fills the controls.
 * Widgets are kept in template order, so an index into the template is also an index into
 * controls_, and labels, arrows and radio names depend on that. Signals and keys end in Dispatch,
 * which tries a registered handler, then OnNotify, then the OK and Cancel defaults. UpdateData
 * runs DoDataExchange with a DataExchange object for either direction. Tooltips, marks and bounds
 * are stored by id apart from the widgets.
 */
#include "uikit/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "uikit/control_factory.h"
#include "uikit/controls.h"
#include "uikit/keys.h"
#include "uikit/modal.h"
#include "uikit/prompts.h"
#include "uikit/screen_fit.h"
#include "uikit/text.h"
#include "uikit/units.h"

namespace uikit {

namespace {

// First half of a handlers_ key; the second half is the control or command id.
int NotifyKey(Notify n) { return static_cast<int>(n); }

// The standard range message of a number field: "Please enter an integer between 1 and 1000."
std::string RangeText(double min, double max, bool integer) {
  // The casts drop the fraction, so bounds held as doubles print as whole numbers: 1000.0 becomes
  // "1000".
  if (integer)
    return QStringLiteral("Please enter an integer between %1 and %2.")
        .arg(static_cast<long long>(min))
        .arg(static_cast<long long>(max))
        .toStdString();
  return QStringLiteral("Please enter a number between %1 and %2.").arg(FormatReal(min), FormatReal(max)).toStdString();
}

// One list shared by all dialogs and created at first use. DataExchange::Has adds to it and it
// grows until ClearControlIdMismatches is called. Nothing locks it, so it relies on use from one
// thread.
std::vector<std::string>& Mismatches() {
  static std::vector<std::string> mismatches;
  return mismatches;
}

// For template 12, "exchanges" and id 1005 this gives "dialog 12: exchanges control 1005, which
// its template lacks".
std::string UnknownIdText(int templateId, const char* what, int id) {
  return "dialog " + std::to_string(templateId) + ": " + what + " control " + std::to_string(id) +
         ", which its template lacks";
}

bool IsMultiLineEdit(QWidget* w) { return qobject_cast<QPlainTextEdit*>(w) != nullptr; }

// Runs `run` once the mouse buttons are up again, after the click's own events have been handled
// (a click that moves the focus first delivers its press and release to the control clicked).
void WhenMouseIsUp(QObject* context, std::function<void()> run, int triesLeft = 250) {
  // The full count doubles as the mark of the first try, which runs as soon as the event loop is
  // free; the retries come 20 ms apart. After 250 retries, about five seconds, `run` is called
  // even if a button is still down. Destroying `context` drops the pending timer, so `run` does
  // not outlive it.
  QTimer::singleShot(triesLeft == 250 ? 0 : 20, context, [context, run, triesLeft] {
    if (QGuiApplication::mouseButtons() != Qt::NoButton && triesLeft > 0) {
      WhenMouseIsUp(context, run, triesLeft - 1);
      return;
    }
    run();
  });
}

}  // namespace

Dialog::Dialog(int templateId, QWidget* parent)
    : Dialog(TemplateOf(templateId), parent) {}

// No control exists after construction: Control() returns null until BuildControls has run. A
// template without a module of its own takes the one that is current at this moment, not at the
// time the dialog is shown.
Dialog::Dialog(const DialogTemplate& t, QWidget* parent)
    : QDialog(parent), template_(t),
      module_(t.module ? t.module : &CurrentModule()) {
  setObjectName(QString::number(t.id));
  setWindowTitle(QString::fromStdString(t.caption));
  setFont(DialogFont(t.pointSize));
  setSizeGripEnabled(false);
}

Dialog::~Dialog() = default;

// The order matters. Radio buttons are children of their radio box, so deleting a box first would
// delete them too and leave dead pointers in controls_ to be deleted again. Handlers, tooltips,
// marks and bounds are left alone, because they are keyed by id and serve the next build.
void Dialog::DestroyControls() {
  for (QButtonGroup* g : radioGroups_) delete g;
  radioGroups_.clear();
  radioGroupOf_.clear();
  namedBy_.clear();
  groupLabels_.clear();
  fieldArrows_.clear();
  for (QWidget* w : controls_) delete w;
  controls_.clear();
  for (QWidget* box : radioBoxes_) delete box;
  radioBoxes_.clear();
  byId_.clear();
  created_ = false;
}

// A custom control gets the first chance; the standard factory is asked when there is none. `c`
// must be an element of template_.controls and not a copy, because its index is worked out from
// its address.
QWidget* Dialog::MakeControl(const ControlTemplate& c) {
  if (QWidget* w = CreateCustomControl(c)) {
    w->setParent(this);
    return w;
  }
  detail::FactoryContext context{this, *module_, template_.id};
  // A single-line edit right before up-down arrows is their number field.
  const std::size_t index = static_cast<std::size_t>(&c - template_.controls.data());
  context.beforeArrows = index + 1 < template_.controls.size() && c.kind == Kind::Edit && !(c.styles & kMultiLine) &&
                         template_.controls[index + 1].kind == Kind::UpDown;
  return detail::MakeStandardControl(c, context);
}

// `open` is the caller's running state over the whole template, so this must be called for each
// control in order, not just for radio buttons. A control of any kind with kGroup closes the open
// group, while one without it does not: radio (kGroup), label, radio, edit (kGroup), radio gives
// one group with the first two radio buttons and a second with the last.
void Dialog::JoinRadioGroup(QWidget* w, size_t index, QButtonGroup*& open) {
  const ControlTemplate& c = template_.controls[index];
  if (index == 0 || (c.styles & kGroup)) open = nullptr;
  if (c.kind != Kind::Radio) return;
  if (!open) {
    open = new QButtonGroup(this);
    open->setExclusive(true);
    radioGroups_.push_back(open);
  }
  // The button's id in the group is its control id; BoxRadioGroups reads it back with group->id().
  open->addButton(qobject_cast<QAbstractButton*>(w), c.id);
  radioGroupOf_[c.id] = open;
}

// Must be called once for each template entry, in order, or the indexes of controls_ and
// template_.controls drift apart.
void Dialog::Register(QWidget* w, const ControlTemplate& c) {
  controls_.push_back(w);
  // When several controls share an id, the first in the template is the one Control() finds; the
  // others are reachable only through controls_.
  if (!byId_.count(c.id)) byId_[c.id] = w;
}

// Turns each widget's own signals into Dispatch calls. The lambdas hold the id rather than the
// widget, so a handler is looked up at the time of the event and may be registered after the
// controls are built.
void Dialog::Connect(QWidget* w, const ControlTemplate& c) {
  const int id = c.id;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    connect(b, &QAbstractButton::clicked, this, [this, id] { Dispatch(Notify::Clicked, id); });
  } else if (auto* st = qobject_cast<StaticText*>(w)) {
    connect(st, &StaticText::clicked, this, [this, id] { Dispatch(Notify::Clicked, id); });
    connect(st, &StaticText::doubleClicked, this, [this, id] { Dispatch(Notify::DoubleClicked, id); });
  } else if (auto* p = qobject_cast<PictureBox*>(w)) {
    connect(p, &PictureBox::clicked, this, [this, id] { Dispatch(Notify::Clicked, id); });
    connect(p, &PictureBox::doubleClicked, this, [this, id] { Dispatch(Notify::DoubleClicked, id); });
  } else if (auto* d = qobject_cast<DropDownList*>(w)) {
    // QComboBox emits activated for a choice by the user, not for an index set by code, so filling
    // the list from a variable does not look like a selection.
    connect(d, QOverload<int>::of(&QComboBox::activated), this,
            [this, id](int) { Dispatch(Notify::SelectionChanged, id); });
  } else if (auto* l = qobject_cast<ListView*>(w)) {
    // Unlike the drop-down list's signal, this one also comes when code changes the selection, so
    // a list's handler can run for the program's own changes.
    connect(l, &QTableWidget::itemSelectionChanged, this,
            [this, id] { Dispatch(Notify::SelectionChanged, id); });
    connect(l, &ListView::listDoubleClicked, this, [this, id] { Dispatch(Notify::DoubleClicked, id); });
  } else if (auto* u = qobject_cast<UpDown*>(w)) {
    connect(u, &UpDown::deltaRequested, this,
            [this, id](int delta) { Dispatch(Notify::UpDownDelta, id, delta); });
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // Typing is an edit, and so is a text an assistive tool puts in (it sets the text instead of
    // typing it); what the dialog writes itself (SetControlText) is not.
    connect(e, &QLineEdit::textChanged, this, [this, id] {
      // created_ stays false until the end of BuildControls, so text that arrives while the
      // controls are being made is not reported as an edit.
      if (created_ && !writingText_) Dispatch(Notify::EditChanged, id);
    });
    e->installEventFilter(this);  // leaving the field; Up and Down of the arrows after it
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    connect(e, &QPlainTextEdit::textChanged, this, [this, id] {
      if (created_) Dispatch(Notify::EditChanged, id);
    });
    e->installEventFilter(this);
  }
}

namespace {

// Tests isHidden() rather than isVisible(): before the dialog is on screen no child is visible,
// yet a button that was not hidden must still count as usable. Null goes in and comes out as null.
QAbstractButton* ShownEnabled(QAbstractButton* b) { return b && b->isEnabled() && !b->isHidden() ? b : nullptr; }

// A radio group is one tab stop: its checked button, or its first usable one when none is
// checked. The arrow keys move within the group (Dialog::eventFilter).
void KeepOneTabStop(QButtonGroup& group) {
  const QList<QAbstractButton*> buttons = group.buttons();
  // A checked button that is disabled or hidden gives null here, and the search below then picks
  // the first usable one, so the group stays reachable with Tab.
  QAbstractButton* stop = ShownEnabled(group.checkedButton());
  for (QAbstractButton* b : buttons)
    if (!stop) stop = ShownEnabled(b);
  for (QAbstractButton* b : buttons) {
    // ClickFocus takes the other buttons out of the Tab order but still lets the mouse focus them.
    const Qt::FocusPolicy policy = b == stop ? Qt::StrongFocus : Qt::ClickFocus;
    if (b->focusPolicy() != policy) b->setFocusPolicy(policy);
  }
}

}  // namespace

// Works on neighbours in the template: an edit at index 4 followed by up-down arrows at index 5
// gives fieldArrows_[controls_[4]] = controls_[5]. The test is the same as the one for
// beforeArrows in MakeControl, and the two must stay in step.
void Dialog::PairFieldsWithArrows() {
  fieldArrows_.clear();
  for (size_t i = 1; i < template_.controls.size(); ++i) {
    const ControlTemplate& c = template_.controls[i];
    const ControlTemplate& field = template_.controls[i - 1];
    if (c.kind != Kind::UpDown || field.kind != Kind::Edit || (field.styles & kMultiLine)) continue;
    auto* arrows = qobject_cast<UpDown*>(controls_[i]);
    auto* edit = qobject_cast<QLineEdit*>(controls_[i - 1]);
    if (!arrows || !edit) continue;
    // The field is the tab stop; its Up and Down keys are the arrows (eventFilter: Connect
    // filters every edit's events).
    arrows->SetArrowKeys(false);
    fieldArrows_[edit] = arrows;
    if (auto* spin = qobject_cast<SpinField*>(edit)) spin->SetArrows(arrows);
  }
}

// Watches the edits and the radio buttons. Losing the focus is noted by FieldLost and the event
// then goes on as usual; key presses are consumed only when they are arrow keys that step a number
// field or move within a radio group.
bool Dialog::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    if (auto* field = qobject_cast<QWidget*>(watched)) FieldLost(field, static_cast<QFocusEvent*>(e)->reason());
  }
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
  if (auto it = fieldArrows_.find(watched); it != fieldArrows_.end()) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Arrow keys can carry KeypadModifier, from the number pad and on macOS from the ordinary
    // arrow keys as well, so it is masked out before testing for a plain key.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      UpDown* arrows = it->second;
      // Up is a step of -1 and Down of 1. With disabled arrows the key is still consumed, so it
      // does nothing in the field.
      if (arrows && arrows->isEnabled()) arrows->Step(key->key() == Qt::Key_Up ? -1 : 1);
      return true;
    }
    return QDialog::eventFilter(watched, e);
  }
  auto* radio = qobject_cast<QRadioButton*>(watched);
  QButtonGroup* group = radio ? radio->group() : nullptr;
  auto* key = static_cast<QKeyEvent*>(e);
  if (!group || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QDialog::eventFilter(watched, e);
  int step = 0;
  switch (key->key()) {
    case Qt::Key_Down: case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: case Qt::Key_Left: step = -1; break;
    default: return QDialog::eventFilter(watched, e);
  }
  // The next usable button of the group in template order, round the group's end; it takes the
  // focus and is clicked, as the arrow keys select a radio button.
  const QList<QAbstractButton*> buttons = group->buttons();
  const int count = static_cast<int>(buttons.size());
  const int from = static_cast<int>(buttons.indexOf(radio));
  // C++ gives a negative remainder for a negative number, hence the added count: with 3 buttons,
  // from 0 and step -1, (-1 % 3 + 3) % 3 is 2, the last button. Stopping before i reaches count
  // keeps the search from coming back to the button it started at.
  for (int i = 1; i < count; ++i) {
    QAbstractButton* next = ShownEnabled(buttons[((from + step * i) % count + count) % count]);
    if (!next) continue;
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // click() both checks the button and emits clicked, so the handler runs through Dispatch as it
    // does for the mouse; setChecked alone would not emit clicked.
    next->click();
    break;
  }
  // The key is consumed even when no other button is usable, so it cannot move the focus out of
  // the group.
  return true;
}

// Finds a name for a radio group from the template's layout: first a label beside the first
// button, otherwise a group box around them all. *labelIndex is set only when a label gave the
// name; for a group box or no name it stays -1. Colons and spaces at the end and spaces at the
// front are cut, so "Mode :" becomes "Mode".
std::string Dialog::GroupNameFromTemplate(const std::vector<int>& radioIds, int* labelIndex) const {
  if (labelIndex) *labelIndex = -1;
  if (radioIds.empty()) return std::string();
  const ControlTemplate* first = template_.Find(radioIds.front());
  if (!first) return std::string();
  // A label on the first button's row, to its left: the nearest one.
  const ControlTemplate* label = nullptr;
  for (const ControlTemplate& c : template_.controls) {
    if (c.kind != Kind::Static || c.text.empty()) continue;
    // True when the two vertical ranges overlap. A label from 10 to 18 and a button from 9 to 19
    // share a row, as 10 < 19 and 9 < 18; a label starting at 19 does not.
    const bool sameRow = c.y < first->y + first->h && first->y < c.y + c.h;
    // Of the labels that end at or before the button's left edge, the one that starts farthest
    // right is the nearest.
    if (sameRow && c.x + c.w <= first->x && (!label || c.x > label->x)) label = &c;
  }
  std::string name;
  if (label) {
    name = StripMnemonics(label->text);
    if (labelIndex) *labelIndex = static_cast<int>(label - template_.controls.data());
  } else {
    // The smallest group box around every button of the group.
    const ControlTemplate* box = nullptr;
    for (const ControlTemplate& c : template_.controls) {
      if (c.kind != Kind::GroupBox || c.text.empty()) continue;
      bool around = true;
      for (int id : radioIds) {
        const ControlTemplate* r = template_.Find(id);
        // Edges may touch. An id that the template lacks makes the test fail for each box.
        around = around && r && r->x >= c.x && r->y >= c.y && r->x + r->w <= c.x + c.w && r->y + r->h <= c.y + c.h;
      }
      // Nested boxes can both enclose the group; the smaller area is the inner one, whose title
      // says more about these buttons.
      if (around && (!box || c.w * c.h < box->w * box->h)) box = &c;
    }
    if (box) name = StripMnemonics(box->text);
  }
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  return name;
}

// Puts each group's buttons into a RadioGroupBox that covers just them and carries the group's
// name. A name in radioGroupNames_ under the first button's id wins over one found in the
// template.
void Dialog::BoxRadioGroups() {
  for (QButtonGroup* group : radioGroups_) {
    const QList<QAbstractButton*> buttons = group->buttons();
    if (buttons.isEmpty()) continue;
    std::vector<int> ids;
    QRect area;
    for (QAbstractButton* b : buttons) {
      ids.push_back(group->id(b));
      // The area is collected in the dialog's coordinates, before any button moves to its new
      // parent.
      area = area.united(b->geometry());
    }
    auto named = radioGroupNames_.find(ids.front());
    int label = -1;
    const std::string name = named != radioGroupNames_.end() ? named->second : GroupNameFromTemplate(ids, &label);
    auto* box = new RadioGroupBox(QString::fromStdString(name), this);
    radioBoxes_.push_back(box);
    // Remembered so that ControlsLabelledBy can report the box for this label; namedBy_ holds
    // pairs of control indexes, and the box is not in controls_.
    if (label >= 0 && static_cast<size_t>(label) < controls_.size()) groupLabels_[box] = controls_[label];
    box->setGeometry(area);
    for (QAbstractButton* b : buttons) {
      // From dialog to box coordinates: with the area's corner at (20, 40), a button at (20, 60)
      // goes to (0, 20) and stays where it was on screen.
      const QRect r = b->geometry().translated(-area.topLeft());
      b->setParent(box);
      b->setGeometry(r);
      // Qt takes a widget off the screen when its parent changes, so it has to be shown again; a
      // button that is hidden stays hidden.
      if (!b->isHidden()) b->show();
    }
    box->show();
    box->lower();
  }
}

// Makes the tab order the template order. Radio buttons are chained one and all, although just one
// per group is a tab stop, so whichever becomes the stop later already has its place.
void Dialog::ChainTabOrder() {
  QWidget* previous = nullptr;
  for (QWidget* w : controls_) {
    if (w->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

// The controls that take their name from this label: those paired with it in namedBy_, then the
// radio boxes it names. LabelOf confirms each pair, so a field renamed since the build is left
// out. A widget that is not one of the dialog's controls gives an empty list.
std::vector<QWidget*> Dialog::ControlsLabelledBy(const QWidget& label) const {
  std::vector<QWidget*> named;
  const auto at = std::find(controls_.begin(), controls_.end(), &label);
  if (at == controls_.end()) return named;
  const auto [first, last] = namedBy_.equal_range(static_cast<size_t>(at - controls_.begin()));
  for (auto it = first; it != last; ++it)
    if (LabelOf(*controls_[it->second]) == &label) named.push_back(controls_[it->second]);
  for (const auto& [box, by] : groupLabels_)
    if (by == &label) named.push_back(box);
  return named;
}

// Looks namedBy_ up backwards, from field to label. The result is null when the name came from
// something other than a static text, or when the field's accessible name no longer matches the
// label's text.
QWidget* Dialog::LabelOf(const QWidget& field) const {
  const auto at = std::find(controls_.begin(), controls_.end(), &field);
  if (at == controls_.end()) return nullptr;
  const size_t index = static_cast<size_t>(at - controls_.begin());
  for (const auto& [label, named] : namedBy_) {
    if (named != index) continue;
    QWidget* w = controls_[label];
    const auto* text = qobject_cast<const StaticText*>(w);
    if (!text) return nullptr;
    const QString name = QString::fromStdString(StripMnemonics(text->Text().toStdString()));
    return field.accessibleName() == name ? w : nullptr;
  }
  return nullptr;
}

// Reads the name from the box the button was moved into, so it is empty before BuildControls and
// for a control that is not a radio button.
std::string Dialog::RadioGroupName(int radioId) const {
  QWidget* w = Control(radioId);
  auto* box = w ? qobject_cast<RadioGroupBox*>(w->parentWidget()) : nullptr;
  return box ? box->accessibleName().toStdString() : std::string();
}

// The steps that need all controls to exist. BuildControls calls it once, after its loop.
void Dialog::FinishControls() {
  // Must come before the loop below. Both lower their boxes to the bottom, and the last one
  // lowered lies lowest, so a group box ends up beneath the radio boxes it frames and does not
  // cover their buttons.
  BoxRadioGroups();
  // Group boxes lie beneath the controls they frame, whatever their place in the template.
  for (QWidget* w : controls_)
    if (qobject_cast<QGroupBox*>(w)) w->lower();
  ChainTabOrder();
  PairFieldsWithArrows();
  for (QButtonGroup* group : radioGroups_) {
    for (QAbstractButton* b : group->buttons()) b->installEventFilter(this);
    // The tab stop follows the checked button, so it is worked out again each time a button of the
    // group changes state, whether by the user or by code.
    connect(group, &QButtonGroup::buttonToggled, this, [group] { KeepOneTabStop(*group); });
    KeepOneTabStop(*group);
  }
  // Tooltips and marks may have been set before the widgets existed or on widgets since destroyed;
  // here they reach the new ones.
  for (const auto& [id, text] : tooltips_)
    if (QWidget* w = Control(id)) w->setToolTip(text);
  for (const auto& [id, message] : marks_) ShowMark(id);
}

// Makes all controls anew, so it can run more than once on the same object. Old widgets go first,
// and the edited state starts again from false.
void Dialog::BuildControls() {
  UnfitFromScreen(*this);  // controls are built into the window itself
  DestroyControls();
  edited_ = false;
  setFont(DialogFont(template_.pointSize));
  setFixedSize(DuSize(template_.w, template_.h));
  QButtonGroup* radioGroup = nullptr;  // the group the radio buttons join until the next starts
  for (size_t i = 0; i < template_.controls.size(); ++i) {
    const ControlTemplate& c = template_.controls[i];
    detail::CheckSize(c, template_.id);
    QWidget* w = MakeControl(c);
    w->setObjectName(QString::number(c.id));
    w->setFont(font());
    detail::PlaceControl(*w, c, font());
    detail::ApplyFocusPolicy(*w, c);
    // Called for controls of all kinds, because one that is not a radio button may also end the
    // open group.
    JoinRadioGroup(w, i, radioGroup);
    detail::NameForScreenReaders(*w, template_, i);
    // The source is the index of the control whose text names this one. A negative value, or the
    // control's own index, means there is no separate label to remember. Several controls can have
    // the same source.
    const int nameSource = AccessibleNameSource(template_, i);
    if (nameSource >= 0 && nameSource != static_cast<int>(i))
      namedBy_.emplace(static_cast<size_t>(nameSource), i);
    // Set before Connect, so these first values raise no notifications.
    detail::ApplyInitialState(*w, c);
    Register(w, c);
    Connect(w, c);
  }
  FinishControls();
  // Set last: from here on, typing is reported, Dispatch notes edits and FieldLost checks fields.
  created_ = true;
}

PopupMenu Dialog::LoadMenu(int menuId, int popupIndex) const {
  return PopupMenu::Load(*module_, menuId, popupIndex);
}

std::string Dialog::LoadString(int id) const { return module_->String(id); }

// Runs when the controls exist but the window is not yet on screen. DoModal and Create do not use
// the return value.
bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

// When a value is refused the dialog stays open; DataExchange::Fail has already told the user and
// put the focus on the field.
void Dialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

void Dialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (fitOnScreen_ && created_) FitOnScreen(*this, DuSize(template_.w, template_.h));
}

// Builds the controls afresh for each run, so one object can be shown again; the values come from
// the exchange in OnInitDialog. The result is cleared before the run, so one from an earlier run
// does not linger.
int Dialog::DoModal() {
  BuildControls();
  OnInitDialog();
  setResult(0);
  return RunModal(*this);
}

// As DoModal, but returns at once with the window open, so the object must live on after the call.
void Dialog::Create() {
  BuildControls();
  OnInitDialog();
  show();
}

// done() does not go through accept() or reject(). Those are overridden to dispatch a click on OK
// or Cancel, so ending with them from OnOK or OnCancel would start the same command again.
void Dialog::EndDialog(int result) {
  done(result);
}

// True reads the controls into the variables and checks them; false writes the variables to the
// controls. The result is false when the exchange refused a value.
bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

// ---------------------------------------------------------------- routing

void Dialog::OnClicked(int id, std::function<void()> h) {
  // One handler per notification and id: registering again replaces the earlier one. The wrapper
  // drops the number Dispatch passes, so that handlers with and without an argument fit in one
  // map.
  handlers_[{NotifyKey(Notify::Clicked), id}] = [h](int) { h(); };
}
void Dialog::OnDoubleClicked(int id, std::function<void()> h) {
  handlers_[{NotifyKey(Notify::DoubleClicked), id}] = [h](int) { h(); };
}
void Dialog::OnSelectionChanged(int id, std::function<void()> h) {
  handlers_[{NotifyKey(Notify::SelectionChanged), id}] = [h](int) { h(); };
}
void Dialog::OnUpDown(int id, std::function<void(int)> h) {
  // Stored without a wrapper, because this handler needs the number: it is the delta the arrows
  // asked for.
  handlers_[{NotifyKey(Notify::UpDownDelta), id}] = std::move(h);
}
void Dialog::OnMenuCommand(int commandId, std::function<void()> h) {
  handlers_[{NotifyKey(Notify::MenuCommand), commandId}] = [h](int) { h(); };
}
void Dialog::OnEditChanged(int id, std::function<void()> h) {
  handlers_[{NotifyKey(Notify::EditChanged), id}] = [h](int) { h(); };
}
void Dialog::OnContextMenu(std::function<void(int, const QPoint&)> h) { contextMenu_ = std::move(h); }

// Returns whether something took the notification. Context menus have one handler for the whole
// dialog and so go a separate way.
bool Dialog::Dispatch(Notify what, int id, int arg, const QPoint& point) {
  // Once true, edited_ stays so until the next BuildControls. Typing counts, as do clicks on check
  // boxes and radio buttons and choices in a drop-down list; a push button or a list selection
  // does not.
  if (created_ && !edited_) {
    QWidget* w = Control(id);
    const bool choice = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
    edited_ = what == Notify::EditChanged || (what == Notify::Clicked && choice) ||
              (what == Notify::SelectionChanged && qobject_cast<DropDownList*>(w));
  }
  if (what == Notify::ContextMenu) {
    if (contextMenu_) {
      contextMenu_(id, point);
      return true;
    }
    return OnNotify(what, id, arg, point);
  }
  auto it = handlers_.find({NotifyKey(what), id});
  if (it != handlers_.end()) {
    auto handler = it->second;  // the handler may register others
    handler(arg);
    return true;
  }
  if (OnNotify(what, id, arg, point)) return true;
  if (what == Notify::Clicked || what == Notify::MenuCommand) {
    // Reached only when neither a handler nor OnNotify took the click. A handler registered for
    // kIdOk therefore replaces OnOK, and has to call UpdateData and EndDialog itself if it wants
    // them.
    if (id == kIdOk) {
      OnOK();
      return true;
    }
    if (id == kIdCancel) {
      OnCancel();
      return true;
    }
  }
  return false;
}

// Lists the ids the dialog's code uses but its template lacks, without reading or writing a
// control through the exchange. OK and Cancel count as known even without a button, because
// accept() and reject() dispatch them.
std::vector<std::string> Dialog::UnknownControlIds() {
  std::vector<std::string> problems;
  auto known = [this](int id) { return id == kIdOk || id == kIdCancel || template_.Find(id) != nullptr; };
  std::set<int> exchanged;
  // Both directions are tried, since DoDataExchange may use different ids when it saves; the set
  // keeps an id found twice from being reported twice.
  for (bool save : {false, true}) {
    std::vector<int> unknown;
    DataExchange audit(*this, save, DataExchange::Audit{}, unknown);
    DoDataExchange(audit);
    exchanged.insert(unknown.begin(), unknown.end());
  }
  for (int id : exchanged) problems.push_back(UnknownIdText(template_.id, "exchanges", id));
  std::set<int> handled;
  for (const auto& entry : handlers_) {
    const int id = entry.first.second;
    // A menu command's id names a menu entry, not a control, so it is not looked up in the
    // template.
    if (entry.first.first != NotifyKey(Notify::MenuCommand) && !known(id)) handled.insert(id);
  }
  for (const auto& entry : leaveChecks_)
    if (!known(entry.first)) handled.insert(entry.first);
  for (int id : handled) problems.push_back(UnknownIdText(template_.id, "handles", id));
  for (const auto& entry : tooltips_)
    if (!known(entry.first)) problems.push_back(UnknownIdText(template_.id, "gives a tooltip to", entry.first));
  return problems;
}

namespace {

// Where a menu asked for from the keyboard belongs: a list's current row (its selected one when
// there is no current), on screen; (-1, -1) for any other control.
QPoint KeyboardMenuPoint(QWidget& control) {
  if (auto* list = qobject_cast<ListView*>(&control)) {
    int row = list->currentRow();
    if (row < 0) row = list->FirstSelected();
    if (row >= 0 && list->columnCount() > 0) {
      const QRect cell = list->visualRect(list->model()->index(row, 0));
      // Half a row height in from the left edge, in the middle of the row: a cell at left 0 and
      // top 40, 20 high, gives (10, 49). A row scrolled out of view falls through to the list's
      // top left corner.
      if (cell.isValid() && list->viewport()->rect().intersects(cell))
        return list->viewport()->mapToGlobal(QPoint(cell.left() + cell.height() / 2, cell.center().y()));
    }
    return list->viewport()->mapToGlobal(QPoint(4, 4));
  }
  return QPoint(-1, -1);
}

bool IsMenuKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  return (key.key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
         (key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

}  // namespace

// The widget under the mouse or with the focus may be an inner part, such as a list's viewport, so
// its parents are climbed until one is a control of this dialog. If none is, the id is kNoId and
// the handler still gets the request.
void Dialog::HandleContextMenu(QWidget* source, const QPoint& globalPos, bool keyboard) {
  QWidget* control = nullptr;
  for (QWidget* w = keyboard ? focusWidget() : source; w && w != this; w = w->parentWidget()) {
    if (std::find(controls_.begin(), controls_.end(), w) != controls_.end()) {
      control = w;
      break;
    }
  }
  int id = kNoId;
  if (control) id = control->objectName().toInt();
  QPoint at = globalPos;
  if (keyboard) at = control ? KeyboardMenuPoint(*control) : QPoint(-1, -1);
  // The object exists only for a keyboard request and lasts until this function returns, so a menu
  // opened by the handler during Dispatch is opened while it exists.
  std::optional<MenuFromKeyboard> fromKeyboard;
  if (keyboard) fromKeyboard.emplace();
  Dispatch(Notify::ContextMenu, id, 0, at);
}

bool Dialog::event(QEvent* e) {
  if (e->type() == QEvent::ContextMenu) {
    auto* ce = static_cast<QContextMenuEvent*>(e);
    const bool keyboard = ce->reason() == QContextMenuEvent::Keyboard;
    e->accept();
    // The menu key has already asked for it (the window system sends the request after the key).
    if (keyboard && menuKeyShown_) {
      menuKeyShown_ = false;
      return true;
    }
    // Null over the dialog's bare background, which leads to kNoId.
    QWidget* source = childAt(ce->pos());
    HandleContextMenu(source, ce->globalPos(), keyboard);
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // A new key press ends the wait for the menu key's own request; a flag left standing would
    // swallow a later one.
    menuKeyShown_ = false;
    if (IsMenuKey(*key)) {
      // The menu key and Shift+F10: the menu of the control with the focus, where it belongs.
      e->accept();
      menuKeyShown_ = key->key() == Qt::Key_Menu;
      HandleContextMenu(nullptr, QPoint(), true);
      return true;
    }
  }
  return QDialog::event(e);
}

// One check per field; a second call replaces the first. Returning false brings the focus back to
// the field.
void Dialog::OnFieldLeft(int id, std::function<bool()> check) { leaveChecks_[id] = std::move(check); }

// Checks the characters, then the bounds, then the field's own check, and stops at the first
// refusal. False tells FieldLost to put the focus back.
bool Dialog::CheckFieldLeft(int id) {
  // A message box shown by a check takes the focus itself, which would report the field as left
  // once more; the flag stops that second round.
  if (checkingField_) return true;
  checkingField_ = true;
  bool ok = true;
  if (cp1252Fields_.count(id)) {
    std::string cp1252, refused;
    if (!ToCp1252Checked(ControlText(id), cp1252, refused)) {
      uikit::MessageBox(Cp1252RefusedText(refused), Icon::Exclamation, Buttons::Ok);
      ok = false;
    }
  }
  // The result is not needed: a number out of bounds is marked, but does not hold the user in the
  // field.
  if (ok) CheckBounds(id);
  auto it = leaveChecks_.find(id);
  if (ok && it != leaveChecks_.end()) {
    const std::function<bool()> check = it->second;  // the check may register others
    ok = check();
  }
  checkingField_ = false;
  return ok;
}

// Decides whether a lost focus means that the user left the field, and when to check it. Qt has
// already switched QApplication::focusWidget() to the new widget when the old one gets its
// FocusOut, which is why the push button test below works.
void Dialog::FieldLost(QWidget* field, int reason) {
  if (checkingField_ || !created_) return;
  const int id = field->objectName().toInt();
  if (!cp1252Fields_.count(id) && !leaveChecks_.count(id) && !bounds_.count(id)) return;
  // Only the user leaves a field, by the keyboard or the mouse; a hidden field (its page left)
  // is not being left.
  const bool keyboard =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  // Other reasons, such as a popup opening or the window becoming inactive, also take the focus
  // away but do not count as leaving.
  if ((!keyboard && reason != Qt::MouseFocusReason) || !field->isVisible()) return;
  if (keyboard) {
    if (!CheckFieldLeft(id)) FocusControl(id);
    return;
  }
  // A push button's command reads the fields itself (and Cancel needs no check).
  if (qobject_cast<QPushButton*>(QApplication::focusWidget())) return;
  // The click goes on to the control clicked; the field is checked once it is over, unless the
  // control's command has already put the focus back (it refused the field itself).
  QPointer<QWidget> guard(field);
  WhenMouseIsUp(this, [this, guard, id] {
    if (!guard || !guard->isVisible() || !isVisible() || QApplication::focusWidget() == guard) return;
    if (!CheckFieldLeft(id)) FocusControl(id);
  });
}

// Qt calls this for Escape and for the window's close button. Passing it on as a click on Cancel
// gives handlers and OnCancel their say, and the dialog closes only if they end it.
void Dialog::reject() { Dispatch(Notify::Clicked, kIdCancel); }

void Dialog::accept() { Dispatch(Notify::Clicked, kIdOk); }

// Hands Enter and Escape to the shared routing, with the first visible default button or null if
// there is none. Keys it does not take go on to QDialog.
void Dialog::keyPressEvent(QKeyEvent* e) {
  QPushButton* defaultButton = nullptr;
  for (QWidget* w : controls_) {
    auto* b = qobject_cast<QPushButton*>(w);
    if (b && b->isDefault() && b->isVisible()) {
      defaultButton = b;
      break;
    }
  }
  if (!RouteEnterAndEscape(e, *this, defaultButton, [this] { Dispatch(Notify::Clicked, kIdOk); },
                           [this] { reject(); }))
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- control access

QWidget* Dialog::Control(int id) const {
  // Null for an id the template lacks, and for each id before BuildControls.
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}
DropDownList* Dialog::Combo(int id) const { return ControlAs<DropDownList>(id); }
ListView* Dialog::List(int id) const { return ControlAs<ListView>(id); }
UpDown* Dialog::Spin(int id) const { return ControlAs<UpDown>(id); }
std::vector<QWidget*> Dialog::Controls() const { return controls_; }

// The order of the casts matters where one class derives from another: QPushButton must be tried
// before QAbstractButton. An unknown id gives an empty string.
QString Dialog::ControlText(int id) const {
  QWidget* w = Control(id);
  if (!w) return QString();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* s = qobject_cast<StaticText*>(w)) return s->Text();
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    // A button's shown text may have been wrapped to fit, so the text as it was set is kept in a
    // property and preferred here.
    QVariant v = b->property(detail::kButtonTextProperty);
    return v.isValid() ? v.toString() : b->text();
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* d = qobject_cast<QComboBox*>(w)) return d->currentIndex() >= 0 ? d->currentText() : QString();
  return w->windowTitle();
}

void Dialog::SetControlText(int id, const QString& text) {
  QWidget* w = Control(id);
  if (!w) return;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // The same text again is no change: rewriting it would tell a screen reader that it was
    // replaced (read out again in a field that has the focus) and lose the caret and selection.
    if (e->text() == text) return;
    // Holds back EditChanged while the dialog itself writes; see the text handler in Connect.
    writingText_ = true;
    e->setText(text);
    writingText_ = false;
    // setText leaves the caret at the end; moving it to the start shows the beginning of a long
    // text.
    e->setCursorPosition(0);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    QString t = text;
    // The widget hands its text back with plain \n, so without this a text with \r\n would look
    // different each time and be rewritten, losing the caret.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (e->toPlainText() != t) e->setPlainText(t);
  } else if (auto* s = qobject_cast<StaticText*>(w)) {
    // Must come before the new text is set: fields are recognised by still carrying the label's
    // old text as their name.
    RenameFieldsNamedBy(*w, s->Text(), text);
    s->SetText(text);
  } else if (auto* b = qobject_cast<QPushButton*>(w)) {
    // Keeps the unwrapped text for ControlText, since the call below may put line breaks into the
    // button.
    b->setProperty(detail::kButtonTextProperty, text);
    const ControlTemplate* c = template_.Find(id);
    if (c && (c->styles & kMultiLineText))
      b->setText(detail::WrapButtonText(text, font(), detail::ButtonTextWidth(b->width())));
    else
      b->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    RenameFieldsNamedBy(*w, g->title(), text);
    g->setTitle(text);
  } else if (auto* d = qobject_cast<DropDownList*>(w)) {
    d->SetCurSel(d->FindStringExact(text));
  }
}

// Keeps accessible names in step with a changed label. If the label goes from "Width" to "Height",
// a field named "Width" becomes "Height", while one that was given the name "Page width" keeps it.
void Dialog::RenameFieldsNamedBy(QWidget& label, const QString& oldText, const QString& newText) {
  const auto at = std::find(controls_.begin(), controls_.end(), &label);
  if (at == controls_.end()) return;
  const QString oldName = QString::fromStdString(StripMnemonics(oldText.toStdString()));
  const QString newName = QString::fromStdString(StripMnemonics(newText.toStdString()));
  const auto [first, last] = namedBy_.equal_range(static_cast<size_t>(at - controls_.begin()));
  for (auto it = first; it != last; ++it) {
    QWidget* field = controls_[it->second];
    // A name the dialog gave the field itself stays.
    if (field->accessibleName() == oldName) field->setAccessibleName(newName);
  }
}

std::string Dialog::ControlTextCp1252(int id) const { return ToCp1252(ControlText(id)); }

void Dialog::SetControlText(int id, const std::string& cp1252) { SetControlText(id, FromCp1252(cp1252)); }

// 0 is off, 1 on and 2 partly checked, which only a check box can return. An unknown id or a
// control that is not a button gives 0.
int Dialog::IsChecked(int id) const {
  QWidget* w = Control(id);
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    switch (c->checkState()) {
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
      default: return 0;
    }
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
  return 0;
}

// Takes the states IsChecked returns; other values clear the button. Setting a state this way runs
// no Clicked handler, because Qt emits clicked only for a click.
void Dialog::CheckButton(int id, int state) {
  QWidget* w = Control(id);
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    c->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    QButtonGroup* g = RadioGroup(id);
    bool exclusive = g && g->exclusive();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // moment of clearing; without this a group could not be returned to having no choice.
    if (exclusive && !state) g->setExclusive(false);
    b->setChecked(state != 0);
    if (exclusive && !state) g->setExclusive(true);
  }
}

// Goes by the numeric range of ids, not by group: (101, 103, 102) checks 102 and clears 101 and
// 103. With a checkId outside the range, the radio buttons in it are all cleared.
void Dialog::CheckRadioButton(int firstId, int lastId, int checkId) {
  for (QWidget* w : controls_) {
    int id = w->objectName().toInt();
    if (id < firstId || id > lastId || !qobject_cast<QRadioButton*>(w)) continue;
    CheckButton(id, id == checkId ? 1 : 0);
  }
}

void Dialog::EnableControl(int id, bool enable) {
  if (QWidget* w = Control(id)) w->setEnabled(enable);
}
bool Dialog::IsControlEnabled(int id) const {
  QWidget* w = Control(id);
  return w && w->isEnabled();
}
void Dialog::ShowControl(int id, bool show) {
  if (QWidget* w = Control(id)) w->setVisible(show);
}
bool Dialog::IsControlVisible(int id) const {
  QWidget* w = Control(id);
  // Not isVisible(): that is false for each control until the dialog is on screen, for example
  // during OnInitDialog.
  return w && !w->isHidden();
}
void Dialog::FocusControl(int id) {
  QWidget* w = Control(id);
  if (!w) return;
  // With this reason FieldLost does not take the move as the user leaving the previous field, so
  // putting the focus back starts no new check.
  w->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->selectAll();
}

bool Dialog::ControlContainsScreenPoint(int id, const QPoint& globalPos) const {
  QWidget* w = Control(id);
  if (!w || !w->isVisible()) return false;
  return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(globalPos);
}

// The text is stored whether or not the control exists yet. ShowMark sets it on the widget, so a
// mark's message keeps its place above the help.
void Dialog::AddTooltip(int id, const QString& text) {
  tooltips_[id] = text;
  ShowMark(id);
}

// An empty message removes the mark. When nothing changes it returns early, so the palette and
// tooltip are not set again.
void Dialog::MarkField(int id, const std::string& utf8Message) {
  if (utf8Message.empty()) {
    if (!marks_.erase(id)) return;
  } else {
    if (marks_.count(id) && marks_[id] == utf8Message) return;
    marks_[id] = utf8Message;
  }
  ShowMark(id);
}

std::string Dialog::FieldMark(int id) const {
  auto it = marks_.find(id);
  return it == marks_.end() ? std::string() : it->second;
}

// Brings one control into line with marks_ and tooltips_. The palette from before the mark is kept
// in a property on the widget, and its presence tells that the widget is tinted now.
void Dialog::ShowMark(int id) {
  QWidget* w = Control(id);
  if (!w) return;
  const auto help = tooltips_.find(id);
  const QString helpText = help == tooltips_.end() ? QString() : help->second;
  const auto mark = marks_.find(id);
  static const char* const kUnmarked = "uikitUnmarkedPalette";
  if (mark == marks_.end()) {
    const QVariant unmarked = w->property(kUnmarked);
    if (unmarked.isValid()) {
      w->setPalette(unmarked.value<QPalette>());
      // Setting an invalid QVariant removes the property, so the next mark saves the palette anew.
      w->setProperty(kUnmarked, QVariant());
      w->setAccessibleDescription(QString());
    }
    w->setToolTip(helpText);
    return;
  }
  const QString message = QString::fromStdString(mark->second);
  // Saved on the first mark only; a second message would otherwise store the tinted palette as the
  // original and the tint would stay for good.
  if (!w->property(kUnmarked).isValid()) w->setProperty(kUnmarked, QVariant::fromValue(w->palette()));
  QPalette tinted = w->property(kUnmarked).value<QPalette>();
  tinted.setColor(QPalette::Base, QColor(255, 210, 210));
  // The tint is a fixed light colour, so the text colour is fixed too; a dark theme's light text
  // would be unreadable on it.
  tinted.setColor(QPalette::Text, Qt::black);
  w->setPalette(tinted);
  w->setAccessibleDescription(message);
  w->setToolTip(helpText.isEmpty() ? message : message + QStringLiteral("\n\n") + helpText);
}

std::string Dialog::FieldName(int id) const {
  QWidget* w = Control(id);
  if (!w) return std::string();
  QString name = w->accessibleName();
  if (name.isEmpty()) {
    const ControlTemplate* c = template_.Find(id);
    for (size_t i = 0; c && i < template_.controls.size(); ++i)
      if (&template_.controls[i] == c) name = QString::fromStdString(AccessibleNameOf(template_, i));
  }
  // "Page  width :" becomes "Page width :", loses the colon and then the space before it, and ends
  // as "Page width".
  name = name.simplified();
  while (name.endsWith(QChar(':'))) name.chop(1);
  return name.trimmed().toStdString();
}

void Dialog::SetFieldBounds(int id, Bounds bounds) {
  // Used by CheckBounds when the field is left and by NumberMessage to state the range.
  bounds_[id] = bounds;
  // A spin box tells screen readers its range.
  if (auto* spin = ControlAs<SpinField>(id)) {
    spin->Minimum = bounds.min;
    spin->Maximum = bounds.max;
  }
}

const Dialog::Bounds* Dialog::FieldBounds(int id) const {
  auto it = bounds_.find(id);
  return it == bounds_.end() ? nullptr : &it->second;
}

// Marks or unmarks the field and returns true either way; refusing a value is left to the
// exchange. Both ends belong to the range: with 1 to 1000, "1000" clears the mark and "1001" sets
// it, as does text that is not a number.
bool Dialog::CheckBounds(int id) {
  const Bounds* b = FieldBounds(id);
  if (!b) return true;
  const QString text = ControlText(id);
  std::string message;
  bool inside = false;
  if (b->integer) {
    int v = 0;
    inside = ParseInt(text, v) && v >= b->min && v <= b->max;
  } else {
    double v = 0;
    inside = ParseReal(text, v) && v >= b->min && v <= b->max;
  }
  if (!inside) message = RangeText(b->min, b->max, b->integer);
  MarkField(id, message);
  return true;
}

void Dialog::AddTooltip(std::initializer_list<int> ids, const std::string& utf8) {
  for (int id : ids) AddTooltip(id, QString::fromStdString(utf8));
}

QString Dialog::Tooltip(int id) const {
  // The widget's tooltip includes the message of a mark, if there is one; before the controls are
  // built the stored help text is returned.
  if (QWidget* w = Control(id)) return w->toolTip();
  auto it = tooltips_.find(id);
  return it == tooltips_.end() ? QString() : it->second;
}

QButtonGroup* Dialog::RadioGroup(int radioId) const {
  auto it = radioGroupOf_.find(radioId);
  return it == radioGroupOf_.end() ? nullptr : it->second;
}

// Reads the template, so it works without widgets. Starting at firstId it collects radio buttons
// up to the next control with kGroup: ids 10, 11, a label 12, 13 and then 14 with kGroup give 10,
// 11, 13.
std::vector<int> Dialog::RadioGroupIds(int firstId) const {
  std::vector<int> ids;
  bool inGroup = false;
  for (const ControlTemplate& c : template_.controls) {
    if (!inGroup) {
      if (c.id == firstId) inGroup = true;
      else continue;
    } else if (c.styles & kGroup) {
      break;
    }
    if (c.kind == Kind::Radio) ids.push_back(c.id);
  }
  return ids;
}

// ---------------------------------------------------------------- DataExchange

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate)
    : dialog_(dialog), save_(saveAndValidate) {}

std::vector<std::string> ControlIdMismatches() { return Mismatches(); }
void ClearControlIdMismatches() { Mismatches().clear(); }

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate, Audit, std::vector<int>& unknown)
    : dialog_(dialog), save_(saveAndValidate), audit_(&unknown) {}

// Tells the value methods whether to go on. In an audit it notes an unknown id and returns false
// for known ones too, so neither control nor variable is touched. Otherwise a missing control is
// logged and added to the shared list, and the value is skipped.
bool DataExchange::Has(int id) {
  if (audit_) {
    if (!dialog_.Template().Find(id)) audit_->push_back(id);
    return false;
  }
  if (dialog_.Control(id)) return true;
  qWarning("uikit: dialog %d has no control %d to exchange", dialog_.TemplateId(), id);
  Mismatches().push_back(UnknownIdText(dialog_.TemplateId(), "exchanges", id));
  return false;
}

// Only the first failure is shown, so one press of OK does not bring a row of messages. The focus
// is set after the message box has closed, because the box takes it while open.
void DataExchange::Fail(int id, const std::string& utf8Message) {
  if (failed_ || audit_) return;
  failed_ = true;
  uikit::MessageBox(utf8Message, Icon::Exclamation, Buttons::Ok);
  dialog_.FocusControl(id);
}

void DataExchange::Text(int id, QString& value) {
  if (!Active() || !Has(id)) return;
  lastId_ = id;
  if (save_) {
    value = dialog_.ControlText(id);
    // Variables hold \r\n where the widget uses \n: "a\nb" is stored as "a\r\nb". SetControlText
    // turns it back.
    if (IsMultiLineEdit(dialog_.Control(id))) value.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  } else {
    dialog_.SetControlText(id, value);
  }
}

// Goes through Text in both directions. When saving, q starts empty and is filled from the
// control, and text with characters that do not fit the code page ends in Fail.
void DataExchange::TextCp1252(int id, std::string& cp1252) {
  if (!Active() || !Has(id)) return;
  dialog_.KeepWindows1252(id);
  QString q = save_ ? QString() : FromCp1252(cp1252);
  Text(id, q);
  if (!save_) return;
  std::string refused;
  if (!ToCp1252Checked(q, cp1252, refused)) Fail(id, Cp1252RefusedText(refused));
}

void DataExchange::TextUtf8(int id, std::string& utf8) {
  if (!Active() || !Has(id)) return;
  QString q = save_ ? QString() : QString::fromStdString(utf8);
  Text(id, q);
  if (save_) utf8 = q.toStdString();
}

// Adds the field's name, and its range unless the message states it already: "Please enter an
// integer." for Width with bounds 1 to 1000 gets the second line "Field: Width (1 to 1000)".
// Without a name the standard text stands alone.
std::string DataExchange::NumberMessage(int id, const std::string& standard, bool rangeSaid) const {
  std::string line = dialog_.FieldName(id);
  if (line.empty()) return standard;
  if (const Dialog::Bounds* b = dialog_.FieldBounds(id); b && !rangeSaid) {
    line += " (" + (b->integer ? std::to_string(static_cast<long long>(b->min)) : FormatReal(b->min).toStdString()) +
            " to " + (b->integer ? std::to_string(static_cast<long long>(b->max)) : FormatReal(b->max).toStdString()) +
            ")";
  }
  return standard + "\nField: " + line;
}

void DataExchange::Int(int id, int& value) {
  if (!Active() || !Has(id)) return;
  lastId_ = id;
  if (save_) {
    int v = 0;
    if (!ParseInt(dialog_.ControlText(id), v)) {
      // The variable keeps its old value when the text cannot be read.
      Fail(id, NumberMessage(id, "Please enter an integer.", false));
      return;
    }
    value = v;
  } else {
    dialog_.SetControlText(id, QString::number(value));
  }
}

void DataExchange::Int(int id, int& value, int min, int max) {
  // The bounds are set before the value is read, so that a message about unreadable text can
  // already name the range.
  if (Active() && !audit_ && dialog_.Control(id)) dialog_.SetFieldBounds(id, {double(min), double(max), true});
  Int(id, value);
  // Int has already stored the number, so after a range failure the variable holds the refused
  // value although UpdateData returns false. If the text was unreadable, Fail ignores this second
  // failure.
  MinMax(value, min, max);
  // Shown: marked at once when the value is outside its range.
  if (Active() && !audit_ && !save_ && dialog_.Control(id))
    dialog_.MarkField(id, value < min || value > max ? RangeText(min, max, true) : std::string());
}

void DataExchange::Real(int id, double& value) {
  if (!Active() || !Has(id)) return;
  lastId_ = id;
  if (save_) {
    double v = 0;
    if (!ParseReal(dialog_.ControlText(id), v)) {
      Fail(id, NumberMessage(id, "Please enter a number.", false));
      return;
    }
    value = v;
  } else {
    dialog_.SetControlText(id, FormatReal(value));
  }
}

void DataExchange::Real(int id, double& value, double min, double max) {
  if (Active() && !audit_ && dialog_.Control(id)) dialog_.SetFieldBounds(id, {min, max, false});
  Real(id, value);
  MinMax(value, min, max);
  // When showing, a value outside the range is written to the field and marked, not refused: 12
  // with a range of 0.5 to 10 appears tinted at once.
  if (Active() && !audit_ && !save_ && dialog_.Control(id))
    dialog_.MarkField(id, value < min || value > max ? RangeText(min, max, false) : std::string());
}

// Refers to the control exchanged last, so it must follow directly after that exchange. Both ends
// are allowed, and nothing is checked when showing.
void DataExchange::MinMax(int value, int min, int max) {
  if (!Active() || !save_) return;
  if (value < min || value > max) Fail(lastId_, NumberMessage(lastId_, RangeText(min, max, true), true));
}

void DataExchange::MinMax(double value, double min, double max) {
  if (!Active() || !save_) return;
  if (value < min || value > max) Fail(lastId_, NumberMessage(lastId_, RangeText(min, max, false), true));
}

// Uses the states 0, 1 and 2 of IsChecked. A variable with another value shows as unchecked.
void DataExchange::Check(int id, int& state) {
  if (!Active() || !Has(id)) return;
  lastId_ = id;
  if (save_) state = dialog_.IsChecked(id);
  else dialog_.CheckButton(id, state < 0 || state > 2 ? 0 : state);
}

// The variable holds the position within the group, not an id: in a group 10, 11, 13 an index of 2
// means 13. firstId must be the group's first button, or the positions shift.
void DataExchange::Radio(int firstId, int& index) {
  if (!Active() || !Has(firstId)) return;
  lastId_ = firstId;
  std::vector<int> ids = dialog_.RadioGroupIds(firstId);
  if (save_) {
    // Stays -1 when no button is checked.
    index = -1;
    for (size_t i = 0; i < ids.size(); ++i)
      if (dialog_.IsChecked(ids[i])) {
        index = static_cast<int>(i);
        break;
      }
  } else {
    // The others are cleared first, so an index of -1 or one beyond the group leaves no button
    // checked.
    for (size_t i = 0; i < ids.size(); ++i)
      if (static_cast<int>(i) != index) dialog_.CheckButton(ids[i], 0);
    if (index >= 0 && index < static_cast<int>(ids.size())) dialog_.CheckButton(ids[index], 1);
  }
}

void DataExchange::ComboIndex(int id, int& index) {
  if (!Active() || !Has(id)) return;
  lastId_ = id;
  auto* d = dialog_.ControlAs<QComboBox>(id);
  if (!d) return;
  if (save_) {
    index = d->currentIndex();
  } else {
    // Keeps listeners to the combo box from taking the program's own setting of the index for a
    // change.
    QSignalBlocker block(d);
    // An index the list does not have selects nothing instead of an entry the variable does not
    // mean.
    d->setCurrentIndex(index >= 0 && index < d->count() ? index : -1);
  }
}

void DataExchange::ComboText(int id, std::string& cp1252) {
  if (!Active() || !Has(id)) return;
  lastId_ = id;
  auto* d = dialog_.Combo(id);
  if (!d) return;
  if (save_) {
    // No selection is saved as an empty string.
    cp1252 = d->currentIndex() >= 0 ? ToCp1252(d->currentText()) : std::string();
  } else {
    d->SetCurSel(d->FindStringExact(FromCp1252(cp1252)));
  }
}

}  // namespace uikit
