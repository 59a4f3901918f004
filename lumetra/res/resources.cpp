/*
 * Fills the module "lumetra" with dialogs, bitmaps, icon and strings, and hands it out registered
 * on first use.
 */
#include "lumetra/res/resources.h"

#include "lumetra/res/bitmaps.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/conformance_resources.h"
#include "lumetra/res/print_target_resources.h"
#include "lumetra/res/printer_resources.h"
#include "lumetra/res/scan_resources.h"
#include "lumetra/res/templates.h"

namespace lumetra {

void RegisterResources() {
  uikit::Module& m = uikit::GetModule("lumetra");
  RegisterCalibrateResources(m);
  RegisterConformanceResources(m);
  RegisterPrinterResources(m);
  RegisterPrintTargetResources(m);
  RegisterScanResources(m);
  // Each bitmap is registered as a function that loads it, not as a picture.
  m.AddBitmap(IDB_GRAY_PATTERN, [] { return LoadBitmapResource(IDB_GRAY_PATTERN); });
  m.AddBitmap(IDB_COLOR_PATTERN, [] { return LoadBitmapResource(IDB_COLOR_PATTERN); });
  RegisterDialogResources(m);
  uikit::SetCurrentModule(m);
}

uikit::Module& Resources() {
  // The static's initializer runs once, even with several threads. Nothing called from
  // RegisterResources may use Resources() or Template(), since re-entering this initialization is
  // undefined.
  static const bool registered = (RegisterResources(), true);
  (void)registered;
  return uikit::GetModule("lumetra");
}

}  // namespace lumetra
