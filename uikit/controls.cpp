#include "uikit/controls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "uikit/control_factory.h"
#include "uikit/dialog.h"
#include "uikit/modal.h"
#include "uikit/text.h"
#include "uikit/units.h"

namespace uikit {

// ---------------------------------------------------------------- the focus mark

void DrawFocusFrame(const QRect& r, const QPalette& palette, QPainter& painter) {
  const int w = std::min(kFocusFrameWidth, std::min(r.width(), r.height()) / 2);
  if (w < 1) return;
  const QColor color = palette.color(QPalette::Active, QPalette::Highlight);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(QRect(r.left(), r.top(), r.width(), w), color);
  painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), color);
  painter.fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), color);
  painter.fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), color);
  painter.restore();
}

// ---------------------------------------------------------------- accessibility

namespace {

// The label relations a screen reader follows: a static text is the label of the controls it
// names (Dialog::ControlsLabelledBy), and a field is labelled by the static text whose text is its
// name. Without them a screen reader reads every label of three words or more, once more, each
// time a page or dialog comes up, as text that belongs to nothing.
using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

const Dialog* OwningDialog(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (const auto* d = qobject_cast<const Dialog*>(p)) return d;
  return nullptr;
}

void AddLabelRelations(const QWidget* w, QAccessible::Relation match, Relations& relations) {
  const Dialog* dialog = OwningDialog(w);
  if (!dialog) return;
  if ((match & QAccessible::Labelled) && qobject_cast<const StaticText*>(w)) {
    for (QWidget* named : dialog->ControlsLabelledBy(*w))
      if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(named))
        relations.append({iface, QAccessible::Labelled});
  }
  if (match & QAccessible::Label) {
    if (QWidget* label = dialog->LabelOf(*w); label && qobject_cast<StaticText*>(label))
      if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label))
        relations.append({iface, QAccessible::Label});
  }
}

// Static texts read as text (their own, without mnemonic marks); pictures as graphics.
class StaticTextAccessible : public QAccessibleWidget {
 public:
  explicit StaticTextAccessible(StaticText* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      return QString::fromStdString(StripMnemonics(static_cast<StaticText*>(widget())->Text().toStdString()));
    }
    return QAccessibleWidget::text(t);
  }
  Relations relations(QAccessible::Relation match = QAccessible::AllRelations) const override {
    Relations r = QAccessibleWidget::relations(match);
    AddLabelRelations(widget(), match, r);
    return r;
  }
};

