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
    dialog->Entries.Densities = {"3.05", "2.87", "2.62", "2.18", "1.79", "1.45", "1.12",
                                 "0.86", "0.9",  "0.44", "0.3",  "0.25", ""};
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace lumetra
