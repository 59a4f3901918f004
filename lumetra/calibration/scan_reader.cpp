// Reading densities from a flatbed scan of the calibration target.
#include "lumetra/calibration/scan_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/monotone_cubic.h"
#include "lumetra/calibration/replace_file.h"

namespace lumetra {

namespace {

// Turns a scan of the printed target into densities, using the step tablet in its slot as the
// scale. ReadScan's stages run in a fixed order, each building on the one before: the corner marks
// give the map between target and scan, the map finds the bare paper, the paper gives the light
// field, the tablet's steps give the curve from darkness to density, and that curve reads the
// patches. Brightness is handled as log10, so uneven light becomes a term to subtract. The closing
// functions turn the ScanReading into a measurement file and a report.
constexpr double kPi = 3.14159265358979323846;
// Leaves the middle 60 % of each length: a step of 10 mm is read from 2 to 8 mm, away from its
// blurred edges.
constexpr double kInnerShare = 0.2;     // left out at each edge of a patch or a tablet step
constexpr double kClipShare = 0.01;     // this share of a region at the scanner's end value is clipping
constexpr double kDarkScan = 0.4;       // paper white below this share of the range: a dark scan
constexpr double kBlurredEdge = 1.0;    // mm from 10 % to 90 %: out of focus
// Compared with lightFieldRange, a ratio less one: 0.08 means the brightest place gets 8 % more
// light than the darkest.
constexpr double kUnevenLight = 0.08;   // the light over the target varies by more: a warning

std::string Fixed(double v, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

// Shares below a tenth get a decimal: 0.034 gives "3.4 %", 0.42 gives "42 %".
std::string Percent(double share) { return Fixed(100.0 * share, share < 0.1 ? 1 : 0) + " %"; }

// Solves a * x = b (n x n, row-major) by Gaussian elimination with partial pivoting.
bool Solve(std::vector<double> a, std::vector<double> b, int n, std::vector<double>& x) {
  // a and b are copies, so they can be overwritten. Taking the largest entry of the column as
  // pivot keeps every factor f at 1 or below in size and rounding errors small.
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    }
    // The limit is absolute, so callers bring their numbers near 1 first: FitHomography normalises
    // its points, LightField works in coordinates from -1 to 1. On failure x is left as it was.
    if (std::fabs(a[pivot * n + col]) < 1e-12) return false;
    if (pivot != col) {
      for (int k = 0; k < n; ++k) std::swap(a[col * n + k], a[pivot * n + k]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < n; ++r) {
      const double f = a[r * n + col] / a[col * n + col];
      for (int k = col; k < n; ++k) a[r * n + k] -= f * a[col * n + k];
      b[r] -= f * b[col];
    }
  }
  // Back substitution from the last row up: each row needs the unknowns to its right, which are
  // solved by then.
  x.assign(n, 0.0);
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int k = r + 1; k < n; ++k) s -= a[r * n + k] * x[k];
    x[r] = s / a[r * n + r];
  }
  return true;
}

// The mean of the middle half of the values (between the quartiles), and the values at the
// 16th and 84th percentiles; values are sorted in place.
struct Robust {
  double mean = 0.0;
  double low = 0.0;   // 16th percentile
  double high = 0.0;  // 84th percentile
  double atMax = 0.0; // share at the scanner's brightest value
  double atMin = 0.0; // share at its darkest
};

// Once sorted, each figure is read off by position. For 10 values q1 is 2 and q3 is 8, so the mean
// covers positions 2 to 7, low is position 1 and high position 8; dust and scratches at the ends
// do not move the mean. No values give all zeros.
Robust RobustMean(std::vector<std::uint16_t>& values) {
  Robust r;
  if (values.empty()) return r;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // The larger of the two keeps at least one value in the range, so the division below cannot be
  // by zero.
  const size_t q1 = n / 4, q3 = std::max(q1 + 1, n - n / 4);
  double sum = 0.0;
  for (size_t i = q1; i < q3; ++i) sum += values[i];
  r.mean = sum / static_cast<double>(q3 - q1);
  r.low = values[std::min(n - 1, n * 16 / 100)];
  r.high = values[std::min(n - 1, n * 84 / 100)];
  // Counted over all values, not just the middle half, since clipping shows first at the ends that
  // the mean leaves out.
  r.atMax = static_cast<double>(values.end() - std::lower_bound(values.begin(), values.end(), kScanWhite)) / n;
  r.atMin = static_cast<double>(std::upper_bound(values.begin(), values.end(), 0) - values.begin()) / n;
  return r;
}

// log10 of the share of full white: 6553.5 gives -1. The floor of 0.5 keeps a black sample finite,
// at about -5.1.
double LogValue(double v) { return std::log10(std::max(v, 0.5) / kScanWhite); }

// ---------------------------------------------------------------------------------------------
// The corner marks.

struct Component {
  // sx and sy divided by area give the centroid. The box starts inside out, so the first pixel
  // sets all four sides.
  long long area = 0;
  double sx = 0.0;
  double sy = 0.0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

struct Mark {
  double x = 0.0, y = 0.0;  // scan pixels
  double radius = 0.0;      // outer radius, scan pixels
  // Tells the top-left mark, with its large dot, from the three others; being a ratio of areas it
  // does not depend on the scan's resolution.
  double ratio = 0.0;       // dot area / ring area
};

// Follows the links to the root, the entry that is its own parent. Each entry passed is relinked
// to its grandparent, which keeps later walks short.
int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// Rings with a dot in their middle: candidates for the corner marks.
std::vector<Mark> FindMarks(const GrayImage& scan, int& factor) {
  // Work on a picture of at most about 4 million pixels.
  factor = 1;
  while (static_cast<double>(scan.width / factor) * (scan.height / factor) > 4.0e6) ++factor;
  // An A4 scan of 2480 x 3508 pixels gets factor 2 and is searched at 1240 x 1754. Pixels of an
  // incomplete block at the right or bottom edge are left out.
  const int w = scan.width / factor, h = scan.height / factor;
  std::vector<std::uint16_t> small(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned long sum = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) sum += scan.At(x * factor + dx, y * factor + dy);
      small[static_cast<size_t>(y) * w + x] = static_cast<std::uint16_t>(sum / (factor * factor));
    }
  }
  // Halfway between the paper white and the black of the marks.
  std::vector<std::uint16_t> sorted = small;
  // Works on the copy, because nth_element reorders its input and small is still needed as a
  // picture.
  const size_t n = sorted.size();
  std::nth_element(sorted.begin(), sorted.begin() + n * 9 / 10, sorted.end());
  // The 90th percentile stands for paper and the lowest half percent for black, so a few stray
  // pixels decide neither. With white 52000 and black 8000 the threshold is 30000.
  const double white = sorted[n * 9 / 10];
  std::nth_element(sorted.begin(), sorted.begin() + n / 200, sorted.end());
  const double black = sorted[n / 200];
  const double threshold = (white + black) / 2.0;
  // Less than a tenth of the range between the two: no marks can be told from noise, and ReadScan
  // then reports that none were found.
  if (white - black < 0.1 * kScanWhite) return {};

  // Connected dark regions (8 neighbours), by union-find over the rows.
  std::vector<int> label(static_cast<size_t>(w) * h, -1);
  // parent[i] links label i to another label of the same region; labels are handed out in reading
  // order.
  std::vector<int> parent;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (small[i] >= threshold) continue;
      int found = -1;
      // Of the 8 neighbours these four, left and the three above, already have their labels when
      // rows are read from the top; the others will look back at this pixel.
      const int nx[4] = {x - 1, x - 1, x, x + 1};
      const int ny[4] = {y, y - 1, y - 1, y - 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || nx[k] >= w || ny[k] < 0) continue;
        const int l = label[static_cast<size_t>(ny[k]) * w + nx[k]];
        if (l < 0) continue;
        if (found < 0) {
          found = Find(parent, l);
        } else {
          const int a = Find(parent, l);
          // Two labels meet here, as at the bottom of a U. The larger root is linked to the
          // smaller, so links run downwards in number and cannot form a ring.
          if (a != found) parent[std::max(a, found)] = std::min(a, found), found = std::min(a, found);
        }
      }
      if (found < 0) {
        found = static_cast<int>(parent.size());
        parent.push_back(found);
      }
      label[i] = found;
    }
  }
  // The second pass resolves each label to its root and numbers the roots as they appear, so all
  // parts of a region add up in one Component.
  std::vector<int> index(parent.size(), -1);
  std::vector<Component> components;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int l = label[static_cast<size_t>(y) * w + x];
      if (l < 0) continue;
      const int root = Find(parent, l);
      if (index[root] < 0) {
        index[root] = static_cast<int>(components.size());
        components.emplace_back();
      }
      Component& c = components[index[root]];
      c.area += 1;
      // Pixel centres lie at half coordinates, here and in the rest of the analysis; without the
      // 0.5 the marks would be shifted by half a reduced pixel.
      c.sx += x + 0.5;
      c.sy += y + 0.5;
      c.x0 = std::min(c.x0, x);
      c.y0 = std::min(c.y0, y);
      c.x1 = std::max(c.x1, x);
      c.y1 = std::max(c.y1, y);
    }
  }

  // Judges a region by its bounding box. A full disc fills about 0.79 of it; a ring whose hole has
  // 0.7 of its radius fills 0.79 * (1 - 0.49), about 0.40.
  auto roundish = [](const Component& c, double minFill, double maxFill) {
    const int bw = c.x1 - c.x0 + 1, bh = c.y1 - c.y0 + 1;
    if (bw < 2 || bh < 2) return false;
    const double aspect = static_cast<double>(bw) / bh;
    const double fill = static_cast<double>(c.area) / (static_cast<double>(bw) * bh);
    return aspect > 0.75 && aspect < 1.33 && fill >= minFill && fill <= maxFill;
  };
  std::vector<const Component*> dots;
  for (const Component& c : components) {
    // These pointers lead into components, which must not grow from here on.
    if (roundish(c, 0.55, 0.95)) dots.push_back(&c);
  }
  std::vector<Mark> marks;
  for (const Component& ring : components) {
    const int bw = ring.x1 - ring.x0 + 1, bh = ring.y1 - ring.y0 + 1;
    // Under 8 reduced pixels a ring is too coarse to be judged. Its fill range overlaps that of
    // the dots, so one region may be on both lists.
    if (bw < 8 || !roundish(ring, 0.25, 0.75)) continue;
    const double cx = ring.sx / ring.area, cy = ring.sy / ring.area;
    const double radius = (bw + bh) / 4.0;
    for (const Component* dot : dots) {
      const double dx = dot->sx / dot->area - cx, dy = dot->sy / dot->area - cy;
      const double ratio = static_cast<double>(dot->area) / ring.area;
      // The dot must sit within 15 % of the radius from the ring's centre. The limit of 0.5 on the
      // area ratio also keeps a region from being paired with itself, which would give 1.
      if (std::hypot(dx, dy) > 0.15 * radius || ratio < 0.015 || ratio > 0.5) continue;
      if (dot->x1 - dot->x0 + 1 >= bw / 1.5) continue;
      Mark m;
      // Centroid of ring and dot together, weighted by area, then brought back to pixels of the
      // full scan. Averaging over so many pixels places the mark more finely than one reduced
      // pixel.
      const double total = static_cast<double>(ring.area + dot->area);
      m.x = (ring.sx + dot->sx) / total * factor;
      m.y = (ring.sy + dot->sy) / total * factor;
      m.radius = radius * factor;
      m.ratio = ratio;
      marks.push_back(m);
      // One dot is enough, so a ring yields at most one mark.
      break;
    }
  }
  return marks;
}

