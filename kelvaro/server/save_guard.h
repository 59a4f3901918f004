// Saving a configuration file, the same way for the window and for kelvaroctl: the lock that
// lets one writer at a time read, change and write the file as one step; the decision before a
// save (write, show the review of the changes, or warn that the file changed on disk); and the
// one save routine that checks, under the lock, that the file is still the version that was
// looked at and then writes through the writer, which keeps the older file as a backup. No Qt.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/config_review.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "platform/file_lock.h"

namespace kelvaro {

// How long a save waits for another one of the same file to end.
constexpr int kDefaultSaveWaitMs = 10000;

// ---------------------------------------------------------------------------
// The lock

// The lock of one configuration file's saves (a flock on ".<name>.lock" beside the file, see
// platform/file_lock.h). A command that writes takes it before it reads the file and keeps it to
// the end of its save; the window takes it for the last look at the file and the write.
class CSaveLock {
 public:
  // Waits up to waitMs for the lock of path's saves. False with Problem() set: "'/srv/config.cfg'
  // is being saved by process 4242; nothing was written." or why the lock could not be taken.
  bool Acquire(const std::string& path, int waitMs = kDefaultSaveWaitMs);
  void Release() { lock_.Release(); }
  bool Held() const { return lock_.Held(); }
  const std::string& Path() const { return path_; }
  const std::string& Problem() const { return problem_; }

 private:
  platform::FileLock lock_;
  std::string path_;
  std::string problem_;
};

// ---------------------------------------------------------------------------
// The decision before a save

enum class eSaveStep {
  Write,          // nothing to show: write
  Review,         // show the review of the changes (with the warnings) first
  ChangedOnDisk,  // the file changed since the version the user knows: warn first
  Refuse,         // the change was built on a file that is no configuration: write nothing
};

struct sSaveCheck {
  std::string Path;     // where the save writes (native)
  std::string NewText;  // what it writes
  // The version of the file the user knows (loaded, read, or shown by the last window); Exists
  // false when there is none.
  kelvaro::config::sFileStamp Known;
  bool ReviewChanges = true;   // show the changes before every save
  std::string Warnings;        // the warnings of the new configuration, one a line ("" none)
  bool WarningsShown = false;  // they have been shown in this save already
  // What the reader made of the file the change was built on, when it was built on one (a command
  // that changes the file); null for a save of the whole model (the window).
  const kelvaro::config::sReadCounts* BuiltOn = nullptr;
};

struct sSaveDecision {
  eSaveStep Step = eSaveStep::Write;
  kelvaro::config::sFileStamp Disk;  // the file as it is now (Exists false: none, or unreadable)
  std::string DiskText;              // its bytes
  bool FileThere = false;            // a file (or link) is at the path, readable or not
  std::string Intro;                 // the review's first line (UTF-8)
  std::string Refusal;               // for Refuse: why, one line without full stop (UTF-8)
};

// Looks at the file at check.Path now and decides. A file that changed since check.Known is
// ChangedOnDisk; otherwise the review is due when ReviewChanges is set, or when there are warnings
// that have not been shown (also for a new file, whose review shows all its lines).
sSaveDecision DecideSave(const sSaveCheck& check);

// The warnings the check (ConfigurationWarnings) gives for after but not for before: what the
// new values brought (a warning counts as the same when only the values that name its entry
// changed). Relative files are looked for in configFolder.
std::vector<std::string> NewWarnings(const sConfiguration& before, const sConfiguration& after,
                                     const std::string& configFolder);

// ---------------------------------------------------------------------------
// The save

enum class eSaveOutcome {
  Written,  // the file holds the new text, on disk
  Failed,   // the writer failed (Report says why and what it left)
  Busy,     // the lock could not be had: nothing was written
  Changed,  // the file is no longer the expected version: nothing was written
};

struct sSaveResult {
  eSaveOutcome Outcome = eSaveOutcome::Failed;
  std::string Report;  // the writer's report, or why nothing was written
  std::string Backup;  // the backup of the older file made ("" none)
  bool Written() const { return Outcome == eSaveOutcome::Written; }
};

// The one save of a configuration file. Takes the lock of path's saves (unless held is given and
// holds it; a lock it takes is released before it returns), checks that the file is still
// expected (Exists false: that there is none), then writes text through the writer (WriteConfigText,
// which keeps the older file as a backup). Running out of memory is a failed save.
sSaveResult SaveConfigurationFile(const std::string& path, const std::string& text,
                                  const kelvaro::config::sFileStamp& expected, CSaveLock* held = nullptr,
                                  int waitMs = kDefaultSaveWaitMs);

// RestoreBackup (config_backup.h) under the lock of path's saves (held as for
// SaveConfigurationFile). False with report set when the lock could not be had or the restore
// failed.
bool RestoreConfigurationBackup(const std::string& path, const std::string& backupPath, std::string& report,
                                CSaveLock* held = nullptr, int waitMs = kDefaultSaveWaitMs);

// "Not enough memory to <what> '<path>'." for a std::bad_alloc while working on the file.
std::string OutOfMemoryText(const std::string& what, const std::string& path);

}  // namespace kelvaro
