// The curve editor from the keyboard: selecting, moving, adding and removing key points with the
// same limits as the mouse, what each edit reports, the focus mark and what screen readers get.
#include <QAccessible>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "lumetra/curve/curve_edit.h"
#include "tests/lumetra/curve/curve_ctrl_fixture.h"
#include "tests/lumetra/curve/curve_print.h"

namespace {

// A key as typed: a name ("Up", "Shift+Left", "PgDown", "Ins", "Del", "+", ...) and how often.
struct Key {
  const char* name;
  int times = 1;
};

class CurveKeysTest : public CurveCtrlTest {
 protected:
  void Type(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      const QKeySequence sequence(QString::fromLatin1(k.name));
      ASSERT_EQ(sequence.count(), 1) << k.name;
      const QKeyCombination combination = sequence[0];
      for (int i = 0; i < k.times; ++i)
        QTest::keyClick(ctrl_, combination.key(), combination.keyboardModifiers());
    }
  }
  // Table entry i as the output level.
  int Output(int input) { return 255 - Curve().Table[static_cast<size_t>(input)].y; }
};

TEST_F(CurveKeysTest, KeysSelectMoveAddAndRemoveWithinTheLimits) {
  struct Case {
    const char* what;
    std::vector<CurvePoint> start;
    std::vector<Key> keys;
    std::vector<CurvePoint> keyPoints;
    int selected;
  };
  const std::vector<CurvePoint> three = {{0, 255}, {100, 50}, {255, 0}};
  const Case cases[] = {
      {"Up and Down move the output by 1", three, {{"Right"}, {"Up", 3}, {"Down"}}, {{0, 255}, {100, 48}, {255, 0}}, 1},
      {"Page Up and Page Down by 10", three, {{"Right"}, {"PgUp"}, {"PgDown", 3}}, {{0, 255}, {100, 70}, {255, 0}}, 1},
      {"the output stops at 255", three, {{"Right"}, {"PgUp", 6}}, {{0, 255}, {100, 0}, {255, 0}}, 1},
      {"the output stops at 0", three, {{"Right"}, {"PgDown", 25}}, {{0, 255}, {100, 255}, {255, 0}}, 1},
      {"the first key point moves only vertically", three, {{"Home"}, {"Shift+Right", 5}, {"Up", 2}},
       {{0, 253}, {100, 50}, {255, 0}}, 0},
      {"the last key point moves only vertically", three, {{"End"}, {"Shift+Left", 5}, {"Down"}},
       {{0, 255}, {100, 50}, {255, 1}}, 2},
      {"Shift+Left and Shift+Right move an inner input by 1", three, {{"Right"}, {"Shift+Right", 4}, {"Shift+Left"}},
       {{0, 255}, {103, 50}, {255, 0}}, 1},
      {"an inner input stays within its neighbours", {{0, 255}, {100, 50}, {103, 40}, {255, 0}},
       {{"Right"}, {"Shift+Right", 10}}, {{0, 255}, {103, 50}, {103, 40}, {255, 0}}, 1},
      {"Left and Right stop at the ends", three, {{"Right", 5}, {"Down"}, {"Left", 5}, {"Up"}},
       {{0, 254}, {100, 50}, {255, 1}}, 0},
      {"Insert adds halfway to the right neighbour, on the curve", three, {{"Right"}, {"Ins"}},
       {{0, 255}, {100, 50}, {177, 26}, {255, 0}}, 2},
      {"+ adds too; from the last key point halfway to the left one", three, {{"End"}, {"+"}},
       {{0, 255}, {100, 50}, {177, 26}, {255, 0}}, 2},
      {"no key point where there is no room", {{0, 255}, {1, 200}, {255, 0}}, {{"Ins"}}, {{0, 255}, {1, 200}, {255, 0}}, 0},
      {"Delete removes the selected key point", three, {{"Right"}, {"Del"}}, {{0, 255}, {255, 0}}, 1},
      {"the first and the last can be removed, as with the mouse", three, {{"Del"}, {"End"}, {"Del"}}, {{100, 50}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetKeys(c.start);
    ctrl_->Selected = 0;
    Type(c.keys);
    EXPECT_EQ(Keys(), c.keyPoints);
    EXPECT_EQ(ctrl_->SelectedIndex(), c.selected);
    if (Keys().size() >= 2) {
      CCurve expected;
      expected.KeyPoints = c.keyPoints;
      ASSERT_TRUE(expected.Recompute());
      EXPECT_EQ(Curve().Table, expected.Table) << "the table is recomputed";
    }
  }
}

TEST_F(CurveKeysTest, AnAddedKeyPointKeepsTheCurveAndIsSelected) {
  SetKeys({{0, 255}, {60, 100}, {255, 0}});
  ctrl_->Selected = 0;
  const auto before = Curve().Table;
  Type({{"Ins"}});  // halfway between input 0 and 60: input 30, on the line from (0, 255) to (60, 100)
  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {30, before[30].y}, {60, 100}, {255, 0}}));
  EXPECT_EQ(ctrl_->SelectedIndex(), 1);
  // The two new slopes round alike within a level.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_LE(std::abs(Curve().Table[i].y - before[i].y), 1) << i;
}

