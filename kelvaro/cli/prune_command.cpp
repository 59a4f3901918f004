// backups prune: the newest backups of the file kept, the older ones removed.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kelvaro/cli/command.h"
#include "kelvaro/cli/json.h"
#include "kelvaro/config/config_backup.h"
#include "platform/number_text.h"
#include "platform/path.h"

namespace kelvaro::cli {

namespace {

using kelvaro::config::sBackupFile;

int KeepCount(const sContext& ctx) {
  int keep = -1;
  if (!ctx.Has("--keep") || !platform::ParseIntText(ctx.Option("--keep"), keep) || keep < 0) {
    Fail(kExitUsage, "--keep needs the number of backups to keep (0 or more)");
  }
  return keep;
}

}  // namespace

int RunBackupsPrune(sContext& ctx) {
  const int keep = KeepCount(ctx);
  const bool dryRun = ctx.Has("--dry-run");
  // Removed under the lock of the file's saves, so that no save makes a backup while they are
  // counted and removed. Nothing to remove needs no lock: that answer holds on a read-only file
  // system and while another save runs, and leaves no lock file behind.
  std::vector<sBackupFile> backups = kelvaro::config::ListBackups(ctx.ConfigPath);
  if (!dryRun && backups.size() > static_cast<std::size_t>(keep)) {
    LockForWriting(ctx);
    backups = kelvaro::config::ListBackups(ctx.ConfigPath);
  }
  // Newest first: a backup keeps the time the older file was last written, so the most recently
  // modified one holds the latest configuration before the current one. Equal times: the higher
  // number is the later backup.
  std::stable_sort(backups.begin(), backups.end(), [](const sBackupFile& x, const sBackupFile& y) {
    return x.ModifiedNs != y.ModifiedNs ? x.ModifiedNs > y.ModifiedNs : x.Number > y.Number;
  });

  std::vector<std::string> kept, removed, failed;
  for (std::size_t i = 0; i < backups.size(); ++i) {
    const sBackupFile& backup = backups[i];
    if (i < static_cast<std::size_t>(keep)) {
      kept.push_back(backup.Path);
      continue;
    }
    if (!dryRun && ::unlink(backup.Path.c_str()) != 0) {
      failed.push_back("'" + backup.Path + "' could not be removed: " + std::strerror(errno));
      continue;
    }
    removed.push_back(backup.Path);
  }

  if (ctx.Json) {
    ctx.Out << JsonLine({{"file", ctx.ConfigPath}, {"kept", kept}, {"removed", removed}, {"errors", failed}});
  } else {
    for (const std::string& path : removed) ctx.Out << (dryRun ? "Would remove " : "Removed ") << path << "\n";
    ctx.Out << (kept.size() == 1 ? "1 backup" : std::to_string(kept.size()) + " backups") << " of '"
            << ctx.ConfigPath << "' kept.\n";
  }
  for (const std::string& error : failed) ctx.Err << "kelvaroctl: " << error << "\n";
  if (!failed.empty()) return kExitFailed;
  return dryRun && !removed.empty() ? kExitWouldChange : kExitOk;
}

}  // namespace kelvaro::cli
