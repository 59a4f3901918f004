#include "uikit/window_checks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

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

// The controls the Tab key reaches from the focused one until the focus comes back (at most
// 2 * expected + 3 presses), in the order they had the focus.
std::vector<QWidget*> WalkWithTab(QWidget& window, size_t expected, std::vector<std::string>& problems) {
  std::vector<QWidget*> order;
  std::set<QWidget*> seen;
  for (size_t step = 0; step <= 2 * expected + 2; ++step) {
    QWidget* now = QApplication::focusWidget();
    if (!now || !window.isAncestorOf(now)) {
      problems.push_back("the focus left the window after " + std::to_string(order.size()) + " controls");
      break;
    }
    if (seen.count(now)) break;
    seen.insert(now);
    order.push_back(now);
    QTest::keyClick(now, Qt::Key_Tab);
    QApplication::processEvents();
  }
  return order;
}

// Makes the window active and puts the focus on the first control of its focus chain; returns
// the controls Tab should reach (shown, enabled, taking the focus by Tab).
std::vector<QWidget*> StartWalk(QWidget& window, std::vector<std::string>& problems) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  QApplication::processEvents();
  std::vector<QWidget*> expected;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (TakesTabFocus(*w, window)) expected.push_back(w);
  if (expected.empty()) return expected;
  // The first control of the focus chain: where Tab goes from the window itself.
  QWidget* first = window.nextInFocusChain();
  while (first != &window && !TakesTabFocus(*first, window)) first = first->nextInFocusChain();
  if (first == &window) first = expected.front();
  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  if (QApplication::focusWidget() != first) problems.push_back(Who(*first) + ": does not take the focus");
  return expected;
}

// The reading order of two controls of one block: rows from top to bottom, and within a row (what
// overlaps vertically) from left to right. True when `a` is read before `b`.
bool ReadBefore(const QRect& a, const QRect& b, int tolerance) {
  const bool above = a.bottom() <= b.top() + tolerance;
  const bool below = b.bottom() <= a.top() + tolerance;
  if (above || below) return above;
  return a.right() <= b.left() + tolerance;  // the same row
}

// The same for a block read column by column (a form of two columns of fields, filled down the
// first and then down the second): `a` lies in a column left of `b`'s, or above it in the same one.
bool ReadBeforeInColumns(const QRect& a, const QRect& b, int tolerance) {
  const bool left = a.right() <= b.left() + tolerance;
  const bool right = b.right() <= a.left() + tolerance;
  if (left || right) return left;
  return a.bottom() <= b.top() + tolerance;  // the same column
}

// Of two blocks (group boxes, or controls outside them): true when `a` is read before `b` for
// certain, as it lies above `b` in the same column or left of it in the same row. Blocks that
// share neither are read in rows or in columns alike (a page of two columns of group boxes may be
// read down each column).
bool BlockReadBefore(const QRect& a, const QRect& b, int tolerance) {
  const bool sameColumn = a.left() < b.right() - tolerance && b.left() < a.right() - tolerance;
  const bool sameRow = a.top() < b.bottom() - tolerance && b.top() < a.bottom() - tolerance;
  if (sameColumn && a.bottom() <= b.top() + tolerance) return true;
  if (sameRow && a.right() <= b.left() + tolerance) return true;
  return false;
}

}  // namespace

std::vector<std::string> AccessibilityProblems(QWidget& window) {
  std::vector<std::string> problems;
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.prepend(&window);
  // Controls a keyboard user reaches, by what a screen reader says of them: role, name and
  // description. Two that are read alike cannot be told apart without seeing them.
  std::map<std::tuple<int, QString, QString>, QWidget*> readAs;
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
    // A screen reader counts a radio button's position ("2 of 3") among what its container holds.
    if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->group()) {
      QAccessibleInterface* container = iface->parent();
      bool alone = container != nullptr;
      for (int i = 0; alone && i < container->childCount(); ++i) {
        QAccessibleInterface* sibling = container->child(i);
        auto* b = sibling ? qobject_cast<QAbstractButton*>(sibling->object()) : nullptr;
        alone = b && b->group() == radio->group();
      }
      if (!alone) problems.push_back(Who(*w) + ": its container holds more than the buttons of its group");
    }
    if ((w->focusPolicy() & Qt::TabFocus) && name.trimmed().isEmpty())
      problems.push_back(Who(*w) + ": takes the focus but has no name");
    if ((w->focusPolicy() & Qt::TabFocus) && !name.trimmed().isEmpty()) {
      // A radio button is read with its group's name.
      QAccessibleInterface* container = iface->parent();
      const QString within = container ? container->text(QAccessible::Name).trimmed() : QString();
      const auto key = std::make_tuple(static_cast<int>(iface->role()), within + QChar('\n') + name.trimmed(),
                                       iface->text(QAccessible::Description).trimmed());
      const auto [at, added] = readAs.emplace(key, w);
      if (!added)
        problems.push_back(Who(*w) + ": read the same as " + Who(*at->second) + " (\"" +
                           name.trimmed().toStdString() + "\"), nothing tells them apart");
    }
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
  const std::vector<QWidget*> expected = StartWalk(window, problems);
  if (expected.empty()) return problems;

  std::vector<QWidget*> order = WalkWithTab(window, expected.size(), problems);
  const std::set<QWidget*> seen(order.begin(), order.end());
  if (reached)
    for (QWidget* w : order) reached->push_back(Who(*w));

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

