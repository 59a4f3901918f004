// Qt's own allocations in a drag step of Lumetra's main dialog: the same invalidation and the
// same two repaints of plain widgets in the places of the curve editor and the preview, each
// painting with a painter opened on itself and nothing else (the repaint manager's regions, the
// posted update request, the backing store's flush, the painter's state). What a real drag step
// allocates beyond that is the program's own. Shared by the allocation tests and the benchmark.
#pragma once

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace kvtest {

class PlainWidget : public QWidget {
 public:
  explicit PlainWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter painter(this); }
};

// Allocations per step over `steps` steps after one to warm up; allocations() gives the count
// of allocations so far (each executable counts them itself).
template <typename Count>
long QtAllocationsPerDragStep(Count allocations, int steps) {
  QWidget dialog;
  dialog.resize(1090, 540);
  auto* editor = new PlainWidget(&dialog);
  editor->setGeometry(38, 11, 513, 513);
  auto* preview = new PlainWidget(&dialog);
  preview->setGeometry(560, 11, 512, 512);
  dialog.show();
  QApplication::processEvents();
  const auto step = [&] {
    editor->update();
    editor->repaint();
    preview->repaint();
  };
  step();
  const long before = allocations();
  for (int i = 0; i < steps; ++i) step();
  return (allocations() - before) / steps;
}

}  // namespace kvtest
