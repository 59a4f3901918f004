// What screen readers get from the curve editor (through Qt's accessibility interfaces).
//
// The editor is a slider named by the curve it shows ("Gray"), whose value is the output level of
// the selected key point and whose description tells that key point ("key point 2 of 3: input 100,
// output 205", and where the curve falls, the note that says so).
//
// Inside it, each key point is two sliders of its own, its input level and its output level, named
// "key point 2 of 3, input" and "key point 2 of 3, output", the note on a falling curve as their
// description. While the editor has the focus, the level the keys last moved of the selected key
// point has the screen reader's focus: selecting another key point moves it there, and a changed
// level is sent as a value change. A screen reader thus says the key point and the level when the
// selection moves, and the new level at each step. The key points' sliders are made anew when
// key points are added or removed, another curve is shown, or the curve begins or stops falling,
// so the focus lands on a new slider and all of it is said again.
//
// Nothing of this costs anything while no assistive tool listens (QAccessible::isActive()).
#pragma once

#include <QAccessible>
#include <memory>
#include <vector>

class CCurveCtrl;

class CCurveAccessibility {
 public:
  explicit CCurveAccessibility(CCurveCtrl& editor);
  ~CCurveAccessibility();

  // Installs the interface factory of the editor (once per program).
  static void InstallFactory();

  // After the editor changed its curve, its selection or its focus: the key points' sliders follow
  // and screen readers are told (focus, value). `inputMoved` says the keys last moved an input.
  void Update(bool inputMoved);

  // The key points' sliders as children of the editor: two per key point, the input first.
  int ChildCount() const;
  QAccessibleInterface* Child(int index);
  int IndexOfChild(const QAccessibleInterface* child) const;
  // The slider with the screen reader's focus, nullptr when the editor has none.
  QAccessibleInterface* FocusChild();
  bool HasFocus(const QAccessibleInterface* child) const;

 private:
  void Forget();  // the sliders are gone (they are told)
  struct Made {
    int slot = -1;
    size_t count = 0;
    bool falling = false;
    bool operator==(const Made& o) const { return slot == o.slot && count == o.count && falling == o.falling; }
  };
  Made Now() const;

  CCurveCtrl& editor_;
  std::vector<QAccessible::Id> ids_;  // per child; 0: not made yet
  Made made_;                         // what the sliders were made for
  bool inputFocused_ = false;         // the focus on the input slider, else on the output one
  QAccessible::Id told_ = 0;          // the slider screen readers were last told has the focus
  int valueTold_ = -1;                // the level last told for it
};