// Drop-down lists: Qt's own combo box interface on Linux gives the selected item as the name and
// leaves naming to label relations. Here the name is the one the template gives (the label, also
// related as such), the value and the text are the selected item, the popup list is the child and
// the press / show-menu actions open it.
class DropDownListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit DropDownListAccessible(DropDownList* w) : QAccessibleWidget(w, QAccessible::ComboBox) {}
  DropDownList* list() const { return static_cast<DropDownList*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  // The text shown: the chosen item, which a screen reader reads as the list's value (it finds no
  // selection of items to read it from). With the focus the text is highlighted, as selected
  // text is, so that a screen reader says the new item when the arrow keys change it.
  bool Highlighted() const { return widget()->hasFocus() && characterCount() > 0; }
  void selection(int index, int* start, int* end) const override {
    *start = 0;
    *end = index == 0 && Highlighted() ? characterCount() : 0;
  }
  int selectionCount() const override { return Highlighted() ? 1 : 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override { return list()->currentText().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(list()->currentText().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return list()->currentText();
    if (t == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      return list()->currentText();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = list()->view() && list()->view()->isVisible();
    return s;
  }
  Relations relations(QAccessible::Relation match = QAccessible::AllRelations) const override {
    Relations r = QAccessibleWidget::relations(match & ~QAccessible::Relation(QAccessible::Label));
    AddLabelRelations(widget(), match, r);
    return r;
  }
  int childCount() const override { return list()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && list()->view() ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && list()->view() && child->object() == list()->view() ? 0 : -1;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != showMenuAction() && name != pressAction()) return QAccessibleWidget::doAction(name);
    if (list()->view() && list()->view()->isVisible()) list()->hidePopup();
    else list()->showPopup();
  }
};

// Push buttons, check boxes and radio buttons. Qt's own interface takes a checkable button's
// role from its auto-exclusivity (off here: a QButtonGroup makes the radio buttons exclusive) and
// its toggle action flips the state without the click notification the dialog handles. Here the
// role follows the class, the name is the text shown now (a multi-line button's text as set,
// before it was broken into lines), and every action is a click: queued, so that an assistive
// tool's request returns before a window the click opens runs its modal loop.
class ButtonAccessible : public QAccessibleWidget {
 public:
  ButtonAccessible(QAbstractButton* b, QAccessible::Role role) : QAccessibleWidget(b, role) {}
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
  QPushButton* pushButton() const { return qobject_cast<QPushButton*>(widget()); }

  QString ShownText() const {
    const QVariant set = button()->property(detail::kButtonTextProperty);
    QString text = set.isValid() ? set.toString() : button()->text();
    text.replace(QChar('\n'), QChar(' '));
    return text;
  }

  QAccessible::Role role() const override {
    if (QPushButton* p = pushButton()) {
      if (p->menu()) return QAccessible::ButtonMenu;
      if (p->isCheckable()) return QAccessible::CheckBox;
    }
    return QAccessibleWidget::role();
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
        return QString::fromStdString(StripMnemonics(ShownText().toStdString()));
      case QAccessible::Accelerator: {
        const QKeySequence key = QKeySequence::mnemonic(ShownText());
        return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
      }
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    QAbstractButton* b = button();
    if (b->isCheckable()) {
      s.checkable = true;
      s.checked = b->isChecked();
      if (auto* c = qobject_cast<QCheckBox*>(b); c && c->checkState() == Qt::PartiallyChecked) {
        s.checked = false;
        s.checkStateMixed = true;
      }
    }
    if (b->isDown()) s.pressed = true;
    if (QPushButton* p = pushButton()) {
      if (p->isDefault()) s.defaultButton = true;
      if (p->menu()) s.hasPopup = true;
    }
    return s;
  }
  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) {
      if (role() == QAccessible::ButtonMenu) names << showMenuAction();
      else if (button()->isCheckable()) names << toggleAction() << pressAction();
      else names << pressAction();
    }
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    if (name != pressAction() && name != toggleAction() && name != showMenuAction())
      return QAccessibleWidget::doAction(name);
    if (!widget()->isEnabled()) return;
    if (QPushButton* p = pushButton(); p && p->menu()) {
      QMetaObject::invokeMethod(p, "showMenu", Qt::QueuedConnection);
      return;
    }
    QPointer<QAbstractButton> b = button();
    QMetaObject::invokeMethod(
        b, [b] { if (b && b->isEnabled()) b->click(); }, Qt::QueuedConnection);
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    const QString key = text(QAccessible::Accelerator);
    if ((name == pressAction() || name == toggleAction()) && !key.isEmpty()) return {key};
    return QAccessibleWidget::keyBindingsForAction(name);
  }
};

// Single-line edits. Qt's own interface gives screen readers text attribute runs of no length, so
// that a screen reader that reads a field by its runs drops the last character of the value (and
// all of a one-character value: Copies "1", Input "0"). Here the one run is the whole text; the
// rest is what Qt's interface offers: the text (none for a password), selection and caret, edits,
// and the label relations.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* w, QAccessible::Role role = QAccessible::EditableText)
      : QAccessibleWidget(w, role) {
    addControllingSignal(QStringLiteral("textChanged(QString)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
  }
  QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
  bool Shown() const { return edit()->echoMode() == QLineEdit::Normal; }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      if (Shown()) return edit()->text();
      if (edit()->echoMode() != QLineEdit::NoEcho) return QString(edit()->text().size(), QChar('*'));
      return QString();
    }
    QString s = QAccessibleWidget::text(t);
    if (s.isEmpty() && t == QAccessible::Description) s = edit()->placeholderText();
    return s;
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    if (!edit()->isEnabled() || edit()->isReadOnly()) return;
    edit()->setText(text);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !edit()->isReadOnly();
    s.readOnly = edit()->isReadOnly();
    s.selectableText = true;
    if (!Shown()) s.passwordEdit = true;
    return s;
  }
  Relations relations(QAccessible::Relation match = QAccessible::AllRelations) const override {
    Relations r = QAccessibleWidget::relations(match & ~QAccessible::Relation(QAccessible::Label));
    AddLabelRelations(widget(), match, r);
    return r;
  }

  // Text
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !edit()->hasSelectedText()) return;
    *start = edit()->selectionStart();
    *end = edit()->selectionEnd();
  }
  int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { edit()->deselect(); }
  void setSelection(int, int start, int end) override { edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return edit()->cursorPosition(); }
  void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    if (!Shown() || start > end) return QString();
    return edit()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(edit()->text().size()); }
  // The character's box on the screen, for a text that is not scrolled within the field.
  QRect characterRect(int offset) const override {
    const QString t = edit()->displayText();
    if (offset < 0 || offset >= t.size()) return QRect();
    QStyleOptionFrame option;
    option.initFrom(edit());
    QRect contents = edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit());
    contents = contents.marginsRemoved(edit()->textMargins());
    const QFontMetrics fm(edit()->font());
    constexpr int kMargin = 2;  // between the contents and the text, as the field draws it
    const int x = contents.left() + kMargin + fm.horizontalAdvance(t.left(offset));
    const int y = contents.top() + (contents.height() - fm.height()) / 2;
    const QRect r(x, y, fm.horizontalAdvance(t.at(offset)), fm.height());
    return QRect(edit()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    edit()->setCursorPosition(end);
    edit()->setCursorPosition(start);
  }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  // Editable text: what a tool writes is an edit of the field.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    if (!edit()->isEnabled() || edit()->isReadOnly()) return;
    QString now = edit()->text();
    now.replace(start, end - start, text);
    edit()->setText(now);
  }
};

