// CSideBar: a gradient bar along the curve area, 256 strips in the colours of
// the active curve slot (lumetra/app/bar_colors.h).
#pragma once

#include <QWidget>
#include <cstdint>

class CSideBar : public QWidget {
  Q_OBJECT

 public:
  explicit CSideBar(QWidget* parent = nullptr);

  int32_t CurveIndex = 0;  // curve slot whose colours the bar shows
  bool Vertical = false;   // true: along the left edge, output 255 at the top

 protected:
  void paintEvent(QPaintEvent* event) override;
};
