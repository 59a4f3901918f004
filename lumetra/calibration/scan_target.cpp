// The calibration target: layout, layout file and picture.
#include "lumetra/calibration/scan_target.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "lumetra/calibration/calibration_record.h"
#include "lumetra/calibration/replace_file.h"

#include "platform/font_5x7.h"

namespace lumetra {

namespace {

using nlohmann::json;

struct Paper {
  const char* name;
  double width;   // mm, portrait
  double height;
};
// Names must be in capitals: MakeTargetLayout turns the requested name into capitals before it
// compares, so a mixed-case entry here could never be chosen.
constexpr Paper kPapers[] = {{"A4", 210.0, 297.0}, {"LETTER", 215.9, 279.4}, {"8INX10IN", 203.2, 254.0}};

// Sizes in millimetres.
constexpr double kMargin = 8.0;            // printers leave the edge of the sheet blank
// The radii have to keep the order dot < inner < outer, which ParseLayoutJson demands of each mark
// when the layout file is read back.
constexpr double kMarkOuter = 6.0;         // corner mark: ring and dot radii
constexpr double kMarkInner = 3.6;
// Used for the top-left mark alone. The other three get kMarkDot, so one corner differs from the
// rest.
constexpr double kMarkKeyDot = 2.2;
constexpr double kMarkDot = 1.2;
constexpr double kTextHeight = 3.0;
constexpr double kPatchTextHeight = 2.0;
constexpr double kGutter = 6.0;            // paper white between patches, sampled for the light field
// Compared with the shorter side of a patch. A layout whose best grid stays below this is refused.
constexpr double kMinPatch = 10.0;
constexpr double kSlotLength = 160.0;      // a 21-step reflection tablet is about 140 x 15 mm; room for
                                           // printing at 90 %
constexpr double kSlotWidth = 22.0;
constexpr double kOutline = 0.4;
// Drawn outside the slot's rectangle, over the thin frame, so the room for the tablet stays the
// same.
constexpr double kStep1Bar = 1.5;          // the outline is this thick at the step-1 end

// The position in this table is also the position in TargetLayout::fiducials. MakeTargetLayout
// lists its centres in the same clockwise order, and ParseLayoutJson sorts marks into place by it,
// so the orders must change together.
const char* const kCornerNames[4] = {"top-left", "top-right", "bottom-right", "bottom-left"};

// Draws into an image owned by the caller, which must outlive the canvas and already have width x
// height pixels. Drawing is cut off at the picture's edges, so shapes may reach beyond them.
class Canvas {
 public:
  Canvas(Gray8Image& image) : image_(image) {}

  // Only the part inside the picture is painted: x = -3 with w = 5 paints columns 0 and 1. A
  // rectangle wholly to one side leaves x1 <= x0, and that test comes before the pixel is indexed.
  void Fill(int x, int y, int w, int h, std::uint8_t level) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(image_.width, x + w), y1 = std::min(image_.height, y + h);
    for (int yy = y0; yy < y1; ++yy) {
      if (x1 > x0) std::memset(&image_.pixels[static_cast<size_t>(yy) * image_.width + x0], level, x1 - x0);
    }
  }
  void Fill(const PixelRect& r, std::uint8_t level) { Fill(r.x, r.y, r.w, r.h, level); }

  // A frame of thickness t around the outside of r.
  void Frame(const PixelRect& r, int t, std::uint8_t level) {
    // The top and bottom strips are 2t wider than r and carry the corners, so the side strips need
    // only the height of r. No pixel inside r changes, which lets a white patch keep its full
    // area.
    Fill(r.x - t, r.y - t, r.w + 2 * t, t, level);
    Fill(r.x - t, r.y + r.h, r.w + 2 * t, t, level);
    Fill(r.x - t, r.y, t, r.h, level);
    Fill(r.x + r.w, r.y, t, r.h, level);
  }

