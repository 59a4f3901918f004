// Undo and redo of curve edits, one history per curve slot (Qt's undo stacks in a group whose
// active stack is the active slot's). Every edit is recorded after it was made, as the curve
// before and after it: a click, drag, removal or key press in the editor (the auto-repeats of a
// held key join the step of its first press), the typed levels of the selected key point,
// Reset, Load and the calibration's Apply. A slot's clean state is the curve as it was last
// loaded or saved (at the start: as it was made).
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

#include "lumetra/curve/curve.h"
#include "lumetra/curve/curve_ctrl.h"

class QUndoGroup;
class QUndoStack;

class CCurveUndo : public QObject {
  Q_OBJECT
 public:
  // `show` puts a slot's curve in a state (undo and redo call it) and shows it.
  using ShowState = std::function<void(int slot, const CurveState& state)>;
  explicit CCurveUndo(ShowState show, QObject* parent = nullptr);
  ~CCurveUndo() override;

  // An edit of `slot` from `before` to `after`, already made. Nothing is recorded when the two
  // are equal.
  void Record(int slot, const CurveState& before, const CurveState& after, const QString& what);
  // The same for an edit in the curve editor; an auto-repeat of a held key (`repeat`) joins the
  // step before it when that is an editor step of the slot.
  void RecordEditorEdit(int slot, const CurveState& before, const CurveState& after, bool repeat);
  void SetActiveSlot(int slot);
  bool Undo();  // the active slot's last step; false when there is none
  bool Redo();
  void MarkSaved(int slot);        // the slot's curve as it is now was loaded or saved
  bool Changed(int slot) const;    // changed since then
  QUndoStack& Stack(int slot) const;

 private:
  void Push(int slot, const CurveState& before, const CurveState& after, const QString& what, bool key,
            bool repeat);
  ShowState show_;
  QUndoGroup* group_;
  std::array<QUndoStack*, kCurveSlotCount> stacks_{};
};
