/*
 * Keeps two line edits in step with the key point selected in the curve editor. Show copies the
 * point's levels into the fields, and Apply parses the fields, hands the levels to the editor and
 * calls Show again, so the editor has the last word. The constructor routes the end of editing,
 * and the event filter the Enter key, to Apply.
 */
#include "lumetra/app/point_fields.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "lumetra/curve/curve_edit.h"

CPointFields::CPointFields(CCurveCtrl& editor, QLineEdit& input, QLineEdit& output, QObject* parent)
    : QObject(parent), editor_(&editor), input_(&input), output_(&output), editable_(input.palette()) {
  for (QLineEdit* field : {&input, &output}) {
    connect(field, &QLineEdit::editingFinished, this, &CPointFields::Apply);
    field->installEventFilter(this);
  }
  // Qt lets an assistive tool put text into a read-only field: a fixed input takes none.
  connect(&input, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Setting the text fires this signal again, but by then it equals shownInput_ and the
    // recursion stops.
    if (input_ && input_->isReadOnly() && text != shownInput_) input_->setText(shownInput_);
  });
}

void CPointFields::Show() {
  if (!input_ || !output_ || !editor_) return;
  const CCurve* curve = editor_->Active();
  const int k = editor_->SelectedIndex();
  QString in, out;
  if (curve && k >= 0) {
    const CurvePoint p = curve->KeyPoints[static_cast<size_t>(k)];
    in = QString::number(p.x);
    // Key points store y downwards from the top: y = 55 shows as output 200.
    out = QString::number(255 - p.y);
  }
  // Must be set before the setText below, or the textChanged handler would restore the previous
  // level in a read-only field.
  shownInput_ = in;
  if (input_->text() != in) input_->setText(in);
  if (output_->text() != out) output_->setText(out);
  input_->setEnabled(k >= 0);
  output_->setEnabled(k >= 0);

  const bool fixed = curve && KeepsInputLevel(*curve, k);
  if (input_->isReadOnly() != fixed) {
    input_->setReadOnly(fixed);
    QPalette palette = editable_;
    if (fixed) palette.setColor(QPalette::Base, editable_.color(QPalette::Window));
    input_->setPalette(palette);
    const QString why = fixed ? QString::fromUtf8(kKeepsInputLevelNote) : QString();
    input_->setToolTip(why);
    input_->setAccessibleDescription(why);
  }
}

void CPointFields::Apply() {
  if (!editor_) return;
  const CCurve* curve = editor_->Active();
  const int k = editor_->SelectedIndex();
  if (curve && k >= 0 && input_ && output_) {
    const CurvePoint p = curve->KeyPoints[static_cast<size_t>(k)];
    bool inOk = false, outOk = false;
    const int in = input_->text().toInt(&inOk);
    const int out = output_->text().toInt(&outOk);
    // Takes output levels, not y, so an unparsable output falls back to 255 - p.y, the level it
    // had.
    editor_->SetSelectedLevels(inOk ? in : p.x, outOk ? out : 255 - p.y);
  }
  Show();  // what the rules made of it, or the levels as they were
}

bool CPointFields::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == input_ || watched == output_)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Apply();
      // Returning true ends the key event here.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
