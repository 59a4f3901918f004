// The curve editor control: creation, the mouse table, the grid, the drawing of
// the active curve and the preview hand-off.
#include "lumetra/curve/curve_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tests/lumetra/curve/curve_ctrl_fixture.h"
#include "tests/support/images.h"

namespace {

TEST_F(CurveCtrlTest, CreateMakesTheFiveSlotsAndTheGeometry) {
  ASSERT_EQ(ctrl_->Curves.size(), 5u);
  const char* names[] = {"Gray", "RGB", "Red (RGB)", "Green (RGB)", "Blue (RGB)"};
  for (size_t i = 0; i < 5; ++i) {
    const CCurve& c = *ctrl_->Curves[i];
    EXPECT_EQ(c.Name, names[i]);
    EXPECT_EQ(c.Color, 0xFFFFFFu);
    EXPECT_EQ(c.PenStyle, 0);
    EXPECT_EQ(c.PenWidth, 1);
    EXPECT_EQ(c.KeyPoints, (std::vector<CurvePoint>{{0, 255}, {255, 0}}));
  }
  EXPECT_EQ(ctrl_->parentWidget(), parent_.get());
  EXPECT_EQ(ctrl_->geometry(), QRect(38, 11, 513, 513));
  EXPECT_EQ(ctrl_->property("controlId").toInt(), 9999);
  EXPECT_EQ(ctrl_->focusPolicy(), Qt::StrongFocus) << "a tab stop, which a click focuses too";
  ctrl_->RenderOffscreen();
  EXPECT_EQ(ctrl_->ClientRect, QRect(0, 0, 511, 511));
  EXPECT_EQ(ctrl_->OffscreenImage().size(), QSize(511, 511));
  EXPECT_EQ(ctrl_->BackgroundColor, 0x000000u);
  EXPECT_EQ(ctrl_->GridColor, 0x404040u);
  EXPECT_EQ(ctrl_->GridDistance, 25);
  EXPECT_EQ(ctrl_->DragIndex, -1);
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  EXPECT_TRUE(ctrl_->ColorPatternPath.empty());
  EXPECT_TRUE(ctrl_->GrayPatternPath.empty());

  CCurveCtrl orphan;
  EXPECT_FALSE(orphan.Create(QRect(0, 0, 513, 513), nullptr));
  EXPECT_TRUE(orphan.Curves.empty());
  EXPECT_EQ(orphan.ActiveCurve, -1);
  EXPECT_EQ(orphan.AddCurve("Extra"), 0);
}

TEST_F(CurveCtrlTest, PixelToCurvePointTruncatesTowardZero) {
  EXPECT_EQ(CCurveCtrl::ToCurvePoint(QPoint(201, 100)), (CurvePoint{100, 50}));
  EXPECT_EQ(CCurveCtrl::ToCurvePoint(QPoint(510, 511)), (CurvePoint{255, 255}));
  EXPECT_EQ(CCurveCtrl::ToCurvePoint(QPoint(-3, -1)), (CurvePoint{-1, 0}));
}

TEST_F(CurveCtrlTest, ClickAwayFromKeyPointsAddsOne) {
  ctrl_->OnLButtonDown(QPoint(201, 100));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::PendingAdd);
  ctrl_->OnMouseMove(QPoint(300, 300));  // moves while PendingAdd do nothing
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {255, 0}}));
  ctrl_->OnLButtonUp(QPoint(201, 100));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {100, 50}, {255, 0}}));
  EXPECT_EQ(255 - Curve().Table[100].y, 205);  // output level 205 at input 100
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CurveCtrlTest, ClickThroughRealMouseEvents) {
  Send(QEvent::MouseButtonPress, QPoint(201, 100), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, QPoint(201, 100), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {100, 50}, {255, 0}}));
  // Drag the new key point with real events, then remove it with the right button.
  Send(QEvent::MouseButtonPress, QPoint(201, 100), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Dragging);
  Send(QEvent::MouseMove, QPoint(241, 60), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, QPoint(241, 60), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {120, 30}, {255, 0}}));
  Send(QEvent::MouseButtonPress, QPoint(240, 60), Qt::RightButton, Qt::RightButton);
  Send(QEvent::MouseButtonRelease, QPoint(240, 60), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {255, 0}}));
}

