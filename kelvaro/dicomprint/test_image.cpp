#include "kelvaro/dicomprint/test_image.h"

#include <cstring>

#include "platform/font_5x7.h"

namespace kelvaro::dicomprint {

namespace {

constexpr int kN = kTestImageSize;

constexpr std::uint8_t kBox[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

// Windows-1252 letters with accents are drawn as their base letter; '?' stands for those without
// one, which are drawn as a box.
constexpr char kLatinBase[] = "AAAAAA?CEEEEIIIIDNOOOOOXOUUUUY?SAAAAAA?CEEEEIIIIDNOOOOO?OUUUUY?Y";

const std::uint8_t* Glyph(unsigned char c) {
  if (c >= 0xC0) {
    if (kLatinBase[c - 0xC0] == '?') return kBox;
    c = static_cast<unsigned char>(kLatinBase[c - 0xC0]);
  } else if (c == 0x8A || c == 0x9A) {
    c = 'S';
  } else if (c == 0x8E || c == 0x9E) {
    c = 'Z';
  } else if (c == 0x9F) {
    c = 'Y';
  }
  const std::uint8_t* glyph = platform::FontGlyph(c);
  return glyph != nullptr ? glyph : kBox;
}

class Canvas {
 public:
  explicit Canvas(sTestImage& image) : image_(image) {}

  // Fills the rectangle, clipped to the picture.
  void Fill(int x, int y, int w, int h, std::uint8_t level) {
    const int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    const int x1 = x + w > kN ? kN : x + w, y1 = y + h > kN ? kN : y + h;
    for (int yy = y0; yy < y1; ++yy) {
      if (x1 > x0) std::memset(&image_.Pixels[static_cast<std::size_t>(yy) * kN + x0], level, x1 - x0);
    }
  }
  void Fill(const sImageRect& r, std::uint8_t level) { Fill(r.X, r.Y, r.Width, r.Height, level); }

  // Text in the 5 x 7 font, each font pixel a scale x scale square, one column between glyphs.
  void Text(int x, int y, const std::string& text, int scale, std::uint8_t level) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t* rows = Glyph(static_cast<unsigned char>(text[i]));
      const int gx = x + static_cast<int>(i) * 6 * scale;
      if (gx >= kN) break;
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (rows[row] & (0x10 >> col)) Fill(gx + col * scale, y + row * scale, scale, scale, level);
        }
      }
    }
  }
  static int TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * 6 - 1) * scale;
  }
  void TextCentered(int cx, int y, const std::string& text, int scale, std::uint8_t level) {
    Text(cx - TextWidth(text, scale) / 2, y, text, scale, level);
  }

 private:
  sTestImage& image_;
};

// The layout: a left margin of 44 pixels, every band 936 pixels wide.
constexpr int kLeft = 44;
constexpr int kBandWidth = 936;
constexpr int kStepWidth = kBandWidth / kTestImageStepCount;  // 72
constexpr int kStepTop = 200, kStepHeight = 120;
constexpr int kRampTop = 380, kRampHeight = 100;
constexpr int kPatchSize = 128, kPatchPitch = 161, kPatchTop = 540;
constexpr std::uint8_t kLowContrastDark = 115, kLowContrastBright = 140;

}  // namespace

const int kTestImageStepPercent[kTestImageStepCount] = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100};

int TestImageStepLevel(int percent) { return (percent * 255 + 50) / 100; }

sImageRect TestImageStep(int index) { return {kLeft + index * kStepWidth, kStepTop, kStepWidth, kStepHeight}; }

sImageRect TestImageRamp() { return {kLeft, kRampTop, kBandWidth, kRampHeight}; }

sImageRect TestImageSquare() { return {kN / 2 - 110, 780, 220, 220}; }

sImageRect TestImageLinePatch(int index) { return {kLeft + index * kPatchPitch, kPatchTop, kPatchSize, kPatchSize}; }