// A number field with arrows as a spin box: its text (read and edited as a line edit's), its
// number as value, its range, and increase / decrease actions that step the arrows, as the Up and
// Down keys do. A value an assistive tool sets is typed into the field, as the user would.
class SpinFieldAccessible : public LineEditAccessible, public QAccessibleValueInterface {
 public:
  explicit SpinFieldAccessible(SpinField* w) : LineEditAccessible(w, QAccessible::SpinBox) {}
  SpinField* field() const { return static_cast<SpinField*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return LineEditAccessible::interface_cast(t);
  }
  QStringList actionNames() const override {
    QStringList names = LineEditAccessible::actionNames();
    if (field()->Arrows() && field()->isEnabled()) names << increaseAction() << decreaseAction();
    return names;
  }
  void doAction(const QString& name) override {
    UpDown* arrows = field()->Arrows();
    if (arrows && name == increaseAction()) arrows->Step(-1);
    else if (arrows && name == decreaseAction()) arrows->Step(1);
    else LineEditAccessible::doAction(name);
  }

  // Value
  QVariant currentValue() const override {
    bool ok = false;
    const double v = field()->text().trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
  }
  void setCurrentValue(const QVariant& value) override {
    if (!field()->isEnabled() || field()->isReadOnly()) return;
    field()->setText(FormatReal(value.toDouble()));
  }
  // A field without bounds has the whole range of numbers: an empty range would say 0 to 0 to a
  // screen reader (the AT-SPI bridge reads a missing bound as 0), with the value outside it.
  QVariant maximumValue() const override {
    return std::isnan(field()->Maximum) ? std::numeric_limits<double>::max() : field()->Maximum;
  }
  QVariant minimumValue() const override {
    return std::isnan(field()->Minimum) ? std::numeric_limits<double>::lowest() : field()->Minimum;
  }
  QVariant minimumStepSize() const override { return QVariant(); }
};

