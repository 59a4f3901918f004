// Lumetra's application object, its main calibration dialog CLumetraDlg (template 102) and
// the about box CAboutDlg (template 100).
//
// The main dialog lays out the curve editor (created at CurveRect, in pixels), the preview at
// the top-left corner of control 1009 and the two gradient bars 1030 and 1031, and runs
// Reset, Load, Save and Options. The colour-model controls choose the active curve slot:
//
//   ColorModel 0 (" Grayscale")                  slot 0 "Gray"   black-and-white pattern
//   ColorModel 1 (" Color"), not separately       slot 1 "RGB"    colour pattern
//   ColorModel 1, " Process colors separately"   slot Channel + 2 (red, green, blue)
//
// A right click on the dialog's own background (or the context-menu key) shows a menu with
// "&About Lumetra...", which opens the about box.
//
// Fields "Input:" and "Output:" show the editor's selected key point and move it when a level is
// typed (Enter or leaving the field); the input of the first and the last key point is fixed and
// shown read-only. A curve may fall: a note under the preview says where (so does the editor's
// description). The editor is first in the tab order. Ctrl+Z undoes the active slot's last curve edit, Ctrl+Shift+Z
// and Ctrl+Y redo it (CCurveUndo). Exit, Enter, Escape and the close box ask "Save the changed
// curves?" when a curve was changed since it was last loaded or saved: Save runs the save dialog
// with those slots ticked and closes only when it saved, Discard closes, Cancel stays.
//
// On a screen too small for it (a scale factor of 1.5 or 2 on 1600 x 1200) the window fits the
// screen, frame and close box included, and its content scrolls; the focus stays in view.
#pragma once

#include <QPointer>
#include <QRect>
#include <memory>

#include "lumetra/app/calibrate_dialog.h"
#include "lumetra/app/curve_undo.h"
#include "lumetra/app/sample_box.h"
#include "lumetra/app/side_bar.h"
#include "lumetra/curve/curve_ctrl.h"
#include "uikit/dialog.h"

class CPointFields;
class QScrollArea;

class CLumetraApp {
 public:
  // Registers the resources, runs the main dialog modally and returns when it closes;
  // false, so that no message loop follows.
  bool InitInstance();
};

class CAboutDlg : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// The question before changed curves are closed (Save, Discard, Cancel).
extern const char* const kSaveChangedQuestion;

class CLumetraDlg : public uikit::Dialog {
  Q_OBJECT
 public:
  explicit CLumetraDlg(QWidget* parent = nullptr);
  ~CLumetraDlg() override;

  // Fields, exchanged with the controls.
  int Channel = 0;              // 1002: 0 "RED", 1 "GREEN", 2 "BLUE"
  bool SeparateColors = false;  // 1003
  int ColorModel = 0;           // 1000/1001: 0 Grayscale, 1 Color
  // The curve editor's window rectangle in the pixels of the dialog's content (its client pixels
  // while nothing scrolls), border included: left 38, top 11, right 551, bottom 524 (exclusive).
  QRect CurveRect = QRect(38, 11, 513, 513);
  std::unique_ptr<CCurveCtrl> CurveCtrl;    // made by the first initialisation
  sCalibrateEntries CalibrationEntries;     // the last densities entered for the calibration
  CCurveUndo* Undo = nullptr;               // the edit history of each curve slot (a child)
  CPointFields* PointFields = nullptr;      // "Input:" and "Output:" (a child, made with the controls)
  // The controls and the editor, in a scroll area that fills the window: on a screen smaller than
  // the dialog (a high scale factor) the window fits the screen and its content scrolls.
  QScrollArea* Scroll = nullptr;
  // The display controls bound to 1009, 1030 and 1031 (owned by the dialog's controls).
  QPointer<CSampleBox> Preview;
  QPointer<CSideBar> VerticalBar;
  QPointer<CSideBar> HorizontalBar;

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  QWidget* CreateCustomControl(const uikit::ControlTemplate& c) override;

  // The commands.
  void UpdateColorModel();
  void OnReset();
  void OnLoad();
  void OnSave();
  void OnOptions();
  // "Calibrate...": the calibration dialog on whichever curve is active.
  void OnCalibrate();
  void OnAbout();
  // Exit (and Enter) and Escape (and the close box): close, after the question about changed
  // curves.
  void OnOK() override;
  void OnCancel() override;

  // The save dialog with `ticked` slots ticked, then the graduation files of the slots ticked
  // there. True when the dialog ended with "Save" and every file was saved.
  bool SaveCurves(const std::vector<int>& ticked);
  // The slots whose curve was changed since it was last loaded or saved.
  std::vector<int> ChangedSlots() const;
  // The question before closing; true when the dialog may close.
  bool MayClose();

  // The active slot's history (Ctrl+Z, Ctrl+Shift+Z / Ctrl+Y); false when there was no step.
  bool UndoEdit();
  bool RedoEdit();
  // The fields "Input:" and "Output:" show the editor's selected key point, and the note under the
  // preview where the curve falls.
  void ShowSelectedPoint();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowCurveState(int slot, const CurveState& state);
  // Puts the controls into the scroll area and fits the window to the screen.
  void ScrollWhenTooLarge();
  // At most as large as the screen's free area leaves room for, frame included, and on it.
  void FitToScreen();
  // After a change of the active curve: the editor repaints, and its screen-reader text and the
  // point fields follow.
  void ShowChangedCurve();
  void Record(int slot, const CurveState& before, const QString& what);
  void OnBackgroundMenu(int controlId, const QPoint& globalPos);
};