  // Paints only the black parts, the ring and the dot. The white between them is whatever was
  // there before, so the background must already be white.
  void Mark(const TargetFiducial& f) {
    // The box has one spare pixel on each side, and the upper limits are exclusive: centre 100 and
    // radius 10 give columns 89 to 110.
    const int x0 = static_cast<int>(std::floor(f.x - f.outerRadius)) - 1;
    const int x1 = static_cast<int>(std::ceil(f.x + f.outerRadius)) + 1;
    const int y0 = static_cast<int>(std::floor(f.y - f.outerRadius)) - 1;
    const int y1 = static_cast<int>(std::ceil(f.y + f.outerRadius)) + 1;
    for (int y = std::max(0, y0); y < std::min(image_.height, y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(image_.width, x1); ++x) {
        // Distances are taken from the middle of each pixel, so a centre of 100.0 lies on the
        // border between pixels 99 and 100, not in the middle of one.
        const double d = std::hypot(x + 0.5 - f.x, y + 0.5 - f.y);
        if ((d >= f.innerRadius && d <= f.outerRadius) || d <= f.dotRadius)
          image_.pixels[static_cast<size_t>(y) * image_.width + x] = 0;
      }
    }
  }

  // Each character takes its columns plus one empty column, and the gap after the last one is
  // dropped. With 5 columns, three characters at scale 2 are (3 * 6 - 1) * 2 = 34 pixels wide.
  static int TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * (platform::kFontColumns + 1) - 1) * scale;
  }

  void Text(int x, int y, const std::string& text, int scale, std::uint8_t level) {
    for (size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t* rows = platform::FontGlyph(static_cast<unsigned char>(text[i]));
      // A character without a glyph leaves a blank of normal width, because the position comes
      // from the index i. TextWidth counts it too, so centred text stays centred.
      if (rows == nullptr) continue;
      const int gx = x + static_cast<int>(i) * (platform::kFontColumns + 1) * scale;
      for (int row = 0; row < platform::kFontRows; ++row) {
        for (int col = 0; col < platform::kFontColumns; ++col) {
          // Bit 4 of a row is the leftmost column and bit 0 the rightmost.
          if (rows[row] & (0x10 >> col)) Fill(gx + col * scale, y + row * scale, scale, scale, level);
        }
      }
    }
  }

 private:
  Gray8Image& image_;
};

std::string HeaderLine(const TargetLayout& layout) {
  return "LUMETRA SCAN TARGET - " + std::to_string(layout.patches.size()) + " STEPS - " +
         std::to_string(layout.dpi) + " DPI - " + layout.paper;
}

std::string DateLine(const std::string& date) {
  return "MADE " + date + " - PRINT AT FULL SIZE WITHOUT A CURVE";
}

const char* const kStep1Text = "STEP 1 HERE";

// The font scale that draws text about `mm` high at the layout's resolution.
int TextScale(const TargetLayout& layout, double mm) {
  // Glyphs grow only by whole factors, so the height is approximate: 3 mm at 10 pixels per mm with
  // 7 font rows is 30 / 7, rounded to scale 4, or 28 pixels. The minimum of 1 keeps text from
  // vanishing at low resolutions.
  return std::max(1, static_cast<int>(std::lround(mm * layout.PixelsPerMm() / platform::kFontRows)));
}

json Rect(const PixelRect& r) { return json::array({r.x, r.y, r.w, r.h}); }

// Reading the layout file: each reader names the key it reads in its error.
struct Reader {
  std::string error;

