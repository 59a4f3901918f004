// The main calibration dialog: colour model and active curve, preview and bars, Reset,
// Load and Save through their dialogs, a drag over the background and the about menu. Closing with
// changed curves is in keyboard_test.cpp.
#include <QContextMenuEvent>
#include <QTest>
#include <QWindow>

#include "uikit/controls.h"

#include "lumetra/app/curve_files_dlg.h"
#include "lumetra/app/sample_box.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/templates.h"
#include "lumetra_fixture.h"
#include "tests/support/images.h"
#include "tests/support/temp_dir.h"

namespace lumetra_test {
namespace {

// Loads the pattern through a separate sample box, giving the bits to compare the dialog's preview
// with. The load is checked here so that two failed loads can't pass as a match.
std::vector<uint8_t> PatternBits(int resource) {
  CSampleBox reference;
  reference.Resources = &lumetra::Resources();
  EXPECT_TRUE(reference.LoadPatternResource(resource));
  return reference.LoadedBits;
}

// Grabbing paints the widget as it is now, so no earlier repaint is needed. The mask drops the
// alpha byte, which leaves 0xRRGGBB.
QRgb Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixel(x, y) & 0xFFFFFF; }

// Gives each slot a curve of its own: one inner key point at (40 + 30 * slot, 200 - 35 * slot).
void ShapeAll(CCurveCtrl& editor) {
  // The slots are gray, RGB, red, green and blue, in this order throughout the tests. Slot 2, for
  // example, gets the inner point (100, 130) and a first point at y = 248.
  for (int slot = 0; slot < 5; ++slot) {
    CCurve& c = *editor.Curves[static_cast<size_t>(slot)];
    c.AddKeyPoint({40 + 30 * slot, 200 - 35 * slot});
    c.KeyPoints.front().y = 250 - slot;
    // The first key point was changed directly in KeyPoints, so Table has to be rebuilt or it
    // would still describe the old curve.
    c.Recompute();
  }
}

// A new CCurve is the identity, with key points (0, 255) and (255, 0): y runs downwards, so the
// output value is 255 - y. Comparing the table as well catches a curve whose points were reset but
// whose table was left stale.
bool IsIdentity(const CCurve& c) {
  CCurve identity;
  return c.KeyPoints == identity.KeyPoints && c.Table == identity.Table;
}

TEST_F(LumetraDlgTest, StartsWithGrayscaleTheGrayCurveAndThePattern129) {
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Lumetra 1.0"));
  EXPECT_FALSE(dlg->windowIcon().isNull());
  EXPECT_EQ(dlg->IsChecked(1000), 1);
  EXPECT_EQ(dlg->IsChecked(1001), 0);
  EXPECT_FALSE(dlg->IsControlEnabled(1002));
  EXPECT_FALSE(dlg->IsControlEnabled(1003));
  EXPECT_EQ(dlg->Combo(1002)->count(), 3);
  EXPECT_EQ(dlg->Combo(1002)->GetCurSel(), 0);

  // The editor at CurveRect, the preview at the corner of control 1009.
  EXPECT_EQ(Editor().geometry(), QRect(38, 11, 513, 513));
  EXPECT_EQ(Editor().objectName(), QStringLiteral("9999"));
  EXPECT_EQ(dlg->Preview->geometry(), QRect(555, 11, 512, 512));
  EXPECT_EQ(Editor().BackgroundColor, 0x000000u);
  EXPECT_EQ(Editor().GridColor, 0x404040u);

  EXPECT_EQ(Editor().ActiveCurve, 0);
  EXPECT_EQ(Curve(0).Name, "Gray");
  EXPECT_EQ(dlg->Preview->LoadedBits, PatternBits(129));
  // The preview takes its curve from the editor's paint, so the editor must be painted before
  // CurveIndex and CurveTable are compared. Other tests do the same after each change.
  PaintEditor();
  EXPECT_EQ(dlg->Preview->CurveIndex, 0);
  EXPECT_EQ(dlg->Preview->CurveTable, Curve(0).Table);

  // Gray ramps: white at the top of the vertical bar and at the right of the horizontal one.
  CSideBar& v = *dlg->VerticalBar;
  CSideBar& h = *dlg->HorizontalBar;
  EXPECT_TRUE(v.Vertical);
  EXPECT_FALSE(h.Vertical);
  EXPECT_EQ(Pixel(v, 5, 0), 0xFFFFFFu);
  EXPECT_EQ(Pixel(v, 5, 511), 0x000000u);
  // Two rows share one gray level: row 256 is 255 - 256 / 2 = 127, which is 0x7F, and row 511 is
  // 255 - 255 = 0.
  EXPECT_EQ(Pixel(v, 5, 256), 0x7F7F7Fu);
  EXPECT_EQ(Pixel(h, 0, 5), 0x000000u);
  EXPECT_EQ(Pixel(h, 511, 5), 0xFFFFFFu);  // 2-pixel strips across the curve area's width
}

TEST_F(LumetraDlgTest, ColorModelChoosesTheSlotThePatternAndTheBars) {
  uikit::ClickRadio(*dlg, 1001);
  EXPECT_EQ(Editor().ActiveCurve, 1);
  EXPECT_EQ(Curve(1).Name, "RGB");
  EXPECT_TRUE(dlg->IsControlEnabled(1003));
  EXPECT_FALSE(dlg->IsControlEnabled(1002));
  EXPECT_EQ(dlg->Preview->LoadedBits, PatternBits(131));
  // The combined RGB curve has no colour ramp, so both bars are expected to be black. Sampling
  // every 37 pixels checks 14 places along each bar, reading down the vertical one and across the
  // horizontal one.
  for (QWidget* bar : {static_cast<QWidget*>(dlg->VerticalBar), static_cast<QWidget*>(dlg->HorizontalBar)}) {
    const QImage img = bar->grab().toImage();
    for (int i = 0; i < 512; i += 37) {
      const int x = bar == dlg->VerticalBar ? 5 : i, y = bar == dlg->VerticalBar ? i : 5;
      EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, 0x000000u) << i;
    }
  }

