// CSampleBox.
#include "lumetra/app/sample_box.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "lumetra/app/preview_map.h"
#include "lumetra/app/test_patterns.h"
#include "uikit/templates.h"

namespace {

// Files larger than this are not read (a 32768 x 32768 bitmap at 32 bits is 4 GiB; a
// pattern is normally a few megabytes).
constexpr qint64 kMaxPatternFileBytes = qint64{512} * 1024 * 1024;

// Nearest-neighbour scaling that keeps the format (and colour table) of an image whose
// pixels are whole bytes, as a stretch without colour blending does.
QImage ScaleNearest(const QImage& source, int width, int height) {
  QImage out(width, height, source.format());
  if (out.isNull()) return out;
  if (source.format() == QImage::Format_Indexed8) out.setColorTable(source.colorTable());
  const int bytes = source.depth() / 8;
  const int sw = source.width(), sh = source.height();
  for (int y = 0; y < height; ++y) {
    const uchar* in = source.constScanLine(static_cast<int>(static_cast<int64_t>(y) * sh / height));
    uchar* o = out.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * sw / width);
      std::memcpy(o + x * bytes, in + sx * bytes, static_cast<size_t>(bytes));
    }
  }
  return out;
}

// The decoded image in the format that keeps the file's bits per pixel.
QImage InFileDepth(const QImage& decoded, int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8:
      return decoded.format() == QImage::Format_Indexed8 ? decoded
                                                         : decoded.convertToFormat(QImage::Format_Indexed8);
    case 16:
      return decoded.convertToFormat(QImage::Format_RGB555);
    case 24:
      return decoded.convertToFormat(QImage::Format_BGR888);
    default:
      return decoded.hasAlphaChannel() ? decoded.convertToFormat(QImage::Format_ARGB32)
                                       : decoded.convertToFormat(QImage::Format_RGB32);
  }
}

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

  QFile file(name);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPatternFileBytes) return false;
  QByteArray bytes = file.readAll();
  file.close();
  lumetra::BmpFileInfo info;
  if (!lumetra::ReadBmpFileInfo(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                static_cast<size_t>(bytes.size()), info)) {
    return false;  // not a Windows bitmap, or truncated
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAutoDetectImageFormat(false);   // BMP only: never handed to another decoder
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(1024);          // MB; Qt's default of 128 would refuse large patterns
  const QImage decoded = reader.read();
  if (decoded.isNull()) return false;
  const QImage kept = InFileDepth(decoded, info.bitsPerPixel);
  if (kept.isNull()) return false;
  Pattern.Bitmap = ScaleNearest(kept, lumetra::kPatternSize, lumetra::kPatternSize);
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

void CSampleBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor background = palette().color(backgroundRole());
  if (!ApplyCurve() || !Pattern.Draw(painter)) {
    painter.fillRect(event->rect(), background);
    return;
  }
  // Whatever of the control lies beyond the pattern.
  const QRegion rest = QRegion(event->rect()) - QRect(0, 0, Pattern.Info->Width(), Pattern.Info->Height());
  for (const QRect& r : rest) painter.fillRect(r, background);
}
