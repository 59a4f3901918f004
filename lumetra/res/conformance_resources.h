// The template of Lumetra's "Conformance" view (whether measured densities follow the grayscale
// standard), registered in the module "lumetra".
#pragma once

#include "uikit/templates.h"

namespace lumetra {

enum {
  IDD_CONFORMANCE = 143,

  IDC_CONF_PLOT = 1170,       // deviation per interval against the tolerance (a custom control)
  IDC_CONF_VERDICT = 1171,    // conforms or not, and the worst interval
  IDC_CONF_SUMMARY = 1172,    // which levels, the viewing conditions, the mean
  IDC_CONF_TOLERANCE = 1173,  // +- percent of the mean
  IDC_CONF_INTERVALS = 1174,  // one row per interval
  IDC_CONF_LEVELS = 1175,     // one row per level
};

// Dialog 143 "Conformance".
uikit::DialogTemplate ConformanceTemplate();

// Adds the template to the module (idempotent).
void RegisterConformanceResources(uikit::Module& module);

}  // namespace lumetra
