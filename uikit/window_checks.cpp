#include "uikit/window_checks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/templates.h"

namespace uikit {

namespace {

std::string Who(const QWidget& w) {
  std::string name = w.objectName().toStdString();
  if (name.empty()) name = w.metaObject()->className();
  return name;
}

// The text a button shows (a multi-line button's lines joined), without mnemonic marks.
QString ShownButtonText(const QAbstractButton& b) {
  QString text = b.text();
  text.replace(QChar('\n'), QChar(' '));
  return QString::fromStdString(StripMnemonics(text.toStdString()));
}

bool Shown(const QWidget& w, const QWidget& window) {
  return w.window() == &window && (&w == &window || w.isVisibleTo(&window));
}

bool TakesTabFocus(const QWidget& w, const QWidget& window) {
  return (w.focusPolicy() & Qt::TabFocus) && Shown(w, window) && w.isEnabled() && !w.focusProxy();
}

// The uikit dialog or page a control belongs to, and its place in the template order.
bool TemplatePlace(QWidget* w, const Dialog*& dialog, int& index) {
  dialog = nullptr;
  for (QWidget* p = w->parentWidget(); p && !dialog; p = p->parentWidget()) dialog = qobject_cast<const Dialog*>(p);
  if (!dialog) return false;
  const std::vector<QWidget*> controls = dialog->Controls();
  const auto at = std::find(controls.begin(), controls.end(), w);
  if (at == controls.end()) return false;
  index = static_cast<int>(at - controls.begin());
  return true;
}

// How wide the focus mark is where it runs through the middle of its sides: the fewest pixels of
// the highlight colour that the focused image has and the unfocused one has not, counted inwards
// from each side of the changed area's bounds. 0 when there is no such mark.
int FocusMarkWidth(const QImage& focused, const QImage& unfocused, QRgb highlight) {
  if (focused.size() != unfocused.size()) return 0;
  auto marked = [&](int x, int y) {
    return focused.pixel(x, y) == highlight && unfocused.pixel(x, y) != highlight;
  };
  int left = focused.width(), top = focused.height(), right = -1, bottom = -1;
  for (int y = 0; y < focused.height(); ++y)
    for (int x = 0; x < focused.width(); ++x)
      if (marked(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return 0;
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  auto run = [&](int x, int y, int dx, int dy) {
    int n = 0;
    while (x >= left && x <= right && y >= top && y <= bottom && marked(x, y)) {
      ++n;
      x += dx;
      y += dy;
    }
    return n;
  };
  return std::min({run(cx, top, 0, 1), run(cx, bottom, 0, -1), run(left, cy, 1, 0), run(right, cy, -1, 0)});
}

}  // namespace

std::vector<std::string> AccessibilityProblems(QWidget& window) {
  std::vector<std::string> problems;
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  for (QWidget* w : widgets) {
    if (!Shown(*w, window)) continue;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface) {
      if (w->focusPolicy() & Qt::TabFocus) problems.push_back(Who(*w) + ": no accessible interface");
      continue;
    }
    const QString name = iface->text(QAccessible::Name);
    if (qobject_cast<QRadioButton*>(w) && iface->role() != QAccessible::RadioButton)
      problems.push_back(Who(*w) + ": a radio button with role " + std::to_string(iface->role()));
    if ((w->focusPolicy() & Qt::TabFocus) && name.trimmed().isEmpty())
      problems.push_back(Who(*w) + ": takes the focus but has no name");
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
      const QString shown = ShownButtonText(*b);
      if (name != shown)
        problems.push_back(Who(*w) + ": shows \"" + shown.toStdString() + "\" but is read \"" +
                           name.toStdString() + "\"");
    }
  }
  return problems;
}

std::vector<std::string> KeyboardWalkProblems(QWidget& window, std::vector<std::string>* reached) {
  std::vector<std::string> problems;
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();

  std::vector<QWidget*> expected;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (TakesTabFocus(*w, window)) expected.push_back(w);
  if (expected.empty()) return problems;

  // The first control of the focus chain: where Tab goes from the window itself.
  QWidget* first = window.nextInFocusChain();
  while (first != &window && !TakesTabFocus(*first, window)) first = first->nextInFocusChain();
  if (first == &window) first = expected.front();
  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  if (QApplication::focusWidget() != first) problems.push_back(Who(*first) + ": does not take the focus");

  std::vector<QWidget*> order;
  std::set<QWidget*> seen;
  for (size_t step = 0; step <= 2 * expected.size() + 2; ++step) {
    QWidget* now = QApplication::focusWidget();
    if (!now || !window.isAncestorOf(now)) {
      problems.push_back("the focus left the window after " + std::to_string(order.size()) + " controls");
      break;
    }
    if (seen.count(now)) break;
    seen.insert(now);
    order.push_back(now);
    if (reached) reached->push_back(Who(*now));
    QTest::keyClick(now, Qt::Key_Tab);
    QApplication::processEvents();
  }

  // The focus must show: a frame at least kFocusFrameWidth pixels wide in the highlight colour
  // that goes once the focus moved on.
  for (QWidget* w : order) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage focused = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    w->clearFocus();
    QApplication::processEvents();
    const QImage unfocused = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = w->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const int wanted = static_cast<int>(kFocusFrameWidth * focused.devicePixelRatio());
    const int width = FocusMarkWidth(focused, unfocused, highlight);
    if (focused == unfocused) {
      problems.push_back(Who(*w) + ": the focus is not visible");
    } else if (width < wanted) {
      problems.push_back(Who(*w) + ": the focus mark is " + std::to_string(width) + " pixels of the highlight colour wide, not " +
                         std::to_string(wanted));
    }
  }

  for (QWidget* w : expected)
    if (!seen.count(w)) problems.push_back(Who(*w) + ": never reached with Tab");

  // Within a radio group (one tab stop) the arrow keys reach every shown, enabled button.
  std::set<QButtonGroup*> groups;
  for (QWidget* w : order)
    if (auto* b = qobject_cast<QRadioButton*>(w); b && b->group()) groups.insert(b->group());
  for (QButtonGroup* group : groups) {
    std::set<QAbstractButton*> want;
    for (QAbstractButton* b : group->buttons())
      if (Shown(*b, window) && b->isEnabled()) want.insert(b);
    std::set<QAbstractButton*> got;
    auto* at = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    for (QAbstractButton* b : group->buttons())
      if (b->focusPolicy() & Qt::TabFocus) at = b;
    if (!at || !want.count(at)) continue;
    at->setFocus(Qt::TabFocusReason);
    for (size_t step = 0; step <= want.size(); ++step) {
      got.insert(at);
      QTest::keyClick(at, Qt::Key_Down);
      QApplication::processEvents();
      auto* next = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      if (!next || next == at) break;
      at = next;
    }
    for (QAbstractButton* b : want)
      if (!got.count(b)) problems.push_back(Who(*b) + ": never reached with the arrow keys in its group");
  }

  std::map<const Dialog*, int> lastIndex;
  for (QWidget* w : order) {
    const Dialog* dialog = nullptr;
    int index = 0;
    if (!TemplatePlace(w, dialog, index)) continue;
    auto it = lastIndex.find(dialog);
    if (it != lastIndex.end() && index < it->second)
      problems.push_back(Who(*w) + ": reached after a control that follows it in the template");
    lastIndex[dialog] = index;
  }
  return problems;
}

}  // namespace uikit
