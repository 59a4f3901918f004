// The real Kelvaro windows for the gallery: the sheet on each of its pages, the
// manual-start question and the report after a save.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "kelvaro/dicomcheck/server_check.h"
#include "kelvaro/res/resources.h"
#include "kelvaro/server/restart.h"
#include "kelvaro/server/validation.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/server/save_report.h"
#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/ui/dialogs.h"
#include "kelvaro/ui/review_dialogs.h"
#include "kelvaro/ui/server_check_dialog.h"
#include "uikit/controls.h"
#include "platform/encoding.h"
#include "uikit/text.h"
#include "kelvaro/ui/kelvaro.h"

namespace kelvaro {

namespace {

// The questions and messages of the main sheet, its pages and dialogs that the gallery shows.
void RegisterGalleryMessages(uikit::Module& m) {
  using uikit::Buttons;
  using uikit::DefaultButton;
  using uikit::Icon;
  // Icon, buttons and default match CKelvaro::ConfirmClose, so change them together.
  m.AddGalleryMessage("close", {kCloseQuestion, Icon::Exclamation, Buttons::YesNo, DefaultButton::No});
  // The error lines come from the real checks run on a default-constructed configuration, so they
  // follow any change to the checks or to the defaults.
  sConfiguration defaults;
  m.AddGalleryMessage("save-with-errors", {ValidationQuestion(ValidateConfiguration(defaults)), Icon::Exclamation,
                                           Buttons::YesNo, DefaultButton::No});
  // The counts are set by hand and no file is read: 40 of 44 lines not understood stands for a
  // file that is hardly a configuration.
  config::sReadCounts notes;
  notes.Lines = 44;
  notes.NotUnderstood = 40;
  m.AddGalleryMessage("load-no-configuration", {config::NotAConfigurationText(notes) + " Load it anyway?",
                                                Icon::Exclamation, Buttons::YesNo, DefaultButton::No});
  // A ward named in Cyrillic ("Палата"), which the dialog font can draw.
  const std::string ward = "\xD0\x9F\xD0\xB0\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB0";
  std::string cp1252, refused;
  // Windows-1252 has no Cyrillic letters, so the conversion cannot take this word. Only what it
  // leaves in refused matters here: both messages below are built from it.
  platform::Utf8ToWindows1252Checked(ward, cp1252, refused);
  m.AddGalleryMessage("text-refused", {uikit::Cp1252RefusedText(refused), Icon::Exclamation});
  m.AddGalleryMessage("path-refused",
                      {uikit::Cp1252RefusedPath("/home/morvida/" + ward + " 3/gray.grd", refused), Icon::Exclamation});
  m.AddGalleryMessage("printer-exists", {"Printer already exists", Icon::Exclamation});
  m.AddGalleryMessage("paper-exists", {"Paper already exists", Icon::Exclamation});
  m.AddGalleryMessage("header-exists", {"Header bitmap already exists", Icon::Exclamation});
  m.AddGalleryMessage("start-script-missing",
                      {StartScriptRefusal("/home/morvida/server/MORVIDA.bat", "does not exist"), Icon::Error});
  // Request and results are filled in by hand, so these messages need no running server.
  sServerCheckRequest request;
  request.CalledAETitle = defaults.ServerAETitle;
  sServerCheckResult refusedConnection;
  refusedConnection.Outcome = eServerCheckOutcome::NothingListening;
  refusedConnection.Attempts = 1;
  m.AddGalleryMessage("nothing-listening",
                      {ServerCheckMessage(request, refusedConnection), Icon::Exclamation});
  sServerCheckResult warningStatus;
  warningStatus.Outcome = eServerCheckOutcome::AnsweredWithStatus;
  warningStatus.Status = 0xB600;
  warningStatus.ElapsedMs = 120;
  m.AddGalleryMessage("server-warning-status", {ServerCheckMessage(request, warningStatus), Icon::Exclamation});
}

}  // namespace

void RegisterGalleryFactories() {
  RegisterResources();
  uikit::Module& m = uikit::GetModule("kelvaro");

  // The Start page alone: the constructor adds it, and AddConfigurationPages is not called. Create
  // is used where the application calls DoModal, because a factory has to return the window
  // instead of waiting for it to close.
  m.AddFactory(IDD_PAGE0_START, [] {
    auto sheet = std::make_unique<CKelvaro>("Kelvaro 1.3");
    sheet->Create();
    return std::unique_ptr<QWidget>(std::move(sheet));
  });
  // The order must match AddConfigurationPages. Start holds index 0, hence i + 1 below: i = 2 is
  // IDD_PAGE3_DICOM and opens page 3, the DICOM page.
  const int pages[] = {IDD_PAGE1_PRINTER, IDD_PAGE2_PAPER, IDD_PAGE3_DICOM, IDD_PAGE4_EXTRA};
  for (int i = 0; i < 4; ++i) {
    // i is captured by value because the factory can run after the loop has ended.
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
    // A report as it reads after a save over an older config.cfg, on a machine where the server of
    // another folder runs too.
    auto dialog = std::make_unique<CExitDialog>();
    // The last argument imitates the note that CKelvaro::SaveConfiguration writes for a server in
    // another folder; it is typed out here, so a new wording there has to be repeated.
    dialog->m_Report = BuildSaveReport(
        true,
        "An old configuration file was found and renamed.\n"
        "New configuration:\t/home/morvida/server/config.cfg\n"
        "Old configuration:\t/home/morvida/server/config.bak\n",
        "/home/morvida/server/config.cfg",
        {"A restart stops only the server of this folder: tcpsrv.exe (process 4242) in /home/morvida/ward-5 is "
         "left running."});
    // With a path set, the backups button stays enabled; m_AllowRestart keeps its default of true,
    // so the restart box does too.
    dialog->m_ConfigPath = "/home/morvida/server/config.cfg";
    return std::unique_ptr<QWidget>(std::move(dialog));
  });