  // Ticking the box puts the channel list in charge of the slot. Its selection is still 0, so the
  // slot is 0 + 2 = 2; channels 1 and 2 below lead to slots 3 and 4.
  uikit::ClickCheck(*dlg, 1003, true);
  EXPECT_TRUE(dlg->IsControlEnabled(1002));
  EXPECT_EQ(dlg->Combo(1002)->currentText(), QStringLiteral("RED"));
  EXPECT_EQ(Editor().ActiveCurve, 2);
  EXPECT_EQ(Curve(2).Name, "Red (RGB)");
  EXPECT_EQ(Pixel(*dlg->VerticalBar, 5, 0), 0xFFFFFFu);   // output 255 at the top: white
  // A channel's bar runs from the pure colour at 0 to white at 255, not from black as the gray
  // bars do.
  EXPECT_EQ(Pixel(*dlg->VerticalBar, 5, 511), 0xFF0000u);
  EXPECT_EQ(Pixel(*dlg->HorizontalBar, 0, 5), 0xFF0000u);  // input 0 at the left: red
  EXPECT_EQ(Pixel(*dlg->HorizontalBar, 511, 5), 0xFFFFFFu);
  PaintEditor();
  EXPECT_EQ(dlg->Preview->CurveIndex, 2);

  // Channels 1 and 2, then back to Grayscale: 1002 and 1003 off, the gray pattern again.
  const int channelSlots[] = {3, 4};
  // These are Qt pixel values, 0xRRGGBB. A curve's Color has the opposite byte order, in which
  // 0x0000FF is red.
  const QRgb bottoms[] = {0x00FF00, 0x0000FF};
  for (int channel = 1; channel <= 2; ++channel) {
    uikit::ChooseItem(*dlg, 1002, channel);
    EXPECT_EQ(Editor().ActiveCurve, channelSlots[channel - 1]);
    EXPECT_EQ(Pixel(*dlg->VerticalBar, 5, 511), bottoms[channel - 1]);
  }
  uikit::ClickRadio(*dlg, 1000);
  EXPECT_EQ(Editor().ActiveCurve, 0);
  EXPECT_FALSE(dlg->IsControlEnabled(1002));
  EXPECT_FALSE(dlg->IsControlEnabled(1003));
  EXPECT_EQ(dlg->IsChecked(1003), 1);  // the tick stays, only disabled
  EXPECT_EQ(dlg->Preview->LoadedBits, PatternBits(129));
}

