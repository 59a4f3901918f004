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

// Controls of page 1 (template 143).
enum { IDC_WIZ1_CONFIG_NAME = 1007 };

// Controls of page 2 (template 144).
enum {
  IDC_WIZ2_PING = 1001,
  IDC_WIZ2_DESCRIPTION = 1008,
  IDC_WIZ2_AE_TITLE = 1009,
  IDC_WIZ2_ADDRESS = 1010,
  IDC_WIZ2_QUEUE = 1011,
  IDC_WIZ2_GRAYSCALE = 1018,
  IDC_WIZ2_NETWORK_PRINTER = 1035,
  IDC_WIZ2_LOCAL_PRINTER = 1036,
  IDC_WIZ2_DESCRIPTION_LABEL = 1078,
  IDC_WIZ2_AE_TITLE_LABEL = 1079,
  IDC_WIZ2_ADDRESS_LABEL = 1080,
  IDC_WIZ2_QUEUE_LABEL = 1082,
  IDC_WIZ2_LOCAL_NOTE = 1093,
};

// Controls of page 3 (template 145).
enum {
  IDC_WIZ3_IMAGE_DISTANCE = 1007,
  IDC_WIZ3_LAYOUT_TITLE = 1008,
  IDC_WIZ3_TRIM = 1012,
  IDC_WIZ3_PAPER_SIZE = 1029,
  IDC_WIZ3_ORIENTATION = 1030,
  IDC_WIZ3_DISTANCE_ARROWS = 1031,
  IDC_WIZ3_BORDER_DENSITY = 1045,
  IDC_WIZ3_EMPTY_IMAGE_DENSITY = 1046,
  IDC_WIZ3_LAYOUT_TITLE_LABEL = 1083,
  IDC_WIZ3_PAPER_SIZE_LABEL = 1084,
  IDC_WIZ3_ORIENTATION_LABEL = 1085,
  IDC_WIZ3_BORDER_DENSITY_LABEL = 1086,
  IDC_WIZ3_EMPTY_IMAGE_DENSITY_LABEL = 1087,
  IDC_WIZ3_IMAGE_DISTANCE_LABEL = 1088,
};

// Controls of page 4 (template 146).
enum {
  IDC_WIZ4_PORT = 1008,
  IDC_WIZ4_SERVER_NAME = 1009,
  IDC_WIZ4_GRAYSCALE_CLASS = 1018,
  IDC_WIZ4_COLOR_CLASS = 1019,
  IDC_WIZ4_PORT_ARROWS = 1032,
  IDC_WIZ4_SERVER_NAME_LABEL = 1089,
  IDC_WIZ4_PORT_LABEL = 1090,
};

// Controls of page 5 (template 147).
enum { IDC_WIZ5_SUMMARY = 1007 };

uikit::DialogTemplate WizardPage1Template();   // 143: the configuration name
uikit::DialogTemplate WizardPage2Template();   // 144: the printer
uikit::DialogTemplate WizardPage3Template();   // 145: the paper size and the layout
uikit::DialogTemplate WizardPage4Template();   // 146: the DICOM server
uikit::DialogTemplate WizardPage5Template();   // 147: the summary
uikit::DialogTemplate WizardFinishTemplate();  // 150: "Save and Exit" or "Proceed"

// Adds the templates above to the module (Kelvaro's, by RegisterResources()).
void RegisterWizardResources(uikit::Module& m);

}  // namespace kelvaro
