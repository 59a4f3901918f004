// The calibration target out of the Calibrate dialog: CPrintTargetDlg (template 145, "Print
// target...") sends it through the print server as the DICOM test print of a printer entry of
// the server's configuration, chosen as "Use for printer..." chooses it, or saves the picture and
// its layout file to print elsewhere; CTargetPrintResultDlg (template 146) shows the print's
// outcome and the answer to every step, as Kelvaro's DICOM test print does.
//
//   CPrintTargetDlg dlg(this);
//   dlg.DoModal();  // ends with Close; a print or a save may have been made meanwhile
#pragma once

#include <string>
#include <vector>

#include "kelvaro/dicomprint/test_print.h"
#include "lumetra/install/target_print.h"
#include "uikit/dialog.h"

class CPrintTargetDlg : public uikit::Dialog {
 public:
  explicit CPrintTargetDlg(QWidget* parent = nullptr);

  std::string ConfigPath;  // UTF-8; at first ./config.cfg when there is one
  int Size = 0;            // the target's paper: an index of lumetra::TargetPaperNames()
  int AnswerTimeoutMs = 15000;  // for each answer of the server

  // The printer entries of the configuration as it stands, and whether a print can be sent.
  const std::vector<std::string>& Printers() const { return printers_; }
  bool Ready() const { return ready_; }
  const lumetra::TargetPrintPlan& Plan() const { return plan_; }
  // The outcome of the last print (NotStarted before the first).
  const kelvaro::dicomprint::sTestPrintResult& LastResult() const { return result_; }

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  // While a print runs: stops it (the association is aborted). Otherwise: closes.
  void OnCancel() override;

 private:
  lumetra::TargetOptions Options() const;
  void OnBrowse();
  // Reads the configuration's printer entries into the list, then Recompute.
  void LoadPrinters();
  // The plan for the configuration, the printer and the size as they stand, shown as what is sent.
  void Recompute();
  void OnPrint();
  void OnSaveTarget();
  // Every control but Close enabled (or not, while a print runs); Close reads "Stop" meanwhile.
  void ShowPrinting(bool printing);

  std::vector<std::string> printers_;
  lumetra::TargetPrintPlan plan_;
  bool ready_ = false;
  bool printing_ = false;
  bool stop_ = false;
  kelvaro::dicomprint::sTestPrintResult result_;
};

class CTargetPrintResultDlg : public uikit::Dialog {
 public:
  explicit CTargetPrintResultDlg(QWidget* parent = nullptr);

  std::string Summary;  // UTF-8
  std::string Steps;    // one line a step
  std::string Note;

  bool OnInitDialog() override;
};
