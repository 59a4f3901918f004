// COptionsDlg (template 132): the curve editor's grid and colours, the colour of each curve
// and the files of the user's own test patterns. The caller fills the fields, runs the dialog
// and reads them back when it ends with OK ("Save && Close").
#pragma once

#include <cstdint>
#include <string>

#include "uikit/dialog.h"

class COptionsDlg : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit COptionsDlg(QWidget* parent = nullptr);

  int GridDistance = 0;            // 1013, pixels; the arrows 1014 keep it within 0..128
  std::string GrayPatternPath;     // 1015, UTF-8; empty: the built-in pattern
  std::string ColorPatternPath;    // 1016
  uint32_t GridColor = 0xFFFFFF;   // colours 0x00BBGGRR, shown by swatches 1023 ... 1029
  uint32_t BackgroundColor = 0x000000;
  uint32_t GrayCurveColor = 0xFFFFFF;
  uint32_t ColorCurveColor = 0xFFFFFF;
  uint32_t RedCurveColor = 0xFFFFFF;
  uint32_t GreenCurveColor = 0xFFFFFF;
  uint32_t BlueCurveColor = 0xFFFFFF;

  // The upper arrow may raise the distance up to this, the lower one lower it down to 0.
  static constexpr int kMaxGridDistance = 128;

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;

 private:
  void ChooseColor(int swatchId, uint32_t& field);
  void ChoosePattern(std::string& path);
  void ShowSwatch(int swatchId, uint32_t color);
};
