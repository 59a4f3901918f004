/*
 * Turns the texts in the dialog's fields into a calibration and keeps the plot, summary, notes and
 * error mark in step with them. UpdateData moves texts between the controls and Entries,
 * ParseCalibrateEntries turns Entries into a CalibrationInput, and lumetra::Calibrate computes the
 * result. Recompute runs this path without message boxes after an edit, while Apply, Save and
 * Conformance go through ReadInput, which reports bad input and stops. A loaded file and a scan
 * both end in ShowMeasurements, which rewrites Entries and the fields before recomputing. The
 * caller's curve is changed in OnOK, after a calibration has succeeded.
 */
#include "lumetra/app/calibrate_dialog.h"

#include <QColor>
#include <QListWidget>
#include <QPalette>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "lumetra/app/calibration_plot.h"
#include "lumetra/app/conformance_view.h"
#include "lumetra/app/print_target_dlg.h"
#include "lumetra/app/scan_dialogs.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/resources.h"
#include "lumetra/res/scan_resources.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

using lumetra::CalibrationInput;
using lumetra::CalibrationResult;
using lumetra::kDensityRowLevels;
using lumetra::MeasuredStep;

namespace {

// Row i belongs to control IDC_CAL_DENSITY_FIRST + i throughout, so the control ids must be
// consecutive and in the order of kDensityRowLevels.
constexpr int kRows = static_cast<int>(kDensityRowLevels.size());
const char* const kMeasurementFilter = "Measurement files (*.txt)|*.txt|All Files (*.*)|*.*||";

std::string RowName(int level) { return "P-value " + std::to_string(level); }

// An empty text counts as blank too, since the search then finds nothing.
bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

// A number as typed in a field; false when the text is none or not finite.
bool ReadNumber(const std::string& text, double& value) {
  // The number goes into a local first, so value keeps what it held when the text is rejected.
  double v = 0.0;
  if (!uikit::ParseReal(uikit::FromUtf8(text), v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string Fixed(double value, int digits) { return QString::number(value, 'f', digits).toStdString(); }

// The measured steps that can be read, for the plot while the fields are incomplete.
std::vector<MeasuredStep> ReadableSteps(const sCalibrateEntries& entries) {
  // Applies the same limits as ParseCalibrateEntries, but skips a bad row instead of stopping at
  // it. The steps are not sorted: those without a row follow the rows, which does no harm as the
  // plot draws each one as a separate dot.
  std::vector<MeasuredStep> steps;
  for (int i = 0; i < kRows; ++i) {
    double d = 0.0;
    if (!IsBlank(entries.Densities[i]) && ReadNumber(entries.Densities[i], d) && d >= 0.0 && d <= lumetra::kMaxDensity)
      steps.push_back(MeasuredStep{kDensityRowLevels[i], d});
  }
  steps.insert(steps.end(), entries.OtherSteps.begin(), entries.OtherSteps.end());
  return steps;
}

// The note on measured levels that have no row: how many, and which.
std::string FurtherLevelsNote(const std::vector<MeasuredStep>& others) {
  // The set sorts the levels and drops repeats: steps at 20, 10 and 10 give "the file's 2 further
  // levels (10, 20) without a row are used too". ShowNotes adds the capital and the full stop.
  std::set<int> levels;
  for (const MeasuredStep& s : others) levels.insert(s.level);
  std::string list;
  for (int level : levels) list += (list.empty() ? "" : ", ") + std::to_string(level);
  return "the file's " + std::to_string(levels.size()) +
         (levels.size() == 1 ? " further level (" : " further levels (") + list + ") without a row " +
         (levels.size() == 1 ? "is" : "are") + " used too";
}

}  // namespace

// Checks the densities, then the number of levels, L0, La and at last the targets, and returns at
// the first failure, so one field is named at a time. The input member is filled only when
// everything has passed; after a failure it holds just its defaults.
sCalibrateParse ParseCalibrateEntries(const sCalibrateEntries& entries, bool withTargets) {
  sCalibrateParse r;
  auto fail = [&r](int field, std::string message) {
    r.ok = false;
    r.field = field;
    r.message = std::move(message);
    return r;
  };

  std::vector<MeasuredStep> steps;
  // Remembers the control of the first empty row, 0 while none was found, so that a complaint
  // about too few densities can send the user to a row still to be filled.
  int firstEmpty = 0;
  for (int i = 0; i < kRows; ++i) {
    const std::string& text = entries.Densities[i];
    const int field = lumetra::IDC_CAL_DENSITY_FIRST + i;
    if (IsBlank(text)) {
      if (firstEmpty == 0) firstEmpty = field;
      continue;
    }
    double d = 0.0;
    if (!ReadNumber(text, d) || d < 0.0 || d > lumetra::kMaxDensity) {
      return fail(field, "Please enter the density of " + RowName(kDensityRowLevels[i]) +
                             " as a number from 0 to " + Fixed(lumetra::kMaxDensity, 0) +
                             " (for example 1.25), or leave the field empty.");
    }
    steps.push_back(MeasuredStep{kDensityRowLevels[i], d});
  }
  steps.insert(steps.end(), entries.OtherSteps.begin(), entries.OtherSteps.end());
  // Puts the steps without a row in their places among the rows, so the input goes out in
  // ascending level. The sort is stable: repeated readings of a level keep the order they had in
  // the file.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const MeasuredStep& a, const MeasuredStep& b) { return a.level < b.level; });
  // Counts different levels, not readings: a level measured three times counts once. One filled
  // row together with one further level from a file is enough.
  std::set<int> levels;
  for (const MeasuredStep& s : steps) levels.insert(s.level);
  if (levels.size() < 2) {
    return fail(firstEmpty ? firstEmpty : lumetra::IDC_CAL_DENSITY_FIRST,
                "Please enter the densities of at least two gray steps.");
  }

  CalibrationInput input;
  input.steps = std::move(steps);
  input.order = entries.Order.value_or(0);
  // L0 must be above 0, not just 0 or more as La: the plot divides by it when it turns luminances
  // back into densities.
  if (!ReadNumber(entries.Illumination, input.illumination) || !(input.illumination > 0.0)) {
    return fail(lumetra::IDC_CAL_ILLUMINATION, "Please enter the illumination L0 as a positive number of cd/m\xC2\xB2.");
  }
  if (!ReadNumber(entries.Ambient, input.ambient) || input.ambient < 0.0) {
    return fail(lumetra::IDC_CAL_AMBIENT, "Please enter the ambient light La as a number of cd/m\xC2\xB2, 0 or more.");
  }
  if (withTargets) {
    // The table holds references, so t.value = d below writes straight into input.dmin or
    // input.dmax, even though the table itself is const. A blank text leaves the optional unset.
    const struct {
      const std::string& text;
      std::optional<double>& value;
      int field;
      const char* name;
    } targets[] = {{entries.Dmin, input.dmin, lumetra::IDC_CAL_DMIN, "Dmin"},
                   {entries.Dmax, input.dmax, lumetra::IDC_CAL_DMAX, "Dmax"}};
    for (const auto& t : targets) {
      if (IsBlank(t.text)) continue;
      double d = 0.0;
      if (!ReadNumber(t.text, d) || d < 0.0) {
        return fail(t.field, std::string("Please enter ") + t.name +
                                 " as a density (a number, 0 or more), or leave the field empty to use the "
                                 "measured one.");
      }
      t.value = d;
    }
    // Compared only when both are typed, and equal values fail as well: 0.2 and 0.2 is refused. A
    // single target is not compared with the measured densities here.
    if (input.dmin && input.dmax && !(*input.dmin < *input.dmax)) {
      return fail(lumetra::IDC_CAL_DMIN, "Please enter a Dmin below Dmax " + uikit::ToUtf8(uikit::FormatReal(*input.dmax)) +
                                             ", or leave the field empty to use the measured one.");
    }
  }
  r.ok = true;
  r.input = std::move(input);
  return r;
}

// Keeps a reference to target, not a copy, so the curve must outlive the dialog. Each field that
// enters the calibration is connected to Recompute; a new input field needs the same, as well as a
// line in DoDataExchange.
CCalibrateDlg::CCalibrateDlg(CCurve& target, QWidget* parent)
    : uikit::Dialog(*lumetra::Resources().Dialog(lumetra::IDD_CALIBRATE), parent), target_(target) {
  OnClicked(lumetra::IDC_CAL_LOAD, &CCalibrateDlg::OnLoad);
  OnClicked(lumetra::IDC_CAL_SAVE, &CCalibrateDlg::OnSave);
  OnClicked(lumetra::IDC_CAL_CONFORMANCE, &CCalibrateDlg::OnConformance);
  OnClicked(lumetra::IDC_CAL_FROM_SCAN, &CCalibrateDlg::OnFromScan);
  OnClicked(lumetra::IDC_CAL_PRINT_TARGET, &CCalibrateDlg::OnPrintTarget);
  for (int id = lumetra::IDC_CAL_DENSITY_FIRST; id <= lumetra::IDC_CAL_DENSITY_LAST; ++id)
    OnEditChanged(id, &CCalibrateDlg::Recompute);
  for (int id : {lumetra::IDC_CAL_ILLUMINATION, lumetra::IDC_CAL_AMBIENT, lumetra::IDC_CAL_DMIN,
                 lumetra::IDC_CAL_DMAX})
    OnEditChanged(id, &CCalibrateDlg::Recompute);
}

// Builds the two controls the template leaves to the dialog and keeps plain pointers to them; as
// children of the dialog they are deleted with it by Qt. Both pointers are null until then, so
// their users test them first.
QWidget* CCalibrateDlg::CreateCustomControl(const uikit::ControlTemplate& c) {
  if (c.id == lumetra::IDC_CAL_PLOT) {
    plot_ = new CCalibrationPlot(this);
    return plot_;
  }
  if (c.id == lumetra::IDC_CAL_NOTES) {
    // One note per row, wrapped to the list's width; a note is read, never edited or chosen.
    notes_ = new QListWidget(this);
    // Wrapping without eliding or a sideways scroll bar shows a long note in full, and Adjust lays
    // the rows out again when the list changes width. Scrolling by pixel lets the reader reach the
    // end of a note taller than the list.
    notes_->setWordWrap(true);
    notes_->setTextElideMode(Qt::ElideNone);
    notes_->setResizeMode(QListView::Adjust);
    notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    notes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    notes_->setSpacing(1);
    notes_->setAccessibleName(QStringLiteral("Notes"));
    return notes_;
  }
  return nullptr;
}

bool CCalibrateDlg::OnInitDialog() {
  uikit::Dialog::OnInitDialog();
  // A row's label shows the P-value alone, under the column's heading; a screen reader says both.
  for (int i = 0; i < kRows; ++i) {
    if (QWidget* w = Control(lumetra::IDC_CAL_DENSITY_FIRST + i))
      w->setAccessibleName(uikit::FromUtf8("Density of " + RowName(kDensityRowLevels[i])));
  }
  AddTooltip(lumetra::IDC_CAL_PRINT_TARGET,
             "Print the target these rows follow through the print server, or save it to print elsewhere.");
  // Shows the state of the starting entries at once, before any edit. Recompute reads the controls
  // back into Entries, so the controls must already hold the caller's entries by now or these
  // would be lost.
  Recompute();
  return true;
}

// Serves both directions: UpdateData(true) reads the controls into Entries, UpdateData(false)
// writes Entries to the controls. OtherSteps and Order have no control, so they stay as the last
// load or scan left them while the user edits the rows.
void CCalibrateDlg::DoDataExchange(uikit::DataExchange& dx) {
  for (int i = 0; i < kRows; ++i) dx.TextUtf8(lumetra::IDC_CAL_DENSITY_FIRST + i, Entries.Densities[i]);
  dx.TextUtf8(lumetra::IDC_CAL_ILLUMINATION, Entries.Illumination);
  dx.TextUtf8(lumetra::IDC_CAL_AMBIENT, Entries.Ambient);
  dx.TextUtf8(lumetra::IDC_CAL_DMIN, Entries.Dmin);
  dx.TextUtf8(lumetra::IDC_CAL_DMAX, Entries.Dmax);
}

// input is replaced only on success. The field is marked before the message box opens, so the user
// sees it behind the message, and gets the focus once the box is closed.
bool CCalibrateDlg::ReadInput(bool withTargets, CalibrationInput& input) {
  if (!UpdateData(true)) return false;
  sCalibrateParse parsed = ParseCalibrateEntries(Entries, withTargets);
  MarkError(parsed);
  if (!parsed.ok) {
    uikit::MessageBox(parsed.message, uikit::Icon::Exclamation);
    FocusControl(parsed.field);
    return false;
  }
  input = std::move(parsed.input);
  return true;
}

// Reads and calibrates afresh rather than relying on result_ from the last edit. On any failure
// the dialog stays open and the curve is untouched.
void CCalibrateDlg::OnOK() {
  CalibrationInput input;
  if (!ReadInput(true, input)) return;
  CalibrationResult result = lumetra::Calibrate(input);
  if (!result.ok) {
    uikit::MessageBox("The calibration failed: " + result.error + ".", uikit::Icon::Exclamation);
    return;
  }
  // Must come before the move below, which leaves result without its contents.
  lumetra::ApplyCalibrationKeyPoints(result, target_);
  result_ = std::move(result);
  EndDialog(uikit::kIdOk);
}

// A cancelled choice or a file that fails to load returns before ShowMeasurements, so the fields
// keep their texts.
void CCalibrateDlg::OnLoad() {
  uikit::FileRequest request;
  request.open = true;
  request.filter = kMeasurementFilter;
  request.fileMustExist = true;
  std::string path;
  if (!uikit::CurrentPrompts().ChooseFile(request, path)) return;

  lumetra::MeasurementFile file;
  std::string error;
  if (!lumetra::LoadMeasurementFile(path, file, error)) {
    uikit::MessageBox("The measurements could not be loaded:\n" + error, uikit::Icon::Exclamation);
    return;
  }
  ShowMeasurements(file, true);
}

void CCalibrateDlg::OnPrintTarget() {
  CPrintTargetDlg dlg(this);
  dlg.DoModal();
}

// Passes false for withViewing: L0 and La stay as typed unless the scan's measurements bring their
// own.
void CCalibrateDlg::OnFromScan() {
  CFromScanDlg dlg(this);
  if (dlg.DoModal() == uikit::kIdOk) ShowMeasurements(dlg.Measurements(), false);
}

// Replaces all the rows: one whose level is not in the file becomes empty. The first UpdateData
// matters because the second one writes every field from Entries, which would undo typing not yet
// read.
void CCalibrateDlg::ShowMeasurements(const lumetra::MeasurementFile& file, bool withViewing) {
  UpdateData(true);  // keeps Dmin and Dmax as typed
  std::map<int, std::pair<double, int>> byLevel;  // level -> (sum, count)
  for (const MeasuredStep& s : file.steps) {
    // A new map entry starts as (0.0, 0), so the first reading needs no special case. A row shows
    // the mean: readings of 1.20 and 1.24 at one level give 2.44 / 2 = 1.22.
    auto& e = byLevel[s.level];
    e.first += s.density;
    e.second += 1;
  }
  std::set<int> rowLevels(kDensityRowLevels.begin(), kDensityRowLevels.end());
  for (int i = 0; i < kRows; ++i) {
    auto it = byLevel.find(kDensityRowLevels[i]);
    Entries.Densities[i] = it == byLevel.end()
                               ? std::string()
                               : uikit::ToUtf8(uikit::FormatReal(it->second.first / it->second.second));
  }
  // Levels without a row are not averaged; each reading is kept as it came, repeats included.
  Entries.OtherSteps.clear();
  for (const MeasuredStep& s : file.steps)
    if (!rowLevels.count(s.level)) Entries.OtherSteps.push_back(s);
  const CalibrationInput defaults;
  // A value in the file wins. Without one, a loaded file resets the field to the default of
  // CalibrationInput, and a scan leaves the typed text.
  if (file.illumination || withViewing)
    Entries.Illumination = uikit::ToUtf8(uikit::FormatReal(file.illumination.value_or(defaults.illumination)));
  if (file.ambient || withViewing)
    Entries.Ambient = uikit::ToUtf8(uikit::FormatReal(file.ambient.value_or(defaults.ambient)));
  // Copied even when the file has no order, so that the order of an earlier file does not linger.
  Entries.Order = file.order;
  // The fields must receive the new texts before Recompute, which starts by reading them back into
  // Entries.
  UpdateData(false);
  Recompute();
}

// Dmin and Dmax are left out of the reading, so a bad target does not prevent saving. The fields
// are checked before a file name is asked for.
void CCalibrateDlg::OnSave() {
  CalibrationInput input;
  if (!ReadInput(false, input)) return;
  lumetra::MeasurementFile file = lumetra::MeasurementFromInput(input);
  // input.order is 0 when there was no order; the optional in Entries still tells "none" from a
  // number.
  file.order = Entries.Order;

  uikit::FileRequest request;
  request.open = false;
  request.filter = kMeasurementFilter;
  request.defaultExtension = "txt";
  request.initialName = "measurements.txt";
  request.overwritePrompt = true;
  std::string path;
  if (!uikit::CurrentPrompts().ChooseFile(request, path)) return;
  std::string error;
  if (!lumetra::SaveMeasurementFile(path, file, error)) {
    uikit::MessageBox("The measurements could not be saved:\n" + error, uikit::Icon::Exclamation);
  }
}

// Looks at the measured steps under L0 and La alone, so the targets are neither read nor able to
// stop it.
void CCalibrateDlg::OnConformance() {
  CalibrationInput input;
  if (!ReadInput(false, input)) return;
  CConformanceDlg view(ConformanceOfMeasurements(input.steps, input.illumination, input.ambient), this);
  view.DoModal();
}

void CCalibrateDlg::ShowSummary(const std::string& text) {
  SetControlText(lumetra::IDC_CAL_SUMMARY, uikit::FromUtf8(text));
}

void CCalibrateDlg::ShowNotes(const std::vector<std::string>& notes) {
  if (!notes_) return;
  QStringList rows;
  for (const std::string& note : notes) {
    QString row = uikit::FromUtf8(note);
    // The notes arrive as sentence fragments and are finished here. The comparison below works on
    // these finished rows, since that is the form the list holds.
    if (!row.isEmpty()) row[0] = row[0].toUpper();
    if (!row.endsWith('.')) row += '.';
    rows << row;
  }
  QStringList shown;
  for (int i = 0; i < notes_->count(); ++i) shown << notes_->item(i)->text();
  if (shown == rows) return;  // unchanged: the reader keeps the place in the list
  notes_->clear();
  notes_->addItems(rows);
}

// Looks the field up in Entries, so these must still be the entries that were parsed; both callers
// read them just before.
void CCalibrateDlg::MarkError(const sCalibrateParse& parsed) {
  if (parsed.ok) {
    MarkField(0, std::string());
    return;
  }
  // A density field left empty is not in error: at least two must be filled, any two.
  const int row = parsed.field - lumetra::IDC_CAL_DENSITY_FIRST;
  // Controls other than the densities give a row outside the range and are marked as named. When
  // too few densities are given, the named row is empty and nothing is marked, whereas a mistyped
  // density is not blank and turns red.
  const bool blank = row >= 0 && row < kRows && IsBlank(Entries.Densities[static_cast<size_t>(row)]);
  MarkField(blank ? 0 : parsed.field, parsed.message);
}

// Keeps at most one field marked. Marking the same field again skips the reset and just refreshes
// its message.
void CCalibrateDlg::MarkField(int field, const std::string& message) {
  if (markedField_ != 0 && markedField_ != field) {
    if (QWidget* w = Control(markedField_)) {
      // A default palette drops the field's own colours, so it follows the inherited ones again.
      w->setPalette(QPalette());
      w->setAccessibleDescription(QString());
    }
  }
  markedField_ = field;
  QWidget* w = field != 0 ? Control(field) : nullptr;
  // Field 0 and an id without a control both end with nothing marked, so MarkedField() reports 0.
  if (!w) {
    markedField_ = 0;
    return;
  }
  QPalette palette = w->palette();
  // The text colour is set with the background, because the light text of a dark theme would be
  // hard to read on light red.
  palette.setColor(QPalette::Base, QColor(255, 210, 210));
  palette.setColor(QPalette::Text, Qt::black);
  w->setPalette(palette);
  w->setAccessibleDescription(uikit::FromUtf8(message));
}

// Ends in one of three states: entries that cannot be read, entries that read well but give no
// calibration, or a result. Each one replaces result_, the plot, the summary and the notes, so
// nothing from an earlier state stays on show. Before the window exists there are no fields to
// read, hence the early return.
void CCalibrateDlg::Recompute() {
  if (!IsCreated()) return;
  UpdateData(true);
  sCalibrateParse parsed = ParseCalibrateEntries(Entries, true);
  std::vector<std::string> notes;
  if (!parsed.ok) {
    // Result() must not go on reporting the calibration of the previous texts.
    result_ = CalibrationResult();
    if (plot_) plot_->ShowMeasured(ReadableSteps(Entries));
    ShowSummary(parsed.message);
    MarkError(parsed);
  } else {
    // Cleared even if Calibrate then fails, as its error names no single field.
    MarkField(0, std::string());
    result_ = lumetra::Calibrate(parsed.input);
    if (!result_.ok) {
      if (plot_) plot_->ShowMeasured(parsed.input.steps);
      ShowSummary("No calibration: " + result_.error + ".");
    } else {
      if (plot_) plot_->ShowResult(result_, parsed.input.steps, parsed.input.illumination, parsed.input.ambient);
      std::string text = "Deviation from the standard before calibration: max " + Fixed(result_.maxBefore, 2) +
                         " JND, mean " + Fixed(result_.meanBefore, 2) + " JND\n";
      text += "After calibration (predicted): max " + Fixed(result_.maxAfter, 2) + " JND, mean " +
              Fixed(result_.meanAfter, 2) + " JND over all 256 levels\n";
      const std::string curveName = target_.Name.empty() ? "the curve" : "the curve \"" + target_.Name + "\"";
      text += "Apply puts " + std::to_string(result_.keyPoints.size()) + " key points into " + curveName + ".";
      ShowSummary(text);
      if (!Entries.OtherSteps.empty()) {
        notes.push_back(FurtherLevelsNote(Entries.OtherSteps));
      }
      if (result_.smoothingOrder > 0) {
        notes.push_back("the response is the least-squares polynomial of order " + std::to_string(result_.smoothingOrder) +
                        " (the file's \"ord\"): residuals max " + Fixed(result_.maxResidual, 4) + ", RMS " +
                        Fixed(result_.rmsResidual, 4));
      }
      notes.insert(notes.end(), result_.warnings.begin(), result_.warnings.end());
    }
  }
  // Notes are gathered only for a successful calibration; in the other cases the empty vector
  // clears the list.
  ShowNotes(notes);
}
