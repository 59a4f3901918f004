/*
 * Decides what has to happen before a configuration is saved, then carries the save or a restore
 * out under the file's lock. DecideSave works without the lock and compares the file's current
 * stamp with the one the user knows. SaveConfigurationFile therefore takes a stamp again once the
 * lock is held, and writes only if it equals the expected one. Failures come back as an outcome
 * and a report text, including an allocation failure while checking or writing. NewWarnings stands
 * apart: it compares the warnings of two configurations by content.
 */
#include "kelvaro/server/save_guard.h"

#include <cerrno>
#include <functional>
#include <new>
#include <string_view>
#include <unordered_map>

#include "kelvaro/config/config_backup.h"
#include "kelvaro/server/config_warnings.h"
#include "platform/file_error.h"
#include "platform/path.h"
#include "platform/replace_file.h"

namespace kelvaro {

using kelvaro::config::sFileStamp;

// ---------------------------------------------------------------------------
// The lock

bool CSaveLock::Acquire(const std::string& path, int waitMs) {
  // Path() names the last path asked for even when the lock is not obtained, and clearing the
  // problem keeps an earlier failure's text from outliving a later success.
  path_ = path;
  problem_.clear();
  switch (lock_.Acquire(path, waitMs)) {
    case platform::FileLock::Result::Locked:
      return true;
    case platform::FileLock::Result::Busy: {
      const int holder = lock_.HolderPid();
      problem_ = "'" + path + "' is being saved by " +
                 (holder > 0 ? "process " + std::to_string(holder) : std::string("another process")) +
                 "; nothing was written.";
      return false;
    }
    case platform::FileLock::Result::Failed:
      break;
  }
  // A read-only file system is left to the code below even if the lock file exists, because the
  // cause is then the place itself and not that one file's permissions.
  if (lock_.Error() != EROFS && platform::PathExists(lock_.LockPath())) {
    // There, but not to be opened (or locked) by this user.
    problem_ = platform::FileFailureReport(platform::DetailedFileErrorDescription(lock_.Error(), lock_.LockPath()) +
                                           " It is the lock of the saves of " + platform::FullPath(path) + ".") +
               "\nNothing was changed.";
    return false;
  }
  // The lock file is made beside the file, where the save makes its new file too: the folder's
  // problem is the save's.
  platform::sReplaceResult failure;
  // The lock failure is presented as a failed folder step of a replace, so that the user reads the
  // same description a save would give.
  failure.Error = lock_.Error();
  failure.FailedStep = platform::eReplaceStep::Folder;
  failure.FailedPath = lock_.LockPath();
  problem_ = platform::FileFailureReport(platform::ReplaceFailureDescription(failure, path)) + "\nNothing was changed.";
  return false;
}

// ---------------------------------------------------------------------------
// The decision

sSaveDecision DecideSave(const sSaveCheck& check) {
  sSaveDecision decision;
  const std::string& path = check.Path;
  // This comes before any look at the disk, so a refusal leaves Disk, DiskText and FileThere at
  // their defaults.
  if (check.BuiltOn && !kelvaro::config::LooksLikeConfiguration(*check.BuiltOn)) {
    decision.Step = eSaveStep::Refuse;
    decision.Refusal = kelvaro::config::NotAConfigurationText(*check.BuiltOn, "'" + path + "'");
    // The stop is dropped because Refusal is promised without one; the test for empty comes first
    // since back() needs a character.
    if (!decision.Refusal.empty() && decision.Refusal.back() == '.') decision.Refusal.pop_back();
    return decision;
  }
  decision.FileThere = platform::IsFileOrLink(path);
  if (decision.FileThere) decision.Disk = kelvaro::config::TakeFileStamp(path, &decision.DiskText);
  const bool warningsDue = !check.Warnings.empty() && !check.WarningsShown;

  // Nothing readable to compare with (the writer reports what it meets): only warnings are shown.
  if (!decision.Disk.Exists) {
    decision.Step = warningsDue ? eSaveStep::Review : eSaveStep::Write;
    decision.Intro = "Saving writes the configuration to '" + path + "', which " +
                     (decision.FileThere ? "cannot be read now" : "is a new file") + "; these are its lines:";
    return decision;
  }
  decision.Intro = "Saving writes the configuration to '" + path +
                   "'. The file there is kept as a backup; this is what changes in it:";
  // A change on disk outranks the review. Without a known version there is nothing to compare, so
  // only the review rules apply, and if neither branch is taken Step keeps its default, Write.
  if (check.Known.Exists && decision.Disk != check.Known) {
    decision.Step = eSaveStep::ChangedOnDisk;
  } else if (check.ReviewChanges || warningsDue) {
    decision.Step = eSaveStep::Review;
  }
  return decision;
}

namespace {

// A warning without its subject ("Printer 1 ('LASER1'): "), which names the entry by values that
// may be the ones changed: what it warns of, on which page.
struct sWarningKey {
  eWarningPage Page;
  // A view into the warning's own text: the key is valid only while that warning lives and its
  // text is unaltered.
  std::string_view What;
  bool operator==(const sWarningKey& other) const { return Page == other.Page && What == other.What; }
};

struct sWarningKeyHash {
  std::size_t operator()(const sWarningKey& key) const {
    return std::hash<std::string_view>()(key.What) * 31 + static_cast<std::size_t>(key.Page);
  }
};

sWarningKey KeyOf(const sConfigWarning& warning) {
  const std::string_view text = warning.Text;
  // Cuts after the first colon and space: "Printer 1 ('LASER1'): no queue" gives "no queue". A
  // text without that separator is its own key.
  const std::size_t colon = text.find(": ");
  return {warning.Page, colon == std::string_view::npos ? text : text.substr(colon + 2)};
}

}  // namespace

std::vector<std::string> NewWarnings(const sConfiguration& before, const sConfiguration& after,
                                     const std::string& configFolder) {
  std::vector<sConfigWarning> beforeWarnings, afterWarnings;
  ChangeWarnings(before, after, configFolder, beforeWarnings, afterWarnings);
  // How often each warning stands before the change; each one after it takes one of them.
  std::unordered_map<sWarningKey, int, sWarningKeyHash> old;
  old.reserve(beforeWarnings.size());
  // Counting matters for repeated warnings: with two of a key before and three after, the first
  // two use up the count and the third is reported as new.
  for (const sConfigWarning& w : beforeWarnings) ++old[KeyOf(w)];
  std::vector<std::string> added;
  for (const sConfigWarning& w : afterWarnings) {
    const auto found = old.find(KeyOf(w));
    if (found != old.end() && found->second > 0) {
      --found->second;
    } else {
      // The full text is returned, subject included, not the shortened key.
      added.push_back(w.Text);
    }
  }
  return added;
}

// ---------------------------------------------------------------------------
// The save

std::string OutOfMemoryText(const std::string& what, const std::string& path) {
  return "Not enough memory to " + what + " '" + path + "'.";
}

sSaveResult SaveConfigurationFile(const std::string& path, const std::string& text, const sFileStamp& expected,
                                  CSaveLock* held, int waitMs) {
  sSaveResult result;
  CSaveLock own;
  // A lock object that is passed in but not held counts as none, and the save then takes its own,
  // which ends with this function.
  if (!held || !held->Held()) {
    if (!own.Acquire(path, waitMs)) {
      result.Outcome = eSaveOutcome::Busy;
      result.Report = own.Problem();
      return result;
    }
  }
  try {
    // What was looked at must be what is replaced.
    if (kelvaro::config::TakeFileStamp(path) != expected) {
      result.Outcome = eSaveOutcome::Changed;
      result.Report = "'" + path + "' was changed by another program while it was being saved; nothing was written.";
      return result;
    }
    const bool written = kelvaro::config::WriteConfigText(path, text, result.Report, &result.Backup);
    result.Outcome = written ? eSaveOutcome::Written : eSaveOutcome::Failed;
  } catch (const std::bad_alloc&) {
    result.Outcome = eSaveOutcome::Failed;
    result.Report = OutOfMemoryText("save", path) + "\nNothing was changed.";
  }
  return result;
}

bool RestoreConfigurationBackup(const std::string& path, const std::string& backupPath, std::string& report,
                                CSaveLock* held, int waitMs) {
  CSaveLock own;
  // Acquire is reached only when the caller holds no lock. The lock is that of the file being
  // restored, not of the backup.
  if ((!held || !held->Held()) && !own.Acquire(path, waitMs)) {
    report = own.Problem();
    return false;
  }
  try {
    return kelvaro::config::RestoreBackup(path, backupPath, report);
  } catch (const std::bad_alloc&) {
    report = OutOfMemoryText("restore", path) + "\nNothing was restored.";
    return false;
  }
}

}  // namespace kelvaro
