// Lumetra without a mouse: curves shaped with keys as with the mouse, the selected key point as
// numbers, undo and redo per curve slot, the question before changed curves are closed, and one
// run from the first Tab to a saved graduation file with real key events only.
#include <QAccessible>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "lumetra/app/curve_files_dlg.h"
#include "lumetra/curve/curve_edit.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/templates.h"
#include "lumetra_fixture.h"
#include "tests/support/temp_dir.h"

namespace lumetra_test {
namespace {

using lumetra::IDC_POINT_INPUT;
using lumetra::IDC_POINT_OUTPUT;

QPoint Px(int x, int y) { return QPoint(2 * x, 2 * y); }

class KeyboardTest : public LumetraDlgTest {
 protected:
  void SetUp() override {
    LumetraDlgTest::SetUp();
    FocusEditor();
  }
  // The editor has the focus in the active window (after a modal dialog, too).
  void FocusEditor() {
    Activate(*dlg);
    Editor().setFocus(Qt::TabFocusReason);
  }
  static void Activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  // Keys as typed on the focused control: "Up", "Shift+Right", "Ctrl+Z", "Ins", ...
  void Type(std::initializer_list<std::pair<const char*, int>> keys) {
    for (const auto& [name, times] : keys) {
      const QKeyCombination k = QKeySequence(QString::fromLatin1(name))[0];
      for (int i = 0; i < times; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg.get(), k.key(),
                        k.keyboardModifiers());
    }
  }
  std::vector<CurvePoint> Keys(int slot = 0) { return Curve(slot).KeyPoints; }
  std::string SaveSlot(int slot, const std::string& path) {
    modals.actions.push_back(FillCurveFiles({{slot, path}}));
    EXPECT_TRUE(uikit::Press(*dlg, lumetra::IDC_SAVE));
    return ReadFile(path);
  }
  kvtest::TempDir dir;
};

TEST_F(KeyboardTest, KeysGiveTheKeyPointsTableAndFileOfTheSameMouseEdit) {
  // Select, move, add, delete, undo, redo.
  Type({{"Ins", 1}, {"Up", 20}, {"Shift+Right", 3}, {"Home", 1}, {"Up", 5}, {"End", 1}, {"Ins", 1},
        {"Del", 1}, {"Ctrl+Z", 1}, {"Ctrl+Shift+Z", 1}, {"Ctrl+Z", 1}, {"Ctrl+Y", 1}});
  const std::vector<CurvePoint> expected = {{0, 250}, {130, 108}, {255, 0}};
  EXPECT_EQ(Keys(), expected);
  const std::string byKeys = SaveSlot(0, dir / "keys.grd");

  // The same curve with the mouse, in a dialog of its own.
  dlg = std::make_unique<CLumetraDlg>();
  dlg->Create();
  Editor().OnLButtonDown(Px(130, 108));
  Editor().OnLButtonUp(Px(130, 108));
  Editor().OnLButtonDown(Px(0, 255));
  Editor().OnMouseMove(Px(0, 250));
  Editor().OnLButtonUp(Px(0, 250));
  EXPECT_EQ(Keys(), expected);
  const std::string byMouse = SaveSlot(0, dir / "mouse.grd");
  EXPECT_EQ(byKeys, byMouse);
}

TEST_F(KeyboardTest, EachSlotUndoesAndRedoesItsOwnEdits) {
  const std::vector<CurvePoint> identity = Keys(0);
  Type({{"Up", 1}});                                  // gray: the first key point up by one
  SeparateChannel(1);                                 // green
  FocusEditor();
  Type({{"End", 1}, {"Down", 2}});                   // two steps on the green curve
  EXPECT_EQ(Keys(3).back(), (CurvePoint{255, 2}));
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys(3).back(), (CurvePoint{255, 1}));
  EXPECT_EQ(Keys(0).front(), (CurvePoint{0, 254})) << "the gray curve keeps its edit";
  uikit::ClickRadio(*dlg, 1000);                      // back to grayscale
  FocusEditor();
  Type({{"Ctrl+Z", 2}});                              // one step, and nothing more to undo
  EXPECT_EQ(Keys(0), identity);
  Type({{"Ctrl+Y", 1}});
  EXPECT_EQ(Keys(0).front(), (CurvePoint{0, 254}));
  EXPECT_EQ(Keys(3).back(), (CurvePoint{255, 1}));
  PaintEditor();
  EXPECT_EQ(dlg->Preview->CurveTable, Curve(0).Table) << "the preview follows an undo";
}

TEST_F(KeyboardTest, ADragAndAHeldKeyAreOneStepEach) {
  Editor().OnLButtonDown(Px(0, 255));
  for (int y = 254; y > 240; --y) Editor().OnMouseMove(Px(0, y));
  Editor().OnLButtonUp(Px(0, 241));
  Type({{"Up", 1}});
  for (int i = 0; i < 4; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&Editor(), &repeat);
  }
  Type({{"Up", 1}});  // a new press: a step of its own
  EXPECT_EQ(Keys().front(), (CurvePoint{0, 235}));
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys().front(), (CurvePoint{0, 236}));
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys().front(), (CurvePoint{0, 241})) << "the press and its repeats";
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys().front(), (CurvePoint{0, 255})) << "the whole drag";
}