TEST_F(CurveKeysTest, EachChangeIsReportedWithTheCurveBeforeItAndKeyRepeatsSaySo) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  ctrl_->Selected = 1;
  QSignalSpy edits(ctrl_, &CCurveCtrl::CurveEdited);
  QSignalSpy selections(ctrl_, &CCurveCtrl::SelectionChanged);
  const CurveState start = CurveState::Of(Curve());
  QTest::keyClick(ctrl_, Qt::Key_Up);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(ctrl_, &repeat);
  QTest::keyClick(ctrl_, Qt::Key_Left);   // selects; no edit
  QTest::keyClick(ctrl_, Qt::Key_Left);   // already the first: nothing at all
  QTest::keyClick(ctrl_, Qt::Key_Down);   // the first key point is at output 0 already
  ASSERT_EQ(edits.size(), 2);
  EXPECT_EQ(edits[0][0].toInt(), 0);
  EXPECT_TRUE(edits[0][1].value<CurveState>() == start);
  EXPECT_FALSE(edits[0][2].toBool());
  EXPECT_TRUE(edits[1][2].toBool()) << "the auto-repeat";
  EXPECT_EQ(selections.size(), 3);
  EXPECT_EQ(Keys()[1], (CurvePoint{100, 48}));
}

TEST_F(CurveKeysTest, TheMouseSelectsTheKeyPointItGrabsOrAddsAndReportsOneEditPerDrag) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  QSignalSpy edits(ctrl_, &CCurveCtrl::CurveEdited);
  Drag(Px(100, 50), {Px(110, 60), Px(120, 70), Px(130, 80)});
  EXPECT_EQ(ctrl_->SelectedIndex(), 1);
  ASSERT_EQ(edits.size(), 1) << "one drag, one edit";
  EXPECT_EQ(edits[0][1].value<CurveState>().KeyPoints[1], (CurvePoint{100, 50}));
  Drag(Px(130, 80), {});  // pressed and released without moving: nothing changed
  EXPECT_EQ(edits.size(), 1);
  Click(Px(200, 20));
  EXPECT_EQ(ctrl_->SelectedIndex(), 2);
  EXPECT_EQ(Keys()[2], (CurvePoint{200, 20}));
  EXPECT_EQ(edits.size(), 2);
  ctrl_->OnRButtonUp(Px(200, 20));
  EXPECT_EQ(edits.size(), 3);
  EXPECT_EQ(Keys().size(), 3u);
}

TEST_F(CurveKeysTest, KeysWaitWhileTheMouseDrags) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  ctrl_->OnLButtonDown(Px(100, 50));
  QTest::keyClick(ctrl_, Qt::Key_Delete);
  QTest::keyClick(ctrl_, Qt::Key_Up);
  EXPECT_EQ(Keys().size(), 3u);
  EXPECT_EQ(Keys()[1], (CurvePoint{100, 50}));
  ctrl_->OnLButtonUp(Px(100, 50));
}

TEST_F(CurveKeysTest, ScreenReadersGetTheCurveAndTheSelectedKeyPoint) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  ctrl_->Selected = 0;
  QTest::keyClick(ctrl_, Qt::Key_Right);
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(ctrl_);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(QAccessible::Name), QStringLiteral("Gray"));
  EXPECT_EQ(editor->text(QAccessible::Description), QStringLiteral("key point 2 of 3: input 100, output 205"));
  QTest::keyClick(ctrl_, Qt::Key_Up);
  EXPECT_EQ(editor->text(QAccessible::Description), QStringLiteral("key point 2 of 3: input 100, output 206"));
  ctrl_->ActiveCurve = 4;
  ctrl_->UpdateAccessibleText();
  EXPECT_EQ(editor->text(QAccessible::Name), QStringLiteral("Blue (RGB)"));
  EXPECT_EQ(editor->text(QAccessible::Description), QStringLiteral("key point 2 of 2: input 255, output 255"))
      << "the selection, clamped to the curve shown";
}