// How far the map is from a similarity (turn, scale and shift alone) near the target's
// centre: 0 for a similarity, with or without a mirror.
double SimilarityError(const Homography& h, double cx, double cy, double& scale, double& det) {
  // Steps of 10 target pixels along x and y give the map's local 2 x 2 matrix, with columns (a,
  // c1) and (b, d).
  const double e = 10.0;
  const ScanPoint c = h.Apply(cx, cy);
  const ScanPoint px = h.Apply(cx + e, cy), py = h.Apply(cx, cy + e);
  const double a = (px.x - c.x) / e, c1 = (px.y - c.y) / e;
  const double b = (py.x - c.x) / e, d = (py.y - c.y) / e;
  // For a similarity this equals its scale, so the errors below are relative to size.
  const double norm = std::sqrt((a * a + b * b + c1 * c1 + d * d) / 2.0);
  // Negative when the map mirrors the target; ReadScan relies on this sign.
  det = a * d - b * c1;
  scale = std::sqrt(std::fabs(det));
  if (norm <= 0.0) return 1e9;
  // A turn with scale has a = d and b = -c1, a mirrored one a = -d and b = c1, so one of the two
  // differences vanishes. Stretching x by 1.1 alone gives 0.1 / 1.051, about 0.095.
  const double proper = std::hypot(a - d, b + c1) / norm;
  const double mirrored = std::hypot(a + d, b - c1) / norm;
  return std::min(proper, mirrored);
}

// ---------------------------------------------------------------------------------------------
// Regions of the target in the scan.

struct Region {
  double x0, y0, x1, y1;  // target pixels
};

// Calls f(targetX, targetY, value) for every scan pixel whose centre maps into r; returns the
// share of r's expected scan pixels that lie outside the scan.
double ForEachPixel(const GrayImage& scan, const Homography& toScan, const Homography& toTarget, const Region& r,
                    const std::function<void(double, double, std::uint16_t)>& f) {
  // The four corners, mapped into the scan, bound the pixels to visit; each of those is then
  // mapped back and tested, so turned regions work too. toTarget must be the inverse of toScan.
  const ScanPoint c[4] = {toScan.Apply(r.x0, r.y0), toScan.Apply(r.x1, r.y0), toScan.Apply(r.x1, r.y1),
                          toScan.Apply(r.x0, r.y1)};
  double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const ScanPoint& p : c) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  for (const ScanPoint& p : c) {
    // A corner that the map sends to infinity leaves no usable box; the region counts as wholly
    // outside.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return 1.0;
  }
  // Clamped as reals first: a map far off the scan must not overflow an int.
  auto clampTo = [](double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(hi))); };
  // A region beyond the scan shrinks to pixels at the scan's border, and the test on target
  // coordinates drops those.
  const int X0 = clampTo(std::floor(minX), scan.width - 1), X1 = clampTo(std::ceil(maxX), scan.width - 1);
  const int Y0 = clampTo(std::floor(minY), scan.height - 1), Y1 = clampTo(std::ceil(maxY), scan.height - 1);
  // Shoelace area of the quadrilateral: the pixels expected.
  double area = 0.0;
  for (int i = 0; i < 4; ++i) area += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
  area = std::fabs(area) / 2.0;
  long long inside = 0;
  for (int Y = Y0; Y <= Y1; ++Y) {
    for (int X = X0; X <= X1; ++X) {
      const ScanPoint t = toTarget.Apply(X + 0.5, Y + 0.5);
      // The left and top sides belong to the region, the right and bottom ones do not, so
      // adjoining regions do not share a pixel.
      if (t.x < r.x0 || t.x >= r.x1 || t.y < r.y0 || t.y >= r.y1) continue;
      ++inside;
      f(t.x, t.y, scan.At(X, Y));
    }
  }
  // Too small to hold one scan pixel, so no share can be given, and the division is avoided.
  if (area < 1.0) return 0.0;
  // With 400 pixels expected and 380 found, 0.05 is missing. Counting may find slightly more than
  // the area says, hence the floor at 0.
  return std::max(0.0, 1.0 - inside / area);
}

// The share is taken off each side: 0.2 turns a patch of 100 x 50 pixels into its middle 60 x 30.
Region Inner(const PixelRect& r, double share) {
  const double dx = r.w * share, dy = r.h * share;
  return Region{r.x + dx, r.y + dy, r.x + r.w - dx, r.y + r.h - dy};
}

// Goes round the region: top left, top right, bottom right, bottom left as seen on the target,
// whatever way it lies in the scan.
std::array<ScanPoint, 4> Outline(const Homography& h, const Region& r) {
  return {h.Apply(r.x0, r.y0), h.Apply(r.x1, r.y0), h.Apply(r.x1, r.y1), h.Apply(r.x0, r.y1)};
}

// ---------------------------------------------------------------------------------------------
// The light field: log10 of the paper white over the target, a quadratic surface fitted to
// the medians of paper-white samples between the elements.

