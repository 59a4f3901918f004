#include "uikit/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

namespace uikit {

namespace {

const QLatin1String kAreaName("screen-fit");

QScrollArea* AreaOf(const QWidget& window) {
  return window.findChild<QScrollArea*>(kAreaName, Qt::FindDirectChildrenOnly);
}

// Keeps the scroll area filling its window when the window is resized.
class FillWindow : public QObject {
 public:
  explicit FillWindow(QScrollArea* area) : QObject(area), area_(area) {
    area->parentWidget()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == area_->parentWidget())
      area_->setGeometry(area_->parentWidget()->rect());
    return false;
  }

 private:
  QScrollArea* area_;
};

QScrollArea* MakeArea(QWidget& window) {
  auto* area = new QScrollArea(&window);
  area->setObjectName(kAreaName);
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // the controls in it take the focus
  area->setWidgetResizable(false);
  auto* content = new QWidget();
  content->setObjectName(QStringLiteral("content"));
  area->setWidget(content);
  // Within one window the focus chain stays as it was: the Tab order does not change. The
  // control that is to have the focus keeps it.
  QWidget* focused = window.focusWidget();
  for (QWidget* w : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w == area || w->isWindow()) continue;
    const bool shown = !w->isHidden();
    w->setParent(content);  // keeps its place and its stacking among the others
    if (shown) w->show();
  }
  if (focused && window.isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
  new FillWindow(area);
  // The focus moved by Tab, a mnemonic or the program is brought into view.
  QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
    if (now && area->widget()->isAncestorOf(now)) area->ensureWidgetVisible(now, 8, 8);
  });
  area->setGeometry(window.rect());
  area->show();
  return area;
}

}  // namespace

QSize RoomOnScreen(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return QSize();
  const QRect available = screen->availableGeometry();
  QMargins frame = window.windowHandle() && window.isVisible() ? window.windowHandle()->frameMargins() : QMargins();
  if (frame.isNull()) frame = QMargins(8, 40, 8, 8);
  return QSize(available.width() - frame.left() - frame.right(), available.height() - frame.top() - frame.bottom());
}

void KeepOnScreen(QWidget& window) {
  if (!window.isVisible()) return;
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  QRect outer = window.frameGeometry();
  if (outer.right() > available.right()) outer.moveRight(available.right());
  if (outer.bottom() > available.bottom()) outer.moveBottom(available.bottom());
  if (outer.left() < available.left()) outer.moveLeft(available.left());
  if (outer.top() < available.top()) outer.moveTop(available.top());
  if (outer.topLeft() != window.frameGeometry().topLeft()) window.move(outer.topLeft());
}

void FitOnScreen(QWidget& window, const QSize& natural) {
  if (!window.isWindow()) return;
  const QSize room = RoomOnScreen(window);
  const bool fits = !room.isValid() || (natural.width() <= room.width() && natural.height() <= room.height());
  if (fits) {
    UnfitFromScreen(window);
    window.setFixedSize(natural);
    KeepOnScreen(window);
    return;
  }
  QScrollArea* area = AreaOf(window);
  if (!area) area = MakeArea(window);
  area->widget()->setFixedSize(natural);
  // Room for the scroll bar across the way it scrolls, so that it scrolls one way only where
  // the screen allows.
  QSize wanted = natural;
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  if (natural.height() > room.height()) wanted.rwidth() += bar;
  if (natural.width() > room.width()) wanted.rheight() += bar;
  window.setMinimumSize(QSize(1, 1));
  window.setMaximumSize(wanted);
  window.resize(wanted.boundedTo(room));
  area->setGeometry(window.rect());
  KeepOnScreen(window);
}

void UnfitFromScreen(QWidget& window) {
  QScrollArea* area = AreaOf(window);
  if (!area) return;
  const QSize natural = area->widget()->size();
  QWidget* content = area->widget();
  QWidget* focused = window.focusWidget();
  for (QWidget* w : content->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    const bool shown = !w->isHidden();
    w->setParent(&window);
    if (shown) w->show();
  }
  delete area;
  if (focused && window.isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
  window.setFixedSize(natural);
}

bool ScrollsOnScreen(const QWidget& window) { return AreaOf(window) != nullptr; }

}  // namespace uikit