TEST_F(CurveCtrlTest, ReleaseOutsideTheControl) {
  // A pending click released outside adds nothing and stays pending, as when the control
  // never sees that release; the next release over the control adds the point there.
  Send(QEvent::MouseButtonPress, QPoint(201, 100), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, QPoint(-30, 600), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::PendingAdd);
  EXPECT_EQ(Keys().size(), 2u);
  Send(QEvent::MouseButtonRelease, QPoint(301, 300), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {150, 150}, {255, 0}}));
  // A drag ends wherever the button is released, the key point clamped to the edge.
  Send(QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, QPoint(300, -80), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, QPoint(300, -80), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  EXPECT_EQ(Keys()[1], (CurvePoint{150, 0}));
  // A right-button release outside removes nothing, even next to a key point.
  Send(QEvent::MouseButtonRelease, QPoint(-2, 511), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(Keys().size(), 3u);
  Send(QEvent::MouseButtonRelease, QPoint(0, 509), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(Keys().size(), 2u);
}

TEST_F(CurveCtrlTest, PressAndReleaseOnKeyPointChangesNothing) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  const std::vector<CurvePoint> keys = Keys();
  const std::vector<CurvePoint> table = Curve().Table;
  ctrl_->OnLButtonDown(Px(100, 50) + QPoint(3, -2));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Dragging);
  EXPECT_EQ(ctrl_->DragIndex, 1);
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::SizeVerCursor);
  ctrl_->OnLButtonUp(Px(100, 50) + QPoint(3, -2));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  EXPECT_EQ(ctrl_->DragIndex, -1);
  EXPECT_EQ(Keys(), keys);
  EXPECT_EQ(Curve().Table, table);
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CurveCtrlTest, FirstAndLastKeyPointsMoveOnlyVertically) {
  Drag(Px(0, 255), {Px(40, 200), Px(100, 150)});
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 150}, {255, 0}}));
  EXPECT_EQ(255 - Curve().Table[0].y, 105);
  Drag(Px(255, 0), {Px(200, 60), Px(10, 100)});
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 150}, {255, 100}}));
}

TEST_F(CurveCtrlTest, DraggingPastTheEdgesClamps) {
  SetKeys({{0, 255}, {100, 100}, {255, 0}});
  // The first key point above the top edge: output 255. The last below the bottom: 0.
  Drag(Px(0, 255), {QPoint(0, -40)});
  EXPECT_EQ(Keys()[0], (CurvePoint{0, 0}));
  Drag(Px(255, 0), {QPoint(530, 700)});
  EXPECT_EQ(Keys()[2], (CurvePoint{255, 255}));
  // An inner key point far past the right and bottom edges.
  ctrl_->OnLButtonDown(Px(100, 100));
  ctrl_->OnMouseMove(QPoint(900, 900));
  EXPECT_EQ(ctrl_->DragIndex, 1);  // the last key point has x 255 as well: not exchanged
  EXPECT_EQ(Keys()[1], (CurvePoint{255, 255}));
  // And past the left and top edges (the main dialog forwards such positions).
  ctrl_->OnMouseMove(QPoint(-37, -11));
  EXPECT_EQ(Keys()[1], (CurvePoint{0, 0}));
  ctrl_->OnLButtonUp(QPoint(-37, -11));
  for (const CurvePoint& k : Keys()) {
    EXPECT_GE(k.x, 0);
    EXPECT_LE(k.x, 255);
    EXPECT_GE(k.y, 0);
    EXPECT_LE(k.y, 255);
  }
}

TEST_F(CurveCtrlTest, InnerKeyPointDraggedRightAcrossNeighboursStaysTheDraggedOne) {
  SetKeys({{0, 255}, {50, 200}, {100, 150}, {150, 100}, {255, 0}});
  ctrl_->OnLButtonDown(Px(50, 200));
  ASSERT_EQ(ctrl_->DragIndex, 1);
  ctrl_->OnMouseMove(Px(120, 190));
  EXPECT_EQ(ctrl_->DragIndex, 2);
  EXPECT_EQ(Keys()[2], (CurvePoint{120, 190}));
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::SizeAllCursor);
  ctrl_->OnMouseMove(Px(200, 180));
  EXPECT_EQ(ctrl_->DragIndex, 3);
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {100, 150}, {150, 100}, {200, 180}, {255, 0}}));
  ctrl_->OnMouseMove(Px(210, 170));  // still the same key point
  EXPECT_EQ(Keys()[3], (CurvePoint{210, 170}));
  ctrl_->OnLButtonUp(Px(210, 170));
  EXPECT_EQ(ctrl_->DragIndex, -1);
  EXPECT_EQ(255 - Curve().Table[210].y, 255 - 170);
}