QAccessibleInterface* ControlAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("uikit::SpinField"))
    return new SpinFieldAccessible(static_cast<SpinField*>(object));
  if (className == QLatin1String("QLineEdit"))
    return new LineEditAccessible(static_cast<QLineEdit*>(object));
  if (className == QLatin1String("QPushButton"))
    return new ButtonAccessible(static_cast<QAbstractButton*>(object), QAccessible::PushButton);
  if (className == QLatin1String("QCheckBox"))
    return new ButtonAccessible(static_cast<QAbstractButton*>(object), QAccessible::CheckBox);
  if (className == QLatin1String("QRadioButton"))
    return new ButtonAccessible(static_cast<QAbstractButton*>(object), QAccessible::RadioButton);
  if (className == QLatin1String("uikit::StaticText"))
    return new StaticTextAccessible(static_cast<StaticText*>(object));
  if (className == QLatin1String("uikit::DropDownList"))
    return new DropDownListAccessible(static_cast<DropDownList*>(object));
  if (className == QLatin1String("uikit::PictureBox"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
  // The stack of a sheet's pages (and any other): a plain container. Qt's "layered pane" is said
  // before the page each time a page comes up, as if it were a control of its own.
  if (className == QLatin1String("QStackedWidget"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // installFactory returns nothing, so the comma expression supplies the value for the static. Its
  // initialisation runs once, which keeps later calls from adding the factory to Qt's list again.
  static const bool installed = (QAccessible::installFactory(ControlAccessible), true);
  (void)installed;
}

// ---------------------------------------------------------------- StaticText

StaticText::StaticText(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground, false);
  InstallAccessibility();
}

void StaticText::SetText(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  if (t == text_) return;
  text_ = t;
  update();
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void StaticText::SetAlignment(Qt::Alignment a) {
  align_ = a;
  update();
}

void StaticText::SetWordWrap(bool wrap) {
  wrap_ = wrap;
  update();
}

void StaticText::SetBorder(bool border) {
  border_ = border;
  update();
}

int StaticText::DrawFlags() const {
  int flags = static_cast<int>(align_) | Qt::TextExpandTabs | Qt::TextShowMnemonic;
  if (wrap_) flags |= Qt::TextWordWrap;
  return flags;
}

QSize StaticText::sizeHint() const {
  // Text with tabs is measured by the code that paints it, in a rectangle so wide that ordinary
  // text does not wrap. Other text is measured with wrapping switched off, so the hint is the
  // unwrapped size in both cases.
  if (text_.contains(QChar('\t'))) return Layout(nullptr, QRect(0, 0, 100000, 100000));
  QFontMetrics fm(font());
  return fm.size(DrawFlags() & ~Qt::TextWordWrap, text_);
}

void StaticText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  if (border_) {
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.frameShape = QFrame::Box;
    opt.lineWidth = 1;
    opt.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
    // Keeps the text off the one-pixel frame. The clip further down still uses the whole control,
    // so only the layout rectangle shrinks.
    r.adjust(2, 1, -2, -1);
  }
  p.setFont(font());
  QPalette::ColorRole role = QPalette::WindowText;
  // The Active colour group is used for an enabled control even in an inactive window, so the text
  // does not change colour when the window loses activation.
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, role));
  // The text is clipped at the control's rectangle.
  p.setClipRect(rect());
  if (text_.contains(QChar('\t'))) Layout(&p, r);
  else p.drawText(r, DrawFlags(), text_);
}

// Measuring and painting share this one pass, with painter null for measuring, so the two cannot
// drift apart. Lines without tabs go to Qt whole and keep the control's alignment and wrapping;
// lines with tabs are placed token by token from the left edge, whatever the alignment. The height
// returned is the sum of the lines, including those made by wrapping.
QSize StaticText::Layout(QPainter* painter, const QRect& r) const {
  // Tabs go to fixed stops every kTabStopDu dialog units, at least a space's width past the
  // text before them, so that columns of label and value line up whatever the label's width.
  const QFontMetrics fm(font());
  // At least 1, because the stop is a divisor below.
  const int stop = std::max(1, DuToPxX(kTabStopDu));
  const int flags = DrawFlags() & ~Qt::TextExpandTabs;
  int y = r.top();
  int width = 0;
  for (const QString& line : text_.split(QChar('\n'))) {
    if (!line.contains(QChar('\t'))) {
      // An empty line is measured as a single space so that it still takes up a line's height; it
      // is not drawn.
      const QRect need = fm.boundingRect(QRect(r.left(), y, r.width(), 100000), flags, line.isEmpty() ? QStringLiteral(" ") : line);
      // The rectangle is exactly as high as the measured text, so a vertical alignment flag cannot
      // shift the line away from y.
      if (painter && !line.isEmpty()) painter->drawText(QRect(r.left(), y, r.width(), need.height()), flags, line);
      width = std::max(width, need.width());
      y += need.height();
      continue;
    }
    // Words, runs of blanks and tabs, placed one after the other; a word that does not fit
    // starts a new line when the text wraps.
    int x = 0;
    int i = 0;
    while (i < line.size()) {
      if (line[i] == QChar('\t')) {
        // Integer division finds the next stop. With stops every 48 pixels and a space of 4, x =
        // 40 gives 44 / 48 = 0 and so 48, while x = 45 gives 49 / 48 = 1 and so 96, since stop 48
        // would be too close.
        x = ((x + fm.horizontalAdvance(QChar(' '))) / stop + 1) * stop;
        ++i;
        continue;
      }
      // A token is a run of blanks or a run of non-blanks and ends at a tab, so i advances by at
      // least one character on each pass.
      const bool blank = line[i] == QChar(' ');
      int j = i;
      while (j < line.size() && line[j] != QChar('\t') && (line[j] == QChar(' ')) == blank) ++j;
      const QString token = line.mid(i, j - i);
      i = j;
      if (blank) {
        // Blanks at the start of a line, including a line begun by wrapping, take no space, so the
        // words after them start at the left edge.
        if (x > 0) x += fm.horizontalAdvance(token);
        continue;
      }
      // "&&" is drawn as one "&", so it is measured as one; otherwise the words after it would
      // start too far right.
      const int w = fm.horizontalAdvance(QString(token).replace(QStringLiteral("&&"), QStringLiteral("&")));
      // The test x > 0 keeps a word wider than the control on its present line when it comes first
      // there; without it such a word would leave an empty line above itself.
      if (wrap_ && x > 0 && x + w > r.width()) {
        width = std::max(width, x);
        x = 0;
        y += fm.height();
      }
      if (painter) painter->drawText(QRect(r.left() + x, y, w + 1, fm.height()),
                                     Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, token);
      x += w;
    }
    width = std::max(width, x);
    y += fm.height();
  }
  return QSize(width, y - r.top());
}

