// CPointFields: the fields "Input:" and "Output:" of the curve editor's selected key point. They
// show its levels while the editor moves it; a level typed into either (Enter, or leaving the
// field) moves it by the editor's rules, and the fields then show what the rules made of it.
//
// The first and the last key point keep their input level: while one of them is selected the
// input field is read-only, drawn on the window's background instead of a field's, and says why
// (kKeepsInputLevelNote) as its tooltip and to screen readers.
#pragma once

#include <QObject>
#include <QPalette>
#include <QPointer>

#include "lumetra/curve/curve_ctrl.h"

class QLineEdit;

class CPointFields : public QObject {
  Q_OBJECT
 public:
  // Binds the two fields to the editor; Enter in a field takes its level and goes no further (it
  // does not press the dialog's default button).
  CPointFields(CCurveCtrl& editor, QLineEdit& input, QLineEdit& output, QObject* parent = nullptr);

  // The selected key point's levels (empty and disabled when there is none).
  void Show();
  // The typed levels move the selected key point; a field without a number keeps its level.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<CCurveCtrl> editor_;  // may go before the fields do (the dialog ends)
  QPointer<QLineEdit> input_, output_;
  QPalette editable_;  // the input field's own palette
  QString shownInput_;  // the input level shown
};