TEST_F(CurveCtrlTest, InnerKeyPointOutOfOrderWithANeighbourIsNotMoved) {
  // A file may hold key points out of x order. An inner key point that is not between its
  // neighbours stays where it is while dragged: once 100 after 80 on its right, once 80
  // after 100 on its left.
  Curve().KeyPoints = {{0, 255}, {100, 100}, {80, 150}, {255, 0}};
  Curve().Recompute();
  const std::vector<CurvePoint> before = Keys();
  const std::vector<int> tableBefore = [&] {
    std::vector<int> ys;
    for (const CurvePoint& t : Curve().Table) ys.push_back(t.y);
    return ys;
  }();
  for (const CurvePoint grab : {CurvePoint{100, 100}, CurvePoint{80, 150}}) {
    SCOPED_TRACE(grab.x);
    ctrl_->OnLButtonDown(Px(grab.x, grab.y));
    ASSERT_EQ(ctrl_->MouseMode, CCurveCtrl::Dragging);
    const int index = ctrl_->DragIndex;
    ASSERT_EQ(Keys()[static_cast<size_t>(index)], grab);
    for (const QPoint move : {Px(90, 120), Px(grab.x + 3, grab.y - 7), Px(200, 20)}) {
      ctrl_->OnMouseMove(move);
      EXPECT_EQ(Keys(), before);
      EXPECT_EQ(ctrl_->DragIndex, index);
      EXPECT_EQ(ctrl_->cursor().shape(), Qt::SizeAllCursor);
    }
    ctrl_->OnLButtonUp(Px(200, 20));
    EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  }
  std::vector<int> tableAfter;
  for (const CurvePoint& t : Curve().Table) tableAfter.push_back(t.y);
  EXPECT_EQ(tableAfter, tableBefore);

  // Back in order, the same key point moves again.
  SetKeys({{0, 255}, {60, 100}, {80, 150}, {255, 0}});
  ctrl_->OnLButtonDown(Px(60, 100));
  ctrl_->OnMouseMove(Px(70, 90));
  ctrl_->OnLButtonUp(Px(70, 90));
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {70, 90}, {80, 150}, {255, 0}}));
}

TEST_F(CurveCtrlTest, RightClickRemovesWhileIdleFirstAndLastIncluded) {
  SetKeys({{0, 255}, {100, 100}, {255, 0}});
  ctrl_->OnRButtonUp(Px(100, 100));
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {255, 0}}));
  ctrl_->OnRButtonUp(Px(0, 255));
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{255, 0}}));
  ctrl_->OnRButtonUp(Px(255, 0));
  EXPECT_TRUE(Keys().empty());
  ctrl_->OnRButtonUp(Px(255, 0));  // nothing there any more
  EXPECT_TRUE(Keys().empty());
  // Without key points a click adds nothing.
  Click(QPoint(201, 100));
  EXPECT_TRUE(Keys().empty());
}

TEST_F(CurveCtrlTest, RightClickDuringADragDoesNothing) {
  SetKeys({{0, 255}, {100, 100}, {255, 0}});
  ctrl_->OnLButtonDown(Px(100, 100));
  ASSERT_EQ(ctrl_->MouseMode, CCurveCtrl::Dragging);
  ctrl_->OnRButtonUp(Px(100, 100));
  ctrl_->OnRButtonUp(Px(0, 255));
  EXPECT_EQ(Keys().size(), 3u);
  ctrl_->OnLButtonUp(Px(100, 100));
  // Nor while a click is pending.
  ctrl_->OnLButtonDown(Px(50, 50));
  ASSERT_EQ(ctrl_->MouseMode, CCurveCtrl::PendingAdd);
  ctrl_->OnRButtonUp(Px(100, 100));
  EXPECT_EQ(Keys().size(), 3u);
}

