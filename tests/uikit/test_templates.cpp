// Templates, the module registry, dialog units, object names and geometry.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPushButton>

#include "test_app.h"
#include "test_templates.h"
#include "uikit/controls.h"
#include "uikit/dialog.h"
#include "uikit/units.h"

using namespace uikit;

// A horizontal unit is 6/4 = 1.5 pixels and a vertical one 13/8 = 1.625, and results round to the
// nearest pixel. Halves go away from zero on both sides, so 1 gives 2 and -1 gives -2.
TEST(DialogUnits, HorizontalAndVerticalBaseUnits) {
  EXPECT_EQ(DuToPxX(4), 6);
  EXPECT_EQ(DuToPxY(8), 13);
  EXPECT_EQ(DuToPxX(332), 498);
  EXPECT_EQ(DuToPxY(226), 367);   // 367.25
  EXPECT_EQ(DuToPxX(1), 2);       // 1.5 rounds half away from zero
  EXPECT_EQ(DuToPxY(1), 2);       // 1.625
  EXPECT_EQ(DuToPxY(3), 5);       // 4.875
  EXPECT_EQ(DuToPxX(0), 0);
  EXPECT_EQ(DuToPxX(-1), -2);
}

TEST(DialogUnits, EdgesAreConvertedSeparatelySoNeighboursStayAdjacent) {
  // Here a starts at 10.5, rounded to 11, and ends at 8 * 1.5 = 12, so it is one pixel wide.
  // Converting the width of 1 by itself would give 2 and push the right edge to 13, over b.
  QRect a = DuRect(7, 3, 1, 1);
  QRect b = DuRect(8, 4, 1, 1);
  EXPECT_EQ(a.x() + a.width(), b.x());
  EXPECT_EQ(a.y() + a.height(), b.y());
  // The bottom edge is 90 * 1.625 = 146.25, so 146, and the height is 53. The height of 33
  // converted alone would be 53.625, rounded to 54.
  EXPECT_EQ(DuRect(36, 57, 119, 33), QRect(54, 93, 233 - 54, 146 - 93));  // 232.5 rounds up
  EXPECT_EQ(DuSize(332, 226), QSize(498, 367));
}

TEST(DialogUnits, TheDialogFontIsLiberationSansEightPoint) {
  uikit_test::App();
  QFont f = DialogFont();
  EXPECT_EQ(f.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(f.pixelSize(), 11);  // 8 pt at 96 DPI
  // QFont holds the family asked for, while QFontInfo reports the one Qt really matched. This
  // check therefore fails on a machine where the font is not installed and another is substituted.
  QFontInfo info(f);
  EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
  // Its average character width is the horizontal base unit (6 px).
  QFontMetricsF fm(f);
  double avg = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  EXPECT_NEAR(avg, 6.0, 0.1);
}

TEST(Modules, RegistryKeepsOneModulePerNameAndReplacesResources) {
  Module& a = GetModule("registry-test");
  Module& b = GetModule("registry-test");
  EXPECT_EQ(&a, &b);
  // Id 7 is added before id 5 and then again, so the checks below cover two rules at once: a
  // repeated id replaces the earlier template, and Dialogs() lists by id instead of by time of
  // adding.
  a.AddDialog(DialogTemplate{7, "First", 10, 10});
  a.AddDialog(DialogTemplate{5, "Five", 10, 10}, TemplateKind::Page);
  a.AddDialog(DialogTemplate{7, "Second", 10, 10});
  ASSERT_NE(a.Dialog(7), nullptr);
  EXPECT_EQ(a.Dialog(7)->caption, "Second");
  EXPECT_EQ(a.Dialog(5)->kind, TemplateKind::Page);
  EXPECT_EQ(a.Dialog(6), nullptr);
  auto all = a.Dialogs();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->id, 5);
  EXPECT_EQ(all[1]->id, 7);
  a.AddString(1, "one");
  EXPECT_EQ(a.String(1), "one");
  // An unknown string id gives an empty string, unlike TemplateOf, which throws for an unknown
  // dialog id.
  EXPECT_EQ(a.String(2), "");
  bool found = false;
  for (Module* m : Modules()) found |= m == &a;
  EXPECT_TRUE(found);
}

