// CUseForPrinterDlg: the "Use for printer" dialog (template 144), opened by "Use for printer..."
// of the save dialog. It puts the ticked curves to use for a printer of the print server: the
// user chooses the server's configuration file and one of its printer entries, sees what will
// change (the graduation files written beside the configuration, the entry's lines of the file
// in Kelvaro's review) and confirms; the files are written and the configuration saved with its
// backup through Kelvaro's configuration code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lumetra/curve/curve.h"
#include "lumetra/install/printer_install.h"
#include "uikit/dialog.h"

class CUseForPrinterDlg : public uikit::Dialog {
 public:
  // curves: one per slot 0..4 (nullptr where none); ticked: the slots to put to use. Their files
  // go beside the configuration (lumetra::GraduationPathFor).
  CUseForPrinterDlg(const std::vector<const CCurve*>& curves, const std::vector<int>& ticked,
                    QWidget* parent = nullptr);

  std::string ConfigPath;  // UTF-8; at first ./config.cfg when there is one
  std::string Note;        // UTF-8
  int WaitMs = kelvaro::kDefaultSaveWaitMs;  // for another save of the configuration to end

  // The printer entries of the configuration as it stands, and whether the change is ready.
  const std::vector<std::string>& Printers() const { return printers_; }
  bool Ready() const { return ready_; }
  const lumetra::InstallPlan& Plan() const { return plan_; }

  bool OnInitDialog() override;
  void DoDataExchange(uikit::DataExchange& dx) override;
  void OnOK() override;

 private:
  void OnBrowse();
  // Reads the configuration's printer entries into the list (keeping the one chosen when it is
  // there), then Recompute.
  void LoadPrinters();
  // The plan for the configuration, the printer and the note as they stand, shown in the review.
  void Recompute();

  std::vector<CCurve> curves_;  // of slots_, in that order
  std::vector<int> slots_;
  std::vector<std::string> printers_;
  std::string loadedFrom_;
  lumetra::InstallPlan plan_;
  bool ready_ = false;
};

// Runs the dialog on the curves of the ticked slots (the curve editor's five); true when they
// were put to use.
bool UseCurvesForPrinter(const std::vector<std::unique_ptr<CCurve>>& curves, const std::vector<int>& ticked,
                         QWidget* parent);