class LightField {
 public:
  void Fit(const std::vector<std::array<double, 3>>& samples, double width, double height) {
    w_ = width;
    h_ = height;
    std::vector<std::array<double, 3>> kept = samples;
    // The first pass fits all samples and removes those far off; the second fits what is left, so
    // that dust does not bend the surface.
    for (int pass = 0; pass < 2; ++pass) {
      // Few samples get a simpler surface: a quadratic from 12 on, a plane from 3, else a
      // constant.
      const int n = kept.size() >= 12 ? 6 : (kept.size() >= 3 ? 3 : 1);
      terms_ = n;
      std::vector<double> a(n * n, 0.0), b(n, 0.0);
      for (const auto& s : kept) {
        double t[6];
        Terms(s[0], s[1], t);
        for (int i = 0; i < n; ++i) {
          // Sums for the normal equations of least squares: a collects the products of the terms,
          // b the terms times the measured log value.
          for (int j = 0; j < n; ++j) a[i * n + j] += t[i] * t[j];
          b[i] += t[i] * s[2];
        }
      }
      if (kept.empty() || !Solve(a, b, n, c_)) {
        // When no surface can be solved, as with samples all on one line, the field becomes the
        // constant of the first sample; without samples it is 0.
        c_.assign(1, kept.empty() ? 0.0 : kept[0][2]);
        terms_ = 1;
      }
      // Drop samples far off the surface (dust, a shadow) and fit again.
      std::vector<double> residuals;
      for (const auto& s : kept) residuals.push_back(std::fabs(s[2] - At(s[0], s[1])));
      // So few samples cannot tell an outlier from the surface's own bend, so the fit just made
      // stands.
      if (residuals.size() < 8) break;
      std::vector<double> sorted = residuals;
      std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
      // Four times the median residual adapts to the paper's noise: a median of 0.001 gives the
      // limit 0.004. The floor of 0.002, about 0.5 % in brightness, keeps good samples when the
      // fit is nearly perfect.
      const double limit = std::max(0.002, 4.0 * sorted[sorted.size() / 2]);
      std::vector<std::array<double, 3>> next;
      for (size_t i = 0; i < kept.size(); ++i) {
        if (residuals[i] <= limit) next.push_back(kept[i]);
      }
      kept.swap(next);
    }
  }
  // Gives log10 of the paper white at a target pixel. Needs Fit before it, as that sets the size
  // that x and y are scaled by.
  double At(double x, double y) const {
    double t[6];
    Terms(x, y, t);
    double v = 0.0;
    for (int i = 0; i < terms_ && i < static_cast<int>(c_.size()); ++i) v += c_[i] * t[i];
    return v;
  }

 private:
  void Terms(double x, double y, double* t) const {
    // Runs from -1 to 1 over the target, 0 at its centre, which keeps all terms of similar size
    // and the equations solvable.
    const double u = 2.0 * x / w_ - 1.0, v = 2.0 * y / h_ - 1.0;
    // Ordered by degree, so the first 1, 3 or 6 terms form the constant, the plane or the
    // quadratic that terms_ selects.
    t[0] = 1.0;
    t[1] = u;
    t[2] = v;
    t[3] = u * u;
    t[4] = u * v;
    t[5] = v * v;
  }
  double w_ = 1.0, h_ = 1.0;
  int terms_ = 1;
  std::vector<double> c_{0.0};
};

// A map of the target in 1-mm cells: true where the paper is left white, clear of every
// element by a margin.
std::vector<bool> PaperCells(const TargetLayout& layout, int& cols, int& rows) {
  // Element positions are in target pixels, cells and clearances in mm; dividing by mm leads from
  // one to the other. A last part of a millimetre at the right or bottom gets no cell.
  const double mm = layout.PixelsPerMm();
  cols = static_cast<int>(layout.width / mm);
  rows = static_cast<int>(layout.height / mm);
  std::vector<bool> cells(static_cast<size_t>(cols) * rows, true);
  auto block = [&](double x0, double y0, double x1, double y1, double clearance) {
    // Rounded outwards, so that a partly covered cell is blocked too. At 10 pixels per mm, a patch
    // from x = 200 to 300 with clearance 1.5 blocks columns 18 to 32.
    const int c0 = std::max(0, static_cast<int>(std::floor(x0 / mm - clearance)));
    const int c1 = std::min(cols - 1, static_cast<int>(std::ceil(x1 / mm + clearance)));
    const int r0 = std::max(0, static_cast<int>(std::floor(y0 / mm - clearance)));
    const int r1 = std::min(rows - 1, static_cast<int>(std::ceil(y1 / mm + clearance)));
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) cells[static_cast<size_t>(r) * cols + c] = false;
  };
  const double clear = 1.5;
  auto blockRect = [&](const PixelRect& r, double extra) { block(r.x, r.y, r.x + r.w, r.y + r.h, clear + extra); };
  for (const TargetPatch& p : layout.patches) blockRect(p.rect, 0.0);
  for (const PixelRect& l : layout.labels) blockRect(l, 0.0);
  // The white patch is kept out as well: ReadScan reads it separately to judge clipping and
  // brightness.
  blockRect(layout.whitePatch, 0.5);
  blockRect(layout.blackPatch, 0.0);
  // The slot gets 3.5 mm in all, as a tablet may stick out of it a little or throw a shadow.
  blockRect(layout.tabletSlot.rect, 2.0);
  for (const TargetFiducial& f : layout.fiducials)
    block(f.x - f.outerRadius, f.y - f.outerRadius, f.x + f.outerRadius, f.y + f.outerRadius, clear);
  // The edge of the sheet may be cut off or shaded.
  const int edge = 4;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (r < edge || c < edge || r >= rows - edge || c >= cols - edge) cells[static_cast<size_t>(r) * cols + c] = false;
    }
  }
  return cells;
}

// ---------------------------------------------------------------------------------------------
// The tablet's slot in its own coordinates: u along from the step-1 end, v across, both mm.

struct SlotFrame {
  // Held by reference, so the layout must outlive the frame.
  const TargetLayout& layout;
  double length = 0.0, width = 0.0;  // mm

  explicit SlotFrame(const TargetLayout& l) : layout(l) {
    const PixelRect& r = l.tabletSlot.rect;
    // The strip runs along x when step 1 is left or right, so length and width swap roles for top
    // and bottom.
    const bool across = l.tabletSlot.step1At == TabletEnd::Left || l.tabletSlot.step1At == TabletEnd::Right;
    length = (across ? r.w : r.h) / l.PixelsPerMm();
    width = (across ? r.h : r.w) / l.PixelsPerMm();
  }
  // Target pixels of (u, v).
  ScanPoint ToTarget(double u, double v) const {
    const PixelRect& r = layout.tabletSlot.rect;
    const double mm = layout.PixelsPerMm();
    // Each case is a pure turn, without a mirror. With step 1 at the top, r.x = 100, r.w = 50 and
    // 10 pixels per mm, the point u = 2, v = 1 lies at x = 140, y = r.y + 20.
    switch (layout.tabletSlot.step1At) {
      case TabletEnd::Left: return {r.x + u * mm, r.y + v * mm};
      case TabletEnd::Right: return {r.x + r.w - u * mm, r.y + r.h - v * mm};
      case TabletEnd::Top: return {r.x + r.w - v * mm, r.y + u * mm};
      case TabletEnd::Bottom: return {r.x + v * mm, r.y + r.h - u * mm};
    }
    return {0, 0};
  }
  // The exact inverse of ToTarget, case by case; a change in one needs the same change in the
  // other.
  void FromTarget(double x, double y, double& u, double& v) const {
    const PixelRect& r = layout.tabletSlot.rect;
    const double mm = layout.PixelsPerMm();
    switch (layout.tabletSlot.step1At) {
      case TabletEnd::Left: u = (x - r.x) / mm; v = (y - r.y) / mm; return;
      case TabletEnd::Right: u = (r.x + r.w - x) / mm; v = (r.y + r.h - y) / mm; return;
      case TabletEnd::Top: u = (y - r.y) / mm; v = (r.x + r.w - x) / mm; return;
      case TabletEnd::Bottom: u = (r.y + r.h - y) / mm; v = (x - r.x) / mm; return;
    }
  }
};

double Bilinear(const GrayImage& scan, double X, double Y) {
  // The map can divide by zero far from the target; such a point reads as black instead of
  // reaching the integer conversion.
  if (!std::isfinite(X) || !std::isfinite(Y)) return 0.0;
  // Sample x has its centre at x + 0.5: X = 10.5 gives sample 10 alone, X = 11.0 the mean of
  // samples 10 and 11. Clamping before the cast keeps far points within int.
  const double fx = std::clamp(X - 0.5, -1.0, static_cast<double>(scan.width)),
               fy = std::clamp(Y - 0.5, -1.0, static_cast<double>(scan.height));
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double ax = fx - x0, ay = fy - y0;
  // Beyond the border the nearest edge sample is repeated.
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, scan.width - 1);
    y = std::clamp(y, 0, scan.height - 1);
    return static_cast<double>(scan.At(x, y));
  };
  return (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) + ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
}

// Takes a copy because nth_element reorders it. For an even count it returns the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

struct LineFit {
  double a = 0.0, b = 0.0;  // v = a + b u
  double At(double u) const { return a + b * u; }
};

