// The Printer and Paper pages and their dialogs for the gallery, filled with a
// configuration of several entries.
#include <memory>

#include "kelvaro/res/paper_resources.h"
#include "kelvaro/res/printer_resources.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/ui/kelvaro.h"
#include "kelvaro/ui/paper_dialogs.h"
#include "kelvaro/ui/printer_dialog.h"
#include "uikit/controls.h"

namespace kelvaro {

namespace {

// Sets only the four named fields and leaves every other member at its sPrinter default, so a
// caller that needs more, like the printer dialog's factory, adds it to the returned copy.
sPrinter Printer(const char* title, const char* description, const char* address, const char* queue) {
  sPrinter p;
  p.PrinterAETitle = title;
  p.Description = description;
  p.PrinterAddress = address;
  p.PrinterQueue = queue;
  return p;
}

// Sizes and skips are in points, 72 to the inch: the 14 x 17 inch film is 14 * 72 = 1008 by 17 *
// 72 = 1224, and A4 is 595 by 842. An empty header names no bitmap.
sPaper Paper(const char* name, const char* description, const char* label, const char* header, int x, int y,
             int skipX, int skipY) {
  sPaper p;
  p.Name = name;
  p.Description = description;
  p.PaperLabel = label;
  p.HeaderName = header;
  p.SizeX = x;
  p.SizeY = y;
  p.SkipX = skipX;
  p.SkipY = skipY;
  return p;
}

sHeader Header(const char* name, const char* file) {
  sHeader h;
  h.Name = name;
  h.IncludeFile = file;
  return h;
}

// The entries refer to each other by name: a paper's header, where it has one, is the name of a
// header added here, and the default page size is the name of a paper added here. Rename them
// together.
void FillSample(sConfiguration& c) {
  c.Printers.AddTail(Printer("LASER_RADIOLOGY", "Laser printer, radiology ground floor", "192.168.10.21", "lp"));
  c.Printers.AddTail(Printer("COLOR_CARDIO", "Colour printer, cardiology", "cardio-print.hospital.lan", "color"));
  c.Printers.AddTail(Printer("FILM_ER", "Film printer, emergency room", "10.0.4.7", "PASSTHRU"));
  c.Headers.AddTail(Header("LOGO", "/srv/morvida/headers/logo.bmp"));
  c.Headers.AddTail(Header("CARDIOLOGY", "/srv/morvida/headers/cardiology-department.bmp"));
  c.PaperSizes.AddTail(Paper("A4", "A4 portrait", "A4", "LOGO", 595, 842, 18, 18));
  c.PaperSizes.AddTail(Paper("LETTER", "US Letter", "Letter", "", 612, 792, 18, 18));
  c.PaperSizes.AddTail(Paper("14INX17IN", "Film 14 x 17 inch", "Film", "CARDIOLOGY", 1008, 1224, 0, 0));
  // Must match one of the paper names above, since the Extra page selects its list entry by
  // comparing names; with no match it selects nothing.
  c.Layout.PageSize = "A4";
}

// A sheet with the sample configuration, on one of its pages.
std::unique_ptr<QWidget> SheetOn(int page) {
  auto sheet = std::make_unique<CKelvaro>("Kelvaro 1.3");
  // Filled before a page is activated, because pages show the sheet's configuration at the moment
  // they become active.
  FillSample(sheet->Configuration);
  sheet->Create();
  sheet->AddConfigurationPages();
  // The index counts the start page as 0, so the pages 1 to 4 can be chosen only after
  // AddConfigurationPages has added them.
  sheet->SetActivePage(page);
  return sheet;
}

// The header bitmaps the paper size dialog offers (it keeps a pointer to them).
const CHeaderList& SampleHeaders() {
  // Built once, on the first call, and kept until the program ends, so the pointer held by a
  // dialog stays valid however long that dialog lives. The configuration it is copied from is gone
  // after the initializer.
  static const CHeaderList headers = [] {
    sConfiguration c;
    FillSample(c);
    return c.Headers;
  }();
  return headers;
}

}  // namespace

void RegisterListPageGalleryFactories() {
  RegisterResources();
  uikit::Module& m = uikit::GetModule("kelvaro");

  // Each call of a factory builds a new widget and hands its ownership to the caller.
  m.AddFactory(IDD_PAGE1_PRINTER, [] { return SheetOn(kPagePrinter); });
  m.AddFactory(IDD_PAGE2_PAPER, [] { return SheetOn(kPagePaper); });
  m.AddFactory(IDD_PRINTER, [] {
    auto dialog = std::make_unique<CPrinterDialog>();
    sPrinter p = Printer("COLOR_CARDIO", "Colour printer, cardiology", "cardio-print.hospital.lan", "color");
    p.UseGrayGraduation = true;
    p.GrayGraduationFile = "/srv/morvida/curves/cardio-gray.grd";
    p.UseColorGraduation = true;
    p.ColorGraduationFile = "/srv/morvida/curves/cardio-rgb.grd";
    dialog->SetFrom(p);
    dialog->m_DicomTestPrint = [](const sPrinter&) {};  // as on the Printer page: the button is enabled
    // The conversion gives this lambda the same return type as the two sheet factories, a pointer
    // to QWidget.
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  m.AddFactory(IDD_PAPER_SIZE, [] {
    auto dialog = std::make_unique<CPaperSizeDialog>();
    dialog->SetFrom(Paper("14INX17IN", "Film 14 x 17 inch", "Film", "CARDIOLOGY", 1008, 1224, 0, 0));
    dialog->m_Headers = &SampleHeaders();
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  m.AddFactory(IDD_STANDARD_PAPER_SIZE, [] {
    // With "Comm 10 # Envelope", the longest name, chosen.
    auto dialog = std::make_unique<CStandardPaperSizeDialog>();
    // The dialog is created here, unlike the other dialogs, because the list has to exist before
    // an entry can be selected in it.
    dialog->Create();
    dialog->Combo(IDC_STD_SIZES)->SetCurSel(0);
    // Sends the selection change to the dialog itself, so that it reacts as it does when a user
    // picks the entry.
    dialog->Dispatch(uikit::Notify::SelectionChanged, IDC_STD_SIZES);
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  m.AddFactory(IDD_HEADER, [] {
    auto dialog = std::make_unique<CHeaderDialog>();
    dialog->m_Name = "CARDIOLOGY";
    dialog->m_File = "/srv/morvida/headers/cardiology-department.bmp";
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace kelvaro
