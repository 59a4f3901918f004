// CCurveCtrl: the curve editor control. It owns the five curves, shows the
// active one over a background and a grid at 2 pixels per curve unit, and turns mouse
// clicks and drags into key-point operations. After every paint it hands the active
// curve to the preview (signal CurvePainted).
//
// Coordinates: the control has a one-pixel border; the client area inside it is 511 x 511
// pixels for the 513 x 513 window rectangle the main dialog gives it, and client pixel
// (px, py) is curve point (trunc(px / 2), trunc(py / 2)). The mouse handlers On...() take
// client coordinates (tests and tools call them directly); Qt holds the mouse for the control
// from a press to the release, so a drag goes on over the dialog and beyond it.
//
// The keyboard, with the same limits as the mouse (levels 0..255, the first and the last key
// point move only vertically, key points stay in x order; the rules are in curve_edit.h), acts on
// the selected key point, shown with a ring while the control has the focus (which a frame two
// pixels wide in the palette's highlight shows inside the border):
//   Left / Right, Home / End       select the previous / next, the first / last key point
//   Up / Down, Page Up / Page Down  output level +1 / -1, +10 / -10
//   Shift+Left / Shift+Right       input level -1 / +1 of an inner key point, within its neighbours
//   Insert or +                    a key point halfway to the right neighbour (input rounded down,
//                                  output on the curve), selected
//   Delete                         removes the selected key point
// Screen readers get a slider named by the active curve, whose value is the selected key point's
// output level, with the key point as its description ("key point 2 of 3: input 100, output 205",
// and where the curve falls, the note that says so); inside it each key point's input and output
// level are sliders of their own, and the selected one has their focus (curve_accessible.h).
#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumetra/curve/curve.h"

class CCurveAccessibility;

// A curve's key points and table as they are at one moment (what an edit changed).
struct CurveState {
  std::vector<CurvePoint> KeyPoints;
  std::vector<CurvePoint> Table;
  static CurveState Of(const CCurve& curve) { return {curve.KeyPoints, curve.Table}; }
  void ApplyTo(CCurve& curve) const {
    curve.KeyPoints = KeyPoints;
    curve.Table = Table;
  }
  bool operator==(const CurveState& o) const { return KeyPoints == o.KeyPoints && Table == o.Table; }
  bool operator!=(const CurveState& o) const { return !(*this == o); }
};

class CCurveCtrl : public QWidget {
  Q_OBJECT

 public:
  // MouseMode values.
  enum { Idle = 0, PendingAdd = 1, Dragging = 2 };
  static constexpr int kControlId = 9999;
  static constexpr int kBorder = 1;  // the thin border around the client area

  explicit CCurveCtrl(QWidget* parent = nullptr);
  ~CCurveCtrl() override;  // deletes the curves

  // Places the control in parent at rect (the window rectangle, border included, for
  // example QRect(38, 11, 513, 513)), visible, with a tab stop and control id 9999 (the
  // property "controlId"), and adds the curves "Gray", "RGB", "Red (RGB)", "Green (RGB)",
  // "Blue (RGB)" as slots 0..4. False, with no curves created, without a parent.
  bool Create(const QRect& rect, QWidget* parent);

  // Appends a curve with this name (white, solid, width 1, identity) and returns its slot.
  int AddCurve(const std::string& name);

  // The control's fields. The main dialog and the Options dialog read and write them
  // directly and then repaint the control (update()).
  QRect ClientRect;                             // client rectangle, refreshed at each paint
  uint32_t BackgroundColor = 0x000000;          // 0x00BBGGRR
  uint32_t GridColor = 0x404040;                // 0x00BBGGRR
  int32_t GridDistance = 25;                    // pixels; 0 or less: no grid
  std::vector<std::unique_ptr<CCurve>> Curves;  // curve slots 0..4, owned
  int32_t ActiveCurve = -1;
  int32_t DragIndex = -1;
  std::string ColorPatternPath;  // empty: built-in colour pattern (UTF-8 path)
  std::string GrayPatternPath;   // empty: built-in black-and-white pattern (UTF-8 path)
  int32_t MouseMode = Idle;
  // The key point the keyboard acts on (shown with a ring while the control has the focus);
  // -1: none.
  int32_t Selected = -1;

  // The mouse table, positions in client pixels. With ActiveCurve not a
  // valid slot they do nothing: no failure may escape Qt's event handlers.
  void OnLButtonDown(QPoint client);
  void OnMouseMove(QPoint client);
  void OnLButtonUp(QPoint client);
  void OnRButtonUp(QPoint client);

