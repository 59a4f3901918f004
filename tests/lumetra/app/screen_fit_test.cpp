// Lumetra's main dialog on a 1600 x 1200 screen at the scale factor of QT_SCALE_FACTOR (1, 1.5 or
// 2), offscreen: the window with its frame lies on the screen; where the dialog is larger than the
// screen its content scrolls, every control can be reached with Tab and is in view when it has the
// focus, and the editor still takes a drag. Writes lumetra-main-x<scale>.png (the window) and
// lumetra-main-content-x<scale>.png (all of its content) into its build folder for looking at.
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "lumetra/app/lumetra_dlg.h"
#include "tests/lumetra/app/lumetra_app.h"

namespace lumetra_test {
namespace {

double ScaleFactor() { return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1; }

class ScreenFit : public ::testing::Test, private WithApp {
 protected:
  void SetUp() override {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_NEAR(screen.width() * ScaleFactor(), 1600, 1) << "run with the 1600 x 1200 screen of data/";
    ASSERT_NEAR(screen.height() * ScaleFactor(), 1200, 1);
    dlg = std::make_unique<CLumetraDlg>();
    dlg->Create();
    dlg->activateWindow();
    QApplication::setActiveWindow(dlg.get());
    QApplication::processEvents();
  }
  std::unique_ptr<CLumetraDlg> dlg;
};

TEST_F(ScreenFit, TheWindowLiesOnTheScreenAndItsContentScrollsWhereItIsLarger) {
  const QRect available = dlg->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(dlg->frameGeometry()))
      << "frame " << dlg->frameGeometry().width() << "x" << dlg->frameGeometry().height() << " at "
      << dlg->frameGeometry().x() << "," << dlg->frameGeometry().y() << "; screen " << available.width() << "x"
      << available.height();
  ASSERT_NE(dlg->Scroll, nullptr);
  const QSize content = dlg->Scroll->widget()->size();
  const bool larger = content.width() > available.width() || content.height() > available.height();
  EXPECT_EQ(larger, ScaleFactor() > 1) << "the dialog is " << content.width() << "x" << content.height();
  if (!larger) {
    EXPECT_EQ(dlg->size(), content) << "as large as its content";
    EXPECT_FALSE(dlg->Scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(dlg->Scroll->verticalScrollBar()->isVisible());
  }

  // Every control that takes the focus is reached with Tab and is in view while it has it.
  const QRect viewport = dlg->Scroll->viewport()->rect();
  std::set<QWidget*> reached;
  for (int i = 0; i < 30; ++i) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    if (!reached.insert(focused).second) break;
    const QRect shown(focused->mapTo(dlg->Scroll->viewport(), QPoint(0, 0)), focused->size());
    // The editor is larger than the view at scale 2: its top-left corner at least is in view.
    if (focused == dlg->CurveCtrl.get() && !viewport.contains(shown)) {
      EXPECT_TRUE(viewport.contains(shown.topLeft())) << "the editor";
    } else {
      EXPECT_TRUE(viewport.contains(shown)) << focused->objectName().toStdString() << " out of view";
    }
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  EXPECT_EQ(reached.size(), 10u) << "the editor, the radio group, the two fields and six buttons";

  // Scrolled to the bottom right (after Exit and Reset had the focus), the editor still takes a drag
  // through the window where it is now.
  CCurveCtrl& editor = *dlg->CurveCtrl;
  editor.setFocus(Qt::MouseFocusReason);
  QWindow* window = dlg->windowHandle();
  const QPoint firstKeyPoint = editor.mapTo(dlg.get(), QPoint(CCurveCtrl::kBorder, CCurveCtrl::kBorder + 510));
  ASSERT_TRUE(dlg->rect().contains(firstKeyPoint));
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, firstKeyPoint);
  QTest::mouseMove(window, firstKeyPoint - QPoint(0, 100));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, firstKeyPoint - QPoint(0, 100));
  EXPECT_EQ(editor.Curves[0]->KeyPoints.front(), (CurvePoint{0, 205}));

  // The window as it is on the screen, and its whole content.
  EXPECT_TRUE(dlg->grab().save(QStringLiteral("lumetra-main-x%1.png").arg(ScaleFactor())));
  EXPECT_TRUE(dlg->Scroll->widget()->grab().save(QStringLiteral("lumetra-main-content-x%1.png").arg(ScaleFactor())));
}

}  // namespace
}  // namespace lumetra_test
