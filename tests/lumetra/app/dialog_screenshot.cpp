// Renders Lumetra's main dialog as a user leaves it after shaping the red curve with the mouse
// over the colour pattern, and with a gray curve shaped by keys that falls at its end, offscreen,
// for looking at:
//   lumetra_dialog_screenshot <output folder>
// (QT_SCALE_FACTOR=2 gives the same at twice the scale.)
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <cstdio>

#include "lumetra/app/lumetra_dlg.h"
#include "lumetra/res/resources.h"
#include "uikit/qtprompts.h"
#include "uikit/testing.h"

namespace {

void Mouse(QWidget& w, QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons) {
  const QPointF local(client.x() + CCurveCtrl::kBorder, client.y() + CCurveCtrl::kBorder);
  QMouseEvent event(type, local, w.mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

void Click(QWidget& w, QPoint p) {
  Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void Drag(QWidget& w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 8; ++i) Mouse(w, QEvent::MouseMove, from + (to - from) * i / 8, Qt::NoButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  uikit::InitApplication(app, "Lumetra");
  lumetra::RegisterResources();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;

  CLumetraDlg dlg;
  dlg.Create();
  uikit::ClickRadio(dlg, 1001);        // " Color"
  uikit::ClickCheck(dlg, 1003, true);  // " Process colors separately": "RED"
  dlg.CurveCtrl->Curves[2]->Color = 0x0000FF;
  CCurveCtrl& editor = *dlg.CurveCtrl;
  // Two key points, then the shadows pulled down and the highlights up: more contrast in red.
  Click(editor, QPoint(128, 384));
  Click(editor, QPoint(384, 128));
  Drag(editor, QPoint(128, 384), QPoint(150, 450));
  Drag(editor, QPoint(384, 128), QPoint(360, 60));
  Drag(editor, QPoint(0, 510), QPoint(0, 470));  // the first key point only moves up

  bool ok = true;
  auto save = [&](QWidget& window, const char* name) {
    for (int pass = 0; pass < 2; ++pass) QApplication::processEvents();  // the preview follows the editor
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool saved = window.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    ok &= saved;
  };
  save(dlg, "lumetra-main-red-curve.png");

  // The gray curve from the keyboard: a key point in the middle, the last key point pulled down
  // below it (the curve falls: the note under the preview), the editor with the focus.
  CLumetraDlg gray;
  gray.Create();
  gray.activateWindow();
  QApplication::setActiveWindow(&gray);
  gray.CurveCtrl->setFocus(Qt::TabFocusReason);
  QTest::keyClick(gray.CurveCtrl.get(), Qt::Key_Insert);
  QTest::keyClick(gray.CurveCtrl.get(), Qt::Key_End);
  for (int i = 0; i < 21; ++i) QTest::keyClick(gray.CurveCtrl.get(), Qt::Key_PageDown);
  save(gray, "lumetra-main-falling-gray-curve.png");
  return ok ? 0 : 1;
}