  // A review after the port, a printer and a paper size were changed, with the warnings of a
  // mistyped address and a printer AE title too long for DICOM.
  m.AddFactory(IDD_REVIEW, [] {
    sConfiguration before;
    sPrinter laser;
    laser.Description = "Radiology laser";
    laser.PrinterAETitle = "LASER1";
    laser.PrinterAddress = "10.1.2.30";
    laser.PrinterQueue = "lp";
    before.Printers.AddTail(laser);
    sPaper a4;
    a4.Name = "A4";
    a4.SizeX = 595;
    a4.SizeY = 842;
    before.PaperSizes.AddTail(a4);
    // Copied once the printer and the paper size are in, so that the comparison shows just the
    // edits that follow.
    sConfiguration after = before;
    after.Port = 11112;
    after.Printers.GetAt(0).PrinterQueue = "film";
    // The last part, 300, is above 255, the most one part of an IPv4 address can hold.
    after.Printers.GetAt(0).PrinterAddress = "10.1.2.300";
    after.PaperSizes.GetAt(0).OffsetX = 12;
    sPrinter film = laser;
    // 21 characters, where DICOM allows an AE title 16.
    film.PrinterAETitle = "FILM_RADIOLOGY_FLOOR2";
    after.Printers.AddTail(film);
    auto dialog = std::make_unique<CReviewDialog>();
    // Warnings judge only the configuration about to be saved, while the list of changes below
    // needs both.
    dialog->m_Warnings = WarningLines(ConfigurationWarnings(after, "/home/morvida/server/"));
    dialog->m_Intro = "Saving writes the configuration to '/home/morvida/server/config.cfg'. The file there is "
                      "kept as a backup; this is what changes in it:";
    // Both configurations are turned into file text and compared as such, old one first, so the
    // list shows what would change in the file without one being written.
    dialog->m_Changes = config::FormatDiff(
        config::DiffConfigTexts(config::ConfigFileText(before), config::ConfigFileText(after)));
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  m.AddFactory(IDD_CHANGED_ON_DISK, [] {
    auto dialog = std::make_unique<CChangedOnDiskDialog>();
    dialog->m_Path = "/home/morvida/server/config.cfg";
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  // Backups in a scratch folder, the second one's difference shown; the folder is gone again
  // before the window is drawn.
  m.AddFactory(IDD_BACKUPS, [] {
    // mkdtemp replaces the XXXXXX inside this string, so on success folder holds the name of the
    // new folder.
    std::string folder = (std::filesystem::temp_directory_path() / "kelvaro-gallery-XXXXXX").string();
    if (!::mkdtemp(folder.data())) folder = ".";
    sConfiguration c;
    c.Port = 104;
    // Each temporary stream closes at the end of its statement, so the file is complete before the
    // dialog reads it. The same c is edited between writes, so changes add up: config.bak keeps
    // port 104 with the title PRINTSCP, and config.bk2 keeps that title with port 5678.
    std::ofstream(folder + "/config.cfg", std::ios::binary) << config::ConfigFileText(c);
    c.ServerAETitle = "PRINTSCP";
    std::ofstream(folder + "/config.bak", std::ios::binary) << config::ConfigFileText(c);
    c.Port = 5678;
    std::ofstream(folder + "/config.bk2", std::ios::binary) << config::ConfigFileText(c);
    auto dialog = std::make_unique<CBackupsDialog>(folder + "/config.cfg");
    dialog->Create();
    // The index counts from zero, so 1 is the second backup. It is selected before
    // OnShowDifference, which works on the selection, and both steps come before the files are
    // removed.
    dialog->List(IDC_BACKUPS_LIST)->SetSelected(1, true);
    dialog->OnShowDifference();
    for (const char* name : {"config.cfg", "config.bak", "config.bk2"}) ::unlink((folder + "/" + name).c_str());
    if (folder != ".") ::rmdir(folder.c_str());
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
  RegisterGalleryMessages(m);
  m.AddFactory(IDD_SERVER_CHECK, [] {
    auto dialog = std::make_unique<CServerCheckDialog>();
    dialog->m_Text =
        "Waiting for the DICOM MORVIDA server to answer a verification request (C-ECHO) on 127.0.0.1, "
        "port 104, AE title 'DCMPRINTSRV'...";
    dialog->Create();
    // Shows the wait part-way: 12000 of 30000 is 40 percent.
    dialog->SetProgress(12000, 30000);
    return std::unique_ptr<QWidget>(std::move(dialog));
  });
}

}  // namespace kelvaro
