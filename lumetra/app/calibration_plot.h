// CCalibrationPlot: the plot of the "Calibrate" dialog. Upper pane: optical density against
// the level -- the measured densities, the printer's response interpolated through them and
// the target the standard asks for. Lower pane: per measured level the deviation from the
// standard in JND, before and after calibration (predicted). A short legend names each mark.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <vector>

#include "lumetra/calibration/calibration.h"

class QPainter;

// What the plots of the "Calibrate" dialog and its views share: the colours of their grid and
// axes, and the start of every paint (smooth lines, a white ground, a grey border).
extern const QColor kPlotGridColor;
extern const QColor kPlotAxisColor;
void BeginPlot(QPainter& p, const QWidget& plot);

class CCalibrationPlot : public QWidget {
 public:
  explicit CCalibrationPlot(QWidget* parent = nullptr);

  // Shows a computed calibration: its response, target and per-step deviations, with the
  // measured densities. ambient and illumination convert the target back to densities.
  void ShowResult(const lumetra::CalibrationResult& result, const std::vector<lumetra::MeasuredStep>& measured,
                  double illumination, double ambient);
  // Shows the measured densities alone (no calibration could be computed).
  void ShowMeasured(const std::vector<lumetra::MeasuredStep>& measured);

  // What is shown (for tests).
  bool HasCalibration() const { return hasCalibration_; }
  const std::vector<lumetra::MeasuredStep>& Measured() const { return measured_; }
  const std::array<double, kCurveTableSize>& TargetDensity() const { return targetDensity_; }

  QSize sizeHint() const override { return QSize(470, 260); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  struct Bar {
    int level;
    double before;
    double after;
  };

  bool hasCalibration_ = false;
  std::vector<lumetra::MeasuredStep> measured_;
  std::array<double, kCurveTableSize> responseDensity_{};
  std::array<double, kCurveTableSize> targetDensity_{};
  std::vector<Bar> bars_;
};
