// Putting curves to use for a printer of the print server: the graduation files written beside
// the server's configuration file and the printer entry's Use...Graduation and ...GraduationFile
// keys set, through Kelvaro's own configuration code (its reader, writer, review of the changed
// lines and backup). No Qt here.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/config_review.h"
#include "kelvaro/config/configuration.h"
#include "kelvaro/server/save_guard.h"

namespace lumetra {

// The word of a curve slot in the names of its graduation files and in its keys' meaning:
// "gray", "color", "red", "green", "blue" for slots 0..4; nullptr for others.
const char* SlotFileWord(int slot);

// One curve to install: its slot and the text of its graduation file.
struct InstallCurve {
  int slot = 0;
  std::string text;
};

struct InstallPlan {
  std::string configPath;  // as given (UTF-8)
  std::string printer;     // the entry's AE title (Windows-1252, as in the file)
  struct File {
    int slot = 0;
    std::string path;      // full path (UTF-8)
    std::string text;
    bool exists = false;   // a file of that name is replaced
  };
  std::vector<File> files;
  std::string oldText;     // the configuration as read
  kelvaro::config::sFileStamp stamp;  // and its stamp then
  sConfiguration changed;  // with the entry's keys set
  // What will change, as lines to show before it happens: the graduation files written, then
  // the configuration's changed lines (Kelvaro's review of a save) and the warnings of the check
  // that the change brings. UTF-8.
  std::vector<std::string> review;
};

// The configuration at path as Kelvaro's reader reads it, with its text and stamp. False, with
// error, when the file cannot be read or is no configuration.
bool ReadServerConfiguration(const std::string& path, sConfiguration& model, std::string& text,
                             kelvaro::config::sFileStamp& stamp, std::string& error);

// The index of the printer entry printer (UTF-8, leading and trailing blanks ignored) in the
// configuration read from configPath. False, with error (naming an entry that differs in case
// only), when there is none.
bool FindPrinterEntry(const sConfiguration& model, const std::string& configPath, const std::string& printer,
                      int& index, std::string& error);

// The AE titles of the configuration's printer entries, in file order (UTF-8). False, with error,
// when the file cannot be read or is no configuration.
bool ConfigurationPrinters(const std::string& configPath, std::vector<std::string>& printers, std::string& error);

// The name of a printer's graduation file beside the configuration:
// "<folder of configPath>/<AETITLE>-<word>.grd", the AE title's characters other than letters,
// digits, '.', '-' and '_' replaced by '_'.
std::string GraduationPathFor(const std::string& configPath, const std::string& printer, int slot);

// Reads the configuration, finds the printer entry (printer is UTF-8, leading and trailing
// blanks ignored), names the graduation files (GraduationPathFor, or the paths given for the
// curves' slots in paths when not empty) and sets the entry's keys for each curve: its
// Use...Graduation on and its ...GraduationFile the file's full path. False, with error, when the
// file cannot be read, is no configuration, has no such printer, or a path cannot be written in
// the configuration's Windows-1252.
bool PlanInstall(const std::string& configPath, const std::string& printer, const std::vector<InstallCurve>& curves,
                 InstallPlan& plan, std::string& error, const std::vector<std::string>& paths = {});

// Under the lock of the configuration's saves (held, when it is given and holds it; otherwise
// taken here, waiting up to waitMs for another save): checks that the configuration is still the
// one planned on, writes the graduation files (each replaced only when complete; a new one gets
// the configuration's owner, group and mode), then saves the changed configuration through
// Kelvaro's one save routine, which keeps the older file as a backup. Nothing is written when the
// lock cannot be had or the configuration was changed by someone else since it was planned.
// report receives what was done, line by line (UTF-8); false when something failed (report says
// what, and what was done before).
bool CarryOutInstall(const InstallPlan& plan, std::vector<std::string>& report, kelvaro::CSaveLock* held = nullptr,
                     int waitMs = kelvaro::kDefaultSaveWaitMs);

}  // namespace lumetra