  // The keyboard's operations on the selected key point (keyPressEvent calls them). Each that
  // changes the curve recomputes it, repaints and reports CurveEdited. False when nothing changed.
  bool SelectKeyPoint(int index);               // clamped to the key points; -1 with none
  bool MoveSelected(int inputDelta, int outputDelta);
  // Puts the selected key point at these levels by the same rules: each level clamped to 0..255,
  // the input of the first and the last key point kept, an inner one's within its neighbours.
  bool SetSelectedLevels(int input, int output);
  bool AddAfterSelected();
  bool RemoveSelected();
  // The selected key point, clamped to the active curve's key points; -1 when there is none.
  int SelectedIndex() const;
  // Sets the accessible name (the active curve's) and description (the selected key point and,
  // where the curve falls, the note that says so) and tells screen readers of a new value (the
  // selected key point's output level); the main dialog calls it after changing ActiveCurve or a
  // curve.
  void UpdateAccessibleText();
  QString SelectionDescription() const;
  // The output level of the selected key point; 0 when there is none.
  int SelectedOutput() const;
  // The key points as screen readers get them (curve_accessible.h).
  CCurveAccessibility* Accessibility() const { return accessibility_.get(); }

  // The curve point of a client pixel: (trunc(px * 0.5), trunc(py * 0.5)).
  static CurvePoint ToCurvePoint(QPoint client);

  // Paint steps 1 to 3 into the off-screen image (client size, made once and reused),
  // without the hand-off. paintEvent calls it, then copies the image to the screen.
  void RenderOffscreen();
  const QImage& OffscreenImage() const { return offscreen_; }

  // The curve in slot ActiveCurve, or nullptr when ActiveCurve is not a valid slot.
  CCurve* Active() const;

  QSize sizeHint() const override;

 signals:
  // Paint step 4, the preview hand-off: emitted after every paint while the active curve
  // exists. The main dialog passes it to its preview (CSampleBox::ShowCurve).
  void CurvePainted(int slot, const std::vector<CurvePoint>& table);
  // An edit of the curve in `slot` is complete and changed it: one click that added a key
  // point, one drag, one removal, one key press. `before` is the curve before it; `repeat` is
  // true for the auto-repeats of a held key after its first press.
  void CurveEdited(int slot, const CurveState& before, bool repeat);
  // The selected key point changed or moved (also during a drag).
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QPoint ClientPoint(const QMouseEvent* event) const;
  void Repaint();  // invalidates the whole client area
  void SetCursorShape(Qt::CursorShape shape);
  void DrawGrid(QPainter& painter, const QRect& client) const;
  void DrawCurve(QPainter& painter, const CCurve& curve);
  void DrawFocus(QPainter& painter);

  // Ends an edit that began with `before`: recompute, repaint, report.
  void Edited(CCurve& curve, const CurveState& before, bool repeat);
  void SelectionMoved();
  void SetAccessibleTexts();  // the name, the description and the value of UpdateAccessibleText
  // Reports a mouse edit that began at the press (a drag, a pending add) when it changed the curve.
  void FinishMouseEdit(const CCurve& curve);

  CurveState mouseBefore_;                // the curve when the mouse edit under way began
  bool keyRepeat_ = false;                // the key being handled is an auto-repeat

  // What a paint reuses, so that once the first paint has made them a paint allocates nothing:
  // the background and grid as an image (remade when the size, the colours or the grid distance
  // change) and the curve's pen (remade when the curve's colour, pen style or width change).
  void UpdateBackground(const QSize& size);
  void DrawBackground(QPainter& painter);  // background_ into offscreen_
  const QPen& CurvePen(const CCurve& curve);

  QImage offscreen_;                      // the off-screen bitmap of paint
  QPainter offscreenPainter_;             // open on offscreen_ from one paint to the next
  int valueShown_ = -1;                   // the value screen readers were last told
  std::unique_ptr<CCurveAccessibility> accessibility_;
  bool inputMoved_ = false;               // the keys last worked on the selected input level
  QImage focusRing_;                      // the ring around the selected key point
  int focusRingRadius_ = -1;              // its radius; -1: not drawn yet
  std::array<QPoint, 256> polyline_{};    // polyline points, kept to avoid allocating per paint
  QImage background_;                     // background colour and grid at the client size
  std::vector<int> backgroundRows_;       // per row of background_, the first row equal to it
  uint32_t backgroundShown_ = 0, gridColorShown_ = 0;
  int32_t gridDistanceShown_ = 0;
  QPen curvePen_;
  uint32_t penColorShown_ = 0;
  int32_t penStyleShown_ = -1, penWidthShown_ = -1;  // -1: no pen made yet
};
