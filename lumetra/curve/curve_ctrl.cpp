// CCurveCtrl.
#include "lumetra/curve/curve_ctrl.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "lumetra/curve/curve_accessible.h"
#include "lumetra/curve/curve_edit.h"

namespace {

QColor ToQColor(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// The Windows pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none,
// 6 inside frame (drawn solid).
Qt::PenStyle ToPenStyle(int32_t style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// The border of a thin-bordered window.
const QColor kBorderColor(100, 100, 100);
// The focus frame and the ring of the selected key point: visible on dark and light backgrounds.
const QColor kFocusColor(255, 200, 0);

}  // namespace

CCurveCtrl::CCurveCtrl(QWidget* parent) : QWidget(parent) {
  // All drawing goes through the off-screen image, which covers the whole control.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);  // moves without a button pressed set the cursor
  setCursor(Qt::ArrowCursor);
  CCurveAccessibility::InstallFactory();
  accessibility_ = std::make_unique<CCurveAccessibility>(*this);
}

CCurveCtrl::~CCurveCtrl() {
  accessibility_.reset();  // its sliders go before the editor does
}

bool CCurveCtrl::Create(const QRect& rect, QWidget* parent) {
  if (parent == nullptr) return false;
  setParent(parent);
  setGeometry(rect);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("controlId", kControlId);
  // Found by its control id, like every control.
  setObjectName(QString::number(kControlId));
  for (const char* name : kCurveSlotNames) AddCurve(name);
  show();
  return true;
}

int CCurveCtrl::AddCurve(const std::string& name) {
  auto curve = std::make_unique<CCurve>();
  curve->Name = name;
  curve->Color = kCurveDefaultColor;
  curve->PenStyle = 0;
  curve->PenWidth = 1;
  Curves.push_back(std::move(curve));
  return static_cast<int>(Curves.size()) - 1;
}

QSize CCurveCtrl::sizeHint() const { return QSize(513, 513); }

CCurve* CCurveCtrl::Active() const {
  if (ActiveCurve < 0 || static_cast<size_t>(ActiveCurve) >= Curves.size()) return nullptr;
  return Curves[static_cast<size_t>(ActiveCurve)].get();
}

CurvePoint CCurveCtrl::ToCurvePoint(QPoint client) {
  // Truncation toward zero, also left of and above the control.
  return CurvePoint{static_cast<int32_t>(client.x() * 0.5), static_cast<int32_t>(client.y() * 0.5)};
}

void CCurveCtrl::Repaint() { update(); }

// Qt's setCursor allocates a cursor object each time; it is only called on a change.
void CCurveCtrl::SetCursorShape(Qt::CursorShape shape) {
  if (cursor().shape() != shape) setCursor(shape);
}

// ---------------------------------------------------------------------------------------
// Painting

void CCurveCtrl::DrawGrid(QPainter& painter, const QRect& client) const {
  if (GridDistance <= 0) return;  // 0 cannot divide; a negative distance gives no lines
  const int w = client.width(), h = client.height();
  const int rows = h / GridDistance;
  const int columns = w / GridDistance;
  const QColor color = ToQColor(GridColor);
  // Lines drawn as a one-pixel pen draws them: from the first point up to, but not
  // including, the last. Horizontal: left edge to right edge. Vertical: bottom edge
  // (outside the area) to the top edge, so the top row is not covered.
  for (int i = 1; i < rows; ++i) {
    const int y = client.top() + h * i / rows;
    painter.fillRect(QRect(client.left(), y, w, 1), color);
  }
  for (int i = 1; i < columns; ++i) {
    const int x = client.left() + w * i / columns;
    painter.fillRect(QRect(x, client.top() + 1, 1, h - 1), color);
  }
}

const QPen& CCurveCtrl::CurvePen(const CCurve& curve) {
  if (curve.Color != penColorShown_ || curve.PenStyle != penStyleShown_ || curve.PenWidth != penWidthShown_) {
    QPen pen(ToQColor(curve.Color));
    pen.setStyle(ToPenStyle(curve.PenStyle));
    pen.setWidth(std::max(1, static_cast<int>(curve.PenWidth)));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    curvePen_ = pen;
    penColorShown_ = curve.Color;
    penStyleShown_ = curve.PenStyle;
    penWidthShown_ = curve.PenWidth;
  }
  return curvePen_;
}

void CCurveCtrl::DrawCurve(QPainter& painter, const CCurve& curve) {
  const QColor color = ToQColor(curve.Color);
  painter.setPen(CurvePen(curve));

  std::array<QPoint, 256>& points = polyline_;
  int count = 0;
  for (const CurvePoint& e : curve.Table) {
    if (e == kCurveNoPoint || count == static_cast<int>(points.size())) continue;
    points[static_cast<size_t>(count++)] = QPoint(2 * e.x, 2 * e.y);
  }
  if (count > 1) painter.drawPolyline(points.data(), count);

  // The markers: filled discs in the box (2x - r, 2y - r) to (2x + r, 2y + r), right and
  // bottom edges excluded, 2r x 2r pixels. A pixel belongs to the disc when its centre lies
  // inside the circle of radius r around (2x, 2y); each row is one span.
  const int r = std::max(1, static_cast<int>(curve.PenWidth) + 1);
  for (const CurvePoint& k : curve.KeyPoints) {
    if (k == kCurveNoPoint) continue;
    const int cx = 2 * k.x, cy = 2 * k.y;
    for (int py = cy - r; py < cy + r; ++py) {
      const double dy = py + 0.5 - cy;
      const double half = std::sqrt(static_cast<double>(r) * r - dy * dy);
      // Pixel centres px + 0.5 strictly inside (cx - half, cx + half).
      const int first = static_cast<int>(std::floor(cx - half - 0.5)) + 1;
      const int last = static_cast<int>(std::ceil(cx + half - 0.5)) - 1;
      if (last >= first) painter.fillRect(QRect(first, py, last - first + 1, 1), color);
    }
  }
}

void CCurveCtrl::UpdateBackground(const QSize& size) {
  if (background_.size() == size && BackgroundColor == backgroundShown_ && GridColor == gridColorShown_ &&
      GridDistance == gridDistanceShown_) {
    return;
  }
  background_ = QImage(size, QImage::Format_RGB32);
  backgroundShown_ = BackgroundColor;
  gridColorShown_ = GridColor;
  gridDistanceShown_ = GridDistance;
  backgroundRows_.clear();
  if (background_.isNull()) return;
  {
    QPainter painter(&background_);
    painter.fillRect(ClientRect, ToQColor(BackgroundColor));
    DrawGrid(painter, ClientRect);
  }
  // The rows are of a few kinds (the top row, the grid rows, the rows the vertical lines cross):
  // each row names the first row equal to it, so that a paint copies from a few rows that stay
  // in the processor's cache instead of reading the whole image.
  const size_t rowBytes = static_cast<size_t>(background_.width()) * 4;
  std::array<int, 8> kinds{};
  size_t kindCount = 0;
  backgroundRows_.resize(static_cast<size_t>(background_.height()));
  for (int y = 0; y < background_.height(); ++y) {
    int same = y;
    for (size_t k = 0; k < kindCount; ++k) {
      if (std::memcmp(background_.constScanLine(kinds[k]), background_.constScanLine(y), rowBytes) == 0) {
        same = kinds[k];
        break;
      }
    }
    if (same == y && kindCount < kinds.size()) kinds[kindCount++] = y;
    backgroundRows_[static_cast<size_t>(y)] = same;
  }
}

void CCurveCtrl::DrawBackground(QPainter& painter) {
  if (static_cast<int>(backgroundRows_.size()) != offscreen_.height() || background_.width() != offscreen_.width()) {
    painter.drawImage(0, 0, background_);
    return;
  }
  const size_t rowBytes = static_cast<size_t>(offscreen_.width()) * 4;
  for (int y = 0; y < offscreen_.height(); ++y) {
    std::memcpy(offscreen_.scanLine(y), background_.constScanLine(backgroundRows_[static_cast<size_t>(y)]), rowBytes);
  }
}

void CCurveCtrl::RenderOffscreen() {
  // The client area lies inside the border; its origin is client pixel (0, 0).
  const QSize size(std::max(1, width() - 2 * kBorder), std::max(1, height() - 2 * kBorder));
  if (offscreen_.size() != size) {  // made once; the painter stays open on it (opening one allocates)
    if (offscreenPainter_.isActive()) offscreenPainter_.end();
    offscreen_ = QImage(size, QImage::Format_RGB32);
    if (!offscreen_.isNull()) offscreenPainter_.begin(&offscreen_);
  }
  ClientRect = QRect(QPoint(0, 0), size);
  UpdateBackground(size);
  if (!offscreenPainter_.isActive()) return;

  // The painter keeps its state from the last paint: each step sets what it draws with.
  QPainter& painter = offscreenPainter_;
  painter.setRenderHint(QPainter::Antialiasing, false);
  DrawBackground(painter);  // the background colour and the grid
  const CCurve* curve = Active();
  if (curve != nullptr && ActiveCurve <= 4 && curve->KeyPoints.size() <= static_cast<size_t>(kCurveMaxKeyPoints)) {
    DrawCurve(painter, *curve);
  }
}

void CCurveCtrl::paintEvent(QPaintEvent* event) {
  RenderOffscreen();
  {
    // One block copy of the off-screen image, then the border.
    QPainter painter(this);
    const QRect clip = event->rect();
    const QRect target = clip & QRect(QPoint(kBorder, kBorder), offscreen_.size());
    if (!target.isEmpty()) painter.drawImage(target, offscreen_, target.translated(-kBorder, -kBorder));
    // The one-pixel border as four filled edges: the pixels an outline drawn with a one-pixel
    // pen covers, at a fraction of the cost of stroking it.
    const int w = width(), h = height();
    if (w > 1 || h > 1) {
      painter.fillRect(QRect(0, 0, w, 1), kBorderColor);
      painter.fillRect(QRect(0, h - 1, w, 1), kBorderColor);
      painter.fillRect(QRect(0, 0, 1, h), kBorderColor);
      painter.fillRect(QRect(w - 1, 0, 1, h), kBorderColor);
    }
    if (hasFocus()) DrawFocus(painter);
  }
  // Paint step 4: the preview hand-off.
  if (const CCurve* curve = Active()) emit CurvePainted(ActiveCurve, curve->Table);
}

// The keyboard focus, drawn over the copied image: a frame two pixels wide in the palette's
// highlight colour just inside the border (the focus mark of every control of the dialogs) and
// a ring around the selected key point. The ring is drawn once into a small transparent image,
// made again only when its radius changes, so a paint with the focus allocates no more than one
// without it.
void CCurveCtrl::DrawFocus(QPainter& painter) {
  const QRect frame = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
  constexpr int kMark = 2;
  if (frame.width() < 2 * kMark || frame.height() < 2 * kMark) return;
  const QColor mark = palette().color(QPalette::Active, QPalette::Highlight);
  painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), kMark), mark);
  painter.fillRect(QRect(frame.left(), frame.bottom() - kMark + 1, frame.width(), kMark), mark);
  painter.fillRect(QRect(frame.left(), frame.top() + kMark, kMark, frame.height() - 2 * kMark), mark);
  painter.fillRect(QRect(frame.right() - kMark + 1, frame.top() + kMark, kMark, frame.height() - 2 * kMark), mark);

  const CCurve* curve = Active();
  if (curve == nullptr || Selected < 0 || Selected >= static_cast<int>(curve->KeyPoints.size())) return;
  const CurvePoint k = curve->KeyPoints[static_cast<size_t>(Selected)];
  const int r = std::max(1, static_cast<int>(curve->PenWidth) + 1) + 3;
  const int half = r + 2;  // the ring's pen reaches a pixel beyond the radius
  if (focusRingRadius_ != r) {
    focusRingRadius_ = r;
    focusRing_ = QImage(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
    focusRing_.fill(Qt::transparent);
    QPainter p(&focusRing_);
    p.setPen(QPen(kFocusColor, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(half, half), r, r);
  }
  painter.drawImage(QPoint(kBorder + 2 * k.x - half, kBorder + 2 * k.y - half), focusRing_);
}

// ---------------------------------------------------------------------------------------
// Mouse input (the table)

void CCurveCtrl::OnLButtonDown(QPoint client) {
  CCurve* curve = Active();
  if (curve == nullptr) return;
  const CurvePoint p = ToCurvePoint(client);
  int k = -1;
  const bool hit = curve->HitTest(p, k);
  if (MouseMode == Idle) {
    mouseBefore_ = CurveState::Of(*curve);
    inputMoved_ = false;
    if (hit) {
      MouseMode = Dragging;
      DragIndex = k;
      SetCursorShape(Qt::SizeVerCursor);
      Selected = k;
      Repaint();
      SelectionMoved();
    } else {
      MouseMode = PendingAdd;
    }
  } else if (hit) {  // PendingAdd or Dragging, pressed on a key point
    const bool dragged = MouseMode == Dragging;
    MouseMode = Idle;
    SetCursorShape(Qt::ArrowCursor);
    if (dragged) FinishMouseEdit(*curve);
  }
}

void CCurveCtrl::OnMouseMove(QPoint client) {
  CCurve* curve = Active();
  if (curve == nullptr) return;
  const CurvePoint p = ToCurvePoint(client);
  // Each move first shows the control's own cursor, the arrow, unless a rule sets another.
  Qt::CursorShape shape = Qt::ArrowCursor;
  const int count = static_cast<int>(curve->KeyPoints.size());
  if (MouseMode == Idle) {
    int k = -1;
    if (curve->HitTest(p, k)) shape = KeepsInputLevel(*curve, k) ? Qt::SizeVerCursor : Qt::SizeAllCursor;
  } else if (MouseMode == Dragging && DragIndex >= 0 && DragIndex < count) {
    shape = KeepsInputLevel(*curve, DragIndex) ? Qt::SizeVerCursor : Qt::SizeAllCursor;
    if (DragKeyPoint(*curve, DragIndex, p)) {
      Repaint();
      Selected = DragIndex;
      emit SelectionChanged();
    }
  }
  SetCursorShape(shape);
}

void CCurveCtrl::OnLButtonUp(QPoint client) {
  CCurve* curve = Active();
  if (curve == nullptr) return;
  const CurvePoint p = ToCurvePoint(client);
  if (MouseMode == PendingAdd) {
    MouseMode = Idle;
    SetCursorShape(Qt::ArrowCursor);
    if (curve->AddKeyPoint(p)) {
      const auto& points = curve->KeyPoints;
      const auto added = std::find(points.begin(), points.end(), p);
      if (added != points.end()) Selected = static_cast<int32_t>(added - points.begin());
    }
    curve->Recompute();
    Repaint();
    FinishMouseEdit(*curve);
  } else if (MouseMode == Dragging) {
    MouseMode = Idle;
    DragIndex = -1;
    SetCursorShape(Qt::ArrowCursor);
    FinishMouseEdit(*curve);
  }
}

void CCurveCtrl::OnRButtonUp(QPoint client) {
  CCurve* curve = Active();
  if (curve == nullptr || MouseMode != Idle) return;
  int k = -1;
  if (curve->HitTest(ToCurvePoint(client), k)) {
    const CurveState before = CurveState::Of(*curve);
    curve->RemoveKeyPoint(k);
    if (Selected > k) --Selected;
    Repaint();
    if (CurveState::Of(*curve) != before) emit CurveEdited(ActiveCurve, before, false);
    SelectionMoved();
  }
}

void CCurveCtrl::FinishMouseEdit(const CCurve& curve) {
  if (CurveState::Of(curve) != mouseBefore_) emit CurveEdited(ActiveCurve, mouseBefore_, false);
  SelectionMoved();
}

// ---------------------------------------------------------------------------------------
// Keyboard input

int CCurveCtrl::SelectedIndex() const {
  const CCurve* curve = Active();
  return curve == nullptr ? -1 : SelectableIndex(*curve, Selected);
}

bool CCurveCtrl::SelectKeyPoint(int index) {
  const CCurve* curve = Active();
  if (curve == nullptr) return false;
  const int count = static_cast<int>(curve->KeyPoints.size());
  const int wanted = count == 0 ? -1 : std::clamp(index, 0, count - 1);
  if (wanted == SelectedIndex() && wanted == Selected) return false;
  Selected = wanted;
  inputMoved_ = false;
  Repaint();
  SelectionMoved();
  return true;
}

bool CCurveCtrl::MoveSelected(int inputDelta, int outputDelta) {
  const CCurve* curve = Active();
  const int k = SelectedIndex();
  if (k < 0) return false;
  const CurvePoint p = curve->KeyPoints[static_cast<size_t>(k)];
  const bool input = inputDelta != 0;
  if (SetSelectedLevels(p.x + inputDelta, 255 - p.y + outputDelta)) return true;
  // Nothing moved (a level at its limit, a fixed input): screen readers still go to the level
  // the key worked on and say why it stays.
  if (inputMoved_ != input) {
    inputMoved_ = input;
    UpdateAccessibleText();
  }
  return false;
}

bool CCurveCtrl::SetSelectedLevels(int input, int output) {
  CCurve* curve = Active();
  const int k = SelectedIndex();
  if (k < 0) return false;
  const CurveState before = CurveState::Of(*curve);
  if (!SetKeyPointLevels(*curve, k, input, output)) return false;
  const CurvePoint was = before.KeyPoints[static_cast<size_t>(k)], now = curve->KeyPoints[static_cast<size_t>(k)];
  inputMoved_ = was.x != now.x && was.y == now.y;  // else the output moved
  Edited(*curve, before, keyRepeat_);
  return true;
}

bool CCurveCtrl::AddAfterSelected() {
  CCurve* curve = Active();
  const int k = SelectedIndex();
  if (k < 0) return false;
  const CurveState before = CurveState::Of(*curve);
  const int added = AddKeyPointAfter(*curve, k);
  if (added < 0) return false;
  Selected = added;
  inputMoved_ = false;
  Edited(*curve, before, keyRepeat_);
  return true;
}

bool CCurveCtrl::RemoveSelected() {
  CCurve* curve = Active();
  const int k = SelectedIndex();
  if (k < 0) return false;
  const CurveState before = CurveState::Of(*curve);
  Selected = RemoveKeyPointAt(*curve, k);
  inputMoved_ = false;
  Edited(*curve, before, keyRepeat_);
  return true;
}

void CCurveCtrl::Edited(CCurve& curve, const CurveState& before, bool repeat) {
  curve.Recompute();
  Repaint();
  emit CurveEdited(ActiveCurve, before, repeat);
  SelectionMoved();
}

void CCurveCtrl::SelectionMoved() {
  UpdateAccessibleText();
  emit SelectionChanged();
}

QString CCurveCtrl::SelectionDescription() const {
  const CCurve* curve = Active();
  if (curve == nullptr) return QString();
  const int count = static_cast<int>(curve->KeyPoints.size());
  const int k = SelectedIndex();
  QString text = k < 0 ? QStringLiteral("%1 key points").arg(count)
                       : QStringLiteral("key point %1 of %2: input %3, output %4")
                             .arg(k + 1)
                             .arg(count)
                             .arg(curve->KeyPoints[static_cast<size_t>(k)].x)
                             .arg(255 - curve->KeyPoints[static_cast<size_t>(k)].y);
  const std::string note = FallingNote(*curve);
  if (!note.empty()) text += QStringLiteral(". ") + QString::fromStdString(note);
  return text;
}

int CCurveCtrl::SelectedOutput() const {
  const CCurve* curve = Active();
  const int k = SelectedIndex();
  return k < 0 ? 0 : 255 - curve->KeyPoints[static_cast<size_t>(k)].y;
}

void CCurveCtrl::UpdateAccessibleText() {
  SetAccessibleTexts();
  accessibility_->Update(inputMoved_);
}

void CCurveCtrl::SetAccessibleTexts() {
  const CCurve* curve = Active();
  const QString name = curve ? QString::fromStdString(curve->Name) : QString();
  if (accessibleName() != name) setAccessibleName(name);
  const QString description = SelectionDescription();
  if (accessibleDescription() != description) setAccessibleDescription(description);
  const int value = SelectedOutput();
  if (value != valueShown_) {
    valueShown_ = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
  }
}

void CCurveCtrl::keyPressEvent(QKeyEvent* event) {
  const CCurve* curve = Active();
  if (curve == nullptr || MouseMode != Idle) {
    QWidget::keyPressEvent(event);
    return;
  }
  const int k = SelectedIndex() < 0 ? 0 : SelectedIndex();
  if (Selected < 0) Selected = static_cast<int32_t>(k);
  const int last = static_cast<int>(curve->KeyPoints.size()) - 1;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  keyRepeat_ = event->isAutoRepeat();
  bool handled = true;
  if (modifiers == Qt::NoModifier) {
    switch (event->key()) {
      case Qt::Key_Left: SelectKeyPoint(k - 1); break;
      case Qt::Key_Right: SelectKeyPoint(k + 1); break;
      case Qt::Key_Home: SelectKeyPoint(0); break;
      case Qt::Key_End: SelectKeyPoint(last); break;
      case Qt::Key_Up: MoveSelected(0, 1); break;
      case Qt::Key_Down: MoveSelected(0, -1); break;
      case Qt::Key_PageUp: MoveSelected(0, 10); break;
      case Qt::Key_PageDown: MoveSelected(0, -10); break;
      case Qt::Key_Insert: case Qt::Key_Plus: AddAfterSelected(); break;
      case Qt::Key_Delete: RemoveSelected(); break;
      default: handled = false;
    }
  } else if (modifiers == Qt::ShiftModifier) {
    switch (event->key()) {
      case Qt::Key_Left: MoveSelected(-1, 0); break;
      case Qt::Key_Right: MoveSelected(1, 0); break;
      case Qt::Key_Plus: AddAfterSelected(); break;  // "+" is a shifted key on many layouts
      default: handled = false;
    }
  } else {
    handled = false;
  }
  keyRepeat_ = false;
  if (handled) event->accept();
  else QWidget::keyPressEvent(event);
}

void CCurveCtrl::focusInEvent(QFocusEvent* event) {
  if (Selected < 0 && Active() != nullptr && !Active()->KeyPoints.empty()) Selected = 0;
  SetAccessibleTexts();
  QWidget::focusInEvent(event);
  // Qt tells screen readers of the editor's focus once this returns; the selected key point's
  // focus follows it.
  QMetaObject::invokeMethod(
      this, [this] { accessibility_->Update(inputMoved_); }, Qt::QueuedConnection);
}

void CCurveCtrl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  accessibility_->Update(false);
}

QPoint CCurveCtrl::ClientPoint(const QMouseEvent* event) const {
  const QPointF pos = event->position();
  return QPoint(static_cast<int>(std::floor(pos.x())) - kBorder, static_cast<int>(std::floor(pos.y())) - kBorder);
}

// The events are accepted and not passed on: an ignored mouse event would travel on to
// the parent dialog.
void CCurveCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(ClientPoint(event));
  event->accept();
}

void CCurveCtrl::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(ClientPoint(event));
  event->accept();
}

// Qt grabs the mouse while a button is held, so moves and a release may arrive from outside
// the control (over the dialog or beyond it). Such a release ends a drag, but
// does not add a pending point there (it stays pending until a release over the control, so
// added points always lie in 0..255) and does not remove a key point.
void CCurveCtrl::mouseReleaseEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton && (inside || MouseMode == Dragging)) {
    OnLButtonUp(ClientPoint(event));
  } else if (event->button() == Qt::RightButton && inside) {
    OnRButtonUp(ClientPoint(event));
  }
  event->accept();
}

// The control handles no double clicks. Qt delivers the second press of a double click
// as a press and then as a double click, whose default handling would press again.
void CCurveCtrl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