  bool Fail(const std::string& message) {
    // The first message wins. Callers often add a broader one after a reader has failed: for a
    // "size_px" holding a string, Int's "must be a whole number" stays and "must be [width,
    // height]" is dropped.
    if (error.empty()) error = message;
    return false;
  }
  bool Int(const json& j, const std::string& key, int& out) {
    // A number written as 3.0 is a floating-point value to the JSON library and is refused here.
    if (!j.is_number_integer()) return Fail("\"" + key + "\" must be a whole number");
    const auto v = j.get<long long>();
    if (v < -1000000000LL || v > 1000000000LL) return Fail("\"" + key + "\" is out of range");
    out = static_cast<int>(v);
    return true;
  }
  bool Real(const json& j, const std::string& key, double& out) {
    if (!j.is_number()) return Fail("\"" + key + "\" must be a number");
    // The value is stored before it is checked, so it must not be used when this returns false.
    out = j.get<double>();
    if (!std::isfinite(out)) return Fail("\"" + key + "\" must be a finite number");
    return true;
  }
  // The pointer returned points into the given object and lasts only as long as the parsed
  // document. An empty `where` means the top level, which ParseLayoutJson has already found to be
  // an object; otherwise it names the parent, as in "patches[2]": "rect" is missing.
  const json* Member(const json& object, const std::string& key, const std::string& where) {
    if (!object.is_object()) {
      Fail("\"" + where + "\" must be an object");
      return nullptr;
    }
    auto it = object.find(key);
    if (it == object.end()) {
      Fail((where.empty() ? std::string() : "\"" + where + "\": ") + "\"" + key + "\" is missing");
      return nullptr;
    }
    return &*it;
  }
  bool Rect(const json& j, const std::string& key, int width, int height, PixelRect& out) {
    if (!j.is_array() || j.size() != 4) return Fail("\"" + key + "\" must be [x, y, w, h]");
    int v[4];
    for (size_t i = 0; i < 4; ++i) {
      if (!Int(j[i], key, v[i])) return false;
    }
    out = PixelRect{v[0], v[1], v[2], v[3]};
    if (out.w <= 0 || out.h <= 0) return Fail("\"" + key + "\" must have a width and height above 0");
    // In a picture 100 wide, a rectangle 20 wide may start at 80 at most. One wider than the
    // picture makes the right-hand side negative, so no x passes.
    if (out.x < 0 || out.y < 0 || out.x > width - out.w || out.y > height - out.h)
      return Fail("\"" + key + "\" lies outside the picture of " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels");
    return true;
  }
  bool RectMember(const json& object, const std::string& key, const std::string& where, int width, int height,
                  PixelRect& out) {
    // Member needs the parent's name and the rectangle check the full path, so an error inside the
    // rectangle reads like "patches[2].rect".
    const json* j = Member(object, key, where);
    return j != nullptr && Rect(*j, where.empty() ? key : where + "." + key, width, height, out);
  }
};

}  // namespace

std::vector<std::string> TargetPaperNames() {
  std::vector<std::string> names;
  for (const Paper& p : kPapers) names.push_back(p.name);
  return names;
}

// Spreads the levels evenly over 0 to 255 with both ends included, in rising order: 5 steps give
// 0, 64, 128, 191, 255. Fewer than 2 steps give an empty list, which also avoids dividing by zero.
std::vector<int> TargetStepLevels(int steps) {
  std::vector<int> levels;
  if (steps < 2) return levels;
  for (int i = 0; i < steps; ++i) levels.push_back(static_cast<int>(std::lround(i * 255.0 / (steps - 1))));
  return levels;
}