// The editor is a slider to assistive tools: its value is the selected key point's output level,
// setting it moves the key point, and each change of it is sent as an event, so it is spoken.
TEST_F(CurveKeysTest, TheSelectedOutputIsTheEditorsValue) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  ctrl_->Selected = 0;
  ctrl_->UpdateAccessibleText();
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(ctrl_);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->role(), QAccessible::Slider);
  QAccessibleValueInterface* value = editor->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 255);
  EXPECT_EQ(value->minimumStepSize().toInt(), 1);
  EXPECT_EQ(value->currentValue().toInt(), 0);

  QTest::keyClick(ctrl_, Qt::Key_Right);  // key point 2: output 205
  EXPECT_EQ(value->currentValue().toInt(), 205);
  QTest::keyClick(ctrl_, Qt::Key_Up);
  QTest::keyClick(ctrl_, Qt::Key_PageDown);
  EXPECT_EQ(value->currentValue().toInt(), 196);
  QTest::keyClick(ctrl_, Qt::Key_Right, Qt::ShiftModifier);  // the input only: the description says it
  EXPECT_EQ(value->currentValue().toInt(), 196);
  EXPECT_EQ(editor->text(QAccessible::Description), QStringLiteral("key point 2 of 3: input 101, output 196"));

  // Set by an assistive tool: the same rules and the same report of an edit as a key.
  QSignalSpy edits(ctrl_, &CCurveCtrl::CurveEdited);
  value->setCurrentValue(400);
  EXPECT_EQ(Keys()[1], (CurvePoint{101, 0}));
  EXPECT_EQ(value->currentValue().toInt(), 255);
  EXPECT_EQ(edits.size(), 1);
  value->setCurrentValue(QStringLiteral("many"));
  EXPECT_EQ(Keys()[1], (CurvePoint{101, 0}));
  EXPECT_EQ(edits.size(), 1);

  // Another curve shown: its selected key point's value.
  ctrl_->ActiveCurve = 4;
  ctrl_->UpdateAccessibleText();
  EXPECT_EQ(value->currentValue().toInt(), 255);

  // Not during a drag.
  ctrl_->OnLButtonDown(Px(0, 255));
  value->setCurrentValue(10);
  ctrl_->OnLButtonUp(Px(0, 255));
  EXPECT_EQ(edits.size(), 1);
}

