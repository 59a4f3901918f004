// The "Calibrate" dialog for the gallery, filled with the densities of a typical film printer
// with one noisy step and no lightest patch, so that the list holds notes.
#include <memory>

#include "lumetra/app/calibrate_dialog.h"
#include "lumetra/res/calibrate_resources.h"
#include "lumetra/res/resources.h"

namespace lumetra {

void RegisterCalibrateGalleryFactories() {
  Resources().AddFactory(IDD_CALIBRATE, [] {
    static CCurve curve;
    curve.Name = kCurveSlotNames[kCurveSlotGray];
    auto dialog = std::make_unique<CCalibrateDlg>(curve);
    dialog->Entries.Densities = {"3.05", "2.94", "2.81", "2.64", "2.5",  "2.36", "2.22", "2.08",
                                 "1.96", "1.83", "1.72", "1.61", "1.49", "1.39", "1.29", "1.18",
                                 "1.08", "1",    "0.91", "0.83", "0.75", "0.68", "0.61", "0.64",
                                 "0.49", "0.43", "0.39", "0.34", "0.3",  "0.26", "0.23", ""};
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace lumetra