TEST_F(LumetraDlgTest, SwitchingChannelsKeepsEachCurveAndDrawsOnlyTheActiveOne) {
  // With the grid off, a pixel away from the curve has the plain black background, which the check
  // at (300, 100) below relies on.
  Editor().GridDistance = 0;
  SeparateChannel(0);
  // The handlers are called directly with client pixels, so no border is added as SendToEditor
  // does. Two pixels make one curve unit, and the odd pixel is dropped: 101 gives 50 and 301 gives
  // 150.
  Editor().OnLButtonDown(QPoint(101, 301));  // adds (50, 150) to red
  Editor().OnLButtonUp(QPoint(101, 301));
  SeparateChannel(1);
  Editor().OnLButtonDown(QPoint(301, 101));  // adds (150, 50) to green
  Editor().OnLButtonUp(QPoint(301, 101));
  EXPECT_EQ(Curve(2).KeyPoints, (std::vector<CurvePoint>{{0, 255}, {50, 150}, {255, 0}}));
  EXPECT_EQ(Curve(3).KeyPoints, (std::vector<CurvePoint>{{0, 255}, {150, 50}, {255, 0}}));
  for (int slot : {0, 1, 4}) EXPECT_TRUE(IsIdentity(Curve(slot))) << slot;

  SeparateChannel(0);
  EXPECT_EQ(Editor().ActiveCurve, 2);
  // Key points are ordered by x, so index 1 is the added point between the two end points.
  EXPECT_EQ(Curve(2).KeyPoints[1], (CurvePoint{50, 150}));
  Curve(2).Color = 0x0000FF;
  Curve(3).Color = 0x00FF00;
  // Colours set directly on the curves show up only in a new picture, so it is rendered again
  // before its pixels are read.
  Editor().RenderOffscreen();
  const QImage& img = Editor().OffscreenImage();
  EXPECT_EQ(img.pixel(100, 300) & 0xFFFFFF, 0xFF0000u);  // the red key point
  // Pixel (300, 100) is twice (150, 50), the place where green's key point would be if inactive
  // curves were drawn too.
  EXPECT_EQ(img.pixel(300, 100) & 0xFFFFFF, 0x000000u);  // the green one is not drawn
  EXPECT_EQ(kvtest::CountColor(img, 0x00FF00), 0);
  PaintEditor();
  EXPECT_EQ(dlg->Preview->CurveIndex, 2);
  EXPECT_EQ(dlg->Preview->CurveTable, Curve(2).Table);
}

TEST_F(LumetraDlgTest, ResetResetsOnlyTheActiveCurve) {
  // All five slots start away from the identity; otherwise an untouched slot could not be told
  // from one that was reset by mistake.
  ShapeAll(Editor());
  SeparateChannel(1);
  ASSERT_EQ(Editor().ActiveCurve, 3);
  uikit::Press(*dlg, 1007);
  // Compares two truth values, so the test fails both when slot 3 was not reset and when another
  // slot was.
  for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(IsIdentity(Curve(slot)), slot == 3) << slot;
  PaintEditor();
  EXPECT_EQ(dlg->Preview->CurveTable, Curve(3).Table);
}

TEST_F(LumetraDlgTest, LoadReportsEachFailedSlotAndLoadsTheOthers) {
  kvtest::TempDir dir("lumetra-load-");
  CCurve gray, green;
  gray.AddKeyPoint({100, 30});
  gray.Recompute();
  green.AddKeyPoint({20, 240});
  green.Recompute();
  ASSERT_TRUE(SaveGraduationFile(gray, dir / "gray.txt"));
  ASSERT_TRUE(SaveGraduationFile(green, dir / "green.txt"));

  // The action has to be queued before the button is pressed, because the press runs the dialog to
  // its end. Red is ticked with an empty path and stands between two good files, so loading must
  // go on after a failure.
  modals.actions.push_back(FillCurveFiles({{0, dir / "gray.txt"}, {2, ""}, {3, dir / "green.txt"}}));
  uikit::Press(*dlg, 1005);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"133"}));
  ASSERT_EQ(Texts(prompts), (std::vector<std::string>{"Can't load red curve"}));
  EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Error);
  EXPECT_EQ(prompts.messages[0].buttons, uikit::Buttons::Ok);
  EXPECT_EQ(Curve(0).KeyPoints, gray.KeyPoints);
  EXPECT_EQ(Curve(0).Table, gray.Table);
  // The failed slot keeps the curve it had, here still the identity.
  EXPECT_TRUE(IsIdentity(Curve(2)));
  EXPECT_EQ(Curve(3).KeyPoints, green.KeyPoints);
  EXPECT_EQ(Editor().ActiveCurve, 0);  // loading does not change the active slot
  // Slot 0 is both active and newly loaded, so the next paint must hand the file's table to the
  // preview.
  PaintEditor();
  EXPECT_EQ(dlg->Preview->CurveTable, gray.Table);
}

