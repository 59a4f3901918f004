// CDIB.
#include "lumetra/app/dib.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#endif

CDIB::CDIB() = default;
CDIB::~CDIB() = default;

namespace {

// The 1-bit formats count as 8 because CreateFromBitmap expands them to Format_Indexed8 before
// copying; the default matches its conversion of other formats to Format_RGB32.
int BitsOf(QImage::Format format) {
  switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
      return 8;
    case QImage::Format_RGB555:
      return 16;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
      return 24;
    default:
      return 32;
  }
}

// One row of 32-bit pixels (blue, green, red, reserved) as opaque Format_RGB32 pixels. At
// the usual optimisation level the compiler keeps the plain loop scalar, which costs
// four times a copy; SSE2 (always there on x86-64) does it at the speed of a copy.
void OpaqueRow32(const uint8_t* in, uint32_t* out, int width) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(v, alpha));
  }
#endif
  for (; x < width; ++x) {
    uint32_t v;
    std::memcpy(&v, in + 4 * x, 4);
    out[x] = v | 0xFF000000u;
  }
}

// One row of 24-bit pixels (blue, green, red) as opaque Format_RGB32 pixels. A byte at a time
// this costs three times the 32-bit row: four pixels are twelve bytes, spread over sixteen by one
// byte shuffle where the processor has SSSE3 (any x86-64 but the oldest), otherwise read as three
// 32-bit words and spread over four in registers.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("ssse3"))) int OpaqueRow24Ssse3(const uint8_t* in, uint32_t* out, int width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 6 <= width; x += 4) {  // the 16 bytes read stay within the row's 3 * width
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_shuffle_epi8(v, spread), alpha));
  }
  return x;
}

bool HasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}
#endif

void OpaqueRow24(const uint8_t* in, uint32_t* out, int width) {
  int x = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (HasSsse3()) x = OpaqueRow24Ssse3(in, out, width);
#endif
  for (; x + 4 <= width; x += 4) {
    const uint8_t* p = in + 3 * x;
    uint32_t w0, w1, w2;  // B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3
    std::memcpy(&w0, p, 4);
    std::memcpy(&w1, p + 4, 4);
    std::memcpy(&w2, p + 8, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w0 = __builtin_bswap32(w0);
    w1 = __builtin_bswap32(w1);
    w2 = __builtin_bswap32(w2);
#endif
    out[x] = 0xFF000000u | w0;
    out[x + 1] = 0xFF000000u | (w0 >> 24) | (w1 << 8);
    out[x + 2] = 0xFF000000u | (w1 >> 16) | (w2 << 16);
    out[x + 3] = 0xFF000000u | (w2 >> 8);
  }
  for (; x < width; ++x) {
    out[x] = 0xFF000000u | (uint32_t{in[3 * x + 2]} << 16) | (uint32_t{in[3 * x + 1]} << 8) | in[3 * x];
  }
}

}  // namespace

bool CDIB::CreateFromBitmap() {
  // An existing Info is never replaced; it has to be let go first. Release does that but drops
  // Bitmap too, which must then be set again.
  if (Info || Bitmap.isNull()) return false;
  const int bits = BitsOf(Bitmap.format());
  QImage source = Bitmap;
  switch (Bitmap.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      source = Bitmap.convertToFormat(QImage::Format_Indexed8);
      break;
    case QImage::Format_Indexed8:
    case QImage::Format_RGB555:
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      break;
    default:
      source = Bitmap.convertToFormat(QImage::Format_RGB32);
      break;
  }
  if (source.isNull()) return false;
  std::unique_ptr<lumetra::DibBlock> info = lumetra::DibBlock::Create(source.width(), source.height(), bits);
  if (!info) return false;
  QImage display(source.width(), source.height(), QImage::Format_RGB32);
  if (display.isNull()) return false;

  if (bits == 8) {
    const QList<QRgb> table = source.colorTable();
    // A table with fewer than 256 entries leaves the rest at 0, black, because Create hands out
    // zeroed storage.
    for (int i = 0; i < table.size() && i < info->ColorCount(); ++i) {
      info->Colors()[i] = table[i] & 0x00FFFFFFu;  // RGBQUAD: blue, green, red, 0
    }
  }
  // Only the pixel bytes are copied, not the row padding: three pixels at 24 bits are 9 bytes of a
  // 12-byte row.
  const size_t rowBytes = static_cast<size_t>(source.width()) * static_cast<size_t>(bits / 8);
  for (int y = 0; y < source.height(); ++y) {
    const uchar* in = source.constScanLine(y);
    uint8_t* out = info->RowFromTop(y);
    if (source.format() == QImage::Format_RGB888) {  // R G B in the image, B G R in the bitmap
      for (int x = 0; x < source.width(); ++x) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
      }
    } else {
      std::memcpy(out, in, rowBytes);
    }
  }
  // The members change only here, after every step that can fail, so a false return leaves the
  // object as it was. display_ has the size of Info, which Draw relies on when it writes row by
  // row.
  Info = std::move(info);
  display_ = display;
  return true;
}

void CDIB::ConvertRow(int y) {
  const lumetra::DibBlock& dib = *Info;
  const int w = dib.Width();
  const uint8_t* in = dib.RowFromTop(y);
  uint32_t* out = reinterpret_cast<uint32_t*>(display_.scanLine(y));
  switch (dib.BitsPerPixel()) {
    case 32:
      OpaqueRow32(in, out, w);  // the reserved byte is not shown
      break;
    case 24:
      OpaqueRow24(in, out, w);
      break;
    case 16:
      for (int x = 0; x < w; ++x) {
        const uint32_t v = static_cast<uint32_t>(in[2 * x] | (in[2 * x + 1] << 8));
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        out[x] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
      }
      break;
    default: {  // 8 bits with the colour table
      const uint32_t* colors = dib.Colors();
      for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | colors[in[x]];
      break;
    }
  }
}

bool CDIB::Draw(QPainter& painter) {
  return DrawInBands(painter, [](int, int) {});
}

void CDIB::DrawBand(QPainter& painter, int top, int rows) {
  for (int y = top; y < top + rows; ++y) ConvertRow(y);
  if (top == 0 && rows == Info->Height()) {
    painter.drawImage(0, 0, display_);
  } else {
    painter.drawImage(QPoint(0, top), display_, QRect(0, top, Info->Width(), rows));
  }
}

bool CDIB::DrawsInBands(const QPainter& painter) {
  return painter.transform().type() <= QTransform::TxTranslate;  // scaled: one picture, no seams
}

void CDIB::Release() {
  Bitmap = QImage();
  Info.reset();
  display_ = QImage();
}
