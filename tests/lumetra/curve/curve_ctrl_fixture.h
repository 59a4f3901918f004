// The curve editor control in a parent window, offscreen, with helpers that act on it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "lumetra/curve/curve_ctrl.h"
#include "tests/support/app.h"

// Client pixel of curve point (x, y): twice its coordinates.
inline QPoint Px(int x, int y) { return QPoint(2 * x, 2 * y); }

class CurveCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::App("Lumetra");
    parent_ = std::make_unique<QWidget>();
    parent_->resize(700, 600);
    ctrl_ = new CCurveCtrl();
    ASSERT_TRUE(ctrl_->Create(QRect(38, 11, 513, 513), parent_.get()));
    ctrl_->ActiveCurve = 0;
  }

  CCurve& Curve() { return *ctrl_->Curves[static_cast<size_t>(ctrl_->ActiveCurve)]; }
  std::vector<CurvePoint> Keys() { return Curve().KeyPoints; }
  void SetKeys(std::vector<CurvePoint> keys) {
    Curve().KeyPoints = std::move(keys);
    ASSERT_TRUE(Curve().Recompute());
  }
  void Click(QPoint p) {
    ctrl_->OnLButtonDown(p);
    ctrl_->OnLButtonUp(p);
  }
  void Drag(QPoint from, const std::vector<QPoint>& moves) {
    ctrl_->OnLButtonDown(from);
    for (const QPoint& m : moves) ctrl_->OnMouseMove(m);
    ctrl_->OnLButtonUp(moves.empty() ? from : moves.back());
  }
  // A real mouse event at a client position (the widget adds the one-pixel border).
  void Send(QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF local(client.x() + CCurveCtrl::kBorder, client.y() + CCurveCtrl::kBorder);
    QMouseEvent event(type, local, ctrl_->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(ctrl_, &event);
  }

  std::unique_ptr<QWidget> parent_;
  CCurveCtrl* ctrl_ = nullptr;  // owned by parent_
};
