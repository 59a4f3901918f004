// The printable calibration target that a flatbed scan is read from: its layout (gray
// patches, corner marks, a white and a black reference patch, the slot for a reflection step
// tablet, the label), the layout file (JSON) and the target's picture. No Qt here.
//
// Coordinates are target pixels, x to the right and y down from the top-left corner of the
// picture; a rectangle is [x, y, w, h].
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct TargetPatch {
  int p = 0;  // the level printed, 0 (black) to 255 (white)
  PixelRect rect;
};

// A corner mark: a black ring with a black dot in its middle. The mark of the top-left
// corner (the key) has a larger dot, so that the target's turn can be told in any scan.
struct TargetFiducial {
  double x = 0.0;  // centre
  double y = 0.0;
  double outerRadius = 0.0;
  double innerRadius = 0.0;
  double dotRadius = 0.0;
  bool key = false;
};

// The end of the tablet slot where the tablet's step 1 (its lightest) goes.
enum class TabletEnd { Left, Right, Top, Bottom };

struct TabletSlot {
  PixelRect rect;  // the inside of the slot's outline
  TabletEnd step1At = TabletEnd::Left;
};

struct TargetLayout {
  int dpi = 300;
  int width = 0;   // size_px
  int height = 0;
  std::string paper;  // "A4", "LETTER", "8INX10IN"; informative
  std::vector<TargetPatch> patches;        // ascending p
  std::vector<TargetFiducial> fiducials;   // top left (the key), top right, bottom right, bottom left
  PixelRect whitePatch;                    // unprinted (level 255), outlined
  PixelRect blackPatch;                    // level 0
  TabletSlot tabletSlot;
  std::vector<PixelRect> labels;           // where text is printed (kept out of the paper-white samples)

  double PixelsPerMm() const { return dpi / 25.4; }
};

struct TargetOptions {
  int steps = 32;       // gray patches, 0 to 255 evenly
  int dpi = 300;
  std::string paper = "A4";
};

constexpr int kMinTargetSteps = 4;
constexpr int kMaxTargetSteps = 64;
constexpr int kMinTargetDpi = 100;
constexpr int kMaxTargetDpi = 600;

// The paper sizes a target can be made for, as --size names them.
std::vector<std::string> TargetPaperNames();

// The printed levels of n evenly spaced steps: round(i * 255 / (n - 1)), 0, 8, 16, 25, ... for
// 32 steps.
std::vector<int> TargetStepLevels(int steps);

// Lays the target out. false with error when the options are out of range (steps, dpi, an
// unknown paper) or the patches would be too small to read on that paper.
bool MakeTargetLayout(const TargetOptions& options, TargetLayout& layout, std::string& error);

// An 8-bit gray picture, rows from the top.
struct Gray8Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The target's picture: white (255) paper, the patches with their level printed small in a
// corner, the corner marks, the reference patches, the slot outline with its step-1 marker and
// the label ("LUMETRA SCAN TARGET", the steps, the size and date).
Gray8Image RenderTarget(const TargetLayout& layout, const std::string& date);

// The layout file: {"format": "lumetra-scan-target", "version": 1, "dpi", "size_px": [w, h],
// "paper", "patches": [{"p", "rect"}], "fiducials": [{"center": [x, y], "outer_radius",
// "inner_radius", "dot_radius", "corner"}], "white_patch": {"rect"}, "black_patch": {"rect"},
// "tablet_slot": {"rect", "step_1_at": "left"|"right"|"top"|"bottom"}, "labels": [rect...]}.
std::string FormatLayoutJson(const TargetLayout& layout);

// Reads a layout file's text. false with error ("what is wrong", naming the key) for text that
// is no JSON, misses a key, holds a wrong type, or a rectangle or mark outside the picture.
bool ParseLayoutJson(std::string_view text, TargetLayout& layout, std::string& error);

// Reads the file at path; error is "PATH: ...".
bool LoadLayoutFile(const std::string& path, TargetLayout& layout, std::string& error);

const char* TabletEndName(TabletEnd end);

// Today's local date as the target's label shows it: "2024-05-17".
std::string TargetDateToday();

// Where the layout file of the target picture goes: TARGET.png -> TARGET.json beside it; any
// other name gets ".json" added.
std::string TargetLayoutPathFor(const std::string& picture);

}  // namespace lumetra
