// The backups of a configuration file: their names, the save that keeps the older file under one
// (WriteConfigText, which sConfiguration::WriteConfigFile uses), the backups that exist, and the
// restore of one.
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

// Replaces the file at path with text as the writer does (sConfiguration::WriteConfigFile): through
// platform::ReplaceFile, so that the file is never missing or partial, keeps its owner, group and
// mode, stays a symbolic link when it is one, and keeps its hard links. An older file is kept under
// the first free backup name beside path (<base>.bak, .bk2, ...), a regular file with its bytes.
// report receives the writer's report: on failure "File could not be opened: <cause>" and the line
// "Nothing was changed." (the file is byte for byte as it was, no temporary file is left). backup
// (when given) receives the backup made ("" for none).
bool WriteConfigText(const std::string& path, const std::string& text, std::string& report,
                     std::string* backup = nullptr);

// Copies the backup back to path. The file at path, when there is one, first becomes a backup
// itself by the writer's rule, so nothing is lost; the file is replaced as WriteConfigText replaces
// it (a new file takes the backup's owner, group and mode). True when restored; report says what
// happened either way (keptAs receives the backup made of the file at path, empty when there was
// none). A backup that no longer exists restores nothing and changes nothing.
bool RestoreBackup(const std::string& path, const std::string& backupPath, std::string& report,
                   std::string* keptAs = nullptr);

}  // namespace kelvaro::config
