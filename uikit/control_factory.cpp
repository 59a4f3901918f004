/*
 * Turns a control template into a configured widget and then adjusts that widget in separate
 * steps. MakeStandardControl switches on the template's kind and hands over to one factory, which
 * creates the widget as a child of the given parent. The later steps build on what the factory
 * left: PlaceControl reads the image MakePicture stored and rewraps the label MakeButton set, and
 * ApplyFocusPolicy narrows the policy the widget already has. Nothing is kept here between calls,
 * so the template must be passed again to each step.
 */
#include "uikit/control_factory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "uikit/controls.h"
#include "uikit/units.h"

namespace uikit {
namespace detail {

namespace {

// Check boxes and radio buttons without kAuto report clicks but leave their state to the dialog.
class ManualCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;
 protected:
  // Qt calls this on a click before it emits clicked(), and the base class would advance the state
  // here. With the empty body a click handler still sees the old state and has to set the new one
  // itself.
  void nextCheckState() override {}
};
class ManualRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;
 protected:
  void nextCheckState() override {}
};

QString TextOf(const ControlTemplate& c) { return QString::fromStdString(c.text); }

// Repaints a scroll area's frame when the focus comes or goes: the frame shows the focus.
class FrameShowsFocus : public QObject {
 public:
  using QObject::QObject;
  // The filter runs before the widget handles the focus event. That is early enough because
  // update() only schedules a repaint, which comes after the focus has changed. The cast requires
  // that the filter is installed on widgets only.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
      static_cast<QWidget*>(watched)->update();
    // False lets the event go on to the widget; true would swallow its focus handling.
    return false;
  }
};

// A read-only edit shows the window colour behind its text.
void ShowAsReadOnly(QWidget& edit) {
  QPalette pal = edit.palette();
  // Base is set for all colour groups, from the window colour as it is at this moment.
  pal.setColor(QPalette::Base, pal.color(QPalette::Window));
  edit.setPalette(pal);
}

// `what` completes the sentence: template 900, image 500 and "is empty" give "dialog 900: bitmap
// 500 is empty".
std::string BitmapError(int templateId, int image, const std::string& what) {
  return "dialog " + std::to_string(templateId) + ": bitmap " + std::to_string(image) + " " + what;
}

}  // namespace

// ---------------------------------------------------------------- one factory per kind

StaticText* MakeStatic(const ControlTemplate& c, QWidget* parent) {
  const uint32_t s = c.styles;
  auto* st = new StaticText(parent);
  st->SetText(TextOf(c));
  // kCenter wins when kRight is set as well; with neither flag the text is left-aligned.
  Qt::Alignment a = (s & kCenter)  ? Qt::AlignHCenter
                    : (s & kRight) ? Qt::AlignRight
                                   : Qt::AlignLeft;
  st->SetAlignment(a | Qt::AlignTop);
  st->SetWordWrap(!(s & kNoWrap));
  st->SetBorder(s & kBorder);
  return st;
}

PictureBox* MakePicture(const ControlTemplate& c, QWidget* parent, const Module& module,
                        int templateId) {
  auto* p = new PictureBox(parent);
  // Image 0 means no picture. The box then keeps a null image, and PlaceControl gives it the
  // template's full rectangle.
  if (c.image == 0) return p;
  // When this or the next check throws, the new box is already a child of the parent, which
  // deletes it.
  if (!module.HasBitmap(c.image))
    throw std::runtime_error(
        BitmapError(templateId, c.image, "not found in module '" + module.Name() + "'"));
  QImage img = module.Bitmap(c.image);
  if (img.isNull()) throw std::runtime_error(BitmapError(templateId, c.image, "is empty"));
  // SetImage also resizes the box to the image's logical size, which PlaceControl relies on when
  // it only moves the box.
  p->SetImage(img);
  return p;
}

QPushButton* MakeButton(const ControlTemplate& c, QWidget* parent) {
  InstallAccessibility();
  const QString text = TextOf(c);
  auto* b = new QPushButton(parent);
  // Not auto-default: Qt would otherwise make the first button the default of a dialog that
  // has none, where Enter sends OK. Enter on a focused button still presses it
  // (Dialog::keyPressEvent).
  b->setAutoDefault(false);
  b->setDefault(c.styles & kDefault);
  // ButtonAccessible prefers this property to the visible text, so code that relabels the button
  // must update both, or a screen reader keeps announcing the old label.
  b->setProperty(kButtonTextProperty, text);
  b->setText(text);
  return b;
}

QCheckBox* MakeCheckBox(const ControlTemplate& c, QWidget* parent) {
  InstallAccessibility();
  const QString text = TextOf(c);
  QCheckBox* b =
      (c.styles & kAuto) ? new QCheckBox(text, parent) : new ManualCheckBox(text, parent);
  b->setTristate(c.styles & kTriState);
  return b;
}

