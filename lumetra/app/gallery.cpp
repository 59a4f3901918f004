// The real Lumetra windows for the gallery: the main dialog with a shaped red curve over the
// colour pattern, the about box, the options with the start values, and the load and save
// dialogs with two rows ticked.
#include <memory>

#include "lumetra/app/curve_files_dlg.h"
#include "lumetra/app/lumetra_dlg.h"
#include "lumetra/app/options_dlg.h"
#include "lumetra/res/resources.h"
#include "lumetra/res/templates.h"

namespace lumetra {

namespace {

template <class D>
std::unique_ptr<QWidget> Made(std::unique_ptr<D> dialog) {
  return std::unique_ptr<QWidget>(std::move(dialog));
}

void FillRows(CCurveFilesDlg& dlg) {
  dlg.UseGray = true;
  dlg.GrayFile = "/home/morvida/curves/laser1_gray.txt";
  dlg.UseRed = true;
  dlg.RedFile = "/home/morvida/curves/laser1_red.txt";
}

}  // namespace

void RegisterGalleryFactories() {
  RegisterResources();
  uikit::Module& m = Resources();

  m.AddFactory(IDD_LUMETRA_DIALOG, [] {
    auto dlg = std::make_unique<CLumetraDlg>();
    dlg->Create();
    dlg->ColorModel = 1;
    dlg->SeparateColors = true;
    dlg->Channel = 0;
    dlg->UpdateData(false);
    dlg->UpdateColorModel();
    CCurve& red = *dlg->CurveCtrl->Curves[kCurveSlotRed];
    red.Color = 0x0000FF;
    red.AddKeyPoint({70, 255 - 40});
    red.AddKeyPoint({170, 255 - 210});
    red.Recompute();
    dlg->CurveCtrl->update();
    return Made(std::move(dlg));
  });
  m.AddFactory(IDD_ABOUTBOX, [] { return Made(std::make_unique<CAboutDlg>()); });
  m.AddFactory(IDD_OPTIONS, [] {
    auto dlg = std::make_unique<COptionsDlg>();
    dlg->GridDistance = 25;
    dlg->GridColor = 0x404040;
    dlg->BackgroundColor = 0x000000;
    dlg->RedCurveColor = 0x0000FF;
    dlg->GrayPatternPath = "/home/morvida/patterns/smpte.bmp";
    return Made(std::move(dlg));
  });
  m.AddFactory(IDD_LOAD_CURVES, [] {
    auto dlg = std::make_unique<CLoadCurvesDlg>();
    FillRows(*dlg);
    return Made(std::move(dlg));
  });
  m.AddFactory(IDD_SAVE_CURVES, [] {
    auto dlg = std::make_unique<CSaveCurvesDlg>();
    FillRows(*dlg);
    return Made(std::move(dlg));
  });
  m.AddGalleryMessage("save-changed-curves",
                      {kSaveChangedQuestion, uikit::Icon::Exclamation, uikit::Buttons::SaveDiscardCancel});
}

}  // namespace lumetra
