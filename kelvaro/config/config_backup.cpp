// The backups of configuration files: their names, the save that keeps the older file as one,
// their listing and their restore.
#include "kelvaro/config/config_backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "kelvaro/config/config_review.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/replace_file.h"
#include "platform/path.h"

namespace kelvaro::config {

// Saves and restores a configuration file so that the one it replaces stays available under a
// numbered name. WriteConfigText and RestoreBackup both go through ReplaceKeepingABackup, which
// hands platform::ReplaceFile the new bytes and a function from number to backup name, and each
// turns the result into a report for the user. BackupBase and BackupName form the names, and
// ListBackups parses the same pattern back, so the two sides must change together.
// RenameOldConfigFile searches for a free name itself and moves the file there without writing a
// new one.
std::string BackupBase(const std::string& path) {
  std::string directory;
  std::string name;
  platform::SplitPath(path, directory, name);
  return directory + platform::RemoveExtension(name);
}

// There is no ".bk1": for "/etc/app", number 1 gives "/etc/app.bak" and 2 gives "/etc/app.bk2".
std::string BackupName(const std::string& base, long long number) {
  return number <= 1 ? base + ".bak" : base + ".bk" + std::to_string(number);
}

// A folder that cannot be opened gives an empty list, just as a folder without backups does.
std::vector<sBackupFile> ListBackups(const std::string& path) {
  std::vector<sBackupFile> backups;
  std::string directory;
  std::string name;
  platform::SplitPath(path, directory, name);
  // The dot belongs to the prefix, so for "app.cfg" the entry "app2.bak" does not match "app.".
  const std::string prefix = platform::RemoveExtension(name) + ".";

  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return backups;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string suffix = entryName.substr(prefix.size());
    long long number = 0;
    // Each number has one accepted spelling, so two entries cannot share a number: "bk02" fails on
    // its leading zero and "bk1" on the test for number < 2. At most 20 characters leave 18 digits
    // after "bk", which fit in a long long.
    if (suffix == "bak") {
      number = 1;
    } else if (suffix.size() > 2 && suffix.compare(0, 2, "bk") == 0 && suffix[2] != '0' && suffix.size() <= 20) {
      bool digits = true;
      // strtoll stops quietly at the first character that is no digit, so without this test "bk2x"
      // would count as backup 2.
      for (std::size_t i = 2; i < suffix.size(); ++i) digits = digits && suffix[i] >= '0' && suffix[i] <= '9';
      if (!digits) continue;
      errno = 0;
      number = std::strtoll(suffix.c_str() + 2, nullptr, 10);
      if (errno != 0 || number < 2) continue;
    } else {
      continue;
    }
    sBackupFile backup;
    backup.Path = directory + entryName;
    backup.Number = number;
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is listed; an entry removed since
    // readdir returned it is skipped.
    if (::stat(backup.Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    backup.ModifiedNs = ModifiedNsOf(info);
    backup.Size = static_cast<std::uint64_t>(info.st_size);
    backups.push_back(std::move(backup));
  }
  ::closedir(dir);
  // readdir promises no order. Sorting by number puts .bk10 after .bk9, where sorting by name
  // would put it before .bk2.
  std::sort(backups.begin(), backups.end(),
            [](const sBackupFile& x, const sBackupFile& y) { return x.Number < y.Number; });
  return backups;
}

std::string FormatFileTime(std::int64_t modifiedNs) {
  // The division drops the fraction of a second: 1500000000 ns becomes second 1.
  const std::time_t seconds = static_cast<std::time_t>(modifiedNs / 1000000000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::string();
  char buffer[32];
  const std::size_t size = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buffer, size);
}

namespace {

platform::sReplaceResult ReplaceKeepingABackup(const std::string& path, const std::string& bytes,
                                               const std::string& modelForNewFile = std::string()) {
  platform::sReplaceRequest request;
  request.Path = path;
  request.Bytes = bytes;
  const std::string base = BackupBase(path);
  // base is captured by value, so the function does not depend on this call's local variable.
  request.BackupName = [base](long long number) { return BackupName(base, number); };
  request.ModelForNewFile = modelForNewFile;
  return platform::ReplaceFile(request);
}

// What a replace that did not succeed did to the file, after the report of its cause.
std::string AfterAFailure(const platform::sReplaceResult& result, const std::string& path) {
  if (!result.Changed) return "\nNothing was changed.";
  if (result.InPlace) {
    return "\n'" + path + "' may be damaged" +
           (result.Backup.empty() ? std::string(".") : "; the older configuration is kept as '" + result.Backup + "'.");
  }
  // Reached only for a file that was replaced but whose save is not certain to last; both callers
  // report that case themselves before they come here.
  return std::string();
}

}  // namespace

bool WriteConfigText(const std::string& path, const std::string& text, std::string& report, std::string* backup) {
  if (backup) backup->clear();
  const platform::sReplaceResult result = ReplaceKeepingABackup(path, text);
  // Set before the outcome is examined, so a caller can learn of a backup even when the save
  // returns false.
  if (backup) *backup = result.Backup;
  // This returns false although path already holds the new text, so false alone does not mean that
  // the old configuration is still in force.
  if (!result.Ok && result.Changed && !result.InPlace) {
    // In place, but the new name may not survive a power cut.
    report = "The configuration was saved to '" + path + "', but its folder could not be written to disk: " +
             platform::FileErrorDescriptionFromErrno(result.Error, result.FailedPath) +
             " A power cut may undo the save.";
    if (!result.Backup.empty()) report += "\nOld configuration:\t" + result.Backup;
    return false;
  }
  if (!result.Ok) {
    report = platform::FileFailureReport(platform::ReplaceFailureDescription(result, path)) +
             AfterAFailure(result, path);
    return false;
  }
  if (!result.Backup.empty()) {
    report = "An old configuration file was found and renamed.\nNew configuration:\t" + path +
             "\nOld configuration:\t" + result.Backup + "\n";
  } else {
    report = "Configuration saved to file '" + path + "'.";
  }
  return true;
}

bool RestoreBackup(const std::string& path, const std::string& backupPath, std::string& report,
                   std::string* keptAs) {
  if (keptAs) keptAs->clear();
  // The paths are compared after FullPath, not as they were written.
  if (platform::FullPath(path) == platform::FullPath(backupPath)) {
    report = "'" + backupPath + "' is the configuration file itself, not one of its backups. Nothing was restored.";
    return false;
  }

  // The backup's content: once it is in memory, nothing that happens to the backup can lose it.
  std::string content;
  int error = 0;
  struct stat backupInfo;
  if (::stat(backupPath.c_str(), &backupInfo) != 0) {
    error = errno;
  } else if (!S_ISREG(backupInfo.st_mode)) {
    // Anything but a regular file is refused before it is opened, with EISDIR standing for every
    // such kind; opening a FIFO, for example, could block.
    error = EISDIR;
  } else if (!ReadWholeFile(backupPath, content, &error)) {
    // error set
  }
  if (error == ENOENT) {
    report = "The backup '" + backupPath + "' no longer exists. Nothing was restored; '" + path +
             "' was not changed.";
    return false;
  }
  if (error != 0) {
    report = platform::FileOpenFailureReport(error, backupPath) + "\nNothing was restored.";
    return false;
  }

  const platform::sReplaceResult result = ReplaceKeepingABackup(path, content, backupPath);
  const std::string& kept = result.Backup;
  if (result.Ok) {
    if (keptAs) *keptAs = kept;
    report = "The backup '" + backupPath + "' was restored to '" + path + "'.";
    if (!kept.empty()) report += "\nThe previous file was kept as '" + kept + "'.";
    return true;
  }
  if (result.Changed && !result.InPlace) {
    if (keptAs) *keptAs = kept;
    report = "The backup '" + backupPath + "' was restored to '" + path +
             "', but its folder could not be written to disk: " +
             platform::FileErrorDescriptionFromErrno(result.Error, result.FailedPath) +
             " A power cut may undo the restore.";
    if (!kept.empty()) report += "\nThe previous file was kept as '" + kept + "'.";
    return false;
  }
  // The restore stops when the current file cannot be kept, and the report names that cause
  // instead of a general write failure.
  if (result.FailedStep == platform::eReplaceStep::Backup) {
    report = "The current file '" + path + "' could not be kept as a backup: " +
             platform::ReplaceFailureDescription(result, path) + "\nNothing was restored.";
    return false;
  }
  report = platform::FileFailureReport(platform::ReplaceFailureDescription(result, path)) +
           (result.Changed ? AfterAFailure(result, path) : "\nNothing was restored.");
  return false;
}

}  // namespace kelvaro::config

bool sConfiguration::RenameOldConfigFile(const std::string& path, std::string& backupPath) {
  const std::string base = kelvaro::config::BackupBase(path);

  std::string candidate = kelvaro::config::BackupName(base, 1);
  // candidate starts at number 1 and takes suffix only at the end of a round, so the order is
  // .bak, .bk2, .bk3. The first gap is used: with .bak and .bk3 present the file becomes .bk2, so
  // a higher number does not prove a newer backup.
  for (long long suffix = 2;; ++suffix) {
    if (!platform::PathExists(candidate)) {
      // Never replace a file that appeared under the candidate since the existence test.
      const int error = platform::MoveWithoutReplacing(path, candidate);
      if (error == 0) {
        backupPath = candidate;
        return true;
      }
      // EEXIST means the name was taken after the existence test, so the search goes on with the
      // next number. Any other error ends it, with the cause in errno and backupPath left as it
      // was.
      if (error != EEXIST) {
        errno = error;
        return false;
      }
    }
    candidate = kelvaro::config::BackupName(base, suffix);
  }
}

bool sConfiguration::WriteConfigFile(const std::string& path, std::string& report) const {
  // No backup argument is passed, so the caller finds the backup's name only in report.
  return kelvaro::config::WriteConfigText(path, kelvaro::config::ConfigFileText(*this), report);
}