namespace uikit {

std::vector<std::string> ReadingOrderProblems(QWidget& window, const std::vector<int>& skip) {
  std::vector<std::string> problems;
  const std::vector<QWidget*> expected = StartWalk(window, problems);
  if (expected.empty()) return problems;
  const std::vector<QWidget*> order = WalkWithTab(window, expected.size(), problems);
  const int tolerance = 2;  // logical pixels that neighbours may overlap by

  // Per dialog or page: its group boxes (the blocks) and the controls it reached, in order.
  std::map<const Dialog*, std::vector<QWidget*>> reached;
  for (QWidget* w : order) {
    const Dialog* dialog = nullptr;
    int index = 0;
    if (!TemplatePlace(w, dialog, index)) continue;
    if (std::find(skip.begin(), skip.end(), dialog->TemplateId()) != skip.end()) continue;
    reached[dialog].push_back(w);
  }
  for (const auto& [dialog, controls] : reached) {
    std::vector<QRect> blocks;
    for (QWidget* c : dialog->Controls())
      if (qobject_cast<QGroupBox*>(c) && !qobject_cast<RadioGroupBox*>(c) && c->isVisibleTo(dialog))
        blocks.push_back(c->geometry());
    // Places as the group boxes' are, in the dialog's content: a window that scrolls on a small
    // screen holds its controls in a scroll area's "content" (screen_fit.h), whatever is scrolled.
    const QWidget* origin = dialog->findChild<QWidget*>(QStringLiteral("content"));
    if (!origin) origin = dialog;
    auto place = [&](QWidget* w) { return QRect(w->mapTo(origin, QPoint(0, 0)), w->size()); };
    // The outermost group box a control lies in (its centre), else the control itself.
    auto block = [&](const QRect& r) {
      QRect found;
      for (const QRect& b : blocks)
        if (b.contains(r.center()) && (found.isNull() || b.contains(found))) found = b;
      return found.isNull() ? r : found;
    };
    // A group box is read in rows, or in columns when its walk follows columns throughout.
    std::vector<QRect> inColumns;
    for (const QRect& b : blocks) {
      std::vector<QRect> inside;
      for (QWidget* w : controls)
        if (block(place(w)) == b) inside.push_back(place(w));
      auto follows = [&](bool (*readBefore)(const QRect&, const QRect&, int)) {
        for (size_t i = 1; i < inside.size(); ++i)
          if (readBefore(inside[i], inside[i - 1], tolerance)) return false;
        return true;
      };
      if (!follows(ReadBefore) && follows(ReadBeforeInColumns)) inColumns.push_back(b);
    }
    auto readBefore = [&](QWidget* a, QWidget* b) {
      const QRect ra = place(a), rb = place(b), ba = block(ra), bb = block(rb);
      if (ba != bb) return BlockReadBefore(ba, bb, tolerance);
      const bool columns = std::find(inColumns.begin(), inColumns.end(), ba) != inColumns.end();
      return columns ? ReadBeforeInColumns(ra, rb, tolerance) : ReadBefore(ra, rb, tolerance);
    };
    // The walk goes round the window: it is read from the control seen first (the one the fewest
    // are read before), the step back from the last to it being no fault.
    std::vector<QWidget*> walk = controls;
    auto before = [&](QWidget* w) {
      return std::count_if(walk.begin(), walk.end(), [&](QWidget* o) { return o != w && readBefore(o, w); });
    };
    auto first = walk.begin();
    for (auto it = walk.begin(); it != walk.end(); ++it)
      if (before(*it) < before(*first)) first = it;
    std::rotate(walk.begin(), first, walk.end());
    std::vector<QRect> left;  // the blocks the walk has left
    for (size_t i = 1; i < walk.size(); ++i) {
      const QRect from = place(walk[i - 1]), to = place(walk[i]);
      const QRect fromBlock = block(from), toBlock = block(to);
      if (fromBlock != toBlock) left.push_back(fromBlock);
      const bool back = fromBlock != toBlock && std::find(left.begin(), left.end(), toBlock) != left.end();
      const bool wrong = readBefore(walk[i], walk[i - 1]);
      if (back)
        problems.push_back(Who(*walk[i]) + ": reached after " + Who(*walk[i - 1]) +
                           ", back in a group box the walk has left");
      else if (wrong)
        problems.push_back(Who(*walk[i]) + ": reached after " + Who(*walk[i - 1]) +
                           ", which it is read before");
    }
  }
  return problems;
}

}  // namespace uikit
