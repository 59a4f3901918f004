// The template of Lumetra's "Conformance" view (whether measured densities follow the grayscale
// standard), registered in the module "lumetra".
#pragma once

#include "uikit/templates.h"

namespace lumetra {

enum {
  IDD_CONFORMANCE = 141,

  IDC_CONF_PLOT = 1150,       // deviation per interval against the tolerance (a custom control)
  IDC_CONF_VERDICT = 1151,    // conforms or not, and the worst interval
  IDC_CONF_SUMMARY = 1152,    // which levels, the viewing conditions, the mean
  IDC_CONF_TOLERANCE = 1153,  // +- percent of the mean
  IDC_CONF_INTERVALS = 1154,  // one row per interval
  IDC_CONF_LEVELS = 1155,     // one row per level
};

// Dialog 141 "Conformance".
uikit::DialogTemplate ConformanceTemplate();

// Adds the template to the module (idempotent).
void RegisterConformanceResources(uikit::Module& module);

}  // namespace lumetra
