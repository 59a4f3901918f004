// CDIB: a bitmap as loaded and its pixels in the device-independent layout
// (lumetra/app/dib_block.h) that the preview maps.
#pragma once

#include <QImage>
#include <memory>

#include "lumetra/app/dib_block.h"

class QPainter;

class CDIB {
 public:
  CDIB();
  ~CDIB();
  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // The bitmap as loaded (from a resource or a file). Its format gives the bits per
  // pixel of Info: Format_Indexed8 (and the 1-bit formats) 8, Format_RGB555 16,
  // Format_BGR888 and Format_RGB888 24, Format_RGB32 and the ARGB32 formats 32; other
  // formats are taken as 32 bits.
  QImage Bitmap;
  // Header, colour table (as explicit RGB values) and pixels, or none.
  std::unique_ptr<lumetra::DibBlock> Info;

  // Builds Info from Bitmap: header size 40, width and height of Bitmap (rows stored
  // bottom-up), 1 plane, its bits per pixel, BI_RGB, 1000 x 1000 pixels per metre, no
  // colours used or important, the image size; then the colour table and the pixels.
  // False if Info already exists, if memory cannot be had or if Bitmap has no scan line.
  bool CreateFromBitmap();

  // Copies the pixels to the painter at (0, 0) at their own size (no scaling). False if
  // there is no Info. Nothing is allocated: the picture drawn is converted into an image
  // made once by CreateFromBitmap.
  bool Draw(QPainter& painter);

  // Draw, a band of kBandRows rows (counted from the top) at a time, calling prepare(top, rows)
  // before each band is read from Info: a caller that writes Info's pixels does it there, while
  // they stay in the processor's cache. A scaling painter gets one band of all rows.
  static constexpr int kBandRows = 32;
  template <typename Prepare>
  bool DrawInBands(QPainter& painter, Prepare&& prepare) {
    if (!Info || display_.isNull()) return false;
    const int h = Info->Height();
    const int band = DrawsInBands(painter) ? kBandRows : h;
    for (int top = 0; top < h; top += band) {
      const int rows = h - top < band ? h - top : band;
      prepare(top, rows);
      DrawBand(painter, top, rows);
    }
    return true;
  }

  // Lets go of Bitmap and deletes Info.
  void Release();

 private:
  void ConvertRow(int y);  // row y (from the top) of Info into display_
  void DrawBand(QPainter& painter, int top, int rows);  // converts the rows and draws them
  static bool DrawsInBands(const QPainter& painter);

  QImage display_;  // Info's pixels top-down as Format_RGB32, refreshed by each Draw
};
