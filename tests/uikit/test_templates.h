// Templates of the uikit tests (ids 900 and up, module "uikit-test"), each made for what the tests try
// on it: every kind of control, data exchange, sheet and wizard pages, a page of labelled fields, a
// report list with its buttons, a multi-line button, swatches and browse buttons. The render test
// draws them all and checks that every text fits.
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
  kLabelledForm = 930,      // page: labelled edits, up-downs beside digits-only edits, stacked drop-downs
  kListWithButtons = 931,   // page: a report list (1004) with Add/Edit/Delete and check boxes below
  kMultiLineButton = 932,   // one long text on a multi-line button (1001) and on an ordinary one (1002)
  kSwatchesAndBrowseButtons = 933,  // bordered swatches, "..." buttons beside edits, "&&" in texts
  kLogoBitmap = 500,
  kTestMenu = 600,
};

}  // namespace uikit_test
