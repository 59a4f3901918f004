// Looking at configuration files before they change: the line difference between two file texts
// grouped by the section each line belongs to, the stamp of a file (to notice that someone else
// changed it), and the backups the writer leaves beside a file, with their restore.
// No Qt: the standard library and POSIX only. Texts are the files' bytes (Windows-1252).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::config {

// ---------------------------------------------------------------------------
// Line difference

// One line that a change removes from the old text or adds from the new one.
struct sDiffLine {
  bool Added = false;  // false: removed from the old text
  int LineNumber = 0;  // 1-based, in the old text for a removed line, in the new one for an added line
  std::string Text;    // the line without its line end
};

// Changed lines that follow each other and belong to the same section.
struct sDiffGroup {
  // The headings in force at the lines, as written in the file, separated by one blank
  // ("[[[DICOM]]] [[TCPIP]] [Server]"); empty for lines before the first heading.
  std::string Section;
  std::vector<sDiffLine> Lines;  // in file order, within one change the removed lines first
};

struct sTextDiff {
  std::vector<sDiffGroup> Groups;
  bool Identical = true;        // the two texts are byte for byte the same
  bool LineEndsChanged = false; // not identical, yet the lines are the same: only CR LF / LF differ
  int Removed = 0;
  int Added = 0;

  bool HasLineChanges() const { return !Groups.empty(); }
};

// The changes that turn oldText into newText, line by line (a shortest edit script). Lines end at
// LF; a CR before it is not part of the line. A heading line ("[" one to three times) sets its
// level and clears the levels below it; the section of a line is the headings in force there,
// in its own text.
sTextDiff DiffConfigTexts(const std::string& oldText, const std::string& newText);

// The difference as text to show: "No changes." for identical texts, otherwise a summary line and
// each group as its section line followed by its lines ("  - 60: Port = 104", "  + 60: Port = 105").
std::string FormatDiff(const sTextDiff& diff);

// ---------------------------------------------------------------------------
// File stamp

// What a file looked like at one moment. Two stamps of one file differ when its size, its
// modification time or its content changed in between.
struct sFileStamp {
  bool Exists = false;
  std::uint64_t Size = 0;
  std::int64_t ModifiedNs = 0;  // modification time, nanoseconds since 1970
  std::uint64_t ContentHash = 0;

  bool operator==(const sFileStamp& other) const {
    return Exists == other.Exists && Size == other.Size && ModifiedNs == other.ModifiedNs &&
           ContentHash == other.ContentHash;
  }
  bool operator!=(const sFileStamp& other) const { return !(*this == other); }
};

// Reads the whole file at path. True with content set; false with errno's value in *error
// (when given) when it could not be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content, int* error = nullptr);

// The stamp of the file at path now; a file that cannot be read gives a stamp with Exists false.
// content (when given) receives what was read.
sFileStamp TakeFileStamp(const std::string& path, std::string* content = nullptr);

// ---------------------------------------------------------------------------
// Backups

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
