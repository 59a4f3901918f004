#include "kelvaro/res/bitmaps.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kelvaro {
namespace {

const QColor kInk(0x1f, 0x3a, 0x5f);     // dark blue of the lettering
const QColor kAccent(0x2e, 0x7d, 0xc6);  // lighter blue
const QColor kBody(0xd9, 0xde, 0xe4);    // printer body
const QColor kEdge(0x6b, 0x76, 0x82);    // outlines

QImage Blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A film sheet with a gray wedge of `steps` fields, drawn into rect.
void DrawFilm(QPainter& p, const QRectF& rect, int steps) {
  p.setPen(QPen(kEdge, 1));
  p.setBrush(Qt::white);
  p.drawRect(rect);
  QRectF inner = rect.adjusted(2, 2, -2, -2);
  double w = inner.width() / steps;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < steps; ++i) {
    int level = 255 - (i * 255) / (steps - 1);
    p.setBrush(QColor(level, level, level));
    p.drawRect(QRectF(inner.left() + i * w, inner.top(), w + 0.5, inner.height()));
  }
}

// A printer with its paper slot; returns the slot's top edge y.
void DrawPrinter(QPainter& p, const QRectF& body) {
  QLinearGradient shade(body.topLeft(), body.bottomLeft());
  shade.setColorAt(0, kBody.lighter(108));
  shade.setColorAt(1, kBody.darker(112));
  p.setPen(QPen(kEdge, 1));
  p.setBrush(shade);
  p.drawRoundedRect(body, 3, 3);
  // Paper slot and a status light.
  p.setBrush(QColor(0x3c, 0x44, 0x4e));
  p.setPen(Qt::NoPen);
  QRectF slot(body.left() + body.width() * 0.15, body.top() + body.height() * 0.30,
              body.width() * 0.70, qMax(2.0, body.height() * 0.10));
  p.drawRect(slot);
  p.setBrush(QColor(0x3c, 0xb3, 0x71));
  double r = qMax(1.5, body.height() * 0.07);
  p.drawEllipse(QPointF(body.right() - body.width() * 0.10, body.bottom() - body.height() * 0.22), r, r);
}

}  // namespace

QImage LogoBitmap() {
  QImage image = Blank(115, 29);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The mark: a blue tile with a white sheet and a gray wedge.
  QRectF tile(1, 2, 25, 25);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(tile, 5, 5);
  DrawFilm(p, QRectF(6, 7, 15, 15), 4);

  // The largest bold lettering that fits beside the mark.
  const QRectF textArea(31, 0, 82, 25);
  QFont font("Liberation Sans");
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  for (int px = 19; px > 8; --px) {
    font.setPixelSize(px);
    if (QFontMetricsF(font).horizontalAdvance("KELVARO") <= textArea.width()) break;
  }
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, "KELVARO");
  p.setPen(QPen(kAccent, 2));
  p.drawLine(QPointF(32, 26), QPointF(113, 26));
  return image;
}

QImage PictureBitmap() {
  QImage image = Blank(120, 79);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // A workstation on the left, joined by a cable to the printer on the right.
  QRectF screen(4, 14, 38, 28);
  p.setPen(QPen(kEdge, 1));
  p.setBrush(QColor(0x2b, 0x33, 0x3d));
  p.drawRoundedRect(screen, 2, 2);
  QLinearGradient glow(screen.topLeft(), screen.bottomRight());
  glow.setColorAt(0, QColor(0x9a, 0xa4, 0xb0));
  glow.setColorAt(1, QColor(0x1b, 0x22, 0x2a));
  p.setBrush(glow);
  p.setPen(Qt::NoPen);
  p.drawRect(screen.adjusted(3, 3, -3, -3));
  p.setBrush(kEdge);
  p.drawRect(QRectF(20, 42, 6, 6));
  p.drawRoundedRect(QRectF(12, 48, 22, 3), 1, 1);

  QPainterPath cable;
  cable.moveTo(23, 51);
  cable.cubicTo(23, 68, 52, 68, 58, 58);
  p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(cable);

  // The printer with a film coming out at the top.
  DrawFilm(p, QRectF(66, 4, 40, 30), 6);
  DrawPrinter(p, QRectF(56, 28, 60, 34));
  p.setPen(QPen(kEdge, 1));
  p.setBrush(kBody.darker(120));
  p.drawRoundedRect(QRectF(60, 62, 52, 6), 2, 2);

  // Ground line.
  p.setPen(QPen(kAccent.lighter(150), 1));
  p.drawLine(QPointF(2, 74), QPointF(118, 74));
  return image;
}

QImage IconImage(int size) {
  QImage image = Blank(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size / 32.0;
  p.scale(s, s);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
  DrawFilm(p, QRectF(8, 3, 16, 14), 4);
  DrawPrinter(p, QRectF(4, 14, 24, 13));
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(IconImage(size)));
  return icon;
}

}  // namespace kelvaro
