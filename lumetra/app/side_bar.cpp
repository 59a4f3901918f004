// CSideBar.
#include "lumetra/app/side_bar.h"

#include <QPainter>

#include "lumetra/app/bar_colors.h"

// Fills the bar with one-colour strips laid from the top or the left. Slot and orientation are
// read afresh at each paint, so code that changes them must call update() to show the change.
CSideBar::CSideBar(QWidget* parent) : QWidget(parent) {}

void CSideBar::paintEvent(QPaintEvent*) {
  const QRect client = rect();
  const int strip = lumetra::BarStripSize(Vertical ? client.height() : client.width());
  if (strip == 0) return;  // shorter than 256 pixels: nothing is painted
  QPainter painter(this);
  for (int i = 0; i < lumetra::kBarStripCount; ++i) {
    uint32_t c = 0;
    // A refused colour ends the painting, leaving this strip and the rest untouched.
    if (!lumetra::BarStripColor(CurveIndex, i, Vertical, c)) return;
    const QColor color(lumetra::RedOf(c), lumetra::GreenOf(c), lumetra::BlueOf(c));
    if (Vertical) {
      painter.fillRect(QRect(client.left(), client.top() + i * strip, client.width(), strip), color);
    } else {
      painter.fillRect(QRect(client.left() + i * strip, client.top(), strip, client.height()), color);
    }
  }
}
