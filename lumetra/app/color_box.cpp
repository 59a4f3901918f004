// CColorBox.
#include "lumetra/app/color_box.h"

#include <QPainter>

#include "lumetra/app/bar_colors.h"

CColorBox::CColorBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // erasing the background does nothing
}

void CColorBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Color is read afresh at each paint, so assigning it shows nothing until the widget is
  // repainted.
  painter.fillRect(rect(), QColor(lumetra::RedOf(Color), lumetra::GreenOf(Color), lumetra::BlueOf(Color)));
}
