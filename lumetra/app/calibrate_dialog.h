// CCalibrateDlg: the "Calibrate" dialog (template 140). The user enters the optical densities
// measured on the patches of the printed target, one row per patch in the target's order (or
// loads them from a measurement file, or reads them from a scan of the target),
// the viewing conditions L0 and La and, if wanted, the densities the target should span. The
// plot, the lines under it and the list of notes follow every change of a field; a field that
// keeps the calibration from being computed is marked (a red background, its message as its
// accessible description). "Apply" puts the calibrated key points into the curve given to the
// dialog; "Cancel" leaves it alone.
//
//   CCalibrateDlg dlg(curve, this);
//   if (dlg.DoModal() == uikit::kIdOk) { ...the curve holds the calibrated key points... }
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/curve/curve.h"
#include "lumetra/res/calibrate_resources.h"
#include "uikit/dialog.h"

class CCalibrationPlot;
class QListWidget;

// What the dialog's fields hold, as the user typed it (UTF-8). A caller may keep a copy
// between two runs of the dialog and hand it back in.
struct sCalibrateEntries {
  // The density of each patch of lumetra::kDensityRowLevels; empty: not measured.
  std::array<std::string, lumetra::kDensityRowLevels.size()> Densities;
  std::string Illumination = "2000";  // L0, cd/m2
  std::string Ambient = "10";         // La, cd/m2
  std::string Dmin;                   // empty: the measured one
  std::string Dmax;                   // empty: the measured one
  // Measurements of a loaded file at levels that have no row: used and saved with the rows.
  std::vector<lumetra::MeasuredStep> OtherSteps;
  std::optional<int> Order;           // "ord" of a loaded file, written back on save
};

// The entries read as a calibration input. On failure `field` is the control to correct and
// `message` says what is wrong.
struct sCalibrateParse {
  bool ok = false;
  lumetra::CalibrationInput input;
  int field = 0;
  std::string message;
};
// withTargets: Dmin and Dmax are read too (not needed for a file).
sCalibrateParse ParseCalibrateEntries(const sCalibrateEntries& entries, bool withTargets);

class CCalibrateDlg : public uikit::Dialog {
 public:
  explicit CCalibrateDlg(CCurve& target, QWidget* parent = nullptr);

  sCalibrateEntries Entries;

  // The calibration of the fields as they stand (ok false while they do not give one).
  const lumetra::CalibrationResult& Result() const { return result_; }
  CCalibrationPlot* Plot() const { return plot_; }
  QListWidget* Notes() const { return notes_; }
  // The field marked as in error, 0 for none.
  int MarkedField() const { return markedField_; }

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  void OnOK() override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;

 private:
  void OnLoad();
  void OnSave();
  void OnFromScan();
  void OnPrintTarget();
  // Shows the densities of a file in the rows (levels without a row kept aside); L0 and La
  // from the file when it has them, otherwise (withViewing) the defaults or (not) as typed.
  void ShowMeasurements(const lumetra::MeasurementFile& file, bool withViewing);
  void OnConformance();  // the "Conformance" view of the densities as they stand
  // Reads the fields and recomputes the calibration, the plot and the summary line, without
  // messages: what is missing or wrong is said in the summary line.
  void Recompute();
  // Reads the fields; on bad input shows the message (exclamation icon), focuses the field
  // and returns false.
  bool ReadInput(bool withTargets, lumetra::CalibrationInput& input);
  void ShowSummary(const std::string& text);
  void ShowNotes(const std::vector<std::string>& notes);
  // Marks field (0: none) as the one in error with message, and unmarks the one marked before.
  void MarkField(int field, const std::string& message);
  // Marks the field a failed reading names (none when it read well, or names an empty row).
  void MarkError(const sCalibrateParse& parsed);

  CCurve& target_;
  CCalibrationPlot* plot_ = nullptr;
  QListWidget* notes_ = nullptr;
  int markedField_ = 0;
  lumetra::CalibrationResult result_;
};
