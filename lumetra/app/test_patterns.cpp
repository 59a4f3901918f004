// The two built-in test patterns of Lumetra.
#include "lumetra/app/test_patterns.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace lumetra {

namespace {

constexpr int kN = kPatternSize;

// 5 x 7 glyphs; bit 4 of each row is the leftmost pixel.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
};

const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.c == c) return &g;
  }
  return nullptr;  // a space, or a character without a glyph: left blank
}

// A top-down 8-bit canvas.
class Canvas {
 public:
  explicit Canvas(uint8_t background) { std::memset(pixels_, background, sizeof pixels_); }

  // Fills the rectangle [x, x + w) x [y, y + h), clipped to the canvas.
  void Fill(int x, int y, int w, int h, uint8_t level) {
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int x1 = x + w > kN ? kN : x + w, y1 = y + h > kN ? kN : y + h;
    for (int yy = y0; yy < y1; ++yy) {
      for (int xx = x0; xx < x1; ++xx) pixels_[yy][xx] = level;
    }
  }

  static int TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * 6 - 1) * scale;
  }

  // Draws text with the 5 x 7 glyphs, each pixel a scale x scale square, 1 column apart.
  void Text(int x, int y, const std::string& text, int scale, uint8_t level) {
    for (size_t i = 0; i < text.size(); ++i) {
      const Glyph* g = FindGlyph(text[i]);
      const int gx = x + static_cast<int>(i) * 6 * scale;
      if (g == nullptr) continue;
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g->rows[row] & (0x10 >> col)) Fill(gx + col * scale, y + row * scale, scale, scale, level);
        }
      }
    }
  }

  // Text centred on cx, on a background box that hides the crosshatch behind it.
  void LabelCentered(int cx, int y, const std::string& text, int scale, uint8_t level,
                     uint8_t background) {
    const int w = TextWidth(text, scale);
    const int x = cx - w / 2;
    Fill(x - 3 * scale, y - 2 * scale, w + 6 * scale, 7 * scale + 4 * scale, background);
    Text(x, y, text, scale, level);
  }

  // A 64 x 64 line-pair patch at (x, y): on the level `low`, lines of the level `high`
  // 1, 2 and 3 pixels wide (each with a gap of the same width), vertical in the upper
  // half and horizontal in the lower half.
  void LinePairs(int x, int y, uint8_t low, uint8_t high) {
    Fill(x, y, 64, 64, low);
    for (int group = 0; group < 3; ++group) {
      const int width = group + 1;
      const int gx = x + 2 + group * 20;
      for (int c = 0; c < 20; ++c) {
        if ((c / width) % 2 == 0) Fill(gx + c, y + 2, 1, 28, high);
      }
      for (int r = 0; r < 28; ++r) {
        if ((r / width) % 2 == 0) Fill(gx, y + 34 + r, 20, 1, high);
      }
    }
  }

  void CopyTo(DibBlock& dib) const {
    for (int y = 0; y < kN; ++y) std::memcpy(dib.RowFromTop(y), pixels_[y], kN);
  }

 private:
  uint8_t pixels_[kN][kN];
};

// p % of 255, rounded half up: 50 % is 128, 5 % is 13, 95 % is 242.
uint8_t Percent(int p) { return static_cast<uint8_t>((p * 255 + 50) / 100); }

// HSL to RGB, hue in degrees, saturation and lightness 0..1, components 0..255.
void HslToRgb(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b) {
  const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  const double hp = h / 60.0;
  const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
  double r1 = 0, g1 = 0, b1 = 0;
  if (hp < 1) { r1 = c; g1 = x; }
  else if (hp < 2) { r1 = x; g1 = c; }
  else if (hp < 3) { g1 = c; b1 = x; }
  else if (hp < 4) { g1 = x; b1 = c; }
  else if (hp < 5) { r1 = x; b1 = c; }
  else { r1 = c; b1 = x; }
  const double m = l - c / 2.0;
  auto to8 = [](double v) {
    const long q = std::lround(v * 255.0);
    return static_cast<uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
  };
  r = to8(r1 + m);
  g = to8(g1 + m);
  b = to8(b1 + m);
}

}  // namespace

