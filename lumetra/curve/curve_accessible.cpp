/*
 * Presents the curve editor and its key points to assistive tools as a tree of sliders. Qt asks
 * the factory for the editor's interface, which passes questions about its children on to the
 * editor's CCurveAccessibility; that object makes the key points' sliders on demand and drops them
 * when the curve's shape of children changes. The sliders hold no levels: they read the active
 * curve at each question and write through the editor's own selection and level methods. The
 * editor calls Update after a change, which decides between a focus event and a value event.
 */
#include "lumetra/curve/curve_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include "lumetra/curve/curve_ctrl.h"
#include "lumetra/curve/curve_edit.h"

namespace {

// One level of one key point: a slider 0..255 inside the editor.
class KeyPointAccessible final : public QAccessibleInterface, public QAccessibleValueInterface {
 public:
  KeyPointAccessible(CCurveCtrl* editor, int keyPoint, bool input)
      : editor_(editor), keyPoint_(keyPoint), input_(input) {}

  bool isValid() const override { return Point() != nullptr; }
  // No QObject stands behind a key point, so Qt cannot tie the slider's life to one;
  // CCurveAccessibility registers and deletes it instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return editor_ ? editor_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return editor_ ? QAccessible::queryAccessibleInterface(editor_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    const CCurve* curve = editor_ ? editor_->Active() : nullptr;
    if (!curve || !Point()) return QString();
    if (t == QAccessible::Name) {
      return QStringLiteral("key point %1 of %2, %3")
          .arg(keyPoint_ + 1)
          .arg(curve->KeyPoints.size())
          .arg(input_ ? QStringLiteral("input") : QStringLiteral("output"));
    }
    if (t == QAccessible::Description) {
      QStringList notes;
      if (input_ && KeepsInputLevel(*curve, keyPoint_)) notes << QString::fromUtf8(kKeepsInputLevelNote);
      const std::string falling = FallingNote(*curve);
      if (!falling.empty()) notes << QString::fromStdString(falling);
      return notes.join(QLatin1Char(' '));
    }
    if (t == QAccessible::Value) return QString::number(Level());
    return QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    const CurvePoint* p = Point();
    if (!p) return QRect();
    // Two client pixels per curve unit, moved inside the border: x = 100 lands at kBorder + 200.
    // The 13 x 13 box is centred there.
    const QPoint centre(CCurveCtrl::kBorder + 2 * p->x, CCurveCtrl::kBorder + 2 * p->y);
    return QRect(editor_->mapToGlobal(centre) - QPoint(6, 6), QSize(13, 13));
  }
  QAccessible::Role role() const override { return QAccessible::Slider; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!editor_ || !Point()) {
      s.invalid = true;
      return s;
    }
    s.focusable = true;
    s.selectable = true;
    s.selected = editor_->SelectedIndex() == keyPoint_;
    s.focused = editor_->Accessibility() && editor_->Accessibility()->HasFocus(this);
    s.readOnly = input_ && KeepsInputLevel(*editor_->Active(), keyPoint_);
    s.invisible = !editor_->isVisible();
    s.disabled = !editor_->isEnabled();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast picks the value interface's part of the object; with two base classes its address
    // differs from that of the object as a whole.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
  }

  QVariant currentValue() const override { return Level(); }
  // Sets this level of this key point by the keyboard's rules (it becomes the selected one).
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const int level = value.toInt(&ok);
    const CurvePoint* p = Point();
    if (!ok || !p || editor_->MouseMode != CCurveCtrl::Idle) return;
    // Both levels are copied before the editor is called, because p points into the KeyPoints
    // vector, which edits can reallocate.
    const int input = p->x, output = 255 - p->y;
    // SetSelectedLevels works on the selected key point, so this one is selected first. The level
    // this slider does not stand for is passed back unchanged: for the point (100, 50), setting
    // the output to 210 passes 100 and 210.
    editor_->SelectKeyPoint(keyPoint_);
    editor_->SetSelectedLevels(input_ ? level : input, input_ ? output : level);
  }
  QVariant maximumValue() const override { return 255; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  // Looked up anew at each call, since the slider stores only an index. Null when the editor is
  // gone, no curve is active or the index is past the last key point.
  const CurvePoint* Point() const {
    const CCurve* curve = editor_ ? editor_->Active() : nullptr;
    if (!curve || keyPoint_ < 0 || keyPoint_ >= static_cast<int>(curve->KeyPoints.size())) return nullptr;
    return &curve->KeyPoints[static_cast<size_t>(keyPoint_)];
  }
  // y counts downwards, so y = 50 is output 205. Without a key point the level is 0.
  int Level() const {
    const CurvePoint* p = Point();
    return !p ? 0 : input_ ? p->x : 255 - p->y;
  }

  QPointer<CCurveCtrl> editor_;
  int keyPoint_;
  bool input_;
};