TEST_F(LumetraDlgTest, EveryFailedSlotHasItsMessageInSlotOrder) {
  kvtest::TempDir dir("lumetra-fail-");
  const std::string missing = dir / "no/such/folder/curve.txt";
  std::vector<std::pair<int, std::string>> all;
  // Slots 0, 2 and 4 get an empty path, 1 and 3 a path in a folder that doesn't exist. Both kinds
  // of failure must lead to the same message for their slot.
  for (int slot = 0; slot < 5; ++slot) all.emplace_back(slot, slot % 2 ? missing : "");
  modals.actions.push_back(FillCurveFiles(all));
  uikit::Press(*dlg, 1005);
  EXPECT_EQ(Texts(prompts), (std::vector<std::string>{"Can't load grayscale curve", "Can't load color curve",
                                                      "Can't load red curve", "Can't load green curve",
                                                      "Can't load blue curve"}));
  // The messages pile up over the whole test, so the load messages are removed before the save
  // messages are compared as a complete list.
  prompts.messages.clear();
  modals.actions.push_back(FillCurveFiles(all));
  uikit::Press(*dlg, 1006);
  EXPECT_EQ(Texts(prompts), (std::vector<std::string>{"Can't save grayscale curve", "Can't save color curve",
                                                      "Can't save red curve", "Can't save green curve",
                                                      "Can't save blue curve"}));
  for (const auto& m : prompts.messages) EXPECT_EQ(m.icon, uikit::Icon::Error);
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Cancelled dialogs do nothing.
  prompts.messages.clear();
  // The same failing rows are filled in again, so acting on them in spite of Cancel would show up
  // as messages.
  modals.actions.push_back(FillCurveFiles(all, 2));
  uikit::Press(*dlg, 1005);
  modals.actions.push_back(FillCurveFiles(all, 2));
  uikit::Press(*dlg, 1006);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(LumetraDlgTest, SaveAndLoadAllFiveSlotsThroughTheDialogs) {
  kvtest::TempDir dir("lumetra-files-");
  ShapeAll(Editor());
  std::vector<std::pair<int, std::string>> rows;
  const char* names[5] = {"gray.txt", "color.txt", "red.txt", "green.txt", "blue.txt"};
  for (int slot = 0; slot < 5; ++slot) rows.emplace_back(slot, dir / names[slot]);
  std::vector<CCurve> saved;
  // Copies, not references: the slots are reset further down, and these are the values the files
  // must bring back.
  for (int slot = 0; slot < 5; ++slot) saved.push_back(Curve(slot));

  modals.actions.push_back(FillCurveFiles(rows));
  uikit::Press(*dlg, 1006);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"134"}));
  EXPECT_TRUE(prompts.messages.empty());
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(ReadFile(dir / names[slot]), FormatGraduationText(saved[static_cast<size_t>(slot)])) << slot;
  }

  // Reset every slot, then load the five files back.
  for (int slot = 0; slot < 5; ++slot) Curve(slot).Reset();
  // The load and save dialogs use the same control ids per slot, so one list of rows serves both.
  // After the reset, the saved shapes can come only from the files.
  modals.actions.push_back(FillCurveFiles(rows));
  uikit::Press(*dlg, 1005);
  EXPECT_TRUE(prompts.messages.empty());
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(Curve(slot).KeyPoints, saved[static_cast<size_t>(slot)].KeyPoints) << slot;
    EXPECT_EQ(Curve(slot).Table, saved[static_cast<size_t>(slot)].Table) << slot;
  }
  // Saved again, the files are byte for byte the same.
  std::vector<std::pair<int, std::string>> again;
  for (int slot = 0; slot < 5; ++slot) again.emplace_back(slot, dir / (std::string("again-") + names[slot]));
  modals.actions.push_back(FillCurveFiles(again));
  uikit::Press(*dlg, 1006);
  for (int slot = 0; slot < 5; ++slot) {
    const std::string bytes = ReadFile(dir / names[slot]);
    // Writing, reading and writing again must lose nothing, neither in the key points nor in the
    // number format.
    EXPECT_EQ(ReadFile(again[static_cast<size_t>(slot)].second), bytes) << slot;
    // The heading must stand on a line of its own between carriage return and line feed pairs,
    // whatever the platform's own line ending is.
    EXPECT_NE(bytes.find("\r\n# key points\r\n"), std::string::npos);
  }
}

