// The options dialog and the load and save dialogs, opened from the main dialog.
#include "lumetra/app/color_box.h"
#include "lumetra/app/curve_files_dlg.h"
#include "lumetra/app/options_dlg.h"
#include "lumetra_fixture.h"
#include "tests/support/images.h"
#include "tests/support/temp_dir.h"
#include "uikit/testing.h"
#include "uikit/window_checks.h"

namespace lumetra_test {
namespace {

// Reads the colour from the swatch itself, not from the editor. A control that is missing or of
// another class records a failure and yields 0xDEADBEEF, which has its top byte set and so cannot
// equal one of the 24-bit colours expected here.
uint32_t SwatchColor(QDialog& d, int id) {
  auto* box = qobject_cast<CColorBox*>(uikit::FindControl(d, id));
  EXPECT_NE(box, nullptr) << id;
  return box ? box->Color : 0xDEADBEEF;
}

// The cast is unchecked, so d has to be a uikit::Dialog.
QString Text(QDialog& d, int id) { return static_cast<uikit::Dialog&>(d).ControlText(id); }

TEST_F(LumetraDlgTest, OptionsShowTheCurrentValues) {
  // The action is queued before the press that opens the dialog, because it runs while the dialog
  // is open. It closes the dialog itself: button 2 cancels, button 1 accepts.
  modals.actions.push_back([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(Text(d, 1013), QStringLiteral("25"));
    EXPECT_EQ(SwatchColor(d, 1023), 0x404040u);  // dark gray grid
    EXPECT_EQ(SwatchColor(d, 1024), 0x000000u);  // black background
    for (int id = 1025; id <= 1029; ++id) EXPECT_EQ(SwatchColor(d, id), 0xFFFFFFu) << id;
    EXPECT_EQ(Text(d, 1015), QString());
    EXPECT_EQ(Text(d, 1016), QString());
    // The swatch paints its colour.
    EXPECT_EQ(uikit::FindControl(d, 1023)->grab().toImage().pixel(3, 3) & 0xFFFFFF, 0x404040u);
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1010);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"132"}));
}

// Seven buttons read "Set color": a screen reader hears which colour each sets and what it is now.
TEST_F(LumetraDlgTest, EachSetColorButtonSaysWhichColourItSetsAndItsValue) {
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(uikit::AccessibleDescription(uikit::FindControl(d, 1012)),
              "Grid line color, now red 64, green 64, blue 64");
    EXPECT_EQ(uikit::AccessibleDescription(uikit::FindControl(d, 1017)), "Background color, now red 0, green 0, blue 0");
    EXPECT_EQ(uikit::AccessibleDescription(uikit::FindControl(d, 1022)),
              "Blue curve color, now red 255, green 255, blue 255");
    // The chooser's answer has to be queued before the press that asks for it. Red is the low
    // byte: 0x332211 reads as red 0x11 = 17, green 0x22 = 34, blue 0x33 = 51, which is what the
    // description must say afterwards.
    prompts.colors = {0x332211};
    uikit::Press(d, 1020);
    EXPECT_EQ(uikit::AccessibleDescription(uikit::FindControl(d, 1020)),
              "Red curve color, now red 17, green 34, blue 51");
    EXPECT_TRUE(uikit::AccessibilityProblems(d).empty());
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1010);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"132"}));
}