LineFit FitLine(const std::vector<std::pair<double, double>>& pts) {
  LineFit f;
  if (pts.empty()) return f;
  double su = 0, sv = 0, suu = 0, suv = 0;
  for (const auto& [u, v] : pts) {
    su += u;
    sv += v;
    suu += u * u;
    suv += u * v;
  }
  const double n = static_cast<double>(pts.size());
  // Zero when all points share one u; the slope is then undefined and the line becomes level at
  // the mean of v.
  const double den = n * suu - su * su;
  if (pts.size() < 2 || std::fabs(den) < 1e-9) {
    f.a = sv / n;
    return f;
  }
  f.b = (n * suv - su * sv) / den;
  f.a = (sv - f.b * su) / n;
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ScanPoint Homography::Apply(double x, double y) const {
  // The perspective divisor. Where it is 0 the result is not finite, which ForEachPixel and
  // Bilinear test for.
  const double w = m[6] * x + m[7] * y + m[8];
  return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

Homography Homography::Inverse() const {
  const auto& a = m;
  Homography r;
  // The adjugate matrix. Dividing by the determinant is not needed, because a homography and any
  // multiple of it map points alike.
  r.m = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
         a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
         a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
  // Scales the last entry to 1, as FitHomography does; a value near zero is left alone rather than
  // divided by.
  const double s = r.m[8];
  if (std::fabs(s) > 1e-300) {
    for (double& v : r.m) v /= s;
  }
  return r;
}

bool FitHomography(const std::array<ScanPoint, 4>& from, const std::array<ScanPoint, 4>& to, Homography& h) {
  // Normalised coordinates keep the system well conditioned.
  auto norm = [](const std::array<ScanPoint, 4>& p, double& cx, double& cy, double& s) {
    // Moves the points' centroid to 0 and makes their mean distance from it 1: the corners of a
    // square with side 100 end up at about +-0.71. If all points coincide, s = 1 avoids a division
    // by zero.
    cx = cy = 0;
    for (const ScanPoint& q : p) cx += q.x / 4, cy += q.y / 4;
    s = 0;
    for (const ScanPoint& q : p) s += std::hypot(q.x - cx, q.y - cy) / 4;
    if (s <= 0) s = 1;
  };
  double fx, fy, fs, tx, ty, ts;
  norm(from, fx, fy, fs);
  norm(to, tx, ty, ts);
  std::vector<double> a(64, 0.0), b(8, 0.0);
  // Each pair of points gives two linear equations, one for X and one for Y, after multiplying out
  // the perspective divisor. With the ninth entry fixed at 1, four pairs settle the eight
  // unknowns.
  for (int i = 0; i < 4; ++i) {
    const double x = (from[i].x - fx) / fs, y = (from[i].y - fy) / fs;
    const double X = (to[i].x - tx) / ts, Y = (to[i].y - ty) / ts;
    double* r0 = &a[(2 * i) * 8];
    double* r1 = &a[(2 * i + 1) * 8];
    r0[0] = x, r0[1] = y, r0[2] = 1, r0[6] = -x * X, r0[7] = -y * X;
    r1[3] = x, r1[4] = y, r1[5] = 1, r1[6] = -x * Y, r1[7] = -y * Y;
    b[2 * i] = X;
    b[2 * i + 1] = Y;
  }
  std::vector<double> s;
  if (!Solve(a, b, 8, s)) return false;
  // H = Tto^-1 * Hn * Tfrom.
  const double hn[9] = {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], 1.0};
  // tf normalises a source point, hn maps it and ti undoes the normalisation of the destination,
  // so the product works on plain coordinates.
  const double tf[9] = {1 / fs, 0, -fx / fs, 0, 1 / fs, -fy / fs, 0, 0, 1};
  const double ti[9] = {ts, 0, tx, 0, ts, ty, 0, 0, 1};
  double t1[9], t2[9];
  auto mul = [](const double* p, const double* q, double* out) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out[r * 3 + c] = p[r * 3] * q[c] + p[r * 3 + 1] * q[3 + c] + p[r * 3 + 2] * q[6 + c];
  };
  mul(hn, tf, t1);
  mul(ti, t1, t2);
  // The last entry is about to be divided by, so a map without a usable one is refused.
  if (std::fabs(t2[8]) < 1e-300) return false;
  for (int i = 0; i < 9; ++i) h.m[i] = t2[i] / t2[8];
  return true;
}

// Fills a list of its own and hands it over at the very end, so densities keeps its old content on
// failure.
bool ParseTabletText(std::string_view text, std::vector<double>& densities, std::string& error) {
  std::vector<double> out;
  int lineNumber = 0;
  size_t pos = 0;
  auto number = [](std::string_view token, double& v) {
    if (token.empty() || token[0] == '+') return false;
    const std::from_chars_result r = std::from_chars(token.data(), token.data() + token.size(), v);
    // The whole token must be a number, so "0.5x" is refused; isfinite is needed because
    // from_chars also accepts "inf" and "nan".
    return r.ec == std::errc() && r.ptr == token.data() + token.size() && std::isfinite(v);
  };
  int lastLine = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Everything from "#" on is a comment; a line left without tokens is skipped but still
    // counted, so messages name the right line.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == ',' || line[i] == ';')) ++i;
      const size_t start = i;
      while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == ',' || line[i] == ';')) ++i;
      if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    if (tokens.empty()) continue;
    auto fail = [&](const std::string& message) {
      error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    };
    // A comma separates tokens: "0,05" becomes "0" and "05" and is then refused, because 0 is not
    // a step number.
    if (tokens.size() > 2) return fail("a line holds a density, or a step number and its density");
    double d = 0.0;
    if (tokens.size() == 2) {
      double step = 0.0;
      // A given step number must be the next in turn, which catches a missing or repeated line.
      if (!number(tokens[0], step) || step != static_cast<double>(out.size() + 1))
        return fail("\"" + std::string(tokens[0]) + "\" should be the step number " + std::to_string(out.size() + 1));
    }
    const std::string_view value = tokens.back();
    if (!number(value, d)) return fail("the density \"" + std::string(value) + "\" is no number");
    if (d < 0.0 || d > kMaxDensity)
      return fail("the density " + std::string(value) + " lies outside 0 to " + Fixed(kMaxDensity, 0));
    // Equal densities are refused too: ReadScan pairs each step with a darker scanner value, and
    // the scale must rise with it.
    if (!out.empty() && !(d > out.back()))
      return fail("step " + std::to_string(out.size() + 1) + " (" + std::string(value) + ") is not darker than step " +
                  std::to_string(out.size()) + " (" + Fixed(out.back(), 3) + "): the densities rise from step 1, the lightest");
    // Tested before adding, so the 64th step passes and the 65th fails.
    if (out.size() >= 64) return fail("a tablet has at most 64 steps");
    out.push_back(d);
    lastLine = lineNumber;
  }
  if (out.size() < 3) {
    error = "line " + std::to_string(std::max(1, lastLine)) + ": a tablet needs at least 3 steps, the file gives " +
            std::to_string(out.size());
    return false;
  }
  densities = std::move(out);
  return true;
}

bool LoadTabletFile(const std::string& path, std::vector<double>& densities, std::string& error) {
  return LoadTextFile(path, error,
                      [&](const std::string& text, std::string& message) { return ParseTabletText(text, densities, message); });
}

// Without a default label a compiler can warn when an added status has no text; a value outside
// the enumeration gives an empty string.
const char* PatchStatusText(PatchStatus status) {
  switch (status) {
    case PatchStatus::Read: return "read";
    case PatchStatus::LighterThanTablet: return "lighter than the tablet";
    case PatchStatus::DarkerThanTablet: return "darker than the tablet";
    case PatchStatus::Clipped: return "clipped";
    case PatchStatus::OutsideScan: return "outside the scan";
  }
  return "";
}

