// What the curve editor draws where it can go wrong: the key-point markers, the pen width and
// the (-1, -1) entries that are skipped.
#include <QRect>

#include "lumetra_fixture.h"

namespace lumetra_test {
namespace {

class EditorPictureTest : public ::testing::Test, private WithApp {
 protected:
  void SetUp() override {
    parent_.resize(600, 560);
    ctrl_ = new CCurveCtrl();
    ASSERT_TRUE(ctrl_->Create(QRect(38, 11, 513, 513), &parent_));
    ctrl_->ActiveCurve = 0;
    ctrl_->GridDistance = 0;
    Curve().Color = 0x0000FF;  // red
  }
  CCurve& Curve() { return *ctrl_->Curves[0]; }
  // A table read from a file may disagree with the key points: a flat line at curve y.
  void FlatTable(int y) {
    for (int i = 0; i < 256; ++i) Curve().Table[static_cast<size_t>(i)] = {i, y};
  }
  const QImage& Render() {
    ctrl_->RenderOffscreen();
    return ctrl_->OffscreenImage();
  }
  // The bounding box of the red pixels inside area.
  static QRect RedBox(const QImage& img, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000u) box |= QRect(x, y, 1, 1);
    return box;
  }

  QWidget parent_;
  CCurveCtrl* ctrl_ = nullptr;  // owned by parent_
};

TEST_F(EditorPictureTest, MarkersFillTheirBoxOf2rBy2rPixels) {
  FlatTable(10);  // the polyline runs along pixel row 20, far from the markers
  for (int width : {1, 2, 4}) {
    Curve().PenWidth = width;
    Curve().KeyPoints = {{100, 100}, {40, 200}};
    const int r = width + 1;
    const QImage& img = Render();
    EXPECT_EQ(RedBox(img, QRect(150, 150, 100, 100)), QRect(200 - r, 200 - r, 2 * r, 2 * r)) << width;
    EXPECT_EQ(RedBox(img, QRect(40, 360, 80, 80)), QRect(80 - r, 400 - r, 2 * r, 2 * r)) << width;
    // Filled: the centre and the middle of each edge of the box.
    for (QPoint p : {QPoint(200, 200), QPoint(200 - r, 200), QPoint(200 + r - 1, 200), QPoint(200, 200 - r),
                     QPoint(200, 200 + r - 1)})
      EXPECT_EQ(img.pixel(p) & 0xFFFFFF, 0xFF0000u) << width << " " << p.x() << "," << p.y();
  }
}

TEST_F(EditorPictureTest, ThePenWidthIsTheLinesThickness) {
  for (int width : {1, 2, 3, 5}) {
    Curve().PenWidth = width;
    Curve().KeyPoints = {};
    FlatTable(100);  // pixel row 200
    const QImage& img = Render();
    const QRect column = RedBox(img, QRect(300, 150, 1, 100));
    EXPECT_EQ(column.height(), width) << width;
    EXPECT_TRUE(column.contains(300, 200)) << width;
    // A sloped line keeps its thickness across, measured along a row.
    Curve().Reset();
    const QImage& sloped = Render();
    const QRect row = RedBox(sloped, QRect(150, 300, 200, 1));  // identity: row 300 meets x = 210
    EXPECT_GE(row.width(), width) << width;
    EXPECT_LE(row.width(), 2 * width + 1) << width;
  }
}

TEST_F(EditorPictureTest, NoPointEntriesAreSkipped) {
  Curve().PenWidth = 3;  // markers of radius 4: one at (-1, -1) would reach pixels (0, 0) and (1, 1)
  FlatTable(100);
  for (int i = 100; i < 110; ++i) Curve().Table[static_cast<size_t>(i)] = kCurveNoPoint;
  Curve().KeyPoints = {{0, 100}, kCurveNoPoint, {255, 100}};
  const QImage& img = Render();
  // The line joins entry 99 to entry 110 directly along row 200; no stroke to (-2, -2).
  for (int x = 190; x <= 230; ++x) EXPECT_EQ(img.pixel(x, 200) & 0xFFFFFF, 0xFF0000u) << x;
  EXPECT_EQ(RedBox(img, QRect(0, 0, 511, 190)), QRect());
  EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0x000000u);
  // The other markers are drawn, reaching r = 4 pixels above the line at both ends.
  for (int x : {0, 490}) {
    const QRect above = RedBox(img, QRect(x, 190, 21, 8));
    EXPECT_FALSE(above.isEmpty()) << x;
    EXPECT_EQ(above.top(), 196) << x;
  }
}

}  // namespace
}  // namespace lumetra_test
