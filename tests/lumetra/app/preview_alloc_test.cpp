// The preview's mapping, the editor's paint and a whole drag step allocate nothing of their own
// once warm: every allocation of this executable is counted through a replaced operator new.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "lumetra/app/sample_box.h"
#include "lumetra/curve/curve.h"
#include "lumetra/curve/curve_ctrl.h"
#include "lumetra/res/resources.h"
#include "tests/support/app.h"
#include "tests/support/repaint_floor.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++g_allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(PreviewAllocations, MappingAndTableHandOffAllocateNothing) {
  kvtest::App("Lumetra");
  for (int number : {129, 131}) {
    CSampleBox box;
    box.Resources = &lumetra::Resources();
    ASSERT_TRUE(box.LoadPatternResource(number));
    CCurve curve;
    curve.AddKeyPoint({100, 30});
    curve.Recompute();
    box.SetCurveTable(1, curve.Table);  // the first table takes its storage
    ASSERT_TRUE(box.ApplyCurve());
    const long before = g_allocations.load();
    for (int slot = 0; slot < 5; ++slot) {
      curve.KeyPoints[1].y = 10 + 20 * slot;
      curve.Recompute();
      box.SetCurveTable(slot, curve.Table);
      ASSERT_TRUE(box.ApplyCurve());
    }
    EXPECT_EQ(g_allocations.load() - before, 0) << number;
  }
}

// The editor's part of a drag move (new position, reorder, recompute) on a hidden control,
// where the invalidation does nothing.
// An editor in parent with the RGB curve active and a key point at (100, 100).
CCurveCtrl* EditorWithAKeyPoint(QWidget& parent) {
  auto* ctrl = new CCurveCtrl();
  ctrl->Create(QRect(0, 0, 513, 513), &parent);
  ctrl->ActiveCurve = 1;
  ctrl->Curves[1]->AddKeyPoint({100, 100});
  ctrl->Curves[1]->Recompute();
  return ctrl;
}

TEST(PreviewAllocations, EditorDragMovesAllocateNothing) {
  kvtest::App("Lumetra");
  QWidget parent;
  CCurveCtrl* ctrl = EditorWithAKeyPoint(parent);
  ctrl->OnLButtonDown(QPoint(200, 200));
  ASSERT_EQ(ctrl->MouseMode, CCurveCtrl::Dragging);
  ctrl->OnMouseMove(QPoint(210, 190));  // the first move changes the cursor (Qt allocates it)
  const long before = g_allocations.load();
  for (int i = 0; i < 20; ++i) ctrl->OnMouseMove(QPoint(220 + i, 180 - i));
  EXPECT_EQ(g_allocations.load() - before, 0);
  ctrl->OnLButtonUp(QPoint(239, 161));
}

// After the first paint, the editor's paint reuses its image, painter, background and pens;
// the preview's drawing reuses its display image.
TEST(PreviewAllocations, WarmEditorAndPreviewPaintsAllocateNothing) {
  kvtest::App("Lumetra");
  QWidget parent;
  CCurveCtrl* ctrl = EditorWithAKeyPoint(parent);
  CCurve& curve = *ctrl->Curves[1];
  CSampleBox box;
  box.Resources = &lumetra::Resources();
  ASSERT_TRUE(box.LoadPatternResource(129));
  QImage target(512, 512, QImage::Format_RGB32);
  QPainter painter(&target);
  ctrl->RenderOffscreen();
  box.SetCurveTable(1, curve.Table);
  ASSERT_TRUE(box.ApplyCurve());
  ASSERT_TRUE(box.Pattern.Draw(painter));

  const long before = g_allocations.load();
  for (int i = 0; i < 10; ++i) {
    curve.KeyPoints[1] = {100 + i, 90 - 5 * i};
    curve.Recompute();
    ctrl->RenderOffscreen();
    box.SetCurveTable(1, curve.Table);
    ASSERT_TRUE(box.ApplyCurve());
    ASSERT_TRUE(box.Pattern.Draw(painter));
  }
  EXPECT_EQ(g_allocations.load() - before, 0);
}

// Allocations of `steps` calls of step after one more to warm up.
template <typename Step>
long AllocationsOf(int steps, Step step) {
  step(0);
  const long before = g_allocations.load();
  for (int i = 1; i <= steps; ++i) step(i);
  return g_allocations.load() - before;
}

// A drag step on the window: the move, the editor's repaint with the hand-off and the preview's
// repaint. Qt's repaint machinery allocates on its own (regions, the posted update request, the
// painter's state); the step must allocate exactly what the same repaints of two plain widgets
// that only open a painter allocate, nothing more.
TEST(PreviewAllocations, ADragStepAllocatesOnlyWhatQtsRepaintsDo) {
  kvtest::App("Lumetra");
  constexpr int kSteps = 10;
  const long qt = kvtest::QtAllocationsPerDragStep([] { return g_allocations.load(); }, kSteps);
  QWidget dialog;
  dialog.resize(1090, 540);
  auto* editor = new CCurveCtrl();
  ASSERT_TRUE(editor->Create(QRect(38, 11, 513, 513), &dialog));
  auto* preview = new CSampleBox(&dialog);
  preview->Resources = &lumetra::Resources();
  preview->setGeometry(560, 11, 512, 512);
  ASSERT_TRUE(preview->LoadPatternResource(129));
  QObject::connect(editor, &CCurveCtrl::CurvePainted, preview, &CSampleBox::SetCurveTable);
  editor->ActiveCurve = 1;
  editor->Curves[1]->AddKeyPoint({128, 128});
  editor->Curves[1]->Recompute();
  dialog.show();
  // A drag has the editor focused (a click focuses it), so the focus frame and the ring around
  // the dragged key point are drawn on every step too.
  QApplication::setActiveWindow(&dialog);
  editor->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(editor->hasFocus());
  editor->OnLButtonDown(QPoint(256, 256));
  ASSERT_EQ(editor->MouseMode, CCurveCtrl::Dragging);
  const long drag = AllocationsOf(kSteps, [&](int i) {
    editor->OnMouseMove(QPoint(256, 200 - 5 * i));
    editor->repaint();
    preview->repaint();
  });
  EXPECT_EQ(drag, kSteps * qt);
  EXPECT_EQ(preview->CurveTable[128].y, (200 - 5 * kSteps) / 2);  // the last move reached the preview
  editor->OnLButtonUp(QPoint(256, 200 - 5 * kSteps));
}

}  // namespace