void StaticText::mouseReleaseEvent(QMouseEvent* e) {
  // The click counts on release and only inside the control, so sliding off before letting go
  // cancels it. The base handler still runs on this object after the signal, so a connected slot
  // must use deleteLater rather than delete the control.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
  QWidget::mouseReleaseEvent(e);
}

void StaticText::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit doubleClicked();
  QWidget::mouseDoubleClickEvent(e);
}

// ---------------------------------------------------------------- GroupFrame

GroupFrame::GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm(font());
  const QString title = this->title();
  // The frame's top edge sits at half the title's height: with a font 16 pixels high it is drawn
  // at y = 8. Without a title it starts at 0.
  const int top = title.isEmpty() ? 0 : fm.height() / 2;
  const QColor dark = palette().color(QPalette::Mid);
  const QColor light = palette().color(QPalette::Light);
  // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
  // hence the -1. For an untitled 100 x 50 box the light rectangle then spans 1 to 99 by 1 to 49
  // and the dark one 0 to 98 by 0 to 48.
  QRect r = rect().adjusted(0, top, -1, -1);
  // Etched: a dark rectangle with a light one one pixel to the right and below.
  p.setPen(light);
  p.drawRect(r.adjusted(1, 1, 0, 0));
  p.setPen(dark);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (!title.isEmpty()) {
    const int x = DuToPxX(4) + 1;
    QRect tr = fm.boundingRect(QRect(x, 0, width() - x - 2, fm.height()),
                               Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, title);
    tr.adjust(-2, 0, 2, 0);
    // Blanks out the frame line behind the title, with two extra pixels on each side. It has to
    // come after the frame is drawn and before the text.
    p.fillRect(tr, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(QRect(x, 0, width() - x - 2, fm.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, title);
  }
}

// ---------------------------------------------------------------- RadioGroupBox

RadioGroupBox::RadioGroupBox(const QString& name, QWidget* parent) : QGroupBox(parent) {
  setObjectName(QStringLiteral("radio group"));
  setAccessibleName(name);
  setFocusPolicy(Qt::NoFocus);
  setFlat(true);
}

// ---------------------------------------------------------------- PictureBox

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

// The widget takes the logical size: an image of 200 x 100 pixels with a device pixel ratio of 2
// gives a control of 100 x 50. A null image clears the picture but leaves the size as it was.
void PictureBox::SetImage(const QImage& image) {
  image_ = image;
  if (!image_.isNull()) {
    QSize logical = image_.size() / image_.devicePixelRatio();
    resize(logical);
  }
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), image_);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
  QWidget::mouseReleaseEvent(e);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit doubleClicked();
  QWidget::mouseDoubleClickEvent(e);
}

// ---------------------------------------------------------------- DropDownList

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  InstallAccessibility();
  setEditable(false);
  setInsertPolicy(QComboBox::NoInsert);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // A screen reader can select an item of the list while it is closed (its items are the
  // list's children): that is choosing it, as a click on the item is.
  connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (view()->isVisible() || !isEnabled()) return;  // the open list chooses on a click or Enter
    const QModelIndexList rows = view()->selectionModel()->selectedIndexes();
    if (rows.isEmpty() || rows.first().row() == currentIndex()) return;
    const int row = rows.first().row();
    setCurrentIndex(row);
    emit activated(row);
  });
  // The text shown changed: a screen reader hears the new text put in (as the text it highlights,
  // see DropDownListAccessible). Only the insertion: the removal of the old text, highlighted as
  // well, would be read as "Selection deleted" first.
  connect(this, &QComboBox::currentTextChanged, this, [this](const QString& now) {
    if (now.isEmpty()) return;
    QAccessibleTextInsertEvent changed(this, 0, now);
    QAccessible::updateAccessibility(&changed);
  });
}