TEST_F(KeyboardTest, ResetLoadAndCalibrationAreUndoneToo) {
  const std::string shaped = dir / "shaped.grd";
  CCurve file;
  file.AddKeyPoint({90, 30});
  file.Recompute();
  ASSERT_TRUE(SaveGraduationFile(file, shaped));

  Type({{"Up", 3}});
  const std::vector<CurvePoint> edited = Keys();
  ASSERT_TRUE(uikit::Press(*dlg, lumetra::IDC_RESET));
  EXPECT_EQ(Keys().front(), (CurvePoint{0, 255}));
  modals.actions.push_back(FillCurveFiles({{0, shaped}}));
  ASSERT_TRUE(uikit::Press(*dlg, lumetra::IDC_LOAD));
  EXPECT_EQ(Keys(), file.KeyPoints);
  modals.actions.push_back([](QDialog& d) {
    const char* film[] = {"3.05", "2.87", "2.62", "2.18", "1.79", "1.45", "1.12", "0.86", "0.62", "0.44", "0.3",
                          "0.25", "0.21"};
    for (int i = 0; i < 13; ++i) uikit::TypeText(d, lumetra::IDC_CAL_DENSITY_FIRST + i, QString::fromLatin1(film[i]));
    uikit::Press(d, uikit::kIdOk);
  });
  ASSERT_TRUE(uikit::Press(*dlg, lumetra::IDC_CALIBRATE));
  ASSERT_NE(Keys(), file.KeyPoints);

  FocusEditor();
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys(), file.KeyPoints) << "the calibration";
  EXPECT_TRUE(dlg->ChangedSlots().empty()) << "as loaded";
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys().front(), (CurvePoint{0, 255})) << "the load";
  EXPECT_EQ(dlg->ChangedSlots(), std::vector<int>{0});
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys(), edited) << "the reset";
}

