// The preview's mapping allocates nothing per paint:
// every allocation of this executable is counted through a replaced operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "lumetra/app/sample_box.h"
#include "lumetra/curve/curve.h"
#include "lumetra/curve/curve_ctrl.h"
#include "lumetra/res/resources.h"
#include "tests/support/app.h"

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
TEST(PreviewAllocations, EditorDragMovesAllocateNothing) {
  kvtest::App("Lumetra");
  QWidget parent;
  auto* ctrl = new CCurveCtrl();
  ASSERT_TRUE(ctrl->Create(QRect(0, 0, 513, 513), &parent));
  ctrl->ActiveCurve = 1;
  ctrl->Curves[1]->AddKeyPoint({100, 100});
  ctrl->Curves[1]->Recompute();
  ctrl->OnLButtonDown(QPoint(200, 200));
  ASSERT_EQ(ctrl->MouseMode, CCurveCtrl::Dragging);
  ctrl->OnMouseMove(QPoint(210, 190));  // the first move changes the cursor (Qt allocates it)
  const long before = g_allocations.load();
  for (int i = 0; i < 20; ++i) ctrl->OnMouseMove(QPoint(220 + i, 180 - i));
  EXPECT_EQ(g_allocations.load() - before, 0);
  ctrl->OnLButtonUp(QPoint(239, 161));
}

}  // namespace
