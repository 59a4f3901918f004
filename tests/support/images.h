// Looking at pictures in UI tests.
#pragma once

#include <QImage>

#include <cstdint>

namespace kvtest {

// The number of pixels of image whose colour is rgb (0x00RRGGBB); alpha is not compared.
inline int CountColor(const QImage& image, uint32_t rgb) {
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) n += (line[x] & 0x00FFFFFFu) == rgb;
  }
  return n;
}

}  // namespace kvtest
