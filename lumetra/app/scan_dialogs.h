// Densities from a flatbed scan, for the "Calibrate" dialog.
//
// CFromScanDlg (template 141) asks for the scan, the target's layout file and the tablet's sheet;
// "Read" reads them and opens CScanViewDlg (template 142): the scan with the patches and tablet
// steps found outlined, what was read from each patch and the notes. "Use densities" there
// ends both with OK, and Measurements() holds what was read.
//
//   CFromScanDlg dlg(this);
//   if (dlg.DoModal() == uikit::kIdOk) { ...dlg.Measurements()... }
#pragma once

#include <QImage>
#include <QWidget>

#include <string>

#include "lumetra/calibration/measurement_file.h"
#include "lumetra/calibration/scan_image.h"
#include "lumetra/calibration/scan_reader.h"
#include "uikit/dialog.h"

// The scan scaled to fit, with the corner marks, the patches (green: read; orange: flagged) and
// the tablet's steps (blue: on the density scale; gray: not) outlined over it.
class CScanPicture : public QWidget {
 public:
  explicit CScanPicture(QWidget* parent = nullptr);
  void Show(const lumetra::GrayImage& scan, const lumetra::ScanReading& reading);
  QSize sizeHint() const override { return QSize(354, 432); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage picture_;  // the scan, reduced to about the widget's size
  double reduced_ = 1.0;  // scan pixels per picture pixel
  lumetra::ScanReading reading_;
};

class CScanViewDlg : public uikit::Dialog {
 public:
  CScanViewDlg(const lumetra::GrayImage& scan, const lumetra::ScanReading& reading, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;

 private:
  const lumetra::GrayImage& scan_;
  const lumetra::ScanReading& reading_;
  CScanPicture* picture_ = nullptr;
};

class CFromScanDlg : public uikit::Dialog {
 public:
  explicit CFromScanDlg(QWidget* parent = nullptr);

  // The paths typed or chosen (UTF-8); a caller may fill them before DoModal.
  std::string ScanFile;
  std::string LayoutFile;
  std::string TabletFile;

  // After OK: the densities read (no "lum" and "amb": the scan does not know them).
  const lumetra::MeasurementFile& Measurements() const { return measurements_; }

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  void OnOK() override;

 private:
  void Browse(std::string& path, const char* filter);

  lumetra::MeasurementFile measurements_;
};