// Inside the editor each key point is two sliders, its input and its output level; the level the
// keys last moved of the selected key point has the screen reader's focus.
TEST_F(CurveKeysTest, EachKeyPointIsTwoSlidersForScreenReaders) {
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  ctrl_->Selected = 1;
  parent_->show();
  parent_->activateWindow();
  QApplication::setActiveWindow(parent_.get());
  ctrl_->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(ctrl_->hasFocus());
  QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(ctrl_);
  ASSERT_EQ(editor->childCount(), 6);
  struct Slider {
    int child;
    const char* name;
    int value;
    bool readOnly;
  };
  for (const Slider& s : {Slider{0, "key point 1 of 3, input", 0, true}, Slider{1, "key point 1 of 3, output", 0, false},
                          Slider{2, "key point 2 of 3, input", 100, false},
                          Slider{3, "key point 2 of 3, output", 205, false},
                          Slider{5, "key point 3 of 3, output", 255, false}}) {
    QAccessibleInterface* child = editor->child(s.child);
    ASSERT_NE(child, nullptr) << s.name;
    EXPECT_EQ(child->role(), QAccessible::Slider) << s.name;
    EXPECT_EQ(child->text(QAccessible::Name).toStdString(), s.name);
    EXPECT_EQ(child->valueInterface()->currentValue().toInt(), s.value) << s.name;
    EXPECT_EQ(child->state().readOnly, s.readOnly) << s.name;
    EXPECT_EQ(child->parent(), editor);
    EXPECT_EQ(editor->indexOfChild(child), s.child);
  }
  EXPECT_EQ(editor->child(0)->text(QAccessible::Description).toStdString(), kKeepsInputLevelNote);
  EXPECT_EQ(editor->focusChild(), editor->child(3)) << "the selected key point's output";
  EXPECT_TRUE(editor->child(3)->state().focused);
  EXPECT_TRUE(editor->child(3)->state().selected);
  QTest::keyClick(ctrl_, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(editor->focusChild(), editor->child(2)) << "the input, once the keys move it";
  EXPECT_EQ(editor->focusChild()->valueInterface()->currentValue().toInt(), 101);

  // An assistive tool sets a level of any key point: it becomes the selected one, by the rules.
  editor->child(5)->valueInterface()->setCurrentValue(30);
  EXPECT_EQ(Keys()[2], (CurvePoint{255, 225}));
  EXPECT_EQ(ctrl_->SelectedIndex(), 2);
  editor->child(4)->valueInterface()->setCurrentValue(7);
  EXPECT_EQ(Keys()[2], (CurvePoint{255, 225})) << "the last key point keeps its input";

  // A key point removed: the sliders are made anew, two fewer.
  QAccessibleInterface* before = editor->child(1);
  QTest::keyClick(ctrl_, Qt::Key_Delete);
  EXPECT_EQ(editor->childCount(), 4);
  EXPECT_NE(editor->child(1), before);
  EXPECT_EQ(editor->child(1)->text(QAccessible::Name), QStringLiteral("key point 1 of 2, output"));
  ctrl_->clearFocus();
  EXPECT_EQ(editor->focusChild(), nullptr);
}

// A curve that falls is allowed; the editor's description says where.
TEST_F(CurveKeysTest, TheDescriptionSaysWhereTheCurveFalls) {
  SetKeys({{0, 255}, {127, 128}, {255, 0}});
  ctrl_->Selected = 2;
  QTest::keyClick(ctrl_, Qt::Key_PageDown);
  EXPECT_EQ(ctrl_->accessibleDescription(), QStringLiteral("key point 3 of 3: input 255, output 245"));
  for (int i = 0; i < 30; ++i) QTest::keyClick(ctrl_, Qt::Key_PageDown);
  EXPECT_EQ(Keys()[2], (CurvePoint{255, 255}));
  EXPECT_EQ(ctrl_->accessibleDescription(),
            QStringLiteral("key point 3 of 3: input 255, output 0. The curve falls between input 127 and 255: these "
                           "levels come out in reverse order."));
  QTest::keyClick(ctrl_, Qt::Key_Delete);
  EXPECT_EQ(ctrl_->accessibleDescription(), QStringLiteral("key point 2 of 2: input 127, output 127"));
}

// The focus: a frame 2 pixels wide in the palette's highlight just inside the border, and a ring
// around the selected key point.
TEST_F(CurveKeysTest, TheFocusShowsAFrameAndARingAroundTheSelectedKeyPoint) {
  parent_->show();
  parent_->activateWindow();
  QApplication::setActiveWindow(parent_.get());
  SetKeys({{0, 255}, {100, 50}, {255, 0}});
  ctrl_->Selected = 1;
  ctrl_->clearFocus();
  const QImage plain = ctrl_->grab().toImage();
  ctrl_->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(ctrl_->hasFocus());
  const QImage focused = ctrl_->grab().toImage();

  const QPoint marker(CCurveCtrl::kBorder + 200, CCurveCtrl::kBorder + 100);
  const QPoint ring = marker + QPoint(5, 0);
  EXPECT_NE(plain.pixel(ring), focused.pixel(ring)) << "the ring around key point 2";
  EXPECT_EQ(plain.pixel(QPoint(300, 300)), focused.pixel(QPoint(300, 300))) << "the rest is the same";
  const QRgb highlight = ctrl_->palette().color(QPalette::Active, QPalette::Highlight).rgb();
  const int last = ctrl_->width() - 1;
  for (QPoint p : {QPoint(1, 40), QPoint(2, 40), QPoint(last - 1, 200), QPoint(last - 2, 200), QPoint(300, 1),
                   QPoint(300, ctrl_->height() - 2)}) {
    EXPECT_EQ(focused.pixel(p), highlight) << p.x() << "," << p.y();
    EXPECT_NE(plain.pixel(p), highlight) << p.x() << "," << p.y();
  }
  EXPECT_EQ(plain.pixel(QPoint(0, 40)), focused.pixel(QPoint(0, 40))) << "the border stays";
  EXPECT_EQ(plain.pixel(QPoint(3, 40)), focused.pixel(QPoint(3, 40))) << "two pixels wide";
  ctrl_->clearFocus();
  EXPECT_EQ(ctrl_->grab().toImage(), plain) << "gone with the focus";
}

}  // namespace
