// What a screen reader gets from Lumetra's dialogs: every field and list named.
#include <QAccessible>

#include "lumetra/app/curve_files_dlg.h"
#include "lumetra/app/options_dlg.h"
#include "lumetra_fixture.h"

namespace lumetra_test {
namespace {

struct Named {
  int id;
  const char* name;
};

void ExpectNames(QWidget& d, const std::vector<Named>& fields) {
  for (const Named& f : fields) EXPECT_EQ(uikit::AccessibleName(d, f.id), f.name) << f.id;
}

TEST_F(LumetraDlgTest, MainDialogControlsAreNamed) {
  ExpectNames(*dlg, {{1000, " Grayscale"}, {1001, " Color"}, {1003, " Process colors separately"},
                     {1005, "Load"}, {1007, "Reset"}, {1, "Exit"}});
  // Qt on Linux reports a drop-down list's current item as its name and gives the widget's
  // own name to the screen reader separately.
  EXPECT_EQ(dlg->Control(1002)->accessibleName(), QStringLiteral("Color"));
  EXPECT_EQ(uikit::AccessibleName(&Editor()), "Gray");
  SeparateChannel(2);
  EXPECT_EQ(uikit::AccessibleName(&Editor()), "Blue (RGB)");
}

// The colour model buttons lie in a grouping named "Color Model" (its group box's title) that holds
// them alone: a screen reader says the group's name with them and counts "1 of 2" among them.
TEST_F(LumetraDlgTest, TheColorModelButtonsAreAGroupOfTheirOwn) {
  EXPECT_EQ(dlg->RadioGroupName(1000), "Color Model");
  QAccessibleInterface* grayscale = QAccessible::queryAccessibleInterface(dlg->Control(1000));
  QAccessibleInterface* group = grayscale->parent();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Color Model"));
  ASSERT_EQ(group->childCount(), 2);
  EXPECT_EQ(group->child(0)->object(), dlg->Control(1000));
  EXPECT_EQ(group->child(1)->object(), dlg->Control(1001));
}

TEST_F(LumetraDlgTest, OptionsAndCurveFileFieldsAreNamedByTheirLabels) {
  modals.actions.push_back([](QDialog& d) {
    ExpectNames(d, {{1013, "Grid line distance:"}, {1014, "Grid line distance:"}, {1015, "Black & White:"},
                    {1016, "Color:"}});
    uikit::Press(d, 2);
  });
  uikit::Press(*dlg, 1010);
  for (int command : {1005, 1006}) {
    modals.actions.push_back([](QDialog& d) {
      ExpectNames(d, {{1013, "Grayscale"}, {1014, "Color"}, {1015, "Red"}, {1016, "Green"}, {1018, "Blue"}});
      uikit::Press(d, 2);
    });
    uikit::Press(*dlg, command);
  }
  EXPECT_EQ(modals.opened, (std::vector<std::string>{"132", "133", "134"}));
}

}  // namespace
}  // namespace lumetra_test
