// Kelvaro's and Lumetra's windows built in one process, in both orders: each window takes its
// pictures from its own program's resources, whichever program registered last. Both programs
// have a bitmap 131 (Kelvaro's logo, Lumetra's colour pattern).
#include <QApplication>

#include <gtest/gtest.h>

#include "kelvaro/res/resources.h"
#include "kelvaro/ui/kelvaro.h"
#include "lumetra/app/lumetra_dlg.h"
#include "lumetra/res/resources.h"
#include "lumetra/res/templates.h"
#include "tests/support/app.h"
#include "uikit/controls.h"

namespace {

// The image of the first picture control of a window that shows one.
QImage FirstPicture(uikit::Dialog& window) {
  for (QWidget* w : window.Controls())
    if (auto* p = qobject_cast<uikit::PictureBox*>(w))
      if (!p->Image().isNull()) return p->Image();
  return QImage();
}

void KelvaroShowsItsOwnLogo() {
  CKelvaro sheet("Kelvaro 1.3");
  uikit::SetCurrentModule(lumetra::Resources());  // the other program registered last
  ASSERT_NO_THROW(sheet.Create());
  const QImage logo = FirstPicture(*sheet.Page(kPageStart));
  EXPECT_EQ(logo, uikit::GetModule("kelvaro").Bitmap(kelvaro::IDB_LOGO));
  EXPECT_NE(logo.size(), lumetra::Resources().Bitmap(lumetra::IDB_COLOR_PATTERN).size());
}

void LumetraShowsItsOwnIcon() {
  CAboutDlg about;
  uikit::SetCurrentModule(uikit::GetModule("kelvaro"));
  ASSERT_NO_THROW(about.Create());
  EXPECT_EQ(FirstPicture(about), lumetra::Resources().Bitmap(lumetra::IDR_MAINFRAME));
  CLumetraDlg main;
  uikit::SetCurrentModule(uikit::GetModule("kelvaro"));
  ASSERT_NO_THROW(main.Create());
  EXPECT_EQ(main.windowTitle(), "Lumetra 1.0");
}

TEST(TwoPrograms, KelvaroThenLumetraThenKelvaro) {
  kvtest::App("Kelvaro");
  kelvaro::RegisterResources();
  KelvaroShowsItsOwnLogo();
  LumetraShowsItsOwnIcon();
  KelvaroShowsItsOwnLogo();
}

TEST(TwoPrograms, LumetraThenKelvaroThenLumetra) {
  kvtest::App("Kelvaro");
  lumetra::RegisterResources();
  LumetraShowsItsOwnIcon();
  KelvaroShowsItsOwnLogo();
  LumetraShowsItsOwnIcon();
}

}  // namespace
