// CPointFields: the fields "Input:" and "Output:" of the curve editor's selected key point. They
// show its levels while the editor moves it; a level typed into either (Enter, or leaving the
// field) moves it by the editor's rules, and the fields then show what the rules made of it.
// The first and the last key point keep their input level: while one of them is selected the
// input field is read-only.
#pragma once

#include <QObject>
#include <QPointer>

class CCurveCtrl;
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
  CCurveCtrl& editor_;
  QPointer<QLineEdit> input_, output_;
};