TEST_F(CurveCtrlTest, LowerIndexWinsWithinTenPixelsOfTwoKeyPoints) {
  SetKeys({{0, 255}, {100, 100}, {104, 100}, {255, 0}});
  ctrl_->OnLButtonDown(Px(102, 100));
  EXPECT_EQ(ctrl_->DragIndex, 1);
  ctrl_->OnLButtonUp(Px(102, 100));
  // 9 pixels (4 curve units) right of the second: only it is hit.
  ctrl_->OnLButtonDown(Px(104, 100) + QPoint(9, 0));
  EXPECT_EQ(ctrl_->DragIndex, 2);
  ctrl_->OnLButtonUp(Px(104, 100) + QPoint(9, 0));
  // 10 pixels away (5 curve units) is not a hit: a pending add.
  ctrl_->OnLButtonDown(Px(104, 100) + QPoint(10, 0));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::PendingAdd);
}

TEST_F(CurveCtrlTest, PressOnKeyPointWhilePendingOrDraggingGoesIdle) {
  SetKeys({{0, 255}, {100, 100}, {255, 0}});
  ctrl_->OnLButtonDown(Px(50, 50));
  ASSERT_EQ(ctrl_->MouseMode, CCurveCtrl::PendingAdd);
  ctrl_->OnLButtonDown(Px(100, 100));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  ctrl_->OnLButtonUp(Px(100, 100));  // Idle: nothing is added
  EXPECT_EQ(Keys().size(), 3u);
  // A press away from key points keeps the mode; the release then ends it.
  ctrl_->OnLButtonDown(Px(50, 50));
  ctrl_->OnLButtonDown(Px(60, 60));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::PendingAdd);
  ctrl_->OnLButtonUp(Px(60, 60));
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {60, 60}, {100, 100}, {255, 0}}));
}

TEST_F(CurveCtrlTest, IdleMovesSetTheCursor) {
  SetKeys({{0, 255}, {100, 100}, {255, 0}});
  ctrl_->OnMouseMove(Px(100, 100));
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::SizeAllCursor);
  ctrl_->OnMouseMove(Px(0, 255));
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::SizeVerCursor);
  ctrl_->OnMouseMove(Px(255, 0));
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::SizeVerCursor);
  ctrl_->OnMouseMove(Px(50, 20));
  EXPECT_EQ(ctrl_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CurveCtrlTest, CurveWithMoreThan256KeyPointsIsNotDrawnAndTakesNoPoint) {
  std::vector<CurvePoint> keys;
  for (int i = 0; i < 257; ++i) keys.push_back({i * 255 / 256, 255 - i * 255 / 256});
  Curve().KeyPoints = keys;
  ctrl_->RenderOffscreen();
  EXPECT_EQ(kvtest::CountColor(ctrl_->OffscreenImage(), 0xFFFFFF), 0);
  Click(QPoint(400, 20));
  EXPECT_EQ(Keys().size(), 257u);
  // With 256 key points it is drawn.
  keys.pop_back();
  Curve().KeyPoints = keys;
  ctrl_->RenderOffscreen();
  EXPECT_GT(kvtest::CountColor(ctrl_->OffscreenImage(), 0xFFFFFF), 500);
}

// Positions of the grid lines: rows found along column x, columns along row y.
std::vector<int> GridRows(const QImage& img, int x, QRgb grid) {
  std::vector<int> rows;
  for (int y = 0; y < img.height(); ++y) {
    if ((img.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF)) rows.push_back(y);
  }
  return rows;
}
std::vector<int> GridColumns(const QImage& img, int y, QRgb grid) {
  std::vector<int> columns;
  for (int x = 0; x < img.width(); ++x) {
    if ((img.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF)) columns.push_back(x);
  }
  return columns;
}

