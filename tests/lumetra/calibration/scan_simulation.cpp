// Simulated scans of the calibration target.
#include "tests/lumetra/calibration/scan_simulation.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace scantest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rises from 0 towards 1 and passes 0.5 at t = m; k sets how steeply.
double Logistic(double t, double k, double m) { return 1.0 / (1.0 + std::exp(-k * (t - m))); }

// Gaussian blur of a float picture, separable, edges held.
void Blur(std::vector<float>& image, int w, int h, double sigma) {
  // At this width a neighbour's weight is below e^-199, so the blur would change nothing; the
  // return also keeps a sigma of 0 out of the division below.
  if (sigma < 0.05) return;
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<float> kernel(2 * radius + 1);
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) sum += kernel[i + radius] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
  // Weights that add up to 1 leave an even area at its level.
  for (float& k : kernel) k = static_cast<float>(k / sum);
  // The row pass writes here and the column pass reads from here. Working in place would feed
  // blurred pixels back into the sums.
  std::vector<float> tmp(image.size());
  for (int y = 0; y < h; ++y) {
    const float* row = &image[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      float s = 0.0f;
      for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * row[std::clamp(x + i, 0, w - 1)];
      tmp[static_cast<size_t>(y) * w + x] = s;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0.0f;
      for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * tmp[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
      image[static_cast<size_t>(y) * w + x] = s;
    }
  }
}

}  // namespace

// t runs from 0 at level 255 to 1 at level 0. Subtracting lo and dividing by hi - lo stretches the
// logistic so that the ends land on dmin and dmax. With the middle at 0.5, dmin 0.09 and dmax
// 1.95, the halfway point is 1.02.
double Printer::Density(int level) const {
  const double t = (255 - level) / 255.0;
  const double lo = Logistic(0.0, steepness, middle), hi = Logistic(1.0, steepness, middle);
  // A flat logistic makes hi - lo vanish, so the straight line stands in for 0 / 0.
  const double s = steepness < 1e-6 ? t : (Logistic(t, steepness, middle) - lo) / (hi - lo);
  return dmin + (dmax - dmin) * s;
}

Tablet StandardTablet() {
  Tablet t;
  for (int k = 0; k < 21; ++k) t.densities.push_back(0.05 + 0.105 * k);
  return t;
}

// Works backwards: each scan pixel is traced to a point on the sheet, and its reflectance is taken
// from tablet, print or lid. Lamp falloff and blur act on this linear light; gamma, gain, offset,
// noise and rounding follow in that order.
lumetra::GrayImage SimulateScan(const lumetra::TargetLayout& layout, const lumetra::Gray8Image& target,
                                const Printer& printer, const Scanner& scanner, const Placement& placement,
                                const Tablet& tablet, std::uint32_t seed) {
  const double sdpm = scanner.dpi / 25.4;  // scan pixels per mm
  const double tdpm = layout.PixelsPerMm();
  // Part pixels are dropped: 240 mm at 100 dpi is 944.9 and gives 944.
  const int w = static_cast<int>(placement.bedWidth * sdpm), h = static_cast<int>(placement.bedHeight * sdpm);
  double reflectance[256];
  for (int level = 0; level < 256; ++level) reflectance[level] = std::pow(10.0, -printer.Density(level));

  const double sheetW = layout.width / tdpm * placement.scale, sheetH = layout.height / tdpm * placement.scale;
  const double a = placement.angle * kPi / 180.0, ca = std::cos(a), sa = std::sin(a);
  const lumetra::PixelRect& slot = layout.tabletSlot.rect;
  // The slot's position grows with the print scale, while the tablet's size and offsets stay in
  // real millimetres.
  const double tabletX = slot.x / tdpm * placement.scale + placement.tabletShift;
  const double tabletY = (slot.y + slot.h / 2.0) / tdpm * placement.scale + placement.tabletAcross;
  const double ta = placement.tabletAngle * kPi / 180.0, tca = std::cos(ta), tsa = std::sin(ta);
  const int steps = static_cast<int>(tablet.densities.size());

  std::vector<float> light(static_cast<size_t>(w) * h);
  for (int Y = 0; Y < h; ++Y) {
    for (int X = 0; X < w; ++X) {
      const double bx = (X + 0.5) / sdpm - placement.left, by = (Y + 0.5) / sdpm - placement.top;
      // Sheet coordinates (mm, as printed): the sheet is turned about its top-left corner.
      double px = ca * bx - sa * by, py = sa * bx + ca * by;
      // A half turn about the sheet's centre; both coordinates have to be mirrored.
      if (placement.upsideDown) px = sheetW - px, py = sheetH - py;
      double r = placement.lid;
      if (px >= 0 && py >= 0 && px < sheetW && py < sheetH) {
        // Bilinear in the target's pixels.
        const double tx = px / placement.scale * tdpm - 0.5, ty = py / placement.scale * tdpm - 0.5;
        // floor takes -0.5 to -1 where a plain cast would give 0 and a negative fraction; the
        // clamp in at() then repeats the edge pixel.
        const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
        const double fx = tx - x0, fy = ty - y0;
        auto at = [&](int x, int y) {
          x = std::clamp(x, 0, target.width - 1);
          y = std::clamp(y, 0, target.height - 1);
          return reflectance[target.pixels[static_cast<size_t>(y) * target.width + x]];
        };
        r = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
        if (placement.withTablet) {
          const double dx = px - tabletX, dy = py - tabletY;
          // Turns the point into the tablet's own axes: tu along it from the end at the slot's
          // start, tv across from its middle line.
          const double tu = tca * dx + tsa * dy, tv = -tsa * dx + tca * dy;
          if (tu >= 0 && tu < tablet.length && std::fabs(tv) <= tablet.width / 2) {
            // 21 steps on 140 mm are 6.67 mm each, so tu = 10 falls in k = 1, the second step. The
            // min keeps rounding at the far end from running past the last one.
            int k = std::min(steps - 1, static_cast<int>(tu / (tablet.length / steps)));
            if (placement.tabletReversed) k = steps - 1 - k;
            r = std::pow(10.0, -tablet.densities[static_cast<size_t>(k)]);
          }
        }
      }
      // Less light towards the ends of the lamp and a little towards the bed's far edge.
      const double ux = 2.0 * X / w - 1.0, uy = static_cast<double>(Y) / h;
      const double field = 1.0 - scanner.vignetting * (ux * ux + 0.5 * uy * uy);
      light[static_cast<size_t>(Y) * w + X] = static_cast<float>(r * field);
    }
  }
  // The blur is given in mm and needed in pixels.
  Blur(light, w, h, scanner.blur * sdpm);

  // The seed repeats the noise within one standard library; normal_distribution may draw
  // differently in another.
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, scanner.noise);
  lumetra::GrayImage scan;
  scan.width = w;
  scan.height = h;
  scan.bits = scanner.bits;
  scan.samples.resize(light.size());
  const double top = scanner.bits == 16 ? 65535.0 : 255.0;
  for (size_t i = 0; i < light.size(); ++i) {
    // Noise is added after the gamma, so its spread is the same in dark and light areas.
    const double s = scanner.offset + scanner.gain * std::pow(std::max(0.0f, light[i]), 1.0 / scanner.gamma) + noise(random);
    const double q = std::clamp(std::round(s * top), 0.0, top);
    // Samples use the 16-bit range at either depth: 255 * 257 = 65535.
    scan.samples[i] = static_cast<std::uint16_t>(scanner.bits == 16 ? q : q * 257.0);
  }
  return scan;
}

}  // namespace scantest