// In a sorted list the scan stops at the first item greater than the new text, so equal texts keep
// their order of arrival: "b" added to "A", "B", "c" gets index 2. This relies on the items
// already being in order; switching sorting on does not rearrange what is there.
int DropDownList::AddString(const QString& text) {
  int selected = currentIndex();
  int index = count();
  if (sorted_) {
    index = 0;
    while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0)
      ++index;
  }
  {
    // Signals are blocked because the insertion and the correction after it may change the current
    // index, which listeners would take for a change of selection.
    QSignalBlocker block(this);
    insertItem(index, text);
    // QComboBox selects the first item added to an empty list; a new list here has no selection.
    if (selected < 0) {
      setCurrentIndex(-1);
    } else if (index <= selected) {
      // An insertion at or before the selected item moves that item down by one: with item 1
      // selected, a new item at 0 makes the selection 2.
      setCurrentIndex(selected + 1);
    }
  }
  return index;
}

int DropDownList::AddString(const std::string& cp1252) { return AddString(FromCp1252(cp1252)); }

void DropDownList::ResetContent() {
  QSignalBlocker block(this);
  clear();
  setCurrentIndex(-1);
}

void DropDownList::SetCurSel(int index) {
  // Selection set by the program stays silent: currentIndexChanged is blocked here, and Qt emits
  // activated for user actions only.
  QSignalBlocker block(this);
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

// Compares whole texts, not prefixes, and returns the first match when there are duplicates.
int DropDownList::FindStringExact(const QString& text, bool caseSensitive) const {
  for (int i = 0; i < count(); ++i)
    if (QString::compare(itemText(i), text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// ---------------------------------------------------------------- ListView

ListView::ListView(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(0);
  setRowCount(0);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Lets a column be as narrow as its given width, down to 0, instead of being held at the style's
  // minimum.
  horizontalHeader()->setMinimumSectionSize(0);
  setSortingEnabled(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Tab moves on to the next control of the dialog instead of walking through the cells.
  setTabKeyNavigation(false);
  // Row height is fixed from the font at construction, for example 20 pixels for a font height of
  // 16. A font set later does not change it here.
  int rowHeight = QFontMetrics(font()).height() + 4;
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void ListView::paintEvent(QPaintEvent* e) {
  QTableWidget::paintEvent(e);
  // With the focus and no current row to show it on, the list shows it around its rows.
  if (hasFocus() && !currentIndex().isValid()) {
    QPainter p(viewport());
    DrawFocusFrame(viewport()->rect(), palette(), p);
  }
}

void ListView::focusInEvent(QFocusEvent* e) {
  QTableWidget::focusInEvent(e);
  // Entered from the keyboard with nothing selected: the current row (the first one when there
  // is none) is selected, so that what acts on the selection acts on the row that shows the focus.
  if (e->reason() != Qt::MouseFocusReason && rowCount() > 0 && SelectedCount() == 0) SelectCurrentRow();
  viewport()->update();
}

void ListView::SelectCurrentRow() {
  const int row = std::clamp(currentRow(), 0, rowCount() - 1);
  if (rowCount() == 0 || columnCount() == 0) return;
  setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListView::keyPressEvent(QKeyEvent* e) {
  // Enter acts on the current row as a double click does (Edit); without rows it goes on to the
  // window's default button.
  const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                     (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (enter && rowCount() > 0 && currentRow() >= 0) {
    if (SelectedCount() == 0) SelectCurrentRow();
    emit listDoubleClicked();
    e->accept();
    return;
  }
  QTableWidget::keyPressEvent(e);
}

void ListView::focusOutEvent(QFocusEvent* e) {
  QTableWidget::focusOutEvent(e);
  viewport()->update();
}

void ListView::SetGridLines(bool on) { setShowGrid(on); }

void ListView::SetFullRowSelect(bool on) {
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void ListView::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// An index out of range is moved to the nearest end: 9 in a list of two columns inserts at 2, and
// the return value tells where. Cells copy the header's alignment when they are created, so insert
// columns before filling rows.
int ListView::InsertColumn(int index, const QString& title, int widthPx, Qt::Alignment align) {
  index = std::clamp(index, 0, columnCount());
  insertColumn(index);
  auto* header = new QTableWidgetItem(title);
  header->setTextAlignment(align | Qt::AlignVCenter);
  setHorizontalHeaderItem(index, header);
  setColumnWidth(index, widthPx);
  return index;
}

void ListView::FillRowsCp1252(const std::vector<std::vector<std::string>>& rows) {
  const int current = currentRow();
  DeleteAllItems();
  for (const std::vector<std::string>& row : rows) {
    const int r = AppendItem(row.empty() ? QString() : FromCp1252(row[0]));
    for (size_t c = 1; c < row.size(); ++c) SetItemText(r, static_cast<int>(c), row[c]);
  }
  // A list rebuilt while the user works in it keeps the focus on a row (the one it was on, or the
  // last when that went), selected as on entry.
  if (hasFocus() && rowCount() > 0) {
    setCurrentCell(std::clamp(current, 0, rowCount() - 1), 0, QItemSelectionModel::NoUpdate);
    SelectCurrentRow();
  }
}

// Removes rows only; columns and their headers stay for the next fill.
void ListView::DeleteAllItems() {
  clearSelection();
  setRowCount(0);
}

int ListView::InsertItem(int row, const QString& text) {
  row = std::clamp(row, 0, rowCount());
  insertRow(row);
  SetItemText(row, 0, text);
  return row;
}

void ListView::SetItemText(int row, int column, const QString& text) {
  // Positions outside the list are ignored. Column 0 is let through even when there are no columns
  // yet, and the next line then creates it, so a list without columns can be used as a plain list.
  if (row < 0 || row >= rowCount() || column < 0 || column >= std::max(1, columnCount())) return;
  if (columnCount() == 0) insertColumn(0);
  QTableWidgetItem* it = item(row, column);
  if (!it) {
    it = new QTableWidgetItem;
    // Leaving out the editable flag keeps the cell read-only regardless of the list's edit
    // triggers.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QTableWidgetItem* head = horizontalHeaderItem(column);
    if (head) it->setTextAlignment(Qt::Alignment(head->textAlignment()));
    // The table owns the item from here on.
    setItem(row, column, it);
  }
  it->setText(text);
}

void ListView::SetItemText(int row, int column, const std::string& cp1252) {
  SetItemText(row, column, FromCp1252(cp1252));
}

QString ListView::ItemText(int row, int column) const {
  QTableWidgetItem* it = item(row, column);
  // A cell that was never given a text has no item and reads as an empty string.
  return it ? it->text() : QString();
}

std::string ListView::ItemTextCp1252(int row, int column) const {
  return ToCp1252(ItemText(row, column));
}

// A row counts as selected when at least one of its cells is, so the answer holds with and without
// full-row selection. The cells are scanned on each call, and SelectedCount and FirstSelected
// repeat that scan.
std::vector<int> ListView::SelectedRows() const {
  std::vector<int> rows;
  QItemSelectionModel* sel = selectionModel();
  if (!sel) return rows;
  for (int r = 0; r < rowCount(); ++r) {
    bool any = false;
    for (int c = 0; c < std::max(1, columnCount()) && !any; ++c)
      any = sel->isSelected(model()->index(r, c));
    if (any) rows.push_back(r);
  }
  return rows;
}

int ListView::SelectedCount() const { return static_cast<int>(SelectedRows().size()); }

int ListView::FirstSelected() const {
  std::vector<int> rows = SelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// Works on the whole row whatever the selection behaviour, and goes straight to the selection
// model, past the view's selection mode. Select adds to what is selected: choosing row 2 and then
// row 5 leaves both selected, so deselect the old row first where one is wanted.
void ListView::SetSelected(int row, bool selected) {
  if (row < 0 || row >= rowCount() || columnCount() == 0) return;
  QItemSelection s(model()->index(row, 0), model()->index(row, columnCount() - 1));
  selectionModel()->select(s, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableWidget::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton) emit listDoubleClicked();
}

// ---------------------------------------------------------------- UpDown

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  for (QToolButton* b : {up_, down_}) {
    // A click on an arrow must not take the focus; the arrow keys are handled by the UpDown
    // itself, not by its buttons.
    b->setFocusPolicy(Qt::NoFocus);
    // Holding an arrow emits clicked again after 400 ms and then at intervals of 80 ms, and each
    // one becomes a delta of its own.
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(400);
    b->setAutoRepeatInterval(80);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));
  up_->setAccessibleName(QStringLiteral("Up"));
  down_->setAccessibleName(QStringLiteral("Down"));
  connect(up_, &QToolButton::clicked, this, [this] { emit deltaRequested(-1); });
  connect(down_, &QToolButton::clicked, this, [this] { emit deltaRequested(1); });
  setFocusPolicy(Qt::NoFocus);
}

void UpDown::SetArrowKeys(bool on) {
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
  LayOutArrows();
}

void UpDown::keyPressEvent(QKeyEvent* e) {
  // Keys with a modifier go to the base class, which leaves them to the parent. The numeric
  // keypad's arrows are among them, as Qt marks them with KeypadModifier.
  if (focusPolicy() != Qt::NoFocus && e->modifiers() == Qt::NoModifier) {
    if (e->key() == Qt::Key_Up) {
      emit deltaRequested(-1);
      return;
    }
    if (e->key() == Qt::Key_Down) {
      emit deltaRequested(1);
      return;
    }
  }
  QWidget::keyPressEvent(e);
}

void UpDown::resizeEvent(QResizeEvent*) { LayOutArrows(); }

void UpDown::LayOutArrows() {
  // Arrows that take the focus leave a margin in which the focus frame is drawn.
  const int m = focusPolicy() == Qt::NoFocus ? 1 : kFocusFrameWidth;
  const int w = width() - 2 * m;
  const int h = height() - 2 * m;
  const int top = h / 2;
  up_->setGeometry(m, m, w, top);
  down_->setGeometry(m, m + top, w, h - top);
  int arrow = std::max(4, std::min(w - 4, top - 2));
  up_->setIconSize(QSize(arrow, arrow));
  down_->setIconSize(QSize(arrow, arrow));
}

void UpDown::paintEvent(QPaintEvent*) {
  if (!hasFocus()) return;
  QPainter p(this);
  DrawFocusFrame(rect(), palette(), p);
}

void UpDown::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  update();
}

void UpDown::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

// ---------------------------------------------------------------- PopupMenu

PopupMenu::PopupMenu(std::vector<MenuItem> items)
    : items_(std::move(items)), enabled_(items_.size(), true) {}

PopupMenu PopupMenu::Load(int menuId, int popupIndex) {
  return Load(CurrentModule(), menuId, popupIndex);
}

// An item without a popup of its own, such as a plain command, is refused like an index out of
// range. The popup's items are copied, so graying them does not touch the module's template.
PopupMenu PopupMenu::Load(const Module& module, int menuId, int popupIndex) {
  const MenuTemplate* m = module.Menu(menuId);
  if (!m) throw std::runtime_error("menu " + std::to_string(menuId) + " not found");
  if (popupIndex < 0 || popupIndex >= static_cast<int>(m->items.size()) ||
      m->items[popupIndex].popup.empty())
    throw std::runtime_error("menu " + std::to_string(menuId) + " has no popup " +
                             std::to_string(popupIndex));
  return PopupMenu(m->items[popupIndex].popup);
}

// Positions count separators as well; one out of range is ignored here and reads as disabled in
// EnabledAt.
void PopupMenu::EnableByPosition(int position, bool enabled) {
  if (position >= 0 && position < static_cast<int>(enabled_.size())) enabled_[position] = enabled;
}

bool PopupMenu::EnabledAt(int position) const {
  return position >= 0 && position < static_cast<int>(enabled_.size()) && enabled_[position];
}

namespace {
void AddItems(QMenu* menu, const std::vector<MenuItem>& items, const std::vector<bool>* enabled) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    QAction* a = nullptr;
    if (it.separator) {
      a = menu->addSeparator();
    } else if (!it.popup.empty()) {
      QMenu* sub = menu->addMenu(QString::fromStdString(it.text));
      // The enabled flags cover the top level only, so nested items are passed none and stay
      // enabled. Graying the position of a submenu disables its entry as a whole.
      AddItems(sub, it.popup, nullptr);
      a = sub->menuAction();
    } else {
      a = menu->addAction(QString::fromStdString(it.text));
      // The command id travels in the action's data, and the object name repeats it as text so
      // that an action can be found by id.
      a->setData(it.command);
      a->setObjectName(QString::number(it.command));
    }
    if (enabled && i < enabled->size()) a->setEnabled((*enabled)[i]);
  }
}
}  // namespace

QMenu* PopupMenu::MakeQMenu(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  AddItems(menu, items_, &enabled_);
  return menu;
}

// The menu has finished before the command is dispatched. Since 0 means that nothing was chosen, a
// menu item with command 0 would never reach the target.
int PopupMenu::Track(const QPoint& globalPos, Dialog* target) const {
  int command = RunMenu(*this, globalPos);
  if (command != 0 && target) target->Dispatch(Notify::MenuCommand, command);
  return command;
}

// ---------------------------------------------------------------- WaitCursor

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
// Qt keeps override cursors on a stack, so these objects can be nested: the normal cursor returns
// when the outermost one ends. Each setOverrideCursor needs exactly one restore, which is why the
// class cannot be copied.
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace uikit