TEST_F(LumetraDlgTest, GridArrowsStayWithin0And128) {
  struct Case {
    QString start;
    int delta;
    QString expected;
  };
  // The delta runs against the number: -1 raises the distance and +1 lowers it, so 127 with -1
  // gives 128 and 1 with +1 gives 0. At a limit the arrow that would leave the range changes
  // nothing.
  const std::vector<Case> cases = {
      {"128", -1, "128"}, {"127", -1, "128"}, {"128", +1, "127"},
      {"0", +1, "0"},     {"1", +1, "0"},     {"0", -1, "1"},
      {"200", -1, "200"}, {"200", +1, "199"},  // typed beyond the range: only the lower arrow moves it
  };
  modals.actions.push_back([&](QDialog& d) {
    for (const Case& c : cases) {
      // Typing the start value first makes each case independent of the one before. Only the last
      // case has a lasting effect, as its result is still in the field when the dialog is
      // accepted.
      uikit::TypeText(d, 1013, c.start);
      uikit::ClickUpDown(d, 1014, c.delta);
      EXPECT_EQ(Text(d, 1013), c.expected) << c.start.toStdString() << " " << c.delta;
    }
    uikit::Press(d, 1);
  });
  uikit::Press(*dlg, 1010);
  EXPECT_TRUE(prompts.messages.empty());
  // 200 lowered once is 199, and OK stores it unchanged and without a message: the range of 0 to
  // 128 binds the arrows, not typed values.
  EXPECT_EQ(Editor().GridDistance, 199);
}

TEST_F(LumetraDlgTest, BadGridTextKeepsTheOptionsOpen) {
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, 1015, "/typed/pattern.bmp");
    // The pattern path is typed before the bad number, so the test can show that a refused OK
    // neither applies the path nor loses it.
    uikit::TypeText(d, 1013, "wide");
    uikit::Press(d, 1);
    // Visibility is what shows the dialog still open, since a result of 0 is also what a cancelled
    // QDialog reports.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Please enter an integer.\nField: Grid line distance");
    EXPECT_EQ(prompts.messages[0].icon, uikit::Icon::Exclamation);
    EXPECT_EQ(d.focusWidget(), uikit::FindControl(d, 1013));
    // An arrow steps from the last valid distance and replaces the bad text; the typed path stays.
    uikit::ClickUpDown(d, 1014, -1);
    // The count goes from one to two because the arrow click meets the same unreadable text and
    // complains again. It then steps from 25, and as -1 raises the distance the field shows 26.
    EXPECT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(Text(d, 1013), QStringLiteral("26"));
    EXPECT_EQ(Text(d, 1015), QStringLiteral("/typed/pattern.bmp"));
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1010);
  // Neither the stepped 26 nor the typed path reaches the editor, because the dialog was left with
  // Cancel.
  EXPECT_EQ(Editor().GridDistance, 25);
  EXPECT_TRUE(Editor().GrayPatternPath.empty());
}

TEST_F(LumetraDlgTest, OptionsCancelDiscardsAndOkApplies) {
  // Builds the same series of edits for either closing button. The button is captured by value
  // because it is a parameter of the outer lambda and is gone by the time the queued action runs;
  // the fixture and its prompts outlive the action and are used by reference.
  auto change = [&](int button) {
    return [&, button](QDialog& d) {
      uikit::TypeText(d, 1013, "40");
      prompts.colors = {0x00FF00, 0x112233, 0x0000FF};  // grid, background, red curve
      uikit::Press(d, 1012);
      uikit::Press(d, 1017);
      uikit::Press(d, 1020);
      EXPECT_EQ(SwatchColor(d, 1023), 0x00FF00u);
      EXPECT_EQ(SwatchColor(d, 1027), 0x0000FFu);
      // A cancelled colour chooser leaves the swatch and the field.
      prompts.colors = {-1};
      // Button 1022, swatch 1029 and Curves[4] belong to the blue curve, just as 1020, 1027 and
      // Curves[2] belong to the red one.
      uikit::Press(d, 1022);
      EXPECT_EQ(SwatchColor(d, 1029), 0xFFFFFFu);
      uikit::TypeText(d, 1016, "/no/such/colour.bmp");
      uikit::Press(d, button);
    };
  };
  // Cancel goes first, while the editor still holds its defaults to compare with. The same edits
  // accepted afterwards then prove that the closing button alone makes the difference.
  modals.actions.push_back(change(2));
  uikit::Press(*dlg, 1010);
  EXPECT_EQ(Editor().GridDistance, 25);
  EXPECT_EQ(Editor().GridColor, 0x404040u);
  EXPECT_EQ(Editor().BackgroundColor, 0x000000u);
  for (const auto& c : Editor().Curves) EXPECT_EQ(c->Color, 0xFFFFFFu);
  EXPECT_TRUE(Editor().ColorPatternPath.empty());
  // Three chosen colours and one cancelled chooser make four requests, so a cancelled one is
  // counted too.
  EXPECT_EQ(prompts.colorRequests, 4);

  modals.actions.push_back(change(1));
  uikit::Press(*dlg, 1010);
  EXPECT_EQ(Editor().GridDistance, 40);
  EXPECT_EQ(Editor().GridColor, 0x00FF00u);
  EXPECT_EQ(Editor().BackgroundColor, 0x112233u);
  EXPECT_EQ(Editor().Curves[2]->Color, 0x0000FFu);
  EXPECT_EQ(Editor().Curves[4]->Color, 0xFFFFFFu);
  EXPECT_EQ(Editor().ColorPatternPath, "/no/such/colour.bmp");
  // The image has to be rendered again before its pixels are read. Stored colours have red in the
  // low byte while QImage has blue there, so background 0x112233 is read back as 0x332211; pure
  // green is the same in both. The grid row is integer arithmetic, 511 * 1 / 12 = 42.
  Editor().RenderOffscreen();
  EXPECT_EQ(Editor().OffscreenImage().pixel(5, 5) & 0xFFFFFF, 0x332211u);  // the new background
  EXPECT_EQ(Editor().OffscreenImage().pixel(5, 511 * 1 / 12) & 0xFFFFFF, 0x00FF00u);  // a grid row
}

