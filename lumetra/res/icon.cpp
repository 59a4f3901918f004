// Lumetra's program icon: a tone curve with its key points over a dark curve area, with a
// gray ramp along the bottom and a colour ramp along the left edge.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "lumetra/res/templates.h"

namespace lumetra {

QImage IconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);

  // The frame and the curve area.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2b, 0x33, 0x3d));
  p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
  p.setBrush(QColor(0x0c, 0x0f, 0x13));
  p.drawRect(QRectF(7, 3, 22, 22));

  // The grid.
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.6));
  for (double t : {10.5, 18.0, 25.5}) {
    if (t < 25) p.drawLine(QPointF(t, 3), QPointF(t, 25));
    p.drawLine(QPointF(7, 28 - t), QPointF(29, 28 - t));
  }

  // The bars: a gray ramp below (input), a red-to-white ramp on the left (output).
  QLinearGradient gray(QPointF(7, 0), QPointF(29, 0));
  gray.setColorAt(0, Qt::black);
  gray.setColorAt(1, Qt::white);
  p.setPen(Qt::NoPen);
  p.setBrush(gray);
  p.drawRect(QRectF(7, 26.5, 22, 3));
  QLinearGradient red(QPointF(0, 25), QPointF(0, 3));
  red.setColorAt(0, QColor(255, 40, 40));
  red.setColorAt(1, Qt::white);
  p.setBrush(red);
  p.drawRect(QRectF(2.5, 3, 3, 22));

  // The curve: darker shadows, brighter highlights, through three key points.
  QPainterPath curve;
  curve.moveTo(7, 25);
  curve.cubicTo(14, 25, 13, 14, 18, 14);
  curve.cubicTo(23, 14, 22, 3, 29, 3);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(curve);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xc8, 0x3c));
  for (QPointF k : {QPointF(7.5, 24.5), QPointF(18, 14), QPointF(28.5, 3.5)}) p.drawEllipse(k, 2.2, 2.2);
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(IconImage(size)));
  return icon;
}

}  // namespace lumetra
