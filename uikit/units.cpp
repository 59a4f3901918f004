#include "uikit/units.h"

namespace uikit {
namespace {
// a * b / c rounded half away from zero.
int ScaleRounded(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
  return static_cast<int>(q);
}
}  // namespace

int DuToPxX(int du) { return ScaleRounded(du, 6, 4); }
int DuToPxY(int du) { return ScaleRounded(du, 13, 8); }

QRect DuRect(int x, int y, int w, int h) {
  int left = DuToPxX(x), top = DuToPxY(y);
  return QRect(left, top, DuToPxX(x + w) - left, DuToPxY(y + h) - top);
}

QSize DuSize(int w, int h) { return QSize(DuToPxX(w), DuToPxY(h)); }

QFont DialogFont(int pointSize) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  // pointSize at 96 DPI.
  f.setPixelSize(ScaleRounded(pointSize, 96, 72));
  f.setWeight(QFont::Normal);
  // Liberation Sans is about 7% wider than the 6-px average character width the dialog units
  // are made for: narrowed to that width, every text of the templates fits its rectangle.
  f.setStretch(94);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

}  // namespace uikit