ScanReading ReadScan(const GrayImage& scan, const TargetLayout& layout, const std::vector<double>& tablet) {
  ScanReading out;
  // Returns a copy of what has been gathered so far with ok false, so a refused reading can still
  // hold the marks, steps or patches found.
  auto refuse = [&out](std::string why) {
    out.ok = false;
    out.error = std::move(why);
    return out;
  };
  // GrayImage::At does not check its index, so the number of samples must match the size before
  // anything is read.
  if (scan.width < 16 || scan.height < 16 || scan.samples.size() != static_cast<size_t>(scan.width) * scan.height)
    return refuse("the scan is empty or too small");
  if (tablet.size() < 3) return refuse("the tablet's sheet gives fewer than 3 steps");
  const double mm = layout.PixelsPerMm();

  // 1. The corner marks and the map from target to scan.
  int factor = 1;
  std::vector<Mark> marks = FindMarks(scan, factor);
  const TargetFiducial& keyMark = layout.fiducials[0];
  const TargetFiducial& plainMark = layout.fiducials[1];
  // Dot area over ring area; pi cancels. With outer radius 10, inner 7 and a dot of 5 this is 25 /
  // 51, about 0.49.
  const double keyRatio = keyMark.dotRadius * keyMark.dotRadius /
                          (keyMark.outerRadius * keyMark.outerRadius - keyMark.innerRadius * keyMark.innerRadius);
  const double plainRatio = plainMark.dotRadius * plainMark.dotRadius /
                            (plainMark.outerRadius * plainMark.outerRadius - plainMark.innerRadius * plainMark.innerRadius);
  // The geometric mean lies equally far from both as a factor: 0.49 and 0.1225 split at 0.245,
  // which leaves room for blur either way.
  const double split = std::sqrt(keyRatio * plainRatio);
  std::vector<Mark> keys, plains;
  for (const Mark& m : marks) (m.ratio >= split ? keys : plains).push_back(m);
  if (marks.size() < 4) {
    return refuse("no target found: " + std::to_string(marks.size()) +
                  " of its 4 corner marks are in the scan (the whole target must lie on the glass, printed side down)");
  }
  if (keys.empty()) {
    return refuse("no target found: the corner mark with the large dot (the target's top left) is not in the scan");
  }
  if (plains.size() < 3) {
    // One mark with a large dot plus the plain ones; further large dots are not counted, as the
    // target has one.
    return refuse("no target found: " + std::to_string(plains.size() + 1) + " of its 4 corner marks are in the scan");
  }
  // Keep the candidates of the size most of them have.
  auto closest = [](std::vector<Mark>& v, size_t n) {
    // Prints and scratches may look like marks, but the real ones share a size, so those nearest
    // the median radius are kept. This also bounds the search below to 3 * 7 * 6 * 5 = 630 fits.
    if (v.size() <= n) return;
    std::vector<double> radii;
    for (const Mark& m : v) radii.push_back(m.radius);
    const double med = Median(radii);
    std::sort(v.begin(), v.end(), [med](const Mark& a, const Mark& b) { return std::fabs(a.radius - med) < std::fabs(b.radius - med); });
    v.resize(n);
  };
  closest(plains, 7);
  closest(keys, 3);
  // In the layout's order, the large dot first; found below must use the same order.
  const std::array<ScanPoint, 4> layoutMarks = {ScanPoint{layout.fiducials[0].x, layout.fiducials[0].y},
                                                ScanPoint{layout.fiducials[1].x, layout.fiducials[1].y},
                                                ScanPoint{layout.fiducials[2].x, layout.fiducials[2].y},
                                                ScanPoint{layout.fiducials[3].x, layout.fiducials[3].y}};
  double bestError = 1e9;
  Homography best;
  std::array<ScanPoint, 4> bestMarks{};
  double bestScale = 0.0, bestDet = 0.0;
  const double cx = layout.width / 2.0, cy = layout.height / 2.0;
  // The large dot fixes one corner. The other three are tried in every order, so the target may
  // lie turned or mirrored in the scan.
  for (const Mark& k : keys) {
    for (size_t a = 0; a < plains.size(); ++a) {
      for (size_t b = 0; b < plains.size(); ++b) {
        for (size_t c = 0; c < plains.size(); ++c) {
          if (a == b || b == c || a == c) continue;
          const std::array<ScanPoint, 4> found = {ScanPoint{k.x, k.y}, ScanPoint{plains[a].x, plains[a].y},
                                                  ScanPoint{plains[b].x, plains[b].y}, ScanPoint{plains[c].x, plains[c].y}};
          Homography h;
          if (!FitHomography(layoutMarks, found, h)) continue;
          double scale = 0.0, det = 0.0;
          double e = SimilarityError(h, cx, cy, scale, det);
          // The marks must have the size the map gives them.
          const double sizeRatio = (k.radius + plains[a].radius + plains[b].radius + plains[c].radius) / 4.0 /
                                   (keyMark.outerRadius * scale);
          // A penalty of 1 lies far above the limit of 0.1, so such a choice cannot be accepted,
          // though it still takes part in the comparison.
          if (sizeRatio < 0.7 || sizeRatio > 1.4) e += 1.0;
          // The map must not fold the target near its corners.
          for (const ScanPoint& corner : {ScanPoint{0, 0}, ScanPoint{static_cast<double>(layout.width), 0},
                                          ScanPoint{0, static_cast<double>(layout.height)},
                                          ScanPoint{static_cast<double>(layout.width), static_cast<double>(layout.height)}}) {
            double s2 = 0.0, d2 = 0.0;
            SimilarityError(h, corner.x, corner.y, s2, d2);
            // A sign change against the centre means the map folds over; a scale off by more than
            // about a quarter means a perspective that a flat sheet on the glass does not have.
            if (d2 * det <= 0.0 || s2 < 0.8 * scale || s2 > 1.25 * scale) e += 1.0;
          }
          // An error that is not a number fails this comparison, so a broken fit is not chosen.
          if (e < bestError) {
            bestError = e;
            best = h;
            bestMarks = found;
            bestScale = scale;
            bestDet = det;
          }
        }
      }
    }
  }
  // Allows a stretch of nearly 10 % between the two axes, as from a printer that scales them
  // differently.
  if (bestError > 0.1) {
    return refuse("no target found: the marks in the scan do not lie at the corners of the target (is the layout file "
                  "the one of this target?)");
  }
  out.targetToScan = best;
  out.marks = bestMarks;
  out.scale = bestScale;
  out.mirrored = bestDet < 0.0;
  {
    // Rows run downwards, so the angle is negated to count turns to the left as positive: a target
    // whose x axis points straight down the scan gives -90. A mirror reverses the sense once more.
    const ScanPoint o = best.Apply(cx, cy), e = best.Apply(cx + 100.0, cy);
    out.rotation = -std::atan2(e.y - o.y, e.x - o.x) * 180.0 / kPi;
    if (out.mirrored) out.rotation = -out.rotation;
  }
  const Homography toTarget = best.Inverse();
  if (out.mirrored) out.warnings.push_back("the scan is mirrored; it is read as it is");
  // scale * mm is scan pixels per millimetre of target; 2 of them are about 51 dpi. The message
  // converts alike: scale 0.25 at a 300 dpi layout reads 75 dpi.
  if (out.scale * mm < 2.0) {
    return refuse("the scan's resolution is too low: " + Fixed(out.scale * layout.dpi, 0) +
                  " dpi at the target's size; scan at 150 dpi or more");
  }

  // 2. The light field from the paper white.
  int cols = 0, rows = 0;
  const std::vector<bool> paper = PaperCells(layout, cols, rows);
  std::vector<std::array<double, 3>> whiteSamples;
  std::vector<double> allWhite;
  const int bin = 12;  // mm
  for (int r0 = 0; r0 < rows; r0 += bin) {
    for (int c0 = 0; c0 < cols; c0 += bin) {
      // A quick look at the cells spares the pixel loop for a bin without any bare paper.
      bool any = false;
      for (int r = r0; r < std::min(rows, r0 + bin) && !any; ++r)
        for (int c = c0; c < std::min(cols, c0 + bin) && !any; ++c) any = paper[static_cast<size_t>(r) * cols + c];
      if (!any) continue;
      std::vector<std::uint16_t> values;
      double sx = 0.0, sy = 0.0;
      const Region region{c0 * mm, r0 * mm, std::min(cols, c0 + bin) * mm, std::min(rows, r0 + bin) * mm};
      ForEachPixel(scan, best, toTarget, region, [&](double x, double y, std::uint16_t v) {
        const int c = static_cast<int>(x / mm), r = static_cast<int>(y / mm);
        // A bin may mix paper and elements, so each pixel is checked against its own 1-mm cell.
        if (c < 0 || r < 0 || c >= cols || r >= rows || !paper[static_cast<size_t>(r) * cols + c]) return;
        values.push_back(v);
        sx += x;
        sy += y;
      });
      // Too few pixels give an unsteady median; the bin is left out.
      if (values.size() < 20) continue;
      const double n = static_cast<double>(values.size());
      std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
      const double med = values[values.size() / 2];
      // Placed at the mean position of the pixels used, not at the bin's centre, because the paper
      // may fill just one corner of it. The median ignores specks of dust.
      whiteSamples.push_back({sx / n, sy / n, LogValue(med)});
      allWhite.push_back(med);
    }
  }
  LightField field;
  field.Fit(whiteSamples, layout.width, layout.height);
  // The target's centre serves as the reference, so the correction is 0 there. A correction of
  // 0.02 elsewhere means 4.7 % more light, which is subtracted from the log value.
  const double reference = field.At(cx, cy);
  auto correction = [&](double x, double y) { return field.At(x, y) - reference; };
  {
    double lo = 1e9, hi = -1e9;
    for (const auto& s : whiteSamples) {
      // The surface is evaluated at the samples alone, since beyond them a quadratic can run away.
      // A log difference of 0.0334 gives a range of 0.08.
      const double v = field.At(s[0], s[1]);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    out.lightFieldRange = whiteSamples.empty() ? 0.0 : std::pow(10.0, hi - lo) - 1.0;
  }
  // A first value from all the bare paper; the white patch replaces it below unless the scan is
  // refused there.
  out.whiteLevel = Median(allWhite) / kScanWhite;

  // 3. Clipped highlights, a dark scan: the white reference patch.
  {
    std::vector<std::uint16_t> values;
    ForEachPixel(scan, best, toTarget, Inner(layout.whitePatch, kInnerShare),
                 [&](double, double, std::uint16_t v) { values.push_back(v); });
    if (values.empty()) return refuse("no target found: the white patch is not in the scan");
    const Robust white = RobustMean(values);
    // Clipped samples may stand for any brighter value, so the true white is lost and no
    // correction can bring it back.
    if (white.atMax >= kClipShare) {
      return refuse("the highlights are clipped: " + Percent(white.atMax) +
                    " of the white patch is at the scanner's brightest value; scan again with less brightness or "
                    "exposure (automatic exposure and colour correction off)");
    }
    // The patch's raw mean, without light correction, since the question is how much of the
    // scanner's range is used.
    out.whiteLevel = white.mean / kScanWhite;
    if (out.whiteLevel < kDarkScan) {
      out.warnings.push_back("the scan is dark: paper white reads " + Percent(out.whiteLevel) +
                             " of the scanner's range (dark steps lose precision); scan with more brightness");
    }
  }
  if (out.lightFieldRange > kUnevenLight) {
    out.warnings.push_back("the light varies by " + Percent(out.lightFieldRange) +
                           " over the target (corrected from the paper white between the patches); place the target in "
                           "the middle of the glass");
  }

  // 4. Sharpness: the edges of the black patch.
  {
    const PixelRect& b = layout.blackPatch;
    const double reach = 3.0;  // mm each side of an edge
    // Bins of 0.1 mm from -3 to +3 mm around an edge: d = -3 falls in bin 0, d = 0 in bin 30 and d
    // = 3 in bin 60.
    std::vector<double> sum(61, 0.0), count(61, 0.0);
    auto edge = [&](bool vertical, double at, double from, double to, double sign) {
      Region r = vertical ? Region{at - reach * mm, from, at + reach * mm, to} : Region{from, at - reach * mm, to, at + reach * mm};
      ForEachPixel(scan, best, toTarget, r, [&](double x, double y, std::uint16_t v) {
        // sign makes inside positive for all four edges, so their pixels can be added into one
        // profile. As edges cross pixels at varying places, the profile is finer than a scan
        // pixel.
        const double d = sign * ((vertical ? x : y) - at) / mm;  // mm, positive inside the patch
        const int i = static_cast<int>(std::floor((d + reach) * 10.0));
        if (i < 0 || i > 60) return;
        sum[i] += v;
        count[i] += 1;
      });
    };
    // The middle 60 % of each side, so that the corners and the adjacent edges stay out.
    const double mx0 = b.x + 0.2 * b.w, mx1 = b.x + 0.8 * b.w, my0 = b.y + 0.2 * b.h, my1 = b.y + 0.8 * b.h;
    edge(true, b.x, my0, my1, 1.0);
    edge(true, b.x + b.w, my0, my1, -1.0);
    edge(false, b.y, mx0, mx1, 1.0);
    edge(false, b.y + b.h, mx0, mx1, -1.0);
    std::vector<double> profile;
    // A bin without pixels becomes NAN and is skipped later, rather than read as black.
    for (int i = 0; i <= 60; ++i) profile.push_back(count[i] > 0 ? sum[i] / count[i] : NAN);
    double outside = 0, inside = 0, no = 0, ni = 0;
    for (int i = 0; i <= 60; ++i) {
      if (std::isnan(profile[i])) continue;
      // Bins 0 to 7 lie more than 2 mm outside and bins 53 to 60 more than 2 mm inside, giving the
      // full paper and black levels.
      if (i < 8) outside += profile[i], ++no;
      if (i > 52) inside += profile[i], ++ni;
    }
    if (no > 0 && ni > 0) {
      outside /= no;
      inside /= ni;
      auto crossing = [&](double share) {
        // The brightness at this share of the way from paper to black.
        const double level = outside + share * (inside - outside);
        for (int i = 1; i <= 60; ++i) {
          const double a = profile[i - 1], c = profile[i];
          if (std::isnan(a) || std::isnan(c)) continue;
          // Found where two neighbouring bins enclose the level, then interpolated: 40000 in bin
          // 29 and 20000 in bin 30 cross 30000 at 29.5, that is 2.95 mm. The test a != c avoids a
          // division by zero.
          if ((a - level) * (c - level) <= 0.0 && a != c) return (i - 1 + (level - a) / (c - a)) / 10.0;
        }
        return 0.0;
      };
      out.edgeWidth = std::fabs(crossing(0.9) - crossing(0.1));
      if (out.edgeWidth > kBlurredEdge) {
        out.warnings.push_back("the scan is out of focus: edges are blurred over " + Fixed(out.edgeWidth, 1) +
                               " mm; the target must lie flat on the glass (close the lid)");
      }
    }
  }

  // 5. The tablet in its slot.
  const SlotFrame slot(layout);
  // At 150 dpi a scan pixel is about 0.17 mm and sets the step; above 254 dpi the step stays at
  // 0.1 mm, which limits the grid's size.
  const double sampleStep = std::max(0.1, 1.0 / (out.scale * mm));  // mm, about one scan pixel
  // Checked as a real number before the casts and the allocation below, so that an oversized slot
  // in a layout file cannot exhaust memory.
  if (slot.length * slot.width / (sampleStep * sampleStep) > 2.0e7)
    return refuse("the layout's tablet slot is larger than a tablet (" + Fixed(slot.length, 0) + " x " +
                  Fixed(slot.width, 0) + " mm)");
  const int nu = static_cast<int>(slot.length / sampleStep), nv = static_cast<int>(slot.width / sampleStep);
  std::vector<double> grid(static_cast<size_t>(nu) * nv);  // darkness below paper white, log10
  for (int iv = 0; iv < nv; ++iv) {
    for (int iu = 0; iu < nu; ++iu) {
      const double u = (iu + 0.5) * sampleStep, v = (iv + 0.5) * sampleStep;
      const ScanPoint t = slot.ToTarget(u, v);
      const ScanPoint s = best.Apply(t.x, t.y);
      const double value = Bilinear(scan, s.x, s.y);
      // The reference cancels out, leaving the local paper's log value less that of the pixel:
      // paper gives 0, a spot with a tenth of its light gives 1.
      grid[static_cast<size_t>(iv) * nu + iu] = reference - (LogValue(value) - correction(t.x, t.y));
    }
  }
  auto g = [&](int iu, int iv) { return grid[static_cast<size_t>(iv) * nu + iu]; };
  // Leaves out a little over 1 mm at every side, where the slot's printed outline would count as
  // dark.
  const int edgeCells = static_cast<int>(1.0 / sampleStep) + 1;  // keep off the outline
  {
    long long dark = 0, all = 0;
    for (int iv = edgeCells; iv < nv - edgeCells; ++iv)
      for (int iu = edgeCells; iu < nu - edgeCells; ++iu) {
        ++all;
        // 0.12 is about 24 % less light than the paper. The lightest steps may miss it, so 15 % of
        // the slot is enough to say that something lies there.
        dark += g(iu, iv) > 0.12;
      }
    if (all == 0 || dark < 0.15 * all) {
      return refuse("no step tablet found in its slot: lay the tablet in the marked slot, step 1 (its lightest) at the "
                    "marked end, and scan again");
    }
  }
  // The band across the slot that the strip covers, in chunks along it (it may lie a little askew).
  std::vector<std::pair<double, double>> tops, bottoms;
  const int chunks = 10;
  for (int ch = 0; ch < chunks; ++ch) {
    // Multiplying before dividing spreads the remainder, so the ten chunks meet without gaps and
    // cover the whole range.
    const int u0 = edgeCells + (nu - 2 * edgeCells) * ch / chunks, u1 = edgeCells + (nu - 2 * edgeCells) * (ch + 1) / chunks;
    std::vector<double> rowDark(nv, 0.0);
    double peak = 0.0;
    for (int iv = edgeCells; iv < nv - edgeCells; ++iv) {
      std::vector<double> row;
      for (int iu = u0; iu < u1; ++iu) row.push_back(g(iu, iv));
      // The median along the chunk makes a row count as dark when most of it is, so a scratch or a
      // step's edge does not widen the strip.
      rowDark[iv] = Median(row);
      peak = std::max(peak, rowDark[iv]);
    }
    // Too light to show where the strip ends, as with its first steps or bare paper past its end;
    // the fitted lines bridge such chunks.
    if (peak < 0.15) continue;
    int first = -1, last = -1;
    for (int iv = edgeCells; iv < nv - edgeCells; ++iv) {
      // Half the chunk's own peak adapts to light and dark steps alike. Rows first to last are
      // taken as the strip, gaps included.
      if (rowDark[iv] > peak / 2.0) {
        if (first < 0) first = iv;
        last = iv;
      }
    }
    const double uc = (u0 + u1) / 2.0 * sampleStep;
    tops.push_back({uc, first * sampleStep});
    bottoms.push_back({uc, (last + 1) * sampleStep});
  }
  // Two places along the slot are the least that show a slant.
  if (tops.size() < 2) {
    return refuse("no step tablet found in its slot: lay the tablet in the marked slot and scan again");
  }
  const LineFit top = FitLine(tops), bottom = FitLine(bottoms);
  const double halfWidth = (bottom.At(slot.length / 2) - top.At(slot.length / 2)) / 2.0;
  if (halfWidth < 2.0) return refuse("no step tablet found in its slot: the strip there is narrower than 4 mm");
  // Uses the middle 60 % of the strip's width, away from its sides, where shadows and blur fall.
  const double band = 0.6 * halfWidth;
  auto centre = [&](double u) { return (top.At(u) + bottom.At(u)) / 2.0; };

  // The profile along the strip and its gradient.
  std::vector<double> profile(nu, 0.0);
  for (int iu = 0; iu < nu; ++iu) {
    const double u = (iu + 0.5) * sampleStep, vc = centre(u);
    std::vector<double> col;
    for (int iv = 0; iv < nv; ++iv) {
      const double v = (iv + 0.5) * sampleStep;
      if (std::fabs(v - vc) <= band) col.push_back(g(iu, iv));
    }
    // The median across the band gives one darkness for each position; dust on a few rows does not
    // show.
    profile[iu] = Median(col);
  }
  {
    // Reversed: the first half of the slot darker than the second.
    std::vector<double> a(profile.begin() + edgeCells, profile.begin() + nu / 2),
        b(profile.begin() + nu / 2, profile.end() - edgeCells);
    const double first = std::accumulate(a.begin(), a.end(), 0.0) / std::max<size_t>(1, a.size());
    const double second = std::accumulate(b.begin(), b.end(), 0.0) / std::max<size_t>(1, b.size());
    // Darkness must rise away from the step-1 end. Comparing the means of both halves tells this
    // even where single steps cannot be separated yet.
    if (first > second) {
      return refuse("the tablet lies reversed: its darkest steps are at the slot's step-1 end; turn it so that step 1 "
                    "(the lightest) lies at the marked end, and scan again");
    }
  }
  // The gradient is taken over about 0.3 mm to each side, which smooths noise but still separates
  // steps of the smallest pitch, 1.5 mm.
  const int half = std::max(1, static_cast<int>(0.3 / sampleStep));
  std::vector<double> grad(nu, 0.0);  // darkness gained per mm towards the far end
  for (int iu = half; iu + half < nu; ++iu) grad[iu] = (profile[iu + half] - profile[iu - half]) / (2 * half * sampleStep);
  auto gradAt = [&](double u) {
    // Cell i has its centre at (i + 0.5) * sampleStep, hence the 0.5. Outside the profile the
    // gradient counts as 0.
    const double f = u / sampleStep - 0.5;
    const int i = static_cast<int>(std::floor(f));
    if (i < 0 || i + 1 >= nu) return 0.0;
    return grad[i] + (f - i) * (grad[i + 1] - grad[i]);
  };
  // The far end: the darkest step meets the paper, the strongest fall of darkness over 2 mm
  // each side (a thin line, such as the slot's outline, falls as steeply but not as far).
  int endIndex = -1;
  double endDrop = 0.0;
  const int wide = std::max(2, static_cast<int>(2.0 / sampleStep));
  // running[i] is the sum of the first i cells, so the mean of any window is one subtraction and
  // one division.
  std::vector<double> running(nu + 1, 0.0);
  for (int iu = 0; iu < nu; ++iu) running[iu + 1] = running[iu] + profile[iu];
  // Keeps both windows clear of the outline at the slot's ends.
  for (int iu = wide + edgeCells; iu + wide + edgeCells < nu; ++iu) {
    const double before = (running[iu] - running[iu - wide]) / wide;
    const double after = (running[iu + wide] - running[iu]) / wide;
    if (endIndex < 0 || before - after > endDrop) {
      endDrop = before - after;
      endIndex = iu;
    }
  }
  // Then the steepest point of that fall.
  if (endIndex >= 0) {
    // The windows above place the end within about 2 mm; inside that range the most negative
    // gradient marks it to a cell.
    int steepest = endIndex;
    for (int iu = std::max(half, endIndex - wide); iu <= std::min(nu - half - 1, endIndex + wide); ++iu) {
      if (grad[iu] < grad[steepest]) steepest = iu;
    }
    endIndex = steepest;
  }
  // Still -1 when the slot is too short for the windows, so the loop above did not run.
  if (endIndex < 0) return refuse("no step tablet found in its slot");
  const double uEnd = (endIndex + 0.5) * sampleStep;
  const int n = static_cast<int>(tablet.size());
  double bestPitch = 0.0, bestScore = -1e18;
  // All n steps must fit between 0 and uEnd: for uEnd = 200 mm and 20 steps the pitch is sought
  // from 5 to 10 mm.
  const double maxPitch = uEnd / n, minPitch = std::max(1.5, 0.5 * uEnd / n);
  for (double pitch = minPitch; pitch <= maxPitch; pitch += 0.01) {
    double score = 0.0;
    // Counts back from the far end, the one place known well. The sum is largest where all inner
    // edges fall on rises in darkness together, so single weak edges do no harm.
    for (int k = 1; k < n; ++k) score += gradAt(uEnd - k * pitch);
    if (score > bestScore) {
      bestScore = score;
      bestPitch = pitch;
    }
  }
  // The search did not run, because the least pitch exceeds the largest: 20 steps in 24 mm would
  // be 1.2 mm each.
  if (bestPitch <= 0.0) {
    return refuse("no step tablet found in its slot: the strip is shorter than " + std::to_string(n) +
                  " steps of 1.5 mm (does the tablet's sheet belong to this tablet?)");
  }
  // Each inner edge where the gradient peaks near its place.
  std::vector<double> edges(n + 1);
  edges[n] = uEnd;
  for (int k = 1; k < n; ++k) {
    const double expected = uEnd - (n - k) * bestPitch;
    double at = expected, peak = gradAt(expected);
    // Steps may differ a little in width. A quarter pitch to each side leaves half a pitch between
    // neighbouring ranges, so the edges stay in rising order, as upper_bound needs.
    for (double u = expected - 0.25 * bestPitch; u <= expected + 0.25 * bestPitch; u += sampleStep / 2) {
      if (gradAt(u) > peak) peak = gradAt(u), at = u;
    }
    edges[k] = at;
  }
  // Derived instead of searched for: the lightest step may hardly differ from the paper before it.
  edges[0] = edges[1] - bestPitch;

  // Reading the steps from the scan's own pixels.
  out.steps.resize(n);
  std::vector<std::vector<std::uint16_t>> stepValues(n);
  {
    const ScanPoint a = slot.ToTarget(0, 0), b = slot.ToTarget(slot.length, slot.width);
    // Which of the two opposite corners has the smaller x or y depends on the marked end, hence
    // the minima and maxima.
    const Region all{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    ForEachPixel(scan, best, toTarget, all, [&](double x, double y, std::uint16_t v) {
      double u = 0, w = 0;
      slot.FromTarget(x, y, u, w);
      if (std::fabs(w - centre(u)) > band) return;
      // The step whose start is the last at or before u; before the first edge this gives -1, past
      // the last one n.
      const int k = static_cast<int>(std::upper_bound(edges.begin(), edges.end(), u) - edges.begin()) - 1;
      if (k < 0 || k >= n) return;
      const double len = edges[k + 1] - edges[k];
      if (u < edges[k] + kInnerShare * len || u > edges[k + 1] - kInnerShare * len) return;
      // Samples as scanned, not the interpolated grid, so that RobustMean can find values at the
      // scanner's limits.
      stepValues[k].push_back(v);
    });
  }
  for (int k = 0; k < n; ++k) {
    TabletStepReading& s = out.steps[k];
    s.step = k + 1;
    s.density = tablet[k];
    const double len = edges[k + 1] - edges[k];
    const double u0 = edges[k] + kInnerShare * len, u1 = edges[k + 1] - kInnerShare * len;
    auto corner = [&](double u, double side) {
      // side is -1 or 1 for the two borders of the band, so the outline follows a strip lying
      // askew.
      const ScanPoint t = slot.ToTarget(u, centre(u) + side * band);
      return best.Apply(t.x, t.y);
    };
    s.inner = {corner(u0, -1), corner(u1, -1), corner(u1, 1), corner(u0, 1)};
    s.pixels = static_cast<int>(stepValues[k].size());
  }
  // The scale: steps as long as each is darker than the one before and not clipped.
  std::vector<double> knotsX, knotsD;
  int usable = 0;
  for (int k = 0; k < n; ++k) {
    // The scale must run on from step 1 without a gap, so the first step that fails ends it, and
    // later ones are not tried.
    if (stepValues[k].size() < 10) break;
    const ScanPoint c = slot.ToTarget((edges[k] + edges[k + 1]) / 2, centre((edges[k] + edges[k + 1]) / 2));
    const Robust r = RobustMean(stepValues[k]);
    out.steps[k].value = r.mean;
    // Tested for step 1 alone: it is the lightest, so clipping at white shows there first, and
    // without it the scale has no beginning.
    if (k == 0 && r.atMax >= kClipShare) {
      return refuse("the highlights are clipped: " + Percent(r.atMax) +
                    " of the tablet's step 1 is at the scanner's brightest value; scan again with less brightness");
    }
    if (r.atMin >= kClipShare) break;
    // Darkness as -log10 with the light at the step's centre corrected. The patches use the same
    // formula, so both can be compared.
    const double x = -(LogValue(r.mean) - correction(c.x, c.y));
    // Each knot must be clearly darker than the last; equal ones would give two densities for one
    // scanner value.
    if (!knotsX.empty() && !(x > knotsX.back() + 0.0005)) break;
    knotsX.push_back(x);
    knotsD.push_back(tablet[k]);
    out.steps[k].used = true;
    ++usable;
  }
  // Fills in the scanner value of unused steps for the report. The step that ended the scale may
  // have its value already, hence the test for 0.
  for (int k = usable; k < n; ++k) {
    if (out.steps[k].value == 0.0 && !stepValues[k].empty()) out.steps[k].value = RobustMean(stepValues[k]).mean;
  }
  if (usable < 3) {
    return refuse("the tablet's steps cannot be told apart in the scan (" + std::to_string(usable) +
                  " of them are); is the tablet in its slot, and the scan not too dark?");
  }
  if (usable < n) {
    out.warnings.push_back("the scan tells only the tablet's steps 1 to " + std::to_string(usable) + " apart (to density " +
                           Fixed(tablet[usable - 1], 2) + "); " +
                           (usable + 1 == n ? "step " + std::to_string(n) + " is"
                                            : "steps " + std::to_string(usable + 1) + " to " + std::to_string(n) + " are") +
                           " too dark for it or clipped, and darker patches are not read");
  }
  // The range of the steps in use, not of the whole tablet sheet; the measurement file's text
  // quotes it.
  out.tabletLow = knotsD.front();
  out.tabletHigh = knotsD.back();
  // Interpolates the tablet's densities over the scan's darkness, so the scanner's own tone curve
  // need not be known.
  const MonotoneCubic toDensity(knotsX, knotsD);
  auto densityOf = [&](double x) { return toDensity(x); };

  // 6. The patches.
  int flagged = 0;
  for (const TargetPatch& p : layout.patches) {
    PatchReading r;
    r.p = p.p;
    r.outline = Outline(best, Region{static_cast<double>(p.rect.x), static_cast<double>(p.rect.y),
                                     static_cast<double>(p.rect.x + p.rect.w), static_cast<double>(p.rect.y + p.rect.h)});
    const Region inner = Inner(p.rect, kInnerShare);
    r.inner = Outline(best, inner);
    std::vector<std::uint16_t> values;
    const double missing = ForEachPixel(scan, best, toTarget, inner, [&](double, double, std::uint16_t v) { values.push_back(v); });
    r.pixels = static_cast<int>(values.size());
    // Up to 5 % may be missing, which covers rounding at the edges; beyond that the rest might not
    // stand for the whole patch.
    if (missing > 0.05 || values.size() < 10) {
      r.status = PatchStatus::OutsideScan;
      r.note = "not wholly in the scan";
      // Unread patches are kept in the list too, with status and note, so the result has one entry
      // for each patch of the layout.
      out.patches.push_back(r);
      ++flagged;
      continue;
    }
    const Robust rv = RobustMean(values);
    r.value = rv.mean;
    // One value from the middle is enough for the patch, as the light changes slowly across it.
    const double corr = correction((inner.x0 + inner.x1) / 2, (inner.y0 + inner.y1) / 2);
    const double x = -(LogValue(rv.mean) - corr);
    // Comes before the comparison with the tablet, because the mean of a clipped patch does not
    // tell its real brightness.
    if (rv.atMax >= kClipShare || rv.atMin >= kClipShare) {
      r.status = PatchStatus::Clipped;
      r.note = Percent(std::max(rv.atMax, rv.atMin)) + " of it at the scanner's " + (rv.atMax >= kClipShare ? "brightest" : "darkest") + " value";
    } else if (x < knotsX.front() - 1e-4) {
      // Nothing is extrapolated past the tablet's steps; the margin of 1e-4 just lets a patch
      // equal to the first step pass despite rounding.
      r.status = PatchStatus::LighterThanTablet;
      r.note = "lighter than the tablet's step 1 (" + Fixed(knotsD.front(), 2) + ")";
    } else if (x > knotsX.back() + 1e-4) {
      r.status = PatchStatus::DarkerThanTablet;
      r.note = "darker than the tablet's step " + std::to_string(usable) + " (" + Fixed(knotsD.back(), 2) + ")";
    } else {
      r.density = densityOf(x);
      // Bright samples mean low darkness, so high gives lo. Half the distance between the 16th and
      // 84th percentiles is about one standard deviation for normally distributed noise.
      const double lo = -(LogValue(rv.high) - corr), hi = -(LogValue(rv.low) - corr);
      r.spread = (densityOf(hi) - densityOf(lo)) / 2.0;
    }
    if (r.status != PatchStatus::Read) ++flagged;
    out.patches.push_back(r);
  }
  int read = static_cast<int>(out.patches.size()) - flagged;
  if (flagged > 0) {
    out.warnings.push_back(std::to_string(flagged) + " of the " + std::to_string(out.patches.size()) +
                           " patches are outside what the tablet and the scan can measure and are left out");
  }
  // A single level would not show how density changes, so the reading is refused; the patch
  // entries stay in the result for inspection.
  if (read < 2) return refuse("fewer than two patches could be read within the tablet's range");
  out.ok = true;
  return out;
}

MeasurementFile ScanMeasurements(const ScanReading& reading, double illumination, double ambient) {
  MeasurementFile file;
  file.illumination = illumination;
  file.ambient = ambient;
  for (const PatchReading& p : reading.patches) {
    if (p.status != PatchStatus::Read) continue;
    // Rounded to three decimals, 1.23456 to 1.235, and not below 0. Patches with another status
    // have no density and are skipped.
    file.steps.push_back(MeasuredStep{p.p, std::round(std::max(0.0, p.density) * 1000.0) / 1000.0});
  }
  return file;
}

// The scan's notes follow the measurements as "#" lines, so a level that is missing from the file
// is explained there. Without such levels nothing is added.
std::string FormatScanMeasurementText(const ScanReading& reading, const MeasurementFile& file) {
  std::string text = FormatMeasurementText(file);
  std::string flagged;
  for (const PatchReading& p : reading.patches) {
    if (p.status != PatchStatus::Read) flagged += "# level " + std::to_string(p.p) + " not measured: " + p.note + "\n";
  }
  if (!flagged.empty()) text += "# Read from a scan through a step tablet of densities " + Fixed(reading.tabletLow, 2) +
                               " to " + Fixed(reading.tabletHigh, 2) + ":\n" + flagged;
  return text;
}

std::string FormatScanReport(const ScanReading& r) {
  std::string out;
  char line[256];
  // Every line goes through this one buffer; snprintf cuts text that is too long instead of
  // writing past its end.
  std::snprintf(line, sizeof line, "Target found: turned %.1f degrees, %.3f scan pixels per target pixel%s\n", r.rotation,
                r.scale, r.mirrored ? ", mirrored" : "");
  out += line;
  std::snprintf(line, sizeof line, "Paper white %.0f %% of the scanner's range, light varying by %.1f %%, edges %.2f mm wide\n",
                100.0 * r.whiteLevel, 100.0 * r.lightFieldRange, r.edgeWidth);
  out += line;
  out += "Tablet: step  density  scanner value  pixels\n";
  for (const TabletStepReading& s : r.steps) {
    std::snprintf(line, sizeof line, "        %4d  %7.3f  %13.1f  %6d%s\n", s.step, s.density, s.value, s.pixels,
                  s.used ? "" : "  (not used)");
    out += line;
  }
  out += "Patches: level  density  spread  pixels\n";
  for (const PatchReading& p : r.patches) {
    // Unread patches show dashes and their note, so that the 0 of an unset density is not taken
    // for a measurement.
    if (p.status == PatchStatus::Read) {
      std::snprintf(line, sizeof line, "         %5d  %7.3f  %6.3f  %6d\n", p.p, p.density, p.spread, p.pixels);
    } else {
      std::snprintf(line, sizeof line, "         %5d        -       -  %6d  %s\n", p.p, p.pixels, p.note.c_str());
    }
    out += line;
  }
  return out;
}

}  // namespace lumetra
