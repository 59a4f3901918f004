// The wizard's real windows for the gallery: the wizard on each of its pages, filled in as a
// user would have on the way there, and the question after Finish.
#include <memory>

#include "kelvaro/res/resources.h"
#include "kelvaro/res/wizard_resources.h"
#include "kelvaro/wizard/configuration_wizard.h"

namespace kelvaro {

namespace {

// A wizard on page `index` (0 to 4), with the answers of the pages before it.
std::unique_ptr<QWidget> WizardOnPage(int index) {
  auto wizard = std::make_unique<CConfigurationWizard>();
  WizardAnswers& a = wizard->Answers;
  a.ConfigName = "config";
  a.Description = "Radiology laser";
  a.PrinterAETitle = "LASER1";
  a.PrinterAddress = "10.1.2.30";
  a.PrinterQueue = "queue";
  a.SupportsColorImage = true;
  a.LayoutName = "14INX17IN";
  a.PaperIndex = 13;
  a.OrientationIndex = 1;
  a.BorderDensity = "BLACK";
  a.EmptyImageDensity = "WHITE";
  a.ImageDistance = 14.17;
  a.PrinterName = "MORVIDA";
  a.BasicGrayscaleMetaSOPClass = true;
  a.BasicColorMetaSOPClass = true;
  a.Port = 104;
  wizard->Create();
  wizard->SetActivePage(index);
  return std::unique_ptr<QWidget>(std::move(wizard));
}

}  // namespace

void RegisterWizardGalleryFactories() {
  RegisterResources();
  uikit::Module& m = uikit::GetModule("kelvaro");
  const int pages[] = {IDD_WIZ_PAGE1, IDD_WIZ_PAGE2, IDD_WIZ_PAGE3, IDD_WIZ_PAGE4, IDD_WIZ_PAGE5};
  for (int i = 0; i < 5; ++i) {
    m.AddFactory(pages[i], [i] { return WizardOnPage(i); });
  }
  m.AddFactory(IDD_WIZARD_FINISH, [] {
    auto dialog = std::make_unique<CWizardFinishDlg>();
    dialog->m_Question = kWizardFinishQuestion;
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace kelvaro
