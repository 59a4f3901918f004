// The Start page of the main sheet.
#pragma once

#include "kelvaro/ui/kelvaro_page.h"

// Page 0: the way in, through the wizard or a manual start (New or Load).
class CPage0Start : public CKelvaroPage {
  Q_OBJECT
 public:
  CPage0Start();

  // Button 1001.
  void RunWizard();
  // Button 1002: the "Manual configuration" question, then New or Load.
  void OnManualConfiguration();
  // Button 1220: the backups of the file being edited (or of config.cfg here).
  void OnBackups();

 private:
  // After New, a successful Load or the wizard's Proceed: the four editing pages added (once)
  // and the Printer page shown. Unless the configuration had changes that are not saved before
  // (the wizard's answers joined it), what it holds now counts as saved.
  void EnterEditing(bool changedSinceSaved);
};