TEST_F(KeyboardTest, ThePointFieldsFollowTheSelectedKeyPointAndMoveIt) {
  auto field = [this](int id) { return dlg->ControlText(id).toStdString(); };
  Type({{"Ins", 1}, {"PgUp", 2}});
  EXPECT_EQ(field(IDC_POINT_INPUT), "127");
  EXPECT_EQ(field(IDC_POINT_OUTPUT), "147");
  Editor().OnLButtonDown(Px(127, 108));
  Editor().OnMouseMove(Px(120, 100));
  EXPECT_EQ(field(IDC_POINT_OUTPUT), "155") << "during the drag";
  Editor().OnLButtonUp(Px(120, 100));

  struct Case {
    const char* what;
    int field;
    const char* typed;
    CurvePoint expected;
  };
  const Case cases[] = {
      {"an output", IDC_POINT_OUTPUT, "200", {120, 55}},
      {"an output above 255 is 255", IDC_POINT_OUTPUT, "900", {120, 0}},
      {"an input", IDC_POINT_INPUT, "60", {60, 0}},
      {"an input stays within the neighbours", IDC_POINT_INPUT, "255", {255, 0}},
      {"nothing typed keeps the level", IDC_POINT_OUTPUT, "", {255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* edit = dlg->ControlAs<QLineEdit>(c.field);
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    if (!*c.typed) QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Keys()[1], c.expected);
    EXPECT_EQ(field(c.field), std::to_string(c.field == IDC_POINT_INPUT ? c.expected.x : 255 - c.expected.y));
    EXPECT_TRUE(dlg->isVisible()) << "Enter in a point field does not close";
  }
  EXPECT_TRUE(prompts.messages.empty());

  // The first key point keeps its input; undo takes back a typed level.
  FocusEditor();
  Type({{"Home", 1}});
  EXPECT_TRUE(dlg->ControlAs<QLineEdit>(IDC_POINT_INPUT)->isReadOnly());
  Type({{"Ctrl+Z", 1}});
  EXPECT_EQ(Keys()[1], (CurvePoint{60, 0}));
}

// The case: with the last key point selected, "64" typed into Input and "40" into Output,
// then Enter. The input of the last key point is fixed and shown so (nothing can be typed into it,
// not even by an assistive tool); the output is taken although the curve now falls, and a note
// under the preview and the editor's description say where it falls.
TEST_F(KeyboardTest, TheLastKeyPointKeepsItsInputAndAFallingCurveIsShown) {
  auto* input = dlg->ControlAs<QLineEdit>(IDC_POINT_INPUT);
  auto* output = dlg->ControlAs<QLineEdit>(IDC_POINT_OUTPUT);
  const std::string fixedWhy = kKeepsInputLevelNote;
  Type({{"Ins", 1}});  // a key point at input 127, output 127: the curve rises to the last one
  EXPECT_FALSE(input->isReadOnly());
  EXPECT_EQ(input->palette().color(QPalette::Base), dlg->palette().color(QPalette::Base));
  EXPECT_TRUE(input->accessibleDescription().isEmpty());
  Type({{"End", 1}});
  EXPECT_EQ(dlg->ControlText(IDC_POINT_INPUT), QStringLiteral("255"));
  EXPECT_TRUE(input->isReadOnly());
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(input)->state().readOnly);
  EXPECT_EQ(input->palette().color(QPalette::Base), dlg->palette().color(QPalette::Window)) << "drawn read-only";
  EXPECT_EQ(input->toolTip().toStdString(), fixedWhy);
  EXPECT_EQ(input->accessibleDescription().toStdString(), fixedWhy);

  Type({{"Tab", 2}});  // past " Grayscale" to the input field
  ASSERT_EQ(QApplication::focusWidget(), input);
  QTest::keyClick(input, Qt::Key_End);
  QTest::keyClicks(input, QStringLiteral("64"));
  EXPECT_EQ(input->text(), QStringLiteral("255")) << "typed";
  QAccessible::queryAccessibleInterface(input)->editableTextInterface()->replaceText(0, 3, QStringLiteral("64"));
  EXPECT_EQ(input->text(), QStringLiteral("255")) << "put in by an assistive tool";
  QTest::keyClick(input, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), output);
  output->selectAll();
  QTest::keyClicks(output, QStringLiteral("40"));
  QTest::keyClick(output, Qt::Key_Return);

  EXPECT_EQ(Keys(), (std::vector<CurvePoint>{{0, 255}, {127, 128}, {255, 215}}));
  EXPECT_EQ(dlg->ControlText(IDC_POINT_INPUT), QStringLiteral("255"));
  EXPECT_EQ(dlg->ControlText(IDC_POINT_OUTPUT), QStringLiteral("40"));
  const std::string note = "The curve falls between input 127 and 255: these levels come out in reverse order.";
  EXPECT_EQ(dlg->ControlText(lumetra::IDC_CURVE_NOTE).toStdString(), note);
  EXPECT_TRUE(dlg->IsControlVisible(lumetra::IDC_CURVE_NOTE));
  EXPECT_EQ(Editor().accessibleDescription().toStdString(), "key point 3 of 3: input 255, output 40. " + note);
  EXPECT_TRUE(prompts.messages.empty()) << "allowed, without a message box";
  EXPECT_TRUE(dlg->isVisible());

  // Rising again: the note goes.
  output->selectAll();
  QTest::keyClicks(output, QStringLiteral("255"));
  QTest::keyClick(output, Qt::Key_Return);
  EXPECT_EQ(dlg->ControlText(lumetra::IDC_CURVE_NOTE), QString());
  EXPECT_EQ(Editor().accessibleDescription(), QStringLiteral("key point 3 of 3: input 255, output 255"));
}

