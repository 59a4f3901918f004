// Renders the curve editor with a shaped curve over its grid, the preview with both
// built-in patterns (through the identity and through a shaped curve), and the gradient
// bars to PNG files, offscreen, for looking at:
//   lumetra_screenshots <output folder>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

#include "lumetra/app/color_box.h"
#include "lumetra/app/sample_box.h"
#include "lumetra/app/side_bar.h"
#include "lumetra/curve/curve_ctrl.h"
#include "lumetra/res/resources.h"

namespace {

bool Save(const QWidget& widget, const QDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  const bool ok = const_cast<QWidget&>(widget).grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// An S-shaped curve: more contrast in the middle tones.
void Shape(CCurve& curve) {
  curve.AddKeyPoint({64, 255 - 40});
  curve.AddKeyPoint({128, 255 - 128});
  curve.AddKeyPoint({192, 255 - 215});
  curve.Recompute();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  if (!dir.exists() && !QDir().mkpath(dir.path())) return 1;
  bool ok = true;

  // The editor as the main dialog sets it up, with a shaped gray curve and a red curve
  // with a wider pen.
  QWidget parent;
  parent.resize(600, 560);
  auto* ctrl = new CCurveCtrl();
  ctrl->Create(QRect(38, 11, 513, 513), &parent);
  ctrl->ActiveCurve = 0;
  Shape(*ctrl->Curves[0]);
  ok &= Save(*ctrl, dir, "editor_gray_s_curve.png");
  ctrl->ActiveCurve = 2;
  ctrl->Curves[2]->Color = 0x0000FF;  // red, 0x00BBGGRR
  ctrl->Curves[2]->PenWidth = 2;
  ctrl->Curves[2]->AddKeyPoint({90, 255 - 150});
  ctrl->Curves[2]->Recompute();
  ctrl->GridDistance = 50;
  ok &= Save(*ctrl, dir, "editor_red_grid50.png");
  ctrl->GridDistance = 0;
  ok &= Save(*ctrl, dir, "editor_red_no_grid.png");

  // The preview with both built-in patterns, through the identity and the S curve.
  CCurve identity;
  CCurve s;
  Shape(s);
  CSampleBox preview;
  preview.Resources = &lumetra::Resources();
  preview.LoadPatternResource(129);
  preview.SetCurveTable(0, identity.Table);
  ok &= Save(preview, dir, "preview_gray_identity.png");
  preview.SetCurveTable(0, s.Table);
  ok &= Save(preview, dir, "preview_gray_s_curve.png");
  preview.LoadPatternResource(131);
  preview.SetCurveTable(1, identity.Table);
  ok &= Save(preview, dir, "preview_color_identity.png");
  preview.SetCurveTable(1, s.Table);
  ok &= Save(preview, dir, "preview_color_s_curve.png");
  std::vector<CurvePoint> zero;
  for (int i = 0; i < 256; ++i) zero.push_back({i, 255});
  preview.LoadPatternResource(131);
  preview.SetCurveTable(2, zero);
  ok &= Save(preview, dir, "preview_color_red_to_zero.png");

  // The bars of every curve slot, vertical (15 x 513, as in the main dialog) and
  // horizontal (512 x 20), side by side in one picture.
  QWidget bars;
  bars.resize(210 + 512 + 10, 5 + 513 + 5);
  bars.setAutoFillBackground(true);
  for (int slot = 0; slot < 5; ++slot) {
    auto* v = new CSideBar(&bars);
    v->Vertical = true;
    v->CurveIndex = slot;
    v->setGeometry(10 + 40 * slot, 5, 15, 513);
    auto* h = new CSideBar(&bars);
    h->CurveIndex = slot;
    h->setGeometry(210, 5 + 30 * slot, 512, 20);
  }
  auto* swatch = new CColorBox(&bars);
  swatch->Color = 0x0080FF;  // orange
  swatch->setGeometry(210, 170, 60, 30);
  ok &= Save(bars, dir, "bars_and_swatch.png");
  return ok ? 0 : 1;
}
