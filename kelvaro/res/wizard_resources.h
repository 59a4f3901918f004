// The configuration wizard's resources: the five wizard pages and the question after Finish.
#pragma once

#include "uikit/templates.h"

namespace kelvaro {

// Dialog templates.
enum {
  IDD_WIZ_PAGE1 = 143,
  IDD_WIZ_PAGE2 = 144,
  IDD_WIZ_PAGE3 = 145,
  IDD_WIZ_PAGE4 = 146,
  IDD_WIZ_PAGE5 = 147,
  IDD_WIZARD_FINISH = 150,
};

// The question text of dialog 150.
enum { IDC_WIZARD_QUESTION = 1092 };

uikit::DialogTemplate WizardPage1Template();   // 143: the configuration name
uikit::DialogTemplate WizardPage2Template();   // 144: the printer
uikit::DialogTemplate WizardPage3Template();   // 145: the paper size and the layout
uikit::DialogTemplate WizardPage4Template();   // 146: the DICOM server
uikit::DialogTemplate WizardPage5Template();   // 147: the summary
uikit::DialogTemplate WizardFinishTemplate();  // 150: "Save and Exit" or "Proceed"

// Adds the templates above to the module (Kelvaro's, by RegisterResources()).
void RegisterWizardResources(uikit::Module& m);

}  // namespace kelvaro
