// The save guard the window and kelvaroctl share: what it decides before a save, the one save
// routine under the lock, and the warnings new values bring.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kelvaro/config/config_text.h"
#include "kelvaro/server/save_guard.h"
#include "platform/file_lock.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using kelvaro::eSaveOutcome;
using kelvaro::eSaveStep;
using kelvaro::config::TakeFileStamp;

TEST(SaveGuard, DecidesBetweenWriteReviewAndTheChangedOnDiskWarning) {
  kvtest::TempDir dir;
  const std::string existing = dir / "config.cfg";
  kvtest::WriteFile(existing, "; loaded\r\n");
  const kelvaro::config::sFileStamp loaded = TakeFileStamp(existing);
  kelvaro::config::sReadCounts nothing;  // an empty file's counts
  kelvaro::config::sReadCounts understood;
  understood.Lines = understood.KnownKeys = understood.KnownSections = 1;

  const struct {
    const char* what;
    std::string path;
    bool known, reviewChanges, changeOnDisk;
    std::string warnings;
    bool warningsShown;
    const kelvaro::config::sReadCounts* builtOn;
    eSaveStep step;
  } cases[] = {
      {"a new file", dir / "new.cfg", false, true, false, "", false, nullptr, eSaveStep::Write},
      {"a new file with warnings", dir / "new.cfg", false, false, false, "w", false, nullptr, eSaveStep::Review},
      {"the loaded file, review on", existing, true, true, false, "", false, nullptr, eSaveStep::Review},
      {"the loaded file, review off", existing, true, false, false, "", false, nullptr, eSaveStep::Write},
      {"review off, warnings not shown yet", existing, true, false, false, "w", false, nullptr, eSaveStep::Review},
      {"review off, warnings shown", existing, true, false, false, "w", true, nullptr, eSaveStep::Write},
      {"changed since it was loaded", existing, true, false, true, "", false, nullptr, eSaveStep::ChangedOnDisk},
      {"changed, but never loaded", existing, false, false, true, "", false, nullptr, eSaveStep::Write},
      {"built on a file that is no configuration", existing, true, true, false, "", false, &nothing,
       eSaveStep::Refuse},
      {"built on a configuration", existing, true, false, false, "", false, &understood, eSaveStep::Write},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.changeOnDisk) kvtest::WriteFile(existing, "; changed by another program\r\n");
    kelvaro::sSaveCheck check;
    check.Path = c.path;
    check.NewText = "; new\r\n";
    if (c.known) check.Known = loaded;
    check.ReviewChanges = c.reviewChanges;
    check.Warnings = c.warnings;
    check.WarningsShown = c.warningsShown;
    check.BuiltOn = c.builtOn;
    const kelvaro::sSaveDecision decision = kelvaro::DecideSave(check);
    EXPECT_EQ(decision.Step, c.step);
    if (c.step == eSaveStep::Refuse) {
      EXPECT_EQ(decision.Refusal, "'" + existing + "' does not look like a configuration file (it is empty or holds "
                                  "only comments)");
    }
    if (c.changeOnDisk) {
      // Back to the loaded version, its time included.
      kvtest::WriteFile(existing, "; loaded\r\n");
      const timespec times[2] = {{0, UTIME_OMIT},
                                 {static_cast<time_t>(loaded.ModifiedNs / 1000000000), static_cast<long>(loaded.ModifiedNs % 1000000000)}};
      ASSERT_EQ(::utimensat(AT_FDCWD, existing.c_str(), times, 0), 0);
      ASSERT_EQ(TakeFileStamp(existing), loaded);
    }
  }
}

// The one save routine: it writes only over the version that was looked at, holding the lock of
// the file's saves, and not while another process holds it.
TEST(SaveGuard, TheSaveRoutineWritesOnlyOverTheVersionLookedAt) {
  kvtest::TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(path, "; first\r\n");
  const kelvaro::config::sFileStamp first = TakeFileStamp(path);
  kvtest::WriteFile(path, "; second, by another program\r\n");

  kelvaro::sSaveResult saved = kelvaro::SaveConfigurationFile(path, "; mine\r\n", first);
  EXPECT_EQ(saved.Outcome, eSaveOutcome::Changed);
  EXPECT_EQ(kvtest::ReadFile(path), "; second, by another program\r\n");

  platform::FileLock other;
  ASSERT_EQ(other.Acquire(path, 0), platform::FileLock::Result::Locked);
  saved = kelvaro::SaveConfigurationFile(path, "; mine\r\n", TakeFileStamp(path), nullptr, 50);
  EXPECT_EQ(saved.Outcome, eSaveOutcome::Busy);
  EXPECT_EQ(saved.Report, "'" + path + "' is being saved by process " + std::to_string(::getpid()) +
                              "; nothing was written.");
  other.Release();

  saved = kelvaro::SaveConfigurationFile(path, "; mine\r\n", TakeFileStamp(path));
  EXPECT_TRUE(saved.Written()) << saved.Report;
  EXPECT_EQ(saved.Backup, dir / "config.bak");
  EXPECT_EQ(kvtest::ReadFile(path), "; mine\r\n");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "; second, by another program\r\n");

  // A lock held by the caller (a command holds it from its read on) is used, not taken again.
  kelvaro::CSaveLock held;
  ASSERT_TRUE(held.Acquire(path, 0)) << held.Problem();
  saved = kelvaro::SaveConfigurationFile(path, "; mine again\r\n", TakeFileStamp(path), &held, 0);
  EXPECT_TRUE(saved.Written()) << saved.Report;
}

// The warnings new values bring: not those the file had already, also when the values that name
// their entry changed.
TEST(SaveGuard, NewWarningsAreOnlyThoseTheNewValuesBring) {
  sConfiguration before;
  sPrinter laser;
  laser.Description = "Laser";
  laser.PrinterAETitle = "LASER1";
  laser.PrinterAddress = "printhost";
  laser.PrinterQueue = "lp";
  laser.UseGrayGraduation = true;
  laser.GrayGraduationFile = "/nonexistent/gray.grd";
  before.Printers.AddTail(laser);
  sConfiguration after = before;
  after.Printers.GetAt(0).PrinterAETitle = "ABCDEFGHIJKLMNOPQ";
  EXPECT_EQ(kelvaro::NewWarnings(before, after, "/"),
            (std::vector<std::string>{"Printer 1: the AE title 'ABCDEFGHIJKLMNOPQ' has 17 characters; DICOM allows at "
                                      "most 16."}));
  EXPECT_TRUE(kelvaro::NewWarnings(before, before, "/").empty());
  after = before;
  after.Printers.AddTail(laser);  // a second printer with the same missing file and AE title
  EXPECT_EQ(kelvaro::NewWarnings(before, after, "/").size(), 2u);
}

}  // namespace
