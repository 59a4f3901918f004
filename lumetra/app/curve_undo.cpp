/*
 * Keeps curve edits as pairs of states and replays them through one callback. Push drops edits
 * that change nothing and hands the rest to the slot's stack, which runs the step's redo at once
 * and may merge it into the step before. Undo and Redo act on the group's active stack, so
 * SetActiveSlot has to be called whenever another slot is being edited.
 */
#include "lumetra/app/curve_undo.h"

#include <QUndoGroup>
#include <QUndoStack>

#include <utility>

namespace {

// One step: the slot's curve before and after it.
class CurveStep : public QUndoCommand {
 public:
  enum { kEditorStep = 1 };  // id of the editor's steps, which a held key's repeats may join

  CurveStep(const CCurveUndo::ShowState& show, int slot, CurveState before, CurveState after,
            const QString& what, bool editorStep)
      : QUndoCommand(what), show_(show), slot_(slot), before_(std::move(before)), after_(std::move(after)),
        editorStep_(editorStep) {}

  void undo() override { show_(slot_, before_); }
  void redo() override { show_(slot_, after_); }
  // Qt offers steps for merging only when their ids are equal and not -1, so steps from Record
  // always stand alone.
  int id() const override { return editorStep_ ? kEditorStep : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    // The cast relies on the matching id. before_ stays as it is: A to B followed by a repeat B to
    // C becomes A to C, and one undo returns to A.
    const auto* next = static_cast<const CurveStep*>(other);
    if (!next->repeat_ || next->slot_ != slot_) return false;
    after_ = next->after_;
    return true;
  }
  void SetRepeat(bool repeat) { repeat_ = repeat; }

 private:
  // Refers to the callback held by CCurveUndo, which also owns the stacks these steps live on.
  const CCurveUndo::ShowState& show_;
  int slot_;
  CurveState before_;
  CurveState after_;
  bool editorStep_;
  bool repeat_ = false;
};

}  // namespace

CCurveUndo::CCurveUndo(ShowState show, QObject* parent)
    : QObject(parent), show_(std::move(show)), group_(new QUndoGroup(this)) {
  for (QUndoStack*& stack : stacks_) {
    stack = new QUndoStack(this);
    group_->addStack(stack);
  }
  // Slot 0 is active until SetActiveSlot chooses another.
  group_->setActiveStack(stacks_[0]);
}

CCurveUndo::~CCurveUndo() = default;

// A slot out of range makes at() throw; a negative one turns into a huge index and throws as well.
QUndoStack& CCurveUndo::Stack(int slot) const { return *stacks_.at(static_cast<size_t>(slot)); }

void CCurveUndo::Record(int slot, const CurveState& before, const CurveState& after, const QString& what) {
  Push(slot, before, after, what, false, false);
}

void CCurveUndo::RecordEditorEdit(int slot, const CurveState& before, const CurveState& after, bool repeat) {
  Push(slot, before, after, QStringLiteral("Edit"), true, repeat);
}

void CCurveUndo::Push(int slot, const CurveState& before, const CurveState& after, const QString& what,
                      bool key, bool repeat) {
  if (slot < 0 || slot >= kCurveSlotCount || before == after) return;
  auto* step = new CurveStep(show_, slot, before, after, what, key);
  // Must be set before the push, because merging happens inside it. The stack then owns the step
  // and may delete it.
  step->SetRepeat(repeat);
  // Pushing redoes the step: the curve is put in the state it already has.
  Stack(slot).push(step);
}

void CCurveUndo::SetActiveSlot(int slot) {
  if (slot >= 0 && slot < kCurveSlotCount) group_->setActiveStack(stacks_[static_cast<size_t>(slot)]);
}

bool CCurveUndo::Undo() {
  QUndoStack* stack = group_->activeStack();
  if (!stack || !stack->canUndo()) return false;
  stack->undo();
  return true;
}

bool CCurveUndo::Redo() {
  QUndoStack* stack = group_->activeStack();
  if (!stack || !stack->canRedo()) return false;
  stack->redo();
  return true;
}

void CCurveUndo::MarkSaved(int slot) {
  if (slot >= 0 && slot < kCurveSlotCount) Stack(slot).setClean();
}

bool CCurveUndo::Changed(int slot) const {
  return slot >= 0 && slot < kCurveSlotCount && !Stack(slot).isClean();
}
