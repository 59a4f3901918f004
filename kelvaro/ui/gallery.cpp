// The real Kelvaro windows for the gallery: the sheet on each of its pages, the
// manual-start question and the report after a save.
#include <memory>

#include "kelvaro/res/resources.h"
#include "kelvaro/server/save_report.h"
#include "kelvaro/ui/dialogs.h"
#include "kelvaro/ui/kelvaro.h"

namespace kelvaro {

void RegisterGalleryFactories() {
  RegisterResources();
  uikit::Module& m = uikit::GetModule("kelvaro");

  m.AddFactory(IDD_PAGE0_START, [] {
    auto sheet = std::make_unique<CKelvaro>("Kelvaro 1.3");
    sheet->Create();
    return std::unique_ptr<QWidget>(std::move(sheet));
  });
  const int pages[] = {IDD_PAGE1_PRINTER, IDD_PAGE2_PAPER, IDD_PAGE3_DICOM, IDD_PAGE4_EXTRA};
  for (int i = 0; i < 4; ++i) {
    m.AddFactory(pages[i], [i] {
      auto sheet = std::make_unique<CKelvaro>("Kelvaro 1.3");
      sheet->Create();
      sheet->AddConfigurationPages();
      sheet->SetActivePage(i + 1);
      return std::unique_ptr<QWidget>(std::move(sheet));
    });
  }
  m.AddFactory(IDD_MANUAL_START, [] { return std::unique_ptr<QWidget>(new CManualStartDialog()); });
  m.AddFactory(IDD_EXIT, [] {
    // A report as it reads after a save over an older config.cfg.
    auto dialog = std::make_unique<CExitDialog>();
    dialog->m_Report = BuildSaveReport(
        true,
        "An old configuration file was found and renamed.\n"
        "New configuration:\t/home/morvida/server/config.cfg\n"
        "Old configuration:\t/home/morvida/server/config.bak\n",
        "/home/morvida/server/config.cfg");
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace kelvaro
