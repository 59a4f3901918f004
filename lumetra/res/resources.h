// Lumetra's resources, identified by their numbers and registered in the uikit module
// "lumetra".
#pragma once

#include "uikit/templates.h"

namespace lumetra {

// Bitmaps: the two built-in test patterns.
enum {
  IDB_GRAY_PATTERN = 129,
  IDB_COLOR_PATTERN = 131,
};

// The module "lumetra" (registering the resources first if need be).
uikit::Module& Resources();

// Registers every resource in the module "lumetra" and makes it the current module.
// Safe to call more than once.
void RegisterResources();

}  // namespace lumetra
