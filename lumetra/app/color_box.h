// CColorBox: the colour swatch of the Options dialog, filled with Color.
#pragma once

#include <QWidget>
#include <cstdint>

class CColorBox : public QWidget {
  Q_OBJECT

 public:
  explicit CColorBox(QWidget* parent = nullptr);

  uint32_t Color = 0x000000;  // 0x00BBGGRR; black at first

 protected:
  void paintEvent(QPaintEvent* event) override;
};
