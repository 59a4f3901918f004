// CConformanceDlg: the "Conformance" view (template 143), opened from the Calibrate dialog. It
// judges the measured densities against the grayscale standard: per interval between
// neighbouring levels the JNDs per P-value step against their mean, within a tolerance the user
// may change; a plot of each interval's deviation against the tolerance band, the verdict, and
// the intervals and levels as lists.
//
//   CConformanceDlg dlg(input, this);   // a lumetra::ConformanceInput
//   dlg.DoModal();
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "lumetra/calibration/conformance.h"
#include "uikit/dialog.h"

// The plot of the view: for each interval, a bar from its level to the next showing how far
// its JNDs per P-value step lie from their mean, in percent, over the tolerance band; bars
// outside the band are drawn in a colour of their own.
class CConformancePlot : public QWidget {
 public:
  explicit CConformancePlot(QWidget* parent = nullptr);
  void Show(const lumetra::ConformanceResult& result);
  const lumetra::ConformanceResult& Shown() const { return result_; }
  QSize sizeHint() const override { return QSize(560, 190); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  lumetra::ConformanceResult result_;
};

class CConformanceDlg : public uikit::Dialog {
 public:
  // input: the steps, the viewing conditions and the levels to judge; its tolerance is shown
  // (in percent) and can be changed in the view.
  explicit CConformanceDlg(const lumetra::ConformanceInput& input, QWidget* parent = nullptr);

  std::string Tolerance;  // percent, as typed (UTF-8)

  // The judgement of the tolerance as it stands (ok false while the field holds no tolerance).
  const lumetra::ConformanceResult& Result() const { return result_; }
  CConformancePlot* Plot() const { return plot_; }

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;

 private:
  void Recompute();
  void FillLists();

  lumetra::ConformanceInput input_;
  lumetra::ConformanceResult result_;
  CConformancePlot* plot_ = nullptr;
};

// What the Calibrate dialog judges of its measurements: the standard's 32 P-values when every
// one of them is measured, otherwise every measured level, under its L0 and La, with the
// default tolerance.
lumetra::ConformanceInput ConformanceOfMeasurements(const std::vector<lumetra::MeasuredStep>& steps,
                                                    double illumination, double ambient);