// A drag that makes the curve fall shows the note while the key point is still held; the slot
// shown decides (each curve its own note).
TEST_F(KeyboardTest, ADragThatMakesTheCurveFallShowsTheNoteAtOnce) {
  Editor().OnLButtonDown(Px(255, 0));  // the last key point
  Editor().OnMouseMove(Px(255, 100));
  EXPECT_EQ(dlg->ControlText(lumetra::IDC_CURVE_NOTE), QString()) << "still rising";
  Editor().OnLButtonDown(Px(255, 0));
  Editor().OnLButtonUp(Px(255, 100));
  Editor().OnLButtonDown(Px(0, 255));  // the first key point, above the last
  Editor().OnMouseMove(Px(0, 20));
  EXPECT_EQ(dlg->ControlText(lumetra::IDC_CURVE_NOTE).toStdString(),
            "The curve falls between input 0 and 255: these levels come out in reverse order.");
  Editor().OnLButtonUp(Px(0, 20));
  SeparateChannel(0);
  EXPECT_EQ(dlg->ControlText(lumetra::IDC_CURVE_NOTE), QString()) << "the red curve rises";
  uikit::ClickRadio(*dlg, 1000);
  EXPECT_NE(dlg->ControlText(lumetra::IDC_CURVE_NOTE), QString());
}

// Tab goes where the controls are seen: the editor (top left) first, then the colour model, the
// point fields and "Calibrate..." on the row above the buttons, then the buttons; the editor has
// the focus when the window opens.
TEST_F(KeyboardTest, TabGoesWhereTheControlsAreSeenFromTheEditorOn) {
  dlg = std::make_unique<CLumetraDlg>();
  dlg->Create();
  Activate(*dlg);
  EXPECT_EQ(QApplication::focusWidget(), &Editor()) << "the focus on opening";
  std::vector<std::string> order;
  for (int i = 0; i < 14; ++i) {
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // Grayscale: the channel list and the check box are disabled.
  EXPECT_EQ(order, (std::vector<std::string>{"9999", "1000", "1041", "1042", "1040", "1007", "1005", "1006", "1010",
                                             "1", "9999", "1000", "1041", "1042"}));
  // Back from "Calibrate...": the point fields, " Grayscale", the editor.
  ASSERT_EQ(QApplication::focusWidget(), dlg->Control(lumetra::IDC_CALIBRATE));
  for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), &Editor());
}