TEST_F(CurveCtrlTest, GridOf25Gives19And19LinesFirstAtPixel25) {
  ctrl_->ActiveCurve = -1;  // grid only
  ctrl_->RenderOffscreen();
  const QImage& img = ctrl_->OffscreenImage();
  const std::vector<int> rows = GridRows(img, 3, qRgb(0x40, 0x40, 0x40));
  const std::vector<int> columns = GridColumns(img, 3, qRgb(0x40, 0x40, 0x40));
  ASSERT_EQ(rows.size(), 19u);
  ASSERT_EQ(columns.size(), 19u);
  EXPECT_EQ(rows.front(), 25);
  EXPECT_EQ(columns.front(), 25);
  for (int i = 1; i <= 19; ++i) {
    EXPECT_EQ(rows[static_cast<size_t>(i - 1)], 511 * i / 20);
    EXPECT_EQ(columns[static_cast<size_t>(i - 1)], 511 * i / 20);
  }
  // Horizontal lines span the whole width; vertical lines start below the top row.
  EXPECT_EQ(img.pixel(0, 25) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(img.pixel(510, 25) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(img.pixel(25, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(img.pixel(25, 1) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(img.pixel(25, 510) & 0xFFFFFF, 0x404040u);
  // The outer border is not drawn.
  EXPECT_EQ(img.pixel(3, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(0, 3) & 0xFFFFFF, 0u);
}

TEST_F(CurveCtrlTest, GridFollowsDistanceAndColours) {
  ctrl_->ActiveCurve = -1;
  ctrl_->GridColor = 0x0000FF;  // red, 0x00BBGGRR
  ctrl_->BackgroundColor = 0x00FF00;
  ctrl_->GridDistance = 100;  // 5 rows and columns: 4 lines each
  ctrl_->RenderOffscreen();
  const QImage& img = ctrl_->OffscreenImage();
  EXPECT_EQ(GridRows(img, 3, qRgb(255, 0, 0)), (std::vector<int>{102, 204, 306, 408}));
  EXPECT_EQ(GridColumns(img, 3, qRgb(255, 0, 0)), (std::vector<int>{102, 204, 306, 408}));
  EXPECT_EQ(img.pixel(50, 50) & 0xFFFFFF, 0x00FF00u);
  for (int distance : {0, -25, 256, 600}) {
    ctrl_->GridDistance = distance;
    ctrl_->RenderOffscreen();
    EXPECT_EQ(kvtest::CountColor(ctrl_->OffscreenImage(), 0xFF0000), 0) << distance;
  }
}

TEST_F(CurveCtrlTest, DrawsOnlyTheActiveCurveWithItsMarkers) {
  ctrl_->GridDistance = 0;
  ctrl_->Curves[0]->Color = 0x00FFFF;  // yellow
  ctrl_->Curves[1]->Color = 0xFF00FF;  // magenta
  ctrl_->RenderOffscreen();
  const QImage& img = ctrl_->OffscreenImage();
  EXPECT_EQ(kvtest::CountColor(img, 0xFF00FF), 0);
  // The identity: (2i, 2(255 - i)).
  for (int i = 10; i < 250; i += 20) EXPECT_EQ(img.pixel(2 * i, 510 - 2 * i) & 0xFFFFFF, 0xFFFF00u) << i;
  // Markers of radius PenWidth + 1 = 2 around (0, 510) and (510, 0).
  EXPECT_EQ(img.pixel(1, 509) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(img.pixel(509, 1) & 0xFFFFFF, 0xFFFF00u);
  // Away from the curve: background.
  EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, 0u);
  ctrl_->ActiveCurve = 1;
  ctrl_->RenderOffscreen();
  EXPECT_EQ(kvtest::CountColor(ctrl_->OffscreenImage(), 0xFFFF00), 0);
  EXPECT_GT(kvtest::CountColor(ctrl_->OffscreenImage(), 0xFF00FF), 500);
}

// A paint reuses the background, the grid and the pen it made before: after any change, what it
// draws must be what a new control with the same settings draws on its first paint.
TEST_F(CurveCtrlTest, APaintAfterAChangeDrawsWhatAFreshControlDraws) {
  const auto shape = [](CCurveCtrl& c) {
    c.ActiveCurve = 1;
    c.Curves[1]->AddKeyPoint({80, 200});
    c.Curves[1]->AddKeyPoint({170, 40});
    c.Curves[1]->Recompute();
  };
  const std::vector<std::pair<const char*, std::function<void(CCurveCtrl&)>>> changes = {
      {"background colour", [](CCurveCtrl& c) { c.BackgroundColor = 0x302010; }},
      {"grid colour", [](CCurveCtrl& c) { c.GridColor = 0x00FF00; }},
      {"grid distance", [](CCurveCtrl& c) { c.GridDistance = 60; }},
      {"no grid", [](CCurveCtrl& c) { c.GridDistance = 0; }},
      {"curve colour", [](CCurveCtrl& c) { c.Curves[1]->Color = 0x0080FF; }},
      {"pen style", [](CCurveCtrl& c) { c.Curves[1]->PenStyle = 2; }},
      {"pen width", [](CCurveCtrl& c) { c.Curves[1]->PenWidth = 3; }},
      {"key point moved", [](CCurveCtrl& c) {
         c.Curves[1]->KeyPoints[1] = {90, 120};
         c.Curves[1]->Recompute();
       }},
      {"other curve", [](CCurveCtrl& c) { c.ActiveCurve = 0; }},
      {"no curve", [](CCurveCtrl& c) { c.ActiveCurve = -1; }},
      {"smaller control", [](CCurveCtrl& c) { c.resize(301, 257); }},
  };
  for (const auto& [name, change] : changes) {
    CCurveCtrl used;
    ASSERT_TRUE(used.Create(QRect(38, 11, 513, 513), parent_.get()));
    shape(used);
    used.RenderOffscreen();  // the first paint makes what later paints reuse
    change(used);
    used.RenderOffscreen();

    CCurveCtrl fresh;
    ASSERT_TRUE(fresh.Create(QRect(38, 11, 513, 513), parent_.get()));
    shape(fresh);
    change(fresh);
    fresh.RenderOffscreen();
    EXPECT_EQ(used.OffscreenImage(), fresh.OffscreenImage()) << name;
    EXPECT_EQ(used.OffscreenImage().size(), QSize(used.width() - 2, used.height() - 2)) << name;
  }
}

// The painter stays open on the off-screen image between paints; a copy taken by a caller must
// keep the pixels it had and not follow later paints.
TEST_F(CurveCtrlTest, ACopyOfTheOffscreenImageKeepsItsPixels) {
  ctrl_->RenderOffscreen();
  const QImage before = ctrl_->OffscreenImage().copy();
  const QImage shared = ctrl_->OffscreenImage();
  SetKeys({{0, 255}, {128, 20}, {255, 0}});
  ctrl_->RenderOffscreen();
  EXPECT_EQ(shared, before);
  EXPECT_NE(ctrl_->OffscreenImage(), before);
}

TEST_F(CurveCtrlTest, EveryPaintHandsTheActiveCurveToThePreview) {
  QSignalSpy spy(ctrl_, &CCurveCtrl::CurvePainted);
  std::vector<std::pair<int, std::vector<CurvePoint>>> received;
  QObject::connect(ctrl_, &CCurveCtrl::CurvePainted,
                   [&](int slot, const std::vector<CurvePoint>& table) { received.emplace_back(slot, table); });
  ctrl_->ActiveCurve = 3;
  Click(QPoint(201, 100));
  (void)ctrl_->grab();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, 3);
  EXPECT_EQ(received[0].second, ctrl_->Curves[3]->Table);
  EXPECT_EQ(255 - received[0].second[100].y, 205);
  ctrl_->ActiveCurve = -1;
  (void)ctrl_->grab();
  EXPECT_EQ(received.size(), 1u);  // no active curve, no hand-off
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(CurveCtrlTest, PaintedWidgetShowsBorderAndOffscreenImage) {
  ctrl_->GridDistance = 0;
  const QImage shot = ctrl_->grab().toImage();
  ASSERT_EQ(shot.size(), QSize(513, 513));
  EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0x646464u);      // border
  EXPECT_EQ(shot.pixel(512, 300) & 0xFFFFFF, 0x646464u);  // border
  EXPECT_EQ(shot.pixel(1 + 100, 1 + 100) & 0xFFFFFF, 0u);  // client background
  EXPECT_EQ(shot.pixel(1 + 200, 1 + 310) & 0xFFFFFF, 0xFFFFFFu);  // the identity at (100, 155)
}

TEST_F(CurveCtrlTest, InvalidActiveCurveIgnoresTheMouse) {
  ctrl_->ActiveCurve = 7;
  Click(QPoint(201, 100));
  ctrl_->OnRButtonUp(QPoint(0, 510));
  EXPECT_EQ(ctrl_->MouseMode, CCurveCtrl::Idle);
  for (const auto& c : ctrl_->Curves) EXPECT_EQ(c->KeyPoints.size(), 2u);
}

}  // namespace