TEST_F(LumetraDlgTest, DragBeyondTheEdgesClampsAndThePreviewFollows) {
  SeparateChannel(0);
  Curve(2).AddKeyPoint({100, 155});
  Curve(2).Recompute();
  // Key point (100, 155) lies at client pixel (200, 310), two pixels per unit, so the press takes
  // hold of it instead of adding a point.
  SendToEditor(QEvent::MouseButtonPress, QPoint(200, 310), Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(Editor().MouseMode, CCurveCtrl::Dragging);
  // Above the top edge, outside the editor and the dialog: output 255.
  SendToEditor(QEvent::MouseMove, QPoint(200, -80), Qt::NoButton, Qt::LeftButton);
  // The x of 200 pixels still gives 100, while y = -80 is clamped to 0. As y runs downwards, the
  // top edge is output 255.
  EXPECT_EQ(Curve(2).KeyPoints[1], (CurvePoint{100, 0}));
  PaintEditor();
  EXPECT_EQ(255 - dlg->Preview->CurveTable[100].y, 255);
  EXPECT_EQ(dlg->Preview->CurveIndex, 2);
  // Below the bottom edge: output 0.
  SendToEditor(QEvent::MouseMove, QPoint(200, 700), Qt::NoButton, Qt::LeftButton);
  // 700 / 2 would be 350; the clamp keeps it at 255, the last entry a table of 256 values can
  // have.
  EXPECT_EQ(Curve(2).KeyPoints[1], (CurvePoint{100, 255}));
  PaintEditor();
  EXPECT_EQ(255 - dlg->Preview->CurveTable[100].y, 0);
  EXPECT_EQ(dlg->Preview->CurveTable, Curve(2).Table);
  // The release outside ends the drag.
  SendToEditor(QEvent::MouseButtonRelease, QPoint(200, 700), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Editor().MouseMode, CCurveCtrl::Idle);
  EXPECT_EQ(Editor().DragIndex, -1);
}

// A drag goes on over the dialog's background and beyond it: the editor holds the mouse from the
// press to the release (events through the window, as the window system delivers them), and each
// move lands on the curve units of where it is, clamped to the curve area.
TEST_F(LumetraDlgTest, ADragGoesOnOverTheDialogsBackground) {
  Curve(0).AddKeyPoint({100, 155});
  Curve(0).Recompute();
  dlg->activateWindow();
  QApplication::setActiveWindow(dlg.get());
  QWindow* window = dlg->windowHandle();
  ASSERT_NE(window, nullptr);
  // Client pixel (0, 0) of the editor, in window coordinates.
  const QPoint origin = Editor().mapTo(dlg.get(), QPoint(CCurveCtrl::kBorder, CCurveCtrl::kBorder));
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, origin + QPoint(200, 310));
  ASSERT_EQ(Editor().MouseMode, CCurveCtrl::Dragging);
  struct Move {
    QPoint at;  // window coordinates
    CurvePoint expected;
  };
  const Move moves[] = {
      {origin + QPoint(301, 101), {150, 50}},  // over the editor
      {origin + QPoint(620, 200), {255, 100}},  // over the preview
      {QPoint(3, 3), {0, 0}},                    // the dialog's top-left corner
      {origin + QPoint(299, 99), {149, 49}},    // back over the editor
  };
  for (const Move& m : moves) {
    QTest::mouseMove(window, m.at);
    EXPECT_EQ(Curve(0).KeyPoints[1], m.expected) << m.at.x() << "," << m.at.y();
  }
  // Released over the background (a release elsewhere first moves there).
  QTest::mouseMove(window, QPoint(5, 5));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(Curve(0).KeyPoints[1], (CurvePoint{0, 0}));
  EXPECT_EQ(Editor().MouseMode, CCurveCtrl::Idle);
  EXPECT_EQ(Editor().DragIndex, -1);
  EXPECT_EQ(Curve(0).KeyPoints.size(), 3u);
  // Without a drag, moves and releases over the background change nothing.
  QTest::mouseMove(window, QPoint(800, 600));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
  EXPECT_EQ(Curve(0).KeyPoints[1], (CurvePoint{0, 0}));
  EXPECT_EQ(Curve(0).KeyPoints.size(), 3u);
}

