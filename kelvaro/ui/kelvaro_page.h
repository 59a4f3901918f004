// The base of the five pages of Kelvaro's main sheet.
#pragma once

#include "uikit/sheet.h"

class CKelvaro;

// What the five pages of the main sheet share: the apply path into the save flow,
// the close question, and an OnOK that does nothing.
class CKelvaroPage : public uikit::PropertyPage {
  Q_OBJECT
 public:
  explicit CKelvaroPage(int templateId);

  // The main sheet the page lives on (nullptr before it is added).
  CKelvaro* KelvaroSheet() const;

  // Every activation clears the sheet's CheckDone, so that the next "Save and Exit" checks
  // again; then the page's own loading (pages that override this call it first).
  bool OnSetActive() override;
  // The apply path: CheckConfiguration, then SaveConfiguration, on the sheet.
  bool OnApply() override;
  // The close question of the sheet.
  bool OnQueryCancel() override;
  void OnOK() override {}
};