// Works in millimetres from the top left of the sheet and rounds to pixels at the end. The
// reference patches are placed from the top and the tablet slot from the bottom, then the patches
// get the space between. `layout` is written only on success; on failure only `error` changes.
bool MakeTargetLayout(const TargetOptions& options, TargetLayout& layout, std::string& error) {
  if (options.steps < kMinTargetSteps || options.steps > kMaxTargetSteps) {
    error = "the number of steps must be from " + std::to_string(kMinTargetSteps) + " to " +
            std::to_string(kMaxTargetSteps) + ", not " + std::to_string(options.steps);
    return false;
  }
  if (options.dpi < kMinTargetDpi || options.dpi > kMaxTargetDpi) {
    error = "the resolution must be from " + std::to_string(kMinTargetDpi) + " to " + std::to_string(kMaxTargetDpi) +
            " dpi, not " + std::to_string(options.dpi);
    return false;
  }
  std::string paperName = options.paper;
  // The cast matters: toupper is undefined for the negative values a plain char can hold.
  for (char& c : paperName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Paper* paper = nullptr;
  for (const Paper& p : kPapers) {
    if (paperName == p.name) paper = &p;
  }
  if (paper == nullptr) {
    error = "unknown size \"" + options.paper + "\" (A4, LETTER or 8INX10IN)";
    return false;
  }

  TargetLayout t;
  t.dpi = options.dpi;
  t.paper = paper->name;
  const double pxmm = t.PixelsPerMm();
  auto px = [pxmm](double mm) { return static_cast<int>(std::lround(mm * pxmm)); };
  // Rounds the two edges, not the size, so rectangles that share an edge in millimetres share it
  // in pixels. At 11.8 pixels per mm, 1 to 2 mm becomes pixels 12 to 24 and 2 to 3 mm becomes 24
  // to 35: widths 12 and 11, with no gap or overlap.
  auto rect = [&px](double x, double y, double w, double h) {
    const int x0 = px(x), y0 = px(y);
    return PixelRect{x0, y0, px(x + w) - x0, px(y + h) - y0};
  };
  const double W = paper->width, H = paper->height;
  t.width = px(W);
  t.height = px(H);

  // 8 + 6 = 14 mm, so the outside of the ring just touches the margin.
  const double c = kMargin + kMarkOuter;
  const double centres[4][2] = {{c, c}, {W - c, c}, {W - c, H - c}, {c, H - c}};
  for (int i = 0; i < 4; ++i) {
    TargetFiducial f;
    f.x = px(centres[i][0]);
    f.y = px(centres[i][1]);
    // The picture and the layout file both take the radii from the layout, so they agree on the
    // rounded values.
    auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
    f.outerRadius = round2(kMarkOuter * pxmm);
    f.innerRadius = round2(kMarkInner * pxmm);
    f.dotRadius = round2((i == 0 ? kMarkKeyDot : kMarkDot) * pxmm);
    f.key = i == 0;
    t.fiducials.push_back(f);
  }

  // The label between the upper marks, two lines.
  const double textLeft = kMargin + 2 * kMarkOuter + 3.0;
  // Must be the first label, as RenderTarget writes the header into labels[0] and the step-1 text
  // at labels[1].
  t.labels.push_back(rect(textLeft, kMargin + 1.0, W - 2 * textLeft, 2 * kTextHeight + 2.0));

  const double refTop = kMargin + 2 * kMarkOuter + 4.0;
  const double refHeight = 12.0;
  t.blackPatch = rect(kMargin + 4.0, refTop, 40.0, refHeight);
  // The extra millimetre makes the gap to the black patch 7 mm: black covers 12 to 52 mm across,
  // white 59 to 99 mm.
  t.whitePatch = rect(kMargin + 4.0 + 40.0 + kGutter + 1.0, refTop, 40.0, refHeight);

  // Leaves 3 mm above the lower marks. On A4 the slot runs from 252 to 274 mm and the marks begin
  // at 277 mm.
  const double slotTop = H - kMargin - 2 * kMarkOuter - 3.0 - kSlotWidth;
  const double slotLeft = (W - kSlotLength) / 2.0;
  t.tabletSlot.rect = rect(slotLeft, slotTop, kSlotLength, kSlotWidth);
  t.tabletSlot.step1At = TabletEnd::Left;
  // Starts at the outer edge of the step-1 bar. The 2 mm and the text height used here come off
  // again in gridBottom, so a change to one needs the other.
  t.labels.push_back(rect(slotLeft - kStep1Bar, slotTop - 2.0 - kTextHeight, 60.0, kTextHeight + 0.5));

  // The patches: the grid of columns that gives the largest patches.
  const double gridTop = refTop + refHeight + kGutter;
  // On A4 the grid runs from 42 to 241 mm down the sheet, which leaves 199 mm of height and 194 mm
  // of width.
  const double gridBottom = slotTop - 2.0 - kTextHeight - kGutter;
  const double gridLeft = kMargin, gridRight = W - kMargin;
  const int n = options.steps;
  int bestColumns = 0;
  double bestSide = 0.0, bestW = 0.0, bestH = 0.0;
  // For 21 steps on A4, 4 columns need 6 rows and give a shorter side of 28.2 mm, 5 columns need 5
  // rows and give 34 x 35 mm, and 6 columns need 4 rows and give 27.3 mm. So 5 columns win.
  for (int cols = 2; cols <= 10; ++cols) {
    // Division rounded up, so a last row that is only partly filled still gets its height.
    const int rows = (n + cols - 1) / cols;
    double pw = (gridRight - gridLeft - (cols - 1) * kGutter) / cols;
    double ph = (gridBottom - gridTop - (rows - 1) * kGutter) / rows;
    // Keeps patches no longer than twice their width either way: 60 x 20 mm becomes 40 x 20. The
    // shorter side, which decides the choice, is not changed by this.
    pw = std::min(pw, 2.0 * ph);
    ph = std::min(ph, 2.0 * pw);
    const double side = std::min(pw, ph);
    // On a tie the smaller number of columns stays. When the gutters alone fill the space the side
    // is zero or negative and never beats the starting 0.
    if (side > bestSide) {
      bestSide = side;
      bestColumns = cols;
      bestW = pw;
      bestH = ph;
    }
  }
  // Also catches the case where no grid was possible and bestColumns is still 0, which the
  // division below could not take.
  if (bestSide < kMinPatch) {
    error = std::to_string(n) + " steps do not fit on " + t.paper + " with patches of at least " +
            std::to_string(static_cast<int>(kMinPatch)) + " mm";
    return false;
  }
  const int rows = (n + bestColumns - 1) / bestColumns;
  const double usedW = bestColumns * bestW + (bestColumns - 1) * kGutter;
  const double usedH = rows * bestH + (rows - 1) * kGutter;
  // Centres the grid in its area. The last row is not centred by itself: with 21 steps in 5
  // columns, the final patch stands alone at the left.
  const double x0 = gridLeft + (gridRight - gridLeft - usedW) / 2.0;
  const double y0 = gridTop + (gridBottom - gridTop - usedH) / 2.0;
  const std::vector<int> levels = TargetStepLevels(n);
  // Levels rise along each row from black at the top left, so the patches are in ascending order,
  // the same order ParseLayoutJson restores by sorting.
  for (int i = 0; i < n; ++i) {
    const int row = i / bestColumns, col = i % bestColumns;
    t.patches.push_back(
        TargetPatch{levels[static_cast<size_t>(i)],
                    rect(x0 + col * (bestW + kGutter), y0 + row * (bestH + kGutter), bestW, bestH)});
  }
  layout = std::move(t);
  return true;
}

// Draws from the layout alone, so the picture matches the layout file made from the same object.
// Apart from the two header lines and the step-1 text, positions come straight from its rectangles
// and marks.
Gray8Image RenderTarget(const TargetLayout& layout, const std::string& date) {
  Gray8Image image;
  image.width = layout.width;
  image.height = layout.height;
  // Everything starts as paper white. The marks and the outlined white areas rely on this, since
  // they paint only their black parts.
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 255);
  Canvas canvas(image);
  const double pxmm = layout.PixelsPerMm();
  // Unlike the helper in MakeTargetLayout this never gives 0, so a 0.4 mm line at 1 pixel per mm
  // is still drawn, one pixel thick.
  auto px = [pxmm](double mm) { return std::max(1, static_cast<int>(std::lround(mm * pxmm))); };

  const int patchScale = TextScale(layout, kPatchTextHeight);
  for (const TargetPatch& p : layout.patches) {
    canvas.Fill(p.rect, static_cast<std::uint8_t>(p.p));
    if (p.p == 255) canvas.Frame(p.rect, px(kOutline), 0);  // paper white: show where it is
    // The level in a corner, inside the edge that the reading leaves out.
    const int inset = px(1.0);
    // The number is drawn only if it ends at least 0.5 mm before the outer fifth of the shorter
    // side does. At 10 pixels per mm the text ends 10 + 3 * 7 = 31 pixels down: a 34 mm patch
    // allows 68 - 5 = 63 and gets its number, a 10 mm patch allows 20 - 5 = 15 and stays blank.
    const int edge = std::min(p.rect.w, p.rect.h) / 5;
    if (inset + platform::kFontRows * patchScale < edge - px(0.5)) {
      canvas.Text(p.rect.x + inset, p.rect.y + inset, std::to_string(p.p), patchScale, p.p < 128 ? 255 : 0);
    }
  }
  for (const TargetFiducial& f : layout.fiducials) canvas.Mark(f);
  canvas.Fill(layout.blackPatch, 0);
  canvas.Frame(layout.whitePatch, px(kOutline), 0);

  const TabletSlot& slot = layout.tabletSlot;
  canvas.Frame(slot.rect, px(kOutline), 0);
  const PixelRect& s = slot.rect;
  const int bar = px(kStep1Bar);
  // MakeTargetLayout sets only Left; the other ends can come from a layout file.
  switch (slot.step1At) {
    case TabletEnd::Left: canvas.Fill(s.x - bar, s.y, bar, s.h, 0); break;
    case TabletEnd::Right: canvas.Fill(s.x + s.w, s.y, bar, s.h, 0); break;
    case TabletEnd::Top: canvas.Fill(s.x, s.y - bar, s.w, bar, 0); break;
    case TabletEnd::Bottom: canvas.Fill(s.x, s.y + s.h, s.w, bar, 0); break;
  }

  const int scale = TextScale(layout, kTextHeight);
  if (!layout.labels.empty()) {
    const PixelRect& header = layout.labels[0];
    const std::string lines[2] = {HeaderLine(layout), DateLine(date)};
    for (int i = 0; i < 2; ++i) {
      // Each line shrinks on its own until it fits the header, but not below scale 1.
      int sc = scale;
      while (sc > 1 && Canvas::TextWidth(lines[i], sc) > header.w) --sc;
      const int x = header.x + (header.w - Canvas::TextWidth(lines[i], sc)) / 2;
      // The line distance uses the common scale, not the shrunken one, so the second line keeps
      // its place when either line shrinks.
      canvas.Text(x, header.y + i * (platform::kFontRows * scale + px(1.5)), lines[i], sc, 0);
    }
  }
  // Labels are optional in a layout file, so a layout without them is drawn without these texts.
  if (layout.labels.size() > 1) {
    const PixelRect& l = layout.labels[1];
    canvas.Text(l.x, l.y, kStep1Text, scale, 0);
  }
  return image;
}

