// CSampleBox: the test-pattern preview. It maps the pattern's pixels through
// the table of the active curve and shows the result, 512 x 512 pixels at its top-left
// corner. The owner sizes it (512 x 512 at the top-left corner of control 1009).
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "lumetra/app/dib.h"
#include "lumetra/app/preview_map.h"
#include "lumetra/curve/curve.h"

namespace uikit {
class Module;
}

class CSampleBox : public QWidget {
  Q_OBJECT

 public:
  explicit CSampleBox(QWidget* parent = nullptr);
  ~CSampleBox() override;

  CDIB Pattern;                         // the pattern as displayed, with the curve applied
  std::vector<CurvePoint> CurveTable;   // copy of the previewed curve's Table; empty at first
  int32_t CurveIndex = 0;               // curve slot of that curve: selects the channels
  // Where LoadPatternResource takes its bitmaps from (the program's module); nullptr: none.
  const uikit::Module* Resources = nullptr;
  std::vector<uint8_t> LoadedBits;      // copy of the pattern's pixel bytes as loaded; empty: none

  // Loads a bitmap resource (129 or 131) converted to the display's pixel format, 32 bits
  // per pixel (blue, green, red, reserved). False, with the preview empty, on failure.
  bool LoadPatternResource(int number);

  // Loads a Windows bitmap file (the format is fixed to BMP, never guessed from the
  // content), scaled to 512 x 512 and kept at the file's bits per pixel (8, 16, 24 or 32;
  // files of 1 or 4 bits become 8 bits with their palette). False when no file exists at
  // path (the current pattern stays) or when it cannot be loaded (the preview is then
  // empty). path is a native (UTF-8) path. Nothing is reported.
  bool LoadPatternFile(const std::string& path);

  // Takes the curve for the preview; a table of other than 256 entries is ignored. The
  // caller then has the preview redrawn (update()).
  void SetCurveTable(int slot, const std::vector<CurvePoint>& table);

  // Paint step 2: maps LoadedBits through CurveTable into Pattern's pixels. False, with
  // nothing done, when the preview has no pattern or no table (paint step 1). Allocates
  // nothing. The paint does the same a band of rows at a time, each just before it is drawn.
  bool ApplyCurve();

  QSize sizeHint() const override;

 public slots:
  // The curve editor's hand-off (CCurveCtrl::CurvePainted): SetCurveTable, then update().
  void ShowCurve(int slot, const std::vector<CurvePoint>& table);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool TakeLoadedBits();
  void ApplyCurveToRows(const lumetra::OutputLut& lut, int top, int rows);  // ApplyCurve's share of rows
};
