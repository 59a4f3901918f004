// CSampleBox.
#include "lumetra/app/sample_box.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "lumetra/app/pattern_file.h"
#include "lumetra/app/preview_map.h"
#include "lumetra/app/test_patterns.h"
#include "uikit/templates.h"

namespace {

// Files larger than this are not read (a 32768 x 32768 bitmap at 32 bits is 4 GiB; a
// pattern is normally a few megabytes).
constexpr qint64 kMaxPatternFileBytes = qint64{512} * 1024 * 1024;

}  // namespace

CSampleBox::CSampleBox(QWidget* parent) : QWidget(parent) {
  // Every paint covers the whole control (the pattern, or the background where there is none).
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(lumetra::kPatternSize, lumetra::kPatternSize);
}

CSampleBox::~CSampleBox() = default;

QSize CSampleBox::sizeHint() const { return QSize(lumetra::kPatternSize, lumetra::kPatternSize); }

bool CSampleBox::TakeLoadedBits() {
  if (!Pattern.CreateFromBitmap()) return false;
  const lumetra::DibBlock& dib = *Pattern.Info;
  LoadedBits.assign(dib.Bits(), dib.Bits() + dib.ImageSize());
  return true;
}

bool CSampleBox::LoadPatternResource(int number) {
  Pattern.Release();
  const QImage resource = Resources ? Resources->Bitmap(number) : QImage();
  if (resource.isNull()) return false;
  // A resource arrives in the display's pixel format: 32 bits per pixel on a true-colour display.
  Pattern.Bitmap = resource.convertToFormat(QImage::Format_RGB32);
  return TakeLoadedBits();
}

bool CSampleBox::LoadPatternFile(const std::string& path) {
  const QString name = QString::fromStdString(path);
  if (path.empty() || !QFileInfo::exists(name)) return false;
  Pattern.Release();
  // Only a regular file is opened: a pipe would wait for a writer, a device be read without end.
  if (!QFileInfo(name).isFile()) return false;

  QFile file(name);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPatternFileBytes) return false;
  Pattern.Bitmap = lumetra::DecodePatternFile(file, file.size());
  file.close();
  if (Pattern.Bitmap.isNull()) return false;
  return TakeLoadedBits();
}

void CSampleBox::SetCurveTable(int slot, const std::vector<CurvePoint>& table) {
  if (table.size() != static_cast<size_t>(kCurveTableSize)) return;
  CurveIndex = slot;
  CurveTable.assign(table.begin(), table.end());  // reuses the storage after the first time
}

void CSampleBox::ShowCurve(int slot, const std::vector<CurvePoint>& table) {
  SetCurveTable(slot, table);
  update();
}

bool CSampleBox::ApplyCurve() {
  if (!Pattern.Info || LoadedBits.empty() || CurveTable.empty()) return false;
  lumetra::OutputLut lut;
  if (!lumetra::MakeOutputLut(CurveTable, lut)) return false;  // only reachable by writing CurveTable directly
  lumetra::DibBlock& dib = *Pattern.Info;
  lumetra::MapPreviewPixels(CurveIndex, lut, LoadedBits.data(), dib.Bits(),
                            std::min(dib.ImageSize(), LoadedBits.size()), dib.BitsPerPixel());
  return true;
}

// The pixels (b-byte units from the start of the pixel data) that have a byte in the rows
// [top, top + rows) counted from the top. A pixel that spans two rows is mapped with each of
// their bands, from the pattern as loaded, which gives the same bytes.
void CSampleBox::ApplyCurveToRows(const lumetra::OutputLut& lut, int top, int rows) {
  lumetra::DibBlock& dib = *Pattern.Info;
  const size_t b = static_cast<size_t>(std::max(1, dib.BitsPerPixel() / 8));
  const size_t used = std::min(dib.ImageSize(), LoadedBits.size()) / b * b;
  const size_t first = static_cast<size_t>(dib.Height() - top - rows) * dib.Stride() / b * b;
  const size_t end = (static_cast<size_t>(dib.Height() - top) * dib.Stride() + b - 1) / b * b;
  const size_t last = std::min(used, end);
  if (first >= last) return;
  lumetra::MapPreviewPixels(CurveIndex, lut, LoadedBits.data() + first, dib.Bits() + first, last - first,
                            dib.BitsPerPixel());
}

void CSampleBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor background = palette().color(backgroundRole());
  // ApplyCurve and Draw, band by band, so that the rows just mapped are still in the processor's
  // cache when they are drawn.
  lumetra::OutputLut lut;
  if (!Pattern.Info || LoadedBits.empty() || !lumetra::MakeOutputLut(CurveTable, lut) ||
      !Pattern.DrawInBands(painter, [&](int top, int rows) { ApplyCurveToRows(lut, top, rows); })) {
    painter.fillRect(event->rect(), background);
    return;
  }
  // Whatever of the control lies beyond the pattern: the band to its right and the band below
  // it (rectangles, not a region: a region allocates).
  const QRect area = event->rect();
  const int w = Pattern.Info->Width(), h = Pattern.Info->Height();
  const QRect right = area & QRect(w, 0, std::max(0, area.right() + 1 - w), h);  // x >= w, y < h
  const QRect below = area & QRect(area.left(), h, area.width(), std::max(0, area.bottom() + 1 - h));
  if (!right.isEmpty()) painter.fillRect(right, background);
  if (!below.isEmpty()) painter.fillRect(below, background);
}