TEST_F(LumetraDlgTest, BackgroundMenuOpensTheAboutBox) {
  auto requestAt = [&](QPoint pos) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, dlg->mapToGlobal(pos));
    QApplication::sendEvent(dlg.get(), &event);
  };
  // Menu choice and dialog action are both queued before the request, since the menu and the box
  // it opens run to their end inside that one event.
  modals.menuChoices.push_back(16);
  modals.actions.push_back([](QDialog& d) {
    // The cast to a reference throws if another dialog opens, so the test fails here instead of
    // checking the wrong window.
    auto& about = dynamic_cast<CAboutDlg&>(d);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Lumetra"));
    bool version = false;
    for (auto* text : about.findChildren<uikit::StaticText*>())
      version |= text->Text() == QStringLiteral("Lumetra Version 1.0");
    EXPECT_TRUE(version);
    uikit::Press(d, 1);
  });
  requestAt(QPoint(800, 600));  // right of the group boxes, below the preview
  // This must stop the test on failure, because the next line reads the first menu.
  ASSERT_EQ(modals.menus.size(), 1u);
  EXPECT_EQ(modals.menus[0].texts, (std::vector<std::string>{"&About Lumetra..."}));
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"100"}));

  // Over the curve editor (its right button removes key points) and over a button: no menu.
  requestAt(QPoint(300, 300));
  QContextMenuEvent overButton(QContextMenuEvent::Mouse, QPoint(5, 5),
                               dlg->Control(1007)->mapToGlobal(QPoint(5, 5)));
  // Qt offers a context menu event that a widget ignores to its parent, so a request made over a
  // button can still reach the dialog.
  QApplication::sendEvent(dlg->Control(1007), &overButton);
  EXPECT_EQ(modals.menus.size(), 1u);
  // From the keyboard it shows wherever the focus is; dismissed, nothing opens.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), dlg->mapToGlobal(QPoint(0, 0)));
  QApplication::sendEvent(dlg.get(), &key);
  EXPECT_EQ(modals.menus.size(), 2u);
  // The count is still the one About box from the first request; the second menu had no queued
  // choice.
  EXPECT_EQ(modals.opened.size(), 1u);
}

}  // namespace
}  // namespace lumetra_test

namespace {

using lumetra_test::LumetraDlgTest;

TEST_F(LumetraDlgTest, CalibrateShapesTheActiveCurveAndKeepsTheEntries) {
  const std::vector<std::string> film = {"3.05", "2.87", "2.62", "2.18", "1.79", "1.45", "1.12",
                                         "0.86", "0.62", "0.44", "0.3",  "0.25", "0.21"};
  const std::vector<CurvePoint> grayBefore = Curve(0).KeyPoints;
  modals.actions.push_back([&](QDialog& d) {
    // The 13 density fields have consecutive ids, so entry i belongs to the first id plus i. The
    // values fall from 3.05 to 0.21.
    for (size_t i = 0; i < film.size(); ++i)
      uikit::TypeText(d, lumetra::IDC_CAL_DENSITY_FIRST + static_cast<int>(i), QString::fromStdString(film[i]));
    uikit::Press(d, uikit::kIdOk);  // "Apply"
  });
  ASSERT_TRUE(uikit::Press(*dlg, lumetra::IDC_CALIBRATE));
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"140"}));
  EXPECT_NE(Curve(0).KeyPoints, grayBefore) << "the gray curve took the calibrated key points";
  // More than the two end points proves that the calibration added inner points and did not just
  // move the ends.
  EXPECT_GT(Curve(0).KeyPoints.size(), 2u);
  EXPECT_EQ(Curve(1).KeyPoints.size(), 2u) << "the RGB curve is untouched";

  // The next opening shows what was entered; Cancel changes nothing.
  const std::vector<CurvePoint> calibrated = Curve(0).KeyPoints;
  std::string firstDensity;
  modals.actions.push_back([&](QDialog& d) {
    // ControlText belongs to uikit::Dialog, hence the cast. The text is read before Cancel is
    // pressed, while the dialog still exists.
    firstDensity = static_cast<uikit::Dialog&>(d).ControlText(lumetra::IDC_CAL_DENSITY_FIRST).toStdString();
    uikit::Press(d, uikit::kIdCancel);
  });
  ASSERT_TRUE(uikit::Press(*dlg, lumetra::IDC_CALIBRATE));
  // The first field shows the first density applied earlier, so the entries outlive the dialog in
  // which they were typed.
  EXPECT_EQ(firstDensity, "3.05");
  EXPECT_EQ(Curve(0).KeyPoints, calibrated);
}

}  // namespace