TEST_F(LumetraDlgTest, UnreadablePatternLeavesThePreviewEmpty) {
  kvtest::TempDir dir("lumetra-pattern-");
  // The text begins with the two signature bytes of a bitmap, so a check of those alone would not
  // refuse it.
  WriteFile(dir / "broken.bmp", "BM this is no bitmap");
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, 1015, QString::fromStdString(dir / "broken.bmp"));
    uikit::Press(d, 1);
  });
  uikit::Press(*dlg, 1010);
  EXPECT_EQ(Editor().GrayPatternPath, dir / "broken.bmp");
  EXPECT_EQ(dlg->Preview->Pattern.Info, nullptr);
  // The editor is painted before ApplyCurve in both halves of the test, which leaves the pattern
  // as the only difference between the false here and the true at the end.
  PaintEditor();
  EXPECT_FALSE(dlg->Preview->ApplyCurve());  // nothing to show
  const QImage empty = dlg->Preview->grab().toImage();
  // Counting the pixels that match the corner pixel and expecting 512 * 512 means that the whole
  // preview is one flat colour.
  EXPECT_EQ(kvtest::CountColor(empty, empty.pixel(0, 0) & 0xFFFFFF), 512 * 512);
  // The built-in pattern comes back with an empty path.
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, 1015, "");
    uikit::Press(d, 1);
  });
  uikit::Press(*dlg, 1010);
  EXPECT_NE(dlg->Preview->Pattern.Info, nullptr);
  PaintEditor();
  EXPECT_TRUE(dlg->Preview->ApplyCurve());
}