QRadioButton* MakeRadio(const ControlTemplate& c, QWidget* parent) {
  InstallAccessibility();
  const QString text = TextOf(c);
  QRadioButton* b =
      (c.styles & kAuto) ? new QRadioButton(text, parent) : new ManualRadioButton(text, parent);
  b->setAutoExclusive(false);  // the dialog's QButtonGroup per template group makes them exclusive
  return b;
}

QGroupBox* MakeGroupBox(const ControlTemplate& c, QWidget* parent) {
  return new GroupFrame(TextOf(c), parent);
}

QLineEdit* MakeLineEdit(const ControlTemplate& c, QWidget* parent, bool beforeArrows) {
  InstallAccessibility();
  const uint32_t s = c.styles;
  QLineEdit* e = beforeArrows ? new SpinField(parent) : new QLineEdit(parent);
  e->setReadOnly(s & kReadOnly);
  // The pattern also matches an empty text, so the field can be cleared. The validator is a child
  // of the edit and goes with it.
  if (s & kDigitsOnly)
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
  if (s & kReadOnly) ShowAsReadOnly(*e);
  e->setTextMargins(0, 0, 0, 0);
  e->setMaxLength(std::numeric_limits<int>::max());  // no length limit (Qt's default is 32767)
  return e;
}

QPlainTextEdit* MakeMultiLineEdit(const ControlTemplate& c, QWidget* parent) {
  const uint32_t s = c.styles;
  auto* e = new QPlainTextEdit(parent);
  e->setReadOnly(s & kReadOnly);
  e->setTabChangesFocus(true);
  // Either horizontal flag turns wrapping off, but only kHScroll shows a bar. With kAutoHScroll
  // alone, long lines scroll with the caret and no bar is visible.
  e->setLineWrapMode((s & (kHScroll | kAutoHScroll)) ? QPlainTextEdit::NoWrap
                                                     : QPlainTextEdit::WidgetWidth);
  e->setHorizontalScrollBarPolicy((s & kHScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy((s & kVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  if (s & kReadOnly) ShowAsReadOnly(*e);
  e->installEventFilter(new FrameShowsFocus(e));
  return e;
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent, bool beforeArrows) {
  // beforeArrows has no effect on a multi-line edit.
  if (c.styles & kMultiLine) return MakeMultiLineEdit(c, parent);
  return MakeLineEdit(c, parent, beforeArrows);
}

DropDownList* MakeDropDown(const ControlTemplate& c, QWidget* parent) {
  auto* d = new DropDownList(parent);
  // Must come before the items are added: AddString picks each item's place as it inserts it. With
  // sorting, "b" then "A" gives "A", "b". The list ends up with no item chosen, since AddString
  // restores the empty selection.
  d->SetSorted(c.styles & kSorted);
  for (const std::string& item : c.items) d->AddString(QString::fromStdString(item));
  return d;
}

ListView* MakeListView(const ControlTemplate& c, QWidget* parent) {
  auto* l = new ListView(parent);
  l->SetMultiSelect(c.styles & kMultiSelect);
  l->SetGridLines(c.styles & kGridLines);
  l->SetFullRowSelect(c.styles & kFullRowSelect);
  return l;
}

UpDown* MakeUpDown(const ControlTemplate& c, QWidget* parent) {
  auto* u = new UpDown(parent);
  // This also sets the focus policy, to strong focus or none, which ApplyFocusPolicy checks later.
  u->SetArrowKeys(c.styles & kArrowKeys);
  return u;
}

QWidget* MakeCustomPlaceholder(const ControlTemplate&, QWidget* parent) {
  return new QWidget(parent);
}

QWidget* MakeStandardControl(const ControlTemplate& c, const FactoryContext& context) {
  QWidget* parent = context.parent;
  switch (c.kind) {
    case Kind::Static: return MakeStatic(c, parent);
    case Kind::Picture: return MakePicture(c, parent, context.module, context.templateId);
    case Kind::Button: return MakeButton(c, parent);
    case Kind::CheckBox: return MakeCheckBox(c, parent);
    case Kind::Radio: return MakeRadio(c, parent);
    case Kind::GroupBox: return MakeGroupBox(c, parent);
    case Kind::Edit: return MakeEdit(c, parent, context.beforeArrows);
    case Kind::DropDown: return MakeDropDown(c, parent);
    case Kind::ListView: return MakeListView(c, parent);
    case Kind::UpDown: return MakeUpDown(c, parent);
    case Kind::Custom: return MakeCustomPlaceholder(c, parent);
  }
  return MakeCustomPlaceholder(c, parent);  // a kind value outside the enumeration
}

// ---------------------------------------------------------------- steps after making

void CheckSize(const ControlTemplate& c, int templateId) {
  // A size of zero passes.
  if (c.w < 0 || c.h < 0)
    throw std::runtime_error("dialog " + std::to_string(templateId) + ": control " +
                             std::to_string(c.id) + " has a negative size");
}

QString WrapButtonText(const QString& text, const QFont& font, int width) {
  QFontMetrics fm(font);
  // Runs of spaces collapse here, and a text of nothing but spaces gives an empty result.
  QStringList words = text.split(QChar(' '), Qt::SkipEmptyParts);
  QString out, line;
  for (const QString& w : words) {
    QString candidate = line.isEmpty() ? w : line + QChar(' ') + w;
    // A word is never split: one wider than `width` gets a line of its own. At 6 pixels a
    // character and a width of 60, "Save all open files" breaks before "open", since "Save all
    // open" needs 78. "open files" needs exactly 60 and stays together.
    if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
      out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + line;
      line = w;
    } else {
      line = candidate;
    }
  }
  if (!line.isEmpty()) out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + line;
  return out;
}

// A 75-pixel button leaves 69 for text. At 6 pixels or less the result is zero or negative, and
// WrapButtonText then puts each word on its own line.
int ButtonTextWidth(int buttonWidth) { return buttonWidth - 6; }

void PlaceControl(QWidget& w, const ControlTemplate& c, const QFont& font) {
  QRect r = DuRect(c.x, c.y, c.w, c.h);
  if (c.kind == Kind::DropDown) {
    // The template's height includes the dropped list; the closed box is one line high.
    auto* d = qobject_cast<QComboBox*>(&w);
    // The closed box takes the larger of 12 dialog units and the size hint, but no more than the
    // template's height. For a template 100 pixels high, 12 units of 20 pixels and a hint of 24,
    // it is 24 high. With a font height of 16 an item takes 20, so (100 - 24) / 20 shows 3 items.
    int closed = std::min(r.height(), std::max(DuToPxY(12), d ? d->sizeHint().height() : 0));
    if (d) {
      int item = QFontMetrics(font).height() + 4;
      d->setMaxVisibleItems(std::max(1, (r.height() - closed) / item));
    }
    // Shortened only now, because the item count above needs the full template height.
    r.setHeight(closed);
  }
  auto* picture = qobject_cast<PictureBox*>(&w);
  if (c.kind == Kind::Picture && picture && !picture->Image().isNull()) {
    w.move(r.topLeft());  // the image's own size
  } else {
    w.setGeometry(r);
  }
  // The cast gives null for a custom widget that is no push button, and its text is left alone.
  // Wrapping starts from the template's text, so the property set by MakeButton stays unbroken.
  auto* button = qobject_cast<QPushButton*>(&w);
  if (button && (c.styles & kMultiLineText))
    button->setText(WrapButtonText(TextOf(c), font, ButtonTextWidth(r.width())));
}

bool IsTabStop(const ControlTemplate& c) {
  // kNoTabStop overrides the kind, even for an up-down with kArrowKeys.
  if (c.styles & kNoTabStop) return false;
  switch (c.kind) {
    case Kind::Button:
    case Kind::CheckBox:
    case Kind::Radio:
    case Kind::Edit:
    case Kind::DropDown:
    case Kind::ListView:
      return true;
    case Kind::UpDown:
      return (c.styles & kArrowKeys) != 0;
    case Kind::Static:
    case Kind::Picture:
    case Kind::GroupBox:
    case Kind::Custom:
      return false;
  }
  return false;
}

void ApplyFocusPolicy(QWidget& w, const ControlTemplate& c) {
  if (c.kind == Kind::Static || c.kind == Kind::Picture || c.kind == Kind::GroupBox) {
    w.setFocusPolicy(Qt::NoFocus);
  } else if (!IsTabStop(c) && c.kind != Kind::Custom && w.focusPolicy() != Qt::NoFocus) {
    // Custom is excluded explicitly because IsTabStop returns false for it, which would otherwise
    // cut its widget's own policy down to clicks. A widget that refuses the focus, such as an
    // up-down without kArrowKeys, is not made clickable into focus either.
    w.setFocusPolicy(Qt::ClickFocus);
  }
}

void NameForScreenReaders(QWidget& w, const DialogTemplate& t, std::size_t index) {
  // Controls named by their own text are read with the text they show now (see controls.cpp);
  // a fixed name would keep the template's text after the dialog relabels them.
  if (AccessibleNameSource(t, index) == static_cast<int>(index)) return;
  const std::string name = AccessibleNameOf(t, index);
  // Without a name set here, DropDownListAccessible falls back to the chosen item as the name.
  if (!name.empty()) w.setAccessibleName(QString::fromStdString(name));
}

void ApplyInitialState(QWidget& w, const ControlTemplate& c) {
  if (c.styles & kDisabled) w.setEnabled(false);
  // An explicit hide() keeps the control hidden when the dialog is shown later. An explicit show()
  // is needed for a control made while its parent is already visible, which Qt does not show by
  // itself.
  if (c.styles & kHidden) w.hide();
  else w.show();
}

}  // namespace detail
}  // namespace uikit
