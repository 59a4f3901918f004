// Templates of the uikit tests (ids 900 and up, module "uikit-test"): a few of the layer's own,
// and copies of the programs' dialogs so the layer is tried on real layouts.
#pragma once

#include "uikit/templates.h"

namespace uikit_test {

// Registers everything into module "uikit-test" and makes it current.
uikit::Module& TestModule();

enum : int {
  kAllControls = 900,   // every kind of control
  kExchange = 901,      // data exchange dialog
  kPageA = 910,         // sheet pages
  kPageB = 911,
  kPageC = 912,
  kWizard1 = 920,
  kWizard2 = 921,
  kWizard3 = 922,
  kDicomCopy = 931,     // copy of Kelvaro's page 131 "DICOM"
  kPaperSizeCopy = 940, // copy of Kelvaro's dialog 140 "Add/Edit Paper Size"
  kExtraCopy = 932,     // copy of Kelvaro's page 132 "Additional Settings"
  kPrinterCopy = 929,   // copy of Kelvaro's page 129 "Printer"
  kOptionsCopy = 832,   // copy of Lumetra's dialog 132 "Options"
  kLogoBitmap = 500,
  kTestMenu = 600,
};

}  // namespace uikit_test
