// CLoadCurvesDlg (template 133) and CSaveCurvesDlg (134): tick any of the five curve slots
// and give a graduation file for each. They differ in caption, in the text of their OK button
// and in the file chooser ("Open" or "Save As" with a question before overwriting). Each
// dialog object starts with nothing ticked and no paths.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "uikit/dialog.h"

class CCurveFilesDlg : public uikit::Dialog {
  Q_OBJECT
 public:
  bool UseGray = false, UseColor = false, UseRed = false, UseGreen = false, UseBlue = false;
  std::string GrayFile, ColorFile, RedFile, GreenFile, BlueFile;  // UTF-8 paths

  // The flag and the path of curve slot 0..4.
  bool& Use(int slot);
  std::string& File(int slot);

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;

 protected:
  CCurveFilesDlg(int templateId, bool open, QWidget* parent);

 private:
  void EnableRows();
  void ChooseFile(int slot);
  const bool open_;
};

class CLoadCurvesDlg : public CCurveFilesDlg {
  Q_OBJECT
 public:
  explicit CLoadCurvesDlg(QWidget* parent = nullptr);
};

class CSaveCurvesDlg : public CCurveFilesDlg {
  Q_OBJECT
 public:
  explicit CSaveCurvesDlg(QWidget* parent = nullptr);

  // The dialog's result when "Use for printer..." put the ticked curves to use.
  static constexpr int kUsedForPrinter = 1020;
  // Called by "Use for printer..." with the ticked slots (their files go beside the server's
  // configuration, whatever paths the rows hold); true when they were put to use, and the dialog
  // then ends.
  std::function<bool(const std::vector<int>& ticked)> UseForPrinter;

 private:
  void OnUseForPrinter();
};
