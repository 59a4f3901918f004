// The backups of a configuration file: the names the writer moves an older file to
// (sConfiguration::RenameOldConfigFile), the backups that exist, and the restore of one.
// No Qt: the standard library and POSIX only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::config {

// <directory>/<name without extension>: what the backup names are made of.
std::string BackupBase(const std::string& path);
// The backup name with the given number: 1 ".bak", n >= 2 ".bk<n>".
std::string BackupName(const std::string& base, long long number);

struct sBackupFile {
  std::string Path;
  long long Number = 0;          // 1 for .bak, n for .bk<n>
  std::int64_t ModifiedNs = 0;   // nanoseconds since 1970
  std::uint64_t Size = 0;
};

// The backups of the file at path that exist now (regular files named <base>.bak or <base>.bk<n>
// with n >= 2 written without leading zeros), ordered by their number.
std::vector<sBackupFile> ListBackups(const std::string& path);

// "2026-12-15 08:30:12": a modification time in local time.
std::string FormatFileTime(std::int64_t modifiedNs);

// Copies the backup back to path. The file at path, when there is one, first becomes a backup
// itself by the writer's rule (sConfiguration::RenameOldConfigFile), so nothing is lost. True when
// restored; report says what happened either way (keptAs receives the backup made of the file at
// path, empty when there was none). A backup that no longer exists restores nothing and changes
// nothing.
bool RestoreBackup(const std::string& path, const std::string& backupPath, std::string& report,
                   std::string* keptAs = nullptr);

}  // namespace kelvaro::config