sTestImage MakeTestImage(const std::string& printer, const std::string& time) {
  sTestImage image;
  image.Columns = kN;
  image.Rows = kN;
  image.Pixels.assign(static_cast<std::size_t>(kN) * kN, 0);
  Canvas canvas(image);

  // A frame two pixels wide shows where the picture ends on the film.
  canvas.Fill(0, 0, kN, 2, 255);
  canvas.Fill(0, kN - 2, kN, 2, 255);
  canvas.Fill(0, 0, 2, kN, 255);
  canvas.Fill(kN - 2, 0, 2, kN, 255);

  canvas.Text(kLeft, 40, "KELVARO DICOM TEST PRINT", 4, 255);
  // The printer line is drawn smaller when a long description would not fit at the size of the
  // time line below it.
  const int printerScale = Canvas::TextWidth(printer, 3) <= kN - 2 * kLeft ? 3 : 2;
  canvas.Text(kLeft, 100, printer, printerScale, 255);
  canvas.Text(kLeft, 136, time, 3, 255);

  // The gray steps on a mid-gray band, so that the 0 % and 100 % patches show their edges,
  // each labelled with its percentage.
  canvas.Fill(kLeft - 4, kStepTop - 4, kBandWidth + 8, kStepHeight + 8, 128);
  for (int i = 0; i < kTestImageStepCount; ++i) {
    const sImageRect r = TestImageStep(i);
    canvas.Fill(r, static_cast<std::uint8_t>(TestImageStepLevel(kTestImageStepPercent[i])));
    canvas.TextCentered(r.X + r.Width / 2, kStepTop + kStepHeight + 12,
                        std::to_string(kTestImageStepPercent[i]) + "%", 2, 255);
  }

  // The ramp: level = x * 255 / (width - 1), rounded half up.
  const sImageRect ramp = TestImageRamp();
  for (int x = 0; x < ramp.Width; ++x) {
    const int level = (x * 255 + (ramp.Width - 1) / 2) / (ramp.Width - 1);
    canvas.Fill(ramp.X + x, ramp.Y, 1, ramp.Height, static_cast<std::uint8_t>(level));
  }

  for (int i = 0; i < kTestImageLinePatchCount; ++i) {
    const sImageRect r = TestImageLinePatch(i);
    const int width = i % 3 + 1;
    const bool full = i < 3;
    const std::uint8_t dark = full ? 0 : kLowContrastDark;
    const std::uint8_t bright = full ? 255 : kLowContrastBright;
    canvas.Fill(r, dark);
    const int half = r.Height / 2;
    for (int k = 0; k < r.Width; ++k) {
      if ((k / width) % 2 == 0) canvas.Fill(r.X + k, r.Y, 1, half - 2, bright);
    }
    for (int k = 0; k < half - 2; ++k) {
      if ((k / width) % 2 == 0) canvas.Fill(r.X, r.Y + half + 2 + k, r.Width, 1, bright);
    }
    canvas.TextCentered(r.X + r.Width / 2, r.Y + r.Height + 12, std::to_string(width) + " PX", 2, 255);
  }
  canvas.TextCentered(kLeft + kPatchPitch + kPatchSize / 2, kPatchTop + kPatchSize + 40, "FULL CONTRAST", 2, 255);
  canvas.TextCentered(kLeft + 4 * kPatchPitch + kPatchSize / 2, kPatchTop + kPatchSize + 40, "LOW CONTRAST", 2, 255);

  // A circle in a square: on the print both keep their shape when the pixels stay square.
  const sImageRect square = TestImageSquare();
  const int r = square.Width / 2;
  const int cx = square.X + r, cy = square.Y + r;
  canvas.Fill(square.X, square.Y, square.Width, 2, 255);
  canvas.Fill(square.X, square.Y + square.Height - 2, square.Width, 2, 255);
  canvas.Fill(square.X, square.Y, 2, square.Height, 255);
  canvas.Fill(square.X + square.Width - 2, square.Y, 2, square.Height, 255);
  for (int y = square.Y; y < square.Y + square.Height; ++y) {
    for (int x = square.X; x < square.X + square.Width; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= (r - 8) * (r - 8) && d2 > (r - 11) * (r - 11)) canvas.Fill(x, y, 1, 1, 255);
    }
  }
  return image;
}

sGrayPicture PictureOf(const sTestImage& image) {
  sGrayPicture picture;
  picture.Columns = image.Columns;
  picture.Rows = image.Rows;
  picture.Depth = 8;
  picture.Pixels.assign(image.Pixels.begin(), image.Pixels.end());
  return picture;
}

std::vector<std::uint16_t> ScaledPixels(const sGrayPicture& picture, int bits) {
  const std::uint32_t from = (1u << picture.Depth) - 1, to = (1u << bits) - 1;
  std::vector<std::uint16_t> scaled(picture.Pixels.size());
  for (std::size_t i = 0; i < scaled.size(); ++i) {
    scaled[i] = static_cast<std::uint16_t>((picture.Pixels[i] * to + from / 2) / from);
  }
  return scaled;
}

}  // namespace kelvaro::dicomprint