TEST(Modules, TemplateOfUsesTheCurrentModuleAndThrowsWhenAbsent) {
  // TemplateOf and LoadString take no module argument, so the module they are to search has to be
  // made current first. TestModule() does that as its last step.
  uikit_test::TestModule();
  EXPECT_EQ(TemplateOf(uikit_test::kExchange).caption, "Exchange");
  EXPECT_THROW(TemplateOf(4711), std::runtime_error);
  EXPECT_EQ(LoadString(103), "A string of the test module.");
}

TEST(Modules, BitmapsAreMadeOnFirstUseOnce) {
  Module& m = GetModule("bitmap-test");
  int made = 0;
  // AddBitmap is also called with a finished QImage elsewhere in these tests. The explicit
  // std::function picks the deferred form, and the counter shows that adding runs nothing, the
  // first Bitmap call runs it once and the second reuses the result.
  m.AddBitmap(1, std::function<QImage()>([&made] {
    ++made;
    QImage i(3, 2, QImage::Format_RGB32);
    i.fill(Qt::red);
    return i;
  }));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(m.Bitmap(1).size(), QSize(3, 2));
  EXPECT_EQ(m.Bitmap(1).size(), QSize(3, 2));
  EXPECT_EQ(made, 1);
  // A missing bitmap is a null image and not an error at this level. MakePicture depends on this
  // distinction and asks HasBitmap first.
  EXPECT_TRUE(m.Bitmap(2).isNull());
}

TEST(Builders, SetKindsAndStyles) {
  ControlTemplate c = CheckBox(1010, "x", 1, 2, 3, 4);
  EXPECT_EQ(c.kind, Kind::CheckBox);
  EXPECT_TRUE(c.styles & kAuto);
  EXPECT_EQ(DefPushButton(1, "OK", 0, 0, 50, 14).styles & kDefault, kDefault);
  ControlTemplate d = DropDown(1029, 0, 0, 10, 10, kSorted, {"a", "b"});
  EXPECT_EQ(d.items.size(), 2u);
  EXPECT_EQ(Picture(kNoId, 131, 0, 0, 1, 1).image, 131);
  // Compared as a whole, not masked: the builder must set this style and no other one.
  EXPECT_EQ(UpDownArrows(1031, 0, 0, 1, 1).styles, kArrowKeys);
  DialogTemplate t{1, "t", 1, 1};
  t.controls = {c, d};
  ASSERT_NE(t.Find(1029), nullptr);
  EXPECT_EQ(t.Find(1029)->kind, Kind::DropDown);
  EXPECT_EQ(t.Find(1), nullptr);
}

TEST(Dialogs, ObjectNamesAreTheIds) {
  uikit_test::App();
  uikit_test::TestModule();
  Dialog dlg(uikit_test::kAllControls);
  EXPECT_EQ(dlg.objectName(), QStringLiteral("900"));
  dlg.Create();
  // Controls with kNoId share the name "-1", so for them findChild can only prove that one such
  // widget exists. The size comparison further down is what shows that no template entry was
  // dropped.
  for (const ControlTemplate& c : dlg.Template().controls) {
    QWidget* w = dlg.findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(w, nullptr) << c.id;
  }
  EXPECT_EQ(dlg.Control(1001)->objectName(), QStringLiteral("1001"));
  EXPECT_EQ(dlg.Control(kIdOk)->objectName(), QStringLiteral("1"));
  EXPECT_EQ(dlg.Control(kNoId)->objectName(), QStringLiteral("-1"));
  EXPECT_EQ(dlg.Controls().size(), dlg.Template().controls.size());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("All controls"));
}