std::unique_ptr<DibBlock> MakeGrayTestPattern() {
  std::unique_ptr<DibBlock> dib = DibBlock::Create(kN, kN, 8);
  if (!dib) return nullptr;
  dib->Header().biXPelsPerMeter = 2834;
  dib->Header().biYPelsPerMeter = 2834;
  for (int i = 0; i < 256; ++i) {
    dib->Colors()[i] = static_cast<uint32_t>(i) * 0x010101u;
  }

  const uint8_t bg = kGrayPatternBackground;
  auto canvas = std::make_unique<Canvas>(bg);

  // Crosshatch: 10 x 10 cells, lines one pixel wide at 70 %, the outer frame included.
  const uint8_t hatch = Percent(70);
  for (int k = 0; k <= 10; ++k) {
    const int p = k * (kN - 1) / 10;
    canvas->Fill(0, p, kN, 1, hatch);
    canvas->Fill(p, 0, 1, kN, hatch);
  }

  // Title lettering.
  canvas->LabelCentered(kN / 2, 62, "SMPTE RP 133", 2, 255, bg);
  canvas->LabelCentered(kN / 2, 86, "MEDICAL IMAGING TEST PATTERN", 1, 255, bg);

  // 0 % square with its 5 % patch, 100 % square with its 95 % patch.
  canvas->Fill(164, 112, 80, 80, Percent(0));
  canvas->Fill(188, 136, 32, 32, Percent(5));
  canvas->Fill(268, 112, 80, 80, Percent(100));
  canvas->Fill(292, 136, 32, 32, Percent(95));

  // The eleven steps 0 % to 100 % and their labels.
  const int stepWidth = 40, stepX = (kN - 11 * stepWidth) / 2, stepY = 212;
  canvas->Fill(stepX - 4, stepY + 44, 11 * stepWidth + 8, 18, bg);
  for (int i = 0; i <= 10; ++i) {
    canvas->Fill(stepX + i * stepWidth, stepY, stepWidth, 40, Percent(10 * i));
    canvas->Text(stepX + i * stepWidth + stepWidth / 2 - Canvas::TextWidth(std::to_string(10 * i) + "%", 1) / 2,
                 stepY + 50, std::to_string(10 * i) + "%", 1, 255);
  }

  // Line-pair patches: high contrast (0 / 100 %) and low contrast (115 / 140 and
  // 122 / 133) in the corners and in a row below the steps.
  canvas->LinePairs(20, 20, 0, 255);
  canvas->LinePairs(kN - 84, 20, 115, 140);
  canvas->LinePairs(20, kN - 84, 115, 140);
  canvas->LinePairs(kN - 84, kN - 84, 0, 255);
  canvas->LinePairs(124, 300, 0, 255);
  canvas->LinePairs(224, 300, 122, 133);
  canvas->LinePairs(324, 300, 115, 140);

  canvas->CopyTo(*dib);
  return dib;
}

std::unique_ptr<DibBlock> MakeColorTestPattern() {
  std::unique_ptr<DibBlock> dib = DibBlock::Create(kN, kN, 24);
  if (!dib) return nullptr;
  dib->Header().biXPelsPerMeter = 2834;
  dib->Header().biYPelsPerMeter = 2834;
  for (int y = 0; y < kN; ++y) {
    uint8_t* row = dib->RowFromTop(y);
    for (int x = 0; x < kN; ++x) {
      uint8_t r = 0, g = 0, b = 0;
      if (y >= 448) {
        r = g = b = 255;
      } else if (y >= 64) {
        const double hue = 240.0 - 360.0 * (x + 0.5) / kN;   // blue, cyan, green, yellow, red, magenta, blue
        const double lightness = (y - 64 + 0.5) / 384.0;     // dark at the top, light at the bottom
        HslToRgb(hue, 1.0, lightness, r, g, b);
      }
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  }
  return dib;
}

std::unique_ptr<DibBlock> MakeBuiltInPattern(int resource) {
  switch (resource) {
    case kGrayPatternResource: return MakeGrayTestPattern();
    case kColorPatternResource: return MakeColorTestPattern();
    default: return nullptr;
  }
}

}  // namespace lumetra