// These words are stored in layout files, and ParseLayoutJson compares against this function's
// results. Changing one would make files already written unreadable.
const char* TabletEndName(TabletEnd end) {
  switch (end) {
    case TabletEnd::Left: return "left";
    case TabletEnd::Right: return "right";
    case TabletEnd::Top: return "top";
    case TabletEnd::Bottom: return "bottom";
  }
  return "left";
}

// The JSON library keeps object keys sorted by name, so keys appear in the file alphabetically,
// not in the order they are set here.
std::string FormatLayoutJson(const TargetLayout& layout) {
  json j;
  j["format"] = "lumetra-scan-target";
  // ParseLayoutJson accepts this number only, so both places must change together.
  j["version"] = 1;
  j["dpi"] = layout.dpi;
  j["size_px"] = json::array({layout.width, layout.height});
  j["paper"] = layout.paper;
  json patches = json::array();
  for (const TargetPatch& p : layout.patches) patches.push_back({{"p", p.p}, {"rect", Rect(p.rect)}});
  j["patches"] = patches;
  json marks = json::array();
  for (size_t i = 0; i < layout.fiducials.size(); ++i) {
    const TargetFiducial& f = layout.fiducials[i];
    // The name comes from the position alone, so the marks must be in the order of kCornerNames.
    marks.push_back({{"corner", kCornerNames[i % 4]},
                     {"center", json::array({f.x, f.y})},
                     {"outer_radius", f.outerRadius},
                     {"inner_radius", f.innerRadius},
                     {"dot_radius", f.dotRadius}});
  }
  j["fiducials"] = marks;
  j["white_patch"] = {{"rect", Rect(layout.whitePatch)}};
  j["black_patch"] = {{"rect", Rect(layout.blackPatch)}};
  j["tablet_slot"] = {{"rect", Rect(layout.tabletSlot.rect)}, {"step_1_at", TabletEndName(layout.tabletSlot.step1At)}};
  json labels = json::array();
  for (const PixelRect& r : layout.labels) labels.push_back(Rect(r));
  j["labels"] = labels;
  // One key a line, lists of objects one element a line: readable, and short.
  std::string text = "{\n";
  size_t i = 0;
  // The counter i runs beside the iterator only to tell the last key, which must have no comma
  // after it.
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    text += "  " + json(it.key()).dump() + ": ";
    // Lists of rectangles or objects are broken into lines; a list of plain numbers such as
    // "size_px" stays on one line, as does an empty list.
    if (it->is_array() && !it->empty() && (it->front().is_object() || it->front().is_array())) {
      text += "[\n";
      for (size_t k = 0; k < it->size(); ++k) text += "    " + (*it)[k].dump() + (k + 1 < it->size() ? ",\n" : "\n");
      text += "  ]";
    } else {
      text += it->dump();
    }
    text += i + 1 < j.size() ? ",\n" : "\n";
  }
  return text + "}\n";
}