TEST(Dialogs, GeometryFollowsTheDialogUnits) {
  uikit_test::App();
  uikit_test::TestModule();
  Dialog dlg(uikit_test::kLabelledForm);  // 332 x 226
  dlg.Create();
  EXPECT_EQ(dlg.size(), QSize(498, 367));
  EXPECT_EQ(dlg.Control(1001)->geometry(), DuRect(68, 15, 88, 12));
  EXPECT_EQ(dlg.Control(1021)->geometry(), DuRect(176, 31, 141, 10));
  EXPECT_EQ(dlg.Control(1005)->geometry(), DuRect(99, 80, 11, 12));
  // A drop-down list is one line high; the template's height is that of the open list.
  QRect combo = dlg.Control(1007)->geometry();
  // The top edge is 134 * 1.625 = 217.75, so 218. The closed box must be at least 20 pixels high
  // (12 units) and less than 26 (16 units), which keeps it clear of the next list at 243.75, so
  // 244.
  EXPECT_EQ(combo.topLeft(), DuRect(68, 134, 88, 51).topLeft());
  EXPECT_EQ(combo.width(), DuRect(68, 134, 88, 51).width());
  EXPECT_LT(combo.height(), DuToPxY(16));  // does not reach the next list at y 150
  EXPECT_GE(combo.height(), DuToPxY(12));
  EXPECT_LE(combo.bottom(), dlg.Control(1008)->geometry().top());
}

TEST(Dialogs, PictureShowsItsBitmapAtNaturalSize) {
  uikit_test::App();
  uikit_test::TestModule();
  Dialog dlg(uikit_test::kAllControls);
  dlg.Create();
  PictureBox* p = nullptr;
  // The picture has kNoId, as do the group boxes and a static text, so Control(kNoId) cannot
  // single it out and the search goes by type.
  for (QWidget* w : dlg.Controls())
    if (auto* pb = qobject_cast<PictureBox*>(w)) p = pb;
  ASSERT_NE(p, nullptr);
  // The template's rectangle comes to 116 x 29 pixels, one wider than the bitmap, so this fails if
  // PlaceControl sets the template's size instead of just moving the widget.
  EXPECT_EQ(p->size(), QSize(115, 29));
  EXPECT_EQ(p->pos(), DuRect(60, 144, 77, 18).topLeft());
}

