/*
 * Finds, offers and reads the print server's configuration file for the dialogs that need a
 * printer entry. The functions keep no choice of their own: the path and the list belong to the
 * caller, who fills the list first and then asks why nothing is selected.
 */
#include "lumetra/app/printer_choice.h"

#include <QDir>
#include <QTemporaryDir>

#include "kelvaro/config/configuration.h"
#include "lumetra/install/printer_install.h"
#include "platform/path.h"
#include "uikit/controls.h"
#include "uikit/prompts.h"
#include "uikit/text.h"

// The full path keeps the choice valid if the current folder changes later.
std::string DefaultServerConfig() {
  return platform::PathExists("config.cfg") ? platform::FullPath("config.cfg") : std::string();
}

// Cancelling leaves path as it was.
bool ChooseServerConfig(std::string& path) {
  uikit::FileRequest request;
  request.open = true;
  request.filter = "Configuration files (*.cfg)|*.cfg|All files (*.*)|*.*||";
  request.fileMustExist = true;
  request.initialName = path;
  std::string chosen;
  if (!uikit::CurrentPrompts().ChooseFile(request, chosen)) return false;
  path = chosen;
  return true;
}

void FillPrinterEntries(uikit::DropDownList& list, const std::string& path, std::vector<std::string>& printers) {
  // Remembered by text, since ResetContent drops the selection and an entry's index may shift:
  // with B chosen in {A, B}, a reload giving {B, C} selects index 0.
  const QString chosen = list.GetCurSel() >= 0 ? list.ItemText(list.GetCurSel()) : QString();
  printers.clear();
  std::string error;
  if (!path.empty()) lumetra::ConfigurationPrinters(path, printers, error);
  list.ResetContent();
  for (const std::string& p : printers) list.AddString(uikit::FromUtf8(p));
  const int again = list.FindStringExact(chosen, true);
  list.SetCurSel(again >= 0 ? again : (printers.empty() ? -1 : 0));
}

std::string NoPrinterEntryReason(const uikit::DropDownList& list, const std::string& path) {
  if (path.empty()) return "Choose the configuration file of the print server (config.cfg).";
  if (list.GetCurSel() >= 0) return std::string();
  std::vector<std::string> printers;
  std::string error;
  // The file is read again only when nothing is selected, to tell a file that cannot be read from
  // one without entries.
  if (!lumetra::ConfigurationPrinters(path, printers, error)) return error;
  return "'" + path + "' has no printer entry: add the printer in Kelvaro first.";
}

std::string GalleryServerConfig(bool grayCurve) {
  static QTemporaryDir folder;
  const std::string path =
      folder.filePath(grayCurve ? QStringLiteral("curve/config.cfg") : QStringLiteral("config.cfg")).toStdString();
  // Each variant has its own path in the shared folder, so both can exist and later calls reuse
  // them.
  if (platform::PathExists(path)) return path;
  sConfiguration c;
  c.Layout.PageSize = "14INX17IN";
  for (const char* title : {"FILMPRINT1", "LASER2"}) {
    sPrinter p;
    p.PrinterAETitle = title;
    p.PrinterAddress = "10.0.0.5";
    p.PrinterQueue = "lp";
    if (grayCurve && p.PrinterAETitle == "FILMPRINT1") {
      p.UseGrayGraduation = true;
      p.GrayGraduationFile = folder.filePath(QStringLiteral("curve/FILMPRINT1-gray.grd")).toStdString();
    }
    c.Printers.AddTail(p);
  }
  QDir().mkpath(folder.filePath(QStringLiteral("curve")));
  std::string report;
  c.WriteConfigFile(path, report);
  return path;
}
