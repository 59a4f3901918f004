// Lumetra's bitmap resources.
#include "lumetra/res/bitmaps.h"

#include <cstring>
#include <memory>

#include "lumetra/app/test_patterns.h"

namespace lumetra {

namespace {

// A generated pattern as a Qt image of the same bit depth (8 bits with palette or 24 bits).
QImage ImageFromDib(const DibBlock& dib) {
  const int w = dib.Width(), h = dib.Height();
  QImage image;
  size_t rowBytes = 0;
  if (dib.BitsPerPixel() == 8) {
    image = QImage(w, h, QImage::Format_Indexed8);
    QList<QRgb> colors;
    // The alpha byte is set to 0xFF so that the palette colours are opaque.
    for (int i = 0; i < dib.ColorCount(); ++i) colors.append(0xFF000000u | dib.Colors()[i]);
    image.setColorTable(colors);
    rowBytes = static_cast<size_t>(w);
  } else if (dib.BitsPerPixel() == 24) {
    // A 24-bit DIB stores blue first, so this format lets the rows be copied without swapping
    // channels.
    image = QImage(w, h, QImage::Format_BGR888);
    rowBytes = static_cast<size_t>(w) * 3;
  } else {
    return QImage();
  }
  if (image.isNull()) return image;
  // Copies row by row from the top, pixel bytes only, so neither the row order nor the row padding
  // of the DIB matters to the image.
  for (int y = 0; y < h; ++y) std::memcpy(image.scanLine(y), dib.RowFromTop(y), rowBytes);
  image.setDotsPerMeterX(dib.Header().biXPelsPerMeter);
  image.setDotsPerMeterY(dib.Header().biYPelsPerMeter);
  return image;
}

// A null image stands for a pattern that could not be made.
QImage Generated(int resource) {
  const std::unique_ptr<DibBlock> dib = MakeBuiltInPattern(resource);
  return dib ? ImageFromDib(*dib) : QImage();
}

}  // namespace

QImage LoadBitmapResource(int resource) {
  switch (resource) {
    case kGrayPatternResource: {
      // Generated on the first request only; later calls return a QImage sharing the same pixels.
      static const QImage gray = Generated(kGrayPatternResource);
      return gray;
    }
    case kColorPatternResource: {
      static const QImage color = Generated(kColorPatternResource);
      return color;
    }
    default:
      return QImage();
  }
}

}  // namespace lumetra