TEST(Dialogs, ABrokenTemplateFailsTheBuildAndSaysWhy) {
  uikit_test::App();
  Module& broken = GetModule("uikit-test-broken");
  // A null image that is registered is found by id but has no pixels, which leads to the "is
  // empty" message rather than "not found".
  broken.AddBitmap(7, QImage());
  struct Case {
    ControlTemplate control;
    const char* message;
  };
  const Case cases[] = {
      {Picture(kNoId, 9999, 1, 1, 10, 10), "dialog 77: bitmap 9999 not found in module 'uikit-test-broken'"},
      {Picture(kNoId, 7, 1, 1, 10, 10), "dialog 77: bitmap 7 is empty"},
      {Edit(5, 1, 1, -10, 12), "dialog 77: control 5 has a negative size"},
  };
  for (const Case& c : cases) {
    DialogTemplate t{77, "Broken", 100, 50};
    // Ties the picture lookup to this module whatever module is current, and its name is part of
    // the first message.
    t.module = &broken;
    // A valid control comes first, so the build stops with one widget already made and the dialog
    // must cope with being destroyed half built.
    t.controls = {Static(kNoId, "Before:", 1, 20, 30, 8), c.control};
    Dialog dlg(t);
    try {
      dlg.Create();
      // Non-fatal, so the remaining cases still run when one of them raises no error.
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(Dialogs, TabOrderIsTemplateOrder) {
  uikit_test::App();
  uikit_test::TestModule();
  Dialog dlg(uikit_test::kExchange);
  dlg.Create();
  std::vector<QString> order;
  // The focus chain holds widgets whether or not they accept focus, so the test walks a stretch of
  // plain edits that follow one another in the template. A widget slipped in between would show up
  // in the list.
  QWidget* w = dlg.Control(1001);
  for (int i = 0; i < 5; ++i) {
    order.push_back(w->objectName());
    w = w->nextInFocusChain();
  }
  EXPECT_EQ(order, (std::vector<QString>{"1001", "1002", "1003", "1004", "1005"}));
  EXPECT_EQ(dlg.Control(1010)->nextInFocusChain()->objectName(), QStringLiteral("1011"));
}

TEST(AccessibleNames, FieldsAreNamedByTheirLabels) {
  DialogTemplate t(990, "Names", 200, 120);
  // AccessibleNameOf works on the template alone, so no application or widget is needed. Positions
  // decide: the edit at index 2 spans y 20 to 32 and "Size:" spans 22 to 30 to its left, so that
  // label wins although it comes later in the list.
  t.controls = {
      Static(kNoId, "&Name:", 5, 5, 40, 8),           // 0: label right before its edit
      Edit(1001, 50, 4, 60, 12),                       // 1
      Edit(1002, 50, 20, 60, 12),                      // 2: label after it, on its row
      UpDownArrows(1003, 111, 20, 10, 12),             // 3: takes the field's name
      Static(kNoId, "Size:", 5, 22, 40, 8),            // 4
      Static(kNoId, "Above:", 130, 40, 40, 8),         // 5
      DropDown(1004, 130, 50, 60, 40),                 // 6: label just above
      GroupBox(kNoId, "Item &List", 2, 70, 190, 45),   // 7
      ReportListView(1005, 8, 80, 100, 30),            // 8: the group's title
      PushButton(1006, "R&&D", 120, 90, 40, 14),       // 9: its own text
      Edit(1007, 120, 75, 40, 12),                     // 10: nothing but the group
      CheckBox(1008, "&Color", 5, 40, 40, 10),         // 11
  };
  // Mnemonic ampersands are dropped and doubled ones become one. Entries 8 and 10 lie inside the
  // group box, which spans x 2 to 192 and y 70 to 115, and have no label of their own, so they
  // fall back to its title.
  const std::pair<size_t, std::string> expected[] = {
      {0, "Name:"}, {1, "Name:"}, {2, "Size:"}, {3, "Size:"}, {6, "Above:"},
      {8, "Item List"}, {9, "R&D"}, {10, "Item List"}, {11, "Color"},
  };
  for (const auto& [index, name] : expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(AccessibleNameOf(t, index), name);
  }
  EXPECT_EQ(AccessibleNameOf(t, 99), "");
}

TEST(AccessibleNames, BuiltControlsCarryThemAndStaticsReadAsText) {
  uikit_test::App();
  DialogTemplate t(991, "Names", 120, 40);
  t.controls = {Static(kNoId, "&Port:", 5, 5, 30, 8), Edit(1001, 40, 4, 40, 12)};
  Dialog d(t);
  d.Create();
  EXPECT_EQ(d.Control(1001)->accessibleName(), "Port:");
  QAccessibleInterface* label = QAccessible::queryAccessibleInterface(d.Controls()[0]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->role(), QAccessible::StaticText);
  EXPECT_EQ(label->text(QAccessible::Name), "Port:");
  // The label is the one control with kNoId here, so the id is enough to reach it.
  // NameForScreenReaders sets no fixed name on a static text, which lets the name follow this
  // change.
  d.SetControlText(kNoId, QStringLiteral("Changed"));
  EXPECT_EQ(label->text(QAccessible::Name), "Changed") << "the text as it is now";
}

TEST(AccessibleNames, EveryFieldOfABuiltFormIsNamedByItsLabel) {
  uikit_test::App();
  uikit_test::TestModule();
  Dialog d(uikit_test::kLabelledForm);
  d.Create();
  const std::pair<int, const char*> expected[] = {
      {1001, "Name:"},    {1002, "Description:"}, {1003, "Comment:"}, {1004, "Copies:"},
      {1005, "Copies:"},  {1006, "Port:"},        {1007, "Quality:"}, {1008, "Medium:"},
      {1009, "Tray:"},    {1010, "Label:"},       {1011, "Remarks:"}, {1012, "Left:"},
      {1013, "Left:"},    {1014, "Top:"},         {1015, "Top:"},
  };
  // The form has 9 edits, 3 drop-down lists and 3 up-downs, 15 in total. Adding a field to
  // LabelledForm without a row in the table above makes the count differ. Check boxes and radio
  // buttons are left out because they carry their own text.
  size_t fields = 0;
  for (const ControlTemplate& c : d.Template().controls)
    if (c.kind == Kind::Edit || c.kind == Kind::DropDown || c.kind == Kind::UpDown) ++fields;
  EXPECT_EQ(fields, std::size(expected)) << "the table names every field of the form";
  for (const auto& [id, name] : expected) {
    SCOPED_TRACE(id);
    ASSERT_NE(d.Control(id), nullptr);
    EXPECT_EQ(d.Control(id)->accessibleName().toStdString(), name);
    // Asks through the accessibility interface as well, because a widget's own interface could
    // report something other than the accessibleName property.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(d.Control(id));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name).toStdString(), name);
  }
}