// Reads what FormatLayoutJson writes, and checks every value it takes over. The result is built in
// `t` and handed over only when all of it has passed, so `layout` is unchanged after an error. The
// picture size has to be read before the patches, marks and slot, which are checked against it.
bool ParseLayoutJson(std::string_view text, TargetLayout& layout, std::string& error) {
  json j;
  try {
    j = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // a syntax error, or a number beyond a double's range
    error = std::string("not a layout file (no JSON): ") + e.what();
    return false;
  }
  Reader r;
  TargetLayout t;
  // The exits after parsing go through here: failure passes on the reader's first message, success
  // moves the layout out.
  auto done = [&](bool ok) {
    if (!ok) {
      error = r.error.empty() ? "not a layout file" : r.error;
      return false;
    }
    layout = std::move(t);
    return true;
  };
  if (!j.is_object()) return done(r.Fail("not a layout file: the JSON is no object"));
  const json* format = r.Member(j, "format", "");
  if (!format) return done(false);
  // The type is tested before get<std::string>(), which throws for other types; nothing here would
  // catch it, as the try block covers only the parsing. The corner and slot-end checks below do
  // the same.
  if (!format->is_string() || format->get<std::string>() != "lumetra-scan-target")
    return done(r.Fail("not a layout file of a Lumetra scan target (\"format\" is not \"lumetra-scan-target\")"));
  if (const json* v = r.Member(j, "version", "")) {
    int version = 0;
    if (!r.Int(*v, "version", version)) return done(false);
    if (version != 1) return done(r.Fail("layout file version " + std::to_string(version) + " is not known (1 is)"));
  } else {
    return done(false);
  }
  const json* dpi = r.Member(j, "dpi", "");
  if (!dpi || !r.Int(*dpi, "dpi", t.dpi)) return done(false);
  if (t.dpi < 50 || t.dpi > 2400) return done(r.Fail("\"dpi\" must be from 50 to 2400"));
  const json* size = r.Member(j, "size_px", "");
  if (!size) return done(false);
  if (!size->is_array() || size->size() != 2 || !r.Int((*size)[0], "size_px", t.width) ||
      !r.Int((*size)[1], "size_px", t.height))
    return done(r.Fail("\"size_px\" must be [width, height]"));
  if (t.width <= 0 || t.height <= 0 || t.width > 30000 || t.height > 30000)
    return done(r.Fail("\"size_px\" must be 1 to 30000 pixels each way"));
  // Optional, and ignored if it is not text: the name only appears in the printed header, no
  // geometry depends on it.
  if (auto it = j.find("paper"); it != j.end() && it->is_string()) t.paper = it->get<std::string>();

  const json* patches = r.Member(j, "patches", "");
  if (!patches) return done(false);
  if (!patches->is_array() || patches->size() < 2 || patches->size() > 256)
    return done(r.Fail("\"patches\" must list 2 to 256 patches"));
  std::set<int> levels;
  for (size_t i = 0; i < patches->size(); ++i) {
    const std::string where = "patches[" + std::to_string(i) + "]";
    const json& pj = (*patches)[i];
    TargetPatch p;
    const json* pv = r.Member(pj, "p", where);
    if (!pv || !r.Int(*pv, where + ".p", p.p)) return done(false);
    if (p.p < 0 || p.p > 255) return done(r.Fail("\"" + where + ".p\" must be a level from 0 to 255"));
    // insert() reports false in `second` when the level is already in the set.
    if (!levels.insert(p.p).second) return done(r.Fail("\"" + where + ".p\": level " + std::to_string(p.p) + " appears twice"));
    if (!r.RectMember(pj, "rect", where, t.width, t.height, p.rect)) return done(false);
    t.patches.push_back(p);
  }
  // The file may list patches in any order. Levels are unique by now, so the sorted order is fully
  // determined.
  std::sort(t.patches.begin(), t.patches.end(), [](const TargetPatch& a, const TargetPatch& b) { return a.p < b.p; });

  const json* marks = r.Member(j, "fiducials", "");
  if (!marks) return done(false);
  if (!marks->is_array() || marks->size() != 4) return done(r.Fail("\"fiducials\" must list the 4 corner marks"));
  // Marks are stored by corner, not by their order in the file. Exactly four entries with no
  // corner repeated means that all four places get filled.
  t.fiducials.resize(4);
  std::set<int> corners;
  for (size_t i = 0; i < 4; ++i) {
    const std::string where = "fiducials[" + std::to_string(i) + "]";
    const json& mj = (*marks)[i];
    const json* corner = r.Member(mj, "corner", where);
    if (!corner) return done(false);
    int index = -1;
    for (int k = 0; k < 4; ++k) {
      if (corner->is_string() && corner->get<std::string>() == kCornerNames[k]) index = k;
    }
    if (index < 0) return done(r.Fail("\"" + where + ".corner\" must be top-left, top-right, bottom-right or bottom-left"));
    if (!corners.insert(index).second) return done(r.Fail("\"" + where + ".corner\" appears twice"));
    TargetFiducial f;
    f.key = index == 0;
    const json* centre = r.Member(mj, "center", where);
    if (!centre) return done(false);
    if (!centre->is_array() || centre->size() != 2 || !r.Real((*centre)[0], where + ".center", f.x) ||
        !r.Real((*centre)[1], where + ".center", f.y))
      return done(r.Fail("\"" + where + ".center\" must be [x, y]"));
    const char* keys[3] = {"outer_radius", "inner_radius", "dot_radius"};
    double* values[3] = {&f.outerRadius, &f.innerRadius, &f.dotRadius};
    for (int k = 0; k < 3; ++k) {
      const json* v = r.Member(mj, keys[k], where);
      if (!v || !r.Real(*v, where + "." + keys[k], *values[k])) return done(false);
    }
    // The comparisons are strict, so a dot of radius 0 or a ring without thickness is refused.
    if (!(f.dotRadius > 0.0 && f.dotRadius < f.innerRadius && f.innerRadius < f.outerRadius))
      return done(r.Fail("\"" + where + "\": the radii must grow from the dot to the inner and the outer edge"));
    // The whole ring must be in the picture, not just its centre: with an outer radius of 70 the
    // centre must be at least 70 from each edge.
    if (f.x - f.outerRadius < 0.0 || f.y - f.outerRadius < 0.0 || f.x + f.outerRadius > t.width ||
        f.y + f.outerRadius > t.height)
      return done(r.Fail("\"" + where + "\" lies outside the picture"));
    t.fiducials[static_cast<size_t>(index)] = f;
  }

  const json* white = r.Member(j, "white_patch", "");
  if (!white || !r.RectMember(*white, "rect", "white_patch", t.width, t.height, t.whitePatch)) return done(false);
  const json* black = r.Member(j, "black_patch", "");
  if (!black || !r.RectMember(*black, "rect", "black_patch", t.width, t.height, t.blackPatch)) return done(false);
  const json* slot = r.Member(j, "tablet_slot", "");
  if (!slot || !r.RectMember(*slot, "rect", "tablet_slot", t.width, t.height, t.tabletSlot.rect)) return done(false);
  const json* end = r.Member(*slot, "step_1_at", "tablet_slot");
  if (!end) return done(false);
  bool known = false;
  // Compares with TabletEndName instead of a second list of words, so reading and writing agree.
  for (TabletEnd e : {TabletEnd::Left, TabletEnd::Right, TabletEnd::Top, TabletEnd::Bottom}) {
    if (end->is_string() && end->get<std::string>() == TabletEndName(e)) {
      t.tabletSlot.step1At = e;
      known = true;
    }
  }
  if (!known) return done(r.Fail("\"tablet_slot.step_1_at\" must be left, right, top or bottom"));
  // A missing list is accepted, but one that is present must hold valid rectangles.
  if (auto it = j.find("labels"); it != j.end()) {
    if (!it->is_array()) return done(r.Fail("\"labels\" must list rectangles"));
    for (size_t i = 0; i < it->size(); ++i) {
      PixelRect l;
      if (!r.Rect((*it)[i], "labels[" + std::to_string(i) + "]", t.width, t.height, l)) return done(false);
      t.labels.push_back(l);
    }
  }
  return done(true);
}

bool LoadLayoutFile(const std::string& path, TargetLayout& layout, std::string& error) {
  return LoadTextFile(path, error,
                      [&](const std::string& text, std::string& message) { return ParseLayoutJson(text, layout, message); });
}

// Relies on the time text starting with a date of ten characters.
std::string TargetDateToday() { return LocalMinuteNow().substr(0, 10); }

// Replaces a .png ending in any case and otherwise appends: "out/target.PNG" gives
// "out/target.json", while "out/target.tif" gives "out/target.tif.json".
std::string TargetLayoutPathFor(const std::string& picture) {
  const size_t slash = picture.rfind('/');
  const size_t dot = picture.rfind('.');
  // A dot before the last slash belongs to a folder, as in "v1.2/target", and one right after the
  // slash begins a hidden file's name. Neither starts an extension, so ".json" is appended.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
    std::string ext = picture.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return picture.substr(0, dot) + ".json";
  }
  return picture + ".json";
}

}  // namespace lumetra