TEST_F(LumetraDlgTest, CancelledChooserEmptiesARowButKeepsAnOptionsPath) {
  modals.actions.push_back([&](QDialog& d) {
    // The row has to be ticked first, as its path field and its chooser button are disabled until
    // then.
    uikit::ClickCheck(d, 1006, true);
    uikit::TypeText(d, 1016, "/typed/green.txt");
    prompts.files = {""};
    uikit::Press(d, 1017);
    EXPECT_EQ(Text(d, 1016), QString());
    prompts.files = {"/chosen/green.txt"};
    uikit::Press(d, 1017);
    EXPECT_EQ(Text(d, 1016), QStringLiteral("/chosen/green.txt"));
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1005);
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Save gradation curves to file"));
    uikit::ClickCheck(d, 1003, true);
    uikit::TypeText(d, 1013, "/typed/gray.txt");
    prompts.files = {""};
    uikit::Press(d, 1010);
    EXPECT_EQ(Text(d, 1013), QString());
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1006);
  // The options dialog treats a cancelled chooser the other way round: the typed pattern path
  // stays, where a row of the load or save dialog is emptied.
  modals.actions.push_back([&](QDialog& d) {
    uikit::TypeText(d, 1016, "/typed/colour.bmp");
    prompts.files = {""};
    uikit::Press(d, 1011);
    EXPECT_EQ(Text(d, 1016), QStringLiteral("/typed/colour.bmp"));
    prompts.files = {"/chosen/colour.bmp"};
    uikit::Press(d, 1011);
    EXPECT_EQ(Text(d, 1016), QStringLiteral("/chosen/colour.bmp"));
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1010);

  // What the choosers were asked for: open, open, save as with the overwrite question, then
  // the two bitmap choosers.
  ASSERT_EQ(prompts.fileRequests.size(), 5u);
  for (int i : {0, 1}) {
    EXPECT_TRUE(prompts.fileRequests[i].open);
    EXPECT_EQ(prompts.fileRequests[i].filter, "All files (*.*)|*.*||");
  }
  EXPECT_FALSE(prompts.fileRequests[2].open);
  EXPECT_TRUE(prompts.fileRequests[2].overwritePrompt);
  EXPECT_EQ(prompts.fileRequests[2].filter, "All files (*.*)|*.*||");
  for (int i : {3, 4}) {
    EXPECT_TRUE(prompts.fileRequests[i].open);
    EXPECT_EQ(prompts.fileRequests[i].filter, "Bitmap Files (*.bmp)|*.bmp||");
  }
  // No chooser suggests a name or an extension, not even the one for saving.
  for (const auto& r : prompts.fileRequests) {
    EXPECT_TRUE(r.defaultExtension.empty());
    EXPECT_TRUE(r.initialName.empty());
  }
}

TEST_F(LumetraDlgTest, RowsFollowTheirTicksAndASecondOpeningStartsClear) {
  modals.actions.push_back([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Load gradation curves from file"));
    for (int id : {1013, 1014, 1015, 1016, 1018, 1010, 1011, 1012, 1017, 1019})
      EXPECT_FALSE(uikit::FindControl(d, id)->isEnabled()) << id;
    // Tick 1007 governs field 1018 and button 1019 only. Field 1016 belongs to tick 1006, so it
    // must stay disabled although its number lies closer.
    uikit::ClickCheck(d, 1007, true);
    EXPECT_TRUE(uikit::FindControl(d, 1018)->isEnabled());
    EXPECT_TRUE(uikit::FindControl(d, 1019)->isEnabled());
    EXPECT_FALSE(uikit::FindControl(d, 1016)->isEnabled());
    uikit::TypeText(d, 1018, "/typed/blue.txt");
    // Removing the tick disables the row but keeps its text. That leaves an unticked row with a
    // path in it when OK is pressed, and the single message shows that this row is not loaded.
    uikit::ClickCheck(d, 1007, false);
    EXPECT_FALSE(uikit::FindControl(d, 1018)->isEnabled());
    EXPECT_FALSE(uikit::FindControl(d, 1019)->isEnabled());
    EXPECT_EQ(Text(d, 1018), QStringLiteral("/typed/blue.txt"));
    uikit::ClickCheck(d, 1003, true);
    uikit::TypeText(d, 1013, "/typed/gray.txt");
    uikit::Press(d, 1);
  });
  uikit::Press(*dlg, 1005);
  ASSERT_EQ(prompts.messages.size(), 1u);  // the gray file does not exist
  modals.actions.push_back([&](QDialog& d) {
    for (int id = 1003; id <= 1007; ++id) EXPECT_EQ(static_cast<uikit::Dialog&>(d).IsChecked(id), 0) << id;
    for (int id : {1013, 1014, 1015, 1016, 1018}) {
      EXPECT_EQ(Text(d, id), QString()) << id;
      EXPECT_FALSE(uikit::FindControl(d, id)->isEnabled()) << id;
    }
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1005);
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"133", "133"}));
}

}  // namespace
}  // namespace lumetra_test