// Exit, Enter, Escape and the close box, with and without changed curves.
TEST_F(KeyboardTest, ClosingAsksOnlyAboutChangedCurves) {
  enum Way { kExit, kEnter, kEscape, kCloseBox };
  auto close = [this](Way way) {
    switch (way) {
      case kExit: uikit::Press(*dlg, uikit::kIdOk); break;
      case kEnter: QTest::keyClick(&Editor(), Qt::Key_Return); break;
      case kEscape: QTest::keyClick(&Editor(), Qt::Key_Escape); break;
      case kCloseBox: dlg->close(); break;
    }
  };
  struct Case {
    const char* what;
    bool changed;
    uikit::Answer answer;
    int saveButton;       // 0: no save dialog; 1 Save (with a path), 2 its Cancel
    bool writable = true;
    bool closes;
  };
  const Case cases[] = {
      {"unchanged curves close at once", false, uikit::Answer::Cancel, 0, true, true},
      {"Discard closes", true, uikit::Answer::Discard, 0, true, true},
      {"Cancel stays", true, uikit::Answer::Cancel, 0, true, false},
      {"Save saves the changed curves, then closes", true, uikit::Answer::Save, 1, true, true},
      {"a cancelled save stays", true, uikit::Answer::Save, 2, true, false},
      {"a failed save stays", true, uikit::Answer::Save, 1, false, false},
  };
  for (Way way : {kExit, kEnter, kEscape, kCloseBox}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(way));
      dlg = std::make_unique<CLumetraDlg>();
      dlg->Create();
      FocusEditor();
      prompts.messages.clear();
      modals.opened.clear();
      if (c.changed) {
        SeparateChannel(2);  // blue
        FocusEditor();
        Type({{"Up", 2}});
        uikit::ClickRadio(*dlg, 1000);  // the changed curve need not be the one shown
        FocusEditor();
      }
      prompts.answers = {c.answer};
      const std::string path = c.writable ? dir / "blue.grd" : dir / "missing/blue.grd";
      std::remove(path.c_str());
      std::vector<int> ticked;
      if (c.saveButton) {
        modals.actions.push_back([&](QDialog& d) {
          for (int slot = 0; slot < 5; ++slot)
            if (uikit::AsDialog(d).IsChecked(lumetra::kCurveFileRows[slot].check)) ticked.push_back(slot);
          uikit::TypeText(d, lumetra::kCurveFileRows[4].edit, QString::fromStdString(path));
          uikit::Press(d, c.saveButton);
        });
      }
      close(way);
      EXPECT_EQ(!dlg->isVisible(), c.closes);
      if (c.changed) {
        ASSERT_EQ(prompts.messages.size(), c.writable ? 1u : 2u);
        EXPECT_EQ(prompts.messages[0].text, "Save the changed curves?");
        EXPECT_EQ(prompts.messages[0].buttons, uikit::Buttons::SaveDiscardCancel);
        if (!c.writable) {
          EXPECT_EQ(prompts.messages[1].text, "Can't save blue curve");
        }
      } else {
        EXPECT_TRUE(prompts.messages.empty());
      }
      EXPECT_EQ(modals.opened.size(), c.saveButton ? 1u : 0u);
      if (c.saveButton) {
        EXPECT_EQ(ticked, std::vector<int>{4}) << "the changed slot is ticked";
      }
      if (c.saveButton == 1 && c.writable) {
        CCurve saved;
        ASSERT_TRUE(LoadGraduationFile(saved, path));
        EXPECT_EQ(saved.KeyPoints, Curve(4).KeyPoints);
      }
      if (dlg->isVisible()) {
        // What stays open still closes once the changes are dealt with.
        prompts.answers = {uikit::Answer::Discard};
        dlg->close();
        EXPECT_FALSE(dlg->isVisible());
      }
      modals.actions.clear();
    }
  }
}

// From the first Tab to a saved graduation file: real key events only, no mouse.
TEST_F(KeyboardTest, FromTheFirstTabToASavedGraduationFile) {
  dlg = std::make_unique<CLumetraDlg>();
  dlg->Create();
  Activate(*dlg);
  auto tabTo = [](QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < 30 && QApplication::focusWidget() != target; ++i)
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target->window(), Qt::Key_Tab,
                      modifiers);
    return QApplication::focusWidget() == target;
  };
  ASSERT_TRUE(tabTo(&Editor()));
  Type({{"Ins", 1}, {"PgDown", 3}, {"Shift+Left", 7}, {"End", 1}, {"Down", 4}});
  const std::vector<CurvePoint> shaped = Keys();
  EXPECT_EQ(shaped, (std::vector<CurvePoint>{{0, 255}, {120, 158}, {255, 4}}));

  const std::string path = dir / "by-keys.grd";
  modals.actions.push_back([&](QDialog& d) {
    Activate(d);
    auto focused = [&d] { return QApplication::focusWidget() ? QApplication::focusWidget() : &d; };
    QWidget* gray = uikit::FindControl(d, lumetra::kCurveFileRows[0].check);
    for (int i = 0; i < 10 && focused() != gray; ++i) QTest::keyClick(focused(), Qt::Key_Tab);
    ASSERT_EQ(focused(), gray);
    QTest::keyClick(gray, Qt::Key_Space);                  // " Grayscale" ticked
    QTest::keyClick(gray, Qt::Key_Tab);                    // its path
    ASSERT_EQ(focused(), uikit::FindControl(d, lumetra::kCurveFileRows[0].edit));
    QTest::keyClicks(focused(), QString::fromStdString(path));
    QTest::keyClick(focused(), Qt::Key_Return);            // the default button, "Save"
  });
  ASSERT_TRUE(tabTo(dlg->Control(lumetra::IDC_SAVE), Qt::ShiftModifier));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(modals.opened, std::vector<std::string>{"134"});
  CCurve saved;
  ASSERT_TRUE(LoadGraduationFile(saved, path));
  EXPECT_EQ(saved.KeyPoints, shaped);
  EXPECT_EQ(saved.Table, Curve(0).Table);

  // Saved: Escape closes without a question.
  Activate(*dlg);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg.get(), Qt::Key_Escape);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace lumetra_test
