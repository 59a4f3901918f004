// The template of Lumetra's "Use for printer" dialog (the ticked curves put to use for a printer
// of the print server), registered in the module "lumetra".
#pragma once

#include "uikit/templates.h"

namespace lumetra {

enum {
  IDD_USE_FOR_PRINTER = 144,

  IDC_UFP_CONFIG = 1180,   // the server's configuration file
  IDC_UFP_BROWSE = 1181,   // "..." chooses it
  IDC_UFP_PRINTER = 1182,  // its printer entries
  IDC_UFP_NOTE = 1183,     // kept in the graduation files' comment lines
  IDC_UFP_REVIEW = 1184,   // what will change (read-only)
};

// Dialog 144 "Use for printer".
uikit::DialogTemplate UseForPrinterTemplate();

// Adds the template to the module (idempotent).
void RegisterPrinterResources(uikit::Module& module);

}  // namespace lumetra