// The editor: a slider whose value is the selected key point's output level, with the key
// points' sliders as its children.
class EditorAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit EditorAccessible(CCurveCtrl* editor) : QAccessibleWidget(editor, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  int childCount() const override { return Children() ? Children()->ChildCount() : 0; }
  QAccessibleInterface* child(int index) const override { return Children() ? Children()->Child(index) : nullptr; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return Children() ? Children()->IndexOfChild(child) : -1;
  }
  // Only a focused editor offers a key point's slider; otherwise the widget's usual answer stands.
  QAccessibleInterface* focusChild() const override {
    QAccessibleInterface* child = Children() && Editor()->hasFocus() ? Children()->FocusChild() : nullptr;
    return child ? child : QAccessibleWidget::focusChild();
  }

  QVariant currentValue() const override { return Editor()->SelectedOutput(); }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    const int output = value.toInt(&ok);
    const CCurve* curve = Editor()->Active();
    const int k = Editor()->SelectedIndex();
    // Without a selected key point, or in the middle of a mouse action, the request is dropped.
    // The input level is passed unchanged.
    if (ok && curve != nullptr && k >= 0 && Editor()->MouseMode == CCurveCtrl::Idle)
      Editor()->SetSelectedLevels(curve->KeyPoints[static_cast<size_t>(k)].x, output);
  }
  QVariant maximumValue() const override { return 255; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

 private:
  CCurveCtrl* Editor() const { return static_cast<CCurveCtrl*>(widget()); }
  CCurveAccessibility* Children() const { return Editor()->Accessibility(); }
};

// The class name is tested before the cast, which EditorAccessible relies on when it turns its
// widget back into a CCurveCtrl. Null leaves other objects to Qt's other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("CCurveCtrl") && object != nullptr && object->isWidgetType())
    return new EditorAccessible(static_cast<CCurveCtrl*>(object));
  return nullptr;
}

}  // namespace

CCurveAccessibility::CCurveAccessibility(CCurveCtrl& editor) : editor_(editor) {}

CCurveAccessibility::~CCurveAccessibility() { Forget(); }

void CCurveAccessibility::InstallFactory() {
  // A static local is initialised on the first call only, so further editors do not install the
  // factory again.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

// The sliders stay valid as long as this triple stays equal. Dragging a key point keeps them
// unless the curve begins or stops falling.
CCurveAccessibility::Made CCurveAccessibility::Now() const {
  const CCurve* curve = editor_.Active();
  if (!curve) return Made{};
  return Made{editor_.ActiveCurve, curve->KeyPoints.size(), !FallingRanges(*curve).empty()};
}

void CCurveAccessibility::Forget() {
  for (QAccessible::Id id : ids_) {
    if (id == 0) continue;
    if (QAccessible::isActive()) {
      // The event has to go out while the interface still exists; deleting it comes after.
      QAccessibleEvent gone(QAccessible::accessibleInterface(id), QAccessible::ObjectDestroyed);
      QAccessible::updateAccessibility(&gone);
    }
    QAccessible::deleteAccessibleInterface(id);
  }
  ids_.clear();
  // No slider counts as told any more, so the next Update with the focus reports a focus move even
  // if Qt hands out an old id again.
  told_ = 0;
}

int CCurveAccessibility::ChildCount() const {
  const Made now = Now();
  return static_cast<int>(2 * now.count);
}

// Makes a slider when it is first asked for. A changed curve drops the whole old set first, so
// pointers from earlier calls may be dead after this one.
QAccessibleInterface* CCurveAccessibility::Child(int index) {
  const Made now = Now();
  if (!(now == made_)) {
    Forget();
    made_ = now;
  }
  if (index < 0 || index >= static_cast<int>(2 * now.count)) return nullptr;
  ids_.resize(2 * now.count, 0);
  QAccessible::Id& id = ids_[static_cast<size_t>(index)];
  // Even indices are inputs, odd ones outputs: index 5 is the output of key point 2, counted from
  // 0. Qt holds the registered interface until Forget deletes it by its id.
  if (id == 0) id = QAccessible::registerAccessibleInterface(new KeyPointAccessible(&editor_, index / 2, index % 2 == 0));
  return QAccessible::accessibleInterface(id);
}

int CCurveAccessibility::IndexOfChild(const QAccessibleInterface* child) const {
  // Sliders made for an earlier state of the curve have no index now; this only looks and does not
  // remake them.
  if (!(Now() == made_)) return -1;
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] != 0 && QAccessible::accessibleInterface(ids_[i]) == child) return static_cast<int>(i);
  return -1;
}

QAccessibleInterface* CCurveAccessibility::FocusChild() {
  const int k = editor_.SelectedIndex();
  // With key point 1 selected, the input is child 2 and the output child 3.
  return k < 0 ? nullptr : Child(2 * k + (inputFocused_ ? 0 : 1));
}

bool CCurveAccessibility::HasFocus(const QAccessibleInterface* child) const {
  const int k = editor_.SelectedIndex();
  // Compares indices rather than calling FocusChild, which could delete the very slider whose
  // state() is asking.
  return editor_.hasFocus() && k >= 0 && IndexOfChild(child) == 2 * k + (inputFocused_ ? 0 : 1);
}

void CCurveAccessibility::Update(bool inputMoved) {
  if (!editor_.hasFocus()) {
    // Forgotten while the focus is elsewhere, so that its return is told as a move even to the
    // same slider.
    told_ = 0;
    return;
  }
  // Set before FocusChild, which picks the input or the output slider by it.
  inputFocused_ = inputMoved;
  QAccessibleInterface* child = FocusChild();  // made anew when the curve changed so
  if (!child) {
    told_ = 0;
    return;
  }
  const QAccessible::Id id = QAccessible::uniqueId(child);
  const int value = child->valueInterface()->currentValue().toInt();
  // Remade sliders also count as moved, because FocusChild has cleared told_ through Forget.
  const bool moved = id != told_;
  const bool changed = value != valueTold_;
  told_ = id;
  valueTold_ = value;
  if (!QAccessible::isActive()) return;
  // One event at most: a move sends the focus alone, even when the level differs too. A step from
  // 205 to 206 on the same slider sends the value.
  if (moved) {
    QAccessibleEvent focus(child, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  } else if (changed) {
    QAccessibleValueChangeEvent event(child, value);
    QAccessible::updateAccessibility(&event);
  }
}
