// Line difference, file stamps and backups of configuration files.
#include "kelvaro/config/config_review.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace kelvaro::config {

namespace {

// ---------------------------------------------------------------------------
// Lines and sections

struct sLines {
  std::vector<std::string> Lines;
  std::vector<int> SectionOf;         // per line, an index into Sections
  std::vector<std::string> Sections;  // distinct in order of appearance
};

sLines SplitLines(const std::string& text) {
  sLines result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r' && end < text.size()) --stop;
    result.Lines.emplace_back(text, start, stop - start);
    start = next;
  }

  std::string levels[3];  // level 1 ("[[[...]]]"), 2 and 3 as written
  std::string current;
  int currentIndex = -1;
  for (const std::string& line : result.Lines) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '[') {
      std::size_t brackets = 0;
      while (first + brackets < line.size() && line[first + brackets] == '[') ++brackets;
      if (brackets <= 3) {
        std::string heading = line.substr(first);
        while (!heading.empty() && (heading.back() == ' ' || heading.back() == '\t')) heading.pop_back();
        const std::size_t level = 3 - brackets;  // 0 for "[[[", 2 for "["
        levels[level] = heading;
        for (std::size_t below = level + 1; below < 3; ++below) levels[below].clear();
      }
    }
    std::string section;
    for (const std::string& level : levels) {
      if (level.empty()) continue;
      if (!section.empty()) section += ' ';
      section += level;
    }
    if (currentIndex < 0 || section != current) {
      current = section;
      auto found = std::find(result.Sections.begin(), result.Sections.end(), section);
      if (found == result.Sections.end()) {
        result.Sections.push_back(section);
        currentIndex = static_cast<int>(result.Sections.size()) - 1;
      } else {
        currentIndex = static_cast<int>(found - result.Sections.begin());
      }
    }
    result.SectionOf.push_back(currentIndex);
  }
  return result;
}

// ---------------------------------------------------------------------------
// The shortest edit script (Myers' greedy algorithm with the furthest points of each step kept)

enum class eOp { Equal, Remove, Add };

struct sOp {
  eOp Kind;
  int OldIndex;  // 0-based; for Add the position in the old text it stands before
  int NewIndex;
};

// Beyond this many edits the middle part is treated as removed and added whole: the furthest
// points kept per step grow with the square of the edits.
constexpr int kMaxEdits = 4000;

std::vector<sOp> EditScript(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                            const std::vector<std::string>& aLines, const std::vector<std::string>& bLines) {
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  auto equal = [&](int x, int y) { return a[x] == b[y] && aLines[x] == bLines[y]; };

  // Common start and end.
  int prefix = 0;
  while (prefix < n && prefix < m && equal(prefix, prefix)) ++prefix;
  int suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix && equal(n - 1 - suffix, m - 1 - suffix)) ++suffix;

  const int N = n - prefix - suffix;
  const int M = m - prefix - suffix;
  std::vector<sOp> middle;

  auto wholeReplacement = [&] {
    middle.clear();
    for (int i = 0; i < N; ++i) middle.push_back({eOp::Remove, prefix + i, prefix});
    for (int j = 0; j < M; ++j) middle.push_back({eOp::Add, prefix + N, prefix + j});
  };

  if (N == 0 || M == 0) {
    wholeReplacement();
  } else {
    auto eq = [&](int x, int y) { return equal(prefix + x, prefix + y); };
    std::vector<std::vector<int>> trace;  // trace[d][k + d]: furthest x on diagonal k after d edits
    int found = -1;
    const int limit = std::min(N + M, kMaxEdits);
    for (int d = 0; d <= limit && found < 0; ++d) {
      std::vector<int> current(2 * static_cast<std::size_t>(d) + 1, 0);
      auto previous = [&](int k) { return d == 0 ? 0 : trace[d - 1][k + d - 1]; };
      for (int k = -d; k <= d; k += 2) {
        int x;
        if (d == 0) {
          x = 0;
        } else if (k == -d || (k != d && previous(k - 1) < previous(k + 1))) {
          x = previous(k + 1);
        } else {
          x = previous(k - 1) + 1;
        }
        int y = x - k;
        while (x < N && y < M && eq(x, y)) {
          ++x;
          ++y;
        }
        current[k + d] = x;
        if (x >= N && y >= M) found = d;
      }
      trace.push_back(std::move(current));
    }
    if (found < 0) {
      wholeReplacement();
    } else {
      std::vector<sOp> reversed;
      int x = N;
      int y = M;
      for (int d = found; d > 0; --d) {
        const int k = x - y;
        const std::vector<int>& before = trace[d - 1];
        auto prevX = [&](int kk) { return before[kk + d - 1]; };
        const bool down = k == -d || (k != d && prevX(k - 1) < prevX(k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int startX = prevX(prevK);
        const int startY = startX - prevK;
        const int snakeX = down ? startX : startX + 1;
        while (x > snakeX) {
          --x;
          --y;
          reversed.push_back({eOp::Equal, prefix + x, prefix + y});
        }
        if (down) {
          reversed.push_back({eOp::Add, prefix + startX, prefix + startY});
        } else {
          reversed.push_back({eOp::Remove, prefix + startX, prefix + startY});
        }
        x = startX;
        y = startY;
      }
      while (x > 0) {
        --x;
        --y;
        reversed.push_back({eOp::Equal, prefix + x, prefix + y});
      }
      middle.assign(reversed.rbegin(), reversed.rend());
    }
  }

  std::vector<sOp> script;
  script.reserve(static_cast<std::size_t>(prefix + suffix) + middle.size());
  for (int i = 0; i < prefix; ++i) script.push_back({eOp::Equal, i, i});
  script.insert(script.end(), middle.begin(), middle.end());
  for (int i = 0; i < suffix; ++i) script.push_back({eOp::Equal, n - suffix + i, m - suffix + i});
  return script;
}

bool IsHeading(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '[';
}

// A run of changed lines between two unchanged lines can often stand one or more lines higher or
// lower with the same meaning ("" [Printer-2] ... or [Printer-2] ... ""). Each run is moved to the
// place where it begins with a heading, if there is one, so that it reads as whole sections.
void AlignRunsToHeadings(std::vector<bool>& changed, const std::vector<std::string>& lines) {
  const std::size_t count = lines.size();
  std::size_t start = 0;
  while (start < count) {
    if (!changed[start]) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < count && changed[end]) ++end;
    // Lowest and highest place of the run [start, end).
    std::size_t low = start;
    while (low > 0 && !changed[low - 1] && lines[low - 1] == lines[low - 1 + (end - start)]) --low;
    std::size_t high = start;
    while (high + (end - start) < count && !changed[high + (end - start)] &&
           lines[high] == lines[high + (end - start)]) {
      ++high;
      if (high + (end - start) < count && changed[high + (end - start)]) break;  // would join the next run
    }
    std::size_t best = start;
    if (!IsHeading(lines[start])) {
      for (std::size_t place = low; place <= high; ++place) {
        if (IsHeading(lines[place])) {
          best = place;
          break;
        }
      }
    }
    if (best != start) {
      for (std::size_t i = start; i < end; ++i) changed[i] = false;
      for (std::size_t i = best; i < best + (end - start); ++i) changed[i] = true;
    }
    start = best + (end - start);
  }
}

std::uint64_t Fnv1a(const char* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::int64_t ModifiedNsOf(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

sTextDiff DiffConfigTexts(const std::string& oldText, const std::string& newText) {
  sTextDiff diff;
  diff.Identical = oldText == newText;
  if (diff.Identical) return diff;

  const sLines oldLines = SplitLines(oldText);
  const sLines newLines = SplitLines(newText);
  std::hash<std::string> hasher;
  std::vector<std::size_t> a, b;
  a.reserve(oldLines.Lines.size());
  b.reserve(newLines.Lines.size());
  for (const std::string& line : oldLines.Lines) a.push_back(hasher(line));
  for (const std::string& line : newLines.Lines) b.push_back(hasher(line));

  std::vector<bool> removedFlags(oldLines.Lines.size(), false);
  std::vector<bool> addedFlags(newLines.Lines.size(), false);
  for (const sOp& op : EditScript(a, b, oldLines.Lines, newLines.Lines)) {
    if (op.Kind == eOp::Remove) removedFlags[static_cast<std::size_t>(op.OldIndex)] = true;
    if (op.Kind == eOp::Add) addedFlags[static_cast<std::size_t>(op.NewIndex)] = true;
  }
  AlignRunsToHeadings(removedFlags, oldLines.Lines);
  AlignRunsToHeadings(addedFlags, newLines.Lines);
  // The script again from the flags: the unchanged lines of both sides pair up in order.
  std::vector<sOp> script;
  {
    int i = 0;
    int j = 0;
    const int n = static_cast<int>(removedFlags.size());
    const int m = static_cast<int>(addedFlags.size());
    while (i < n || j < m) {
      if (i < n && removedFlags[static_cast<std::size_t>(i)]) {
        script.push_back({eOp::Remove, i++, j});
      } else if (j < m && addedFlags[static_cast<std::size_t>(j)]) {
        script.push_back({eOp::Add, i, j++});
      } else {
        script.push_back({eOp::Equal, i++, j++});
      }
    }
  }

  std::vector<sOp> removed, added;
  auto emit = [&](bool isAdded, int index) {
    const sLines& source = isAdded ? newLines : oldLines;
    const std::string& section = source.Sections[static_cast<std::size_t>(source.SectionOf[index])];
    if (diff.Groups.empty() || diff.Groups.back().Section != section) {
      diff.Groups.push_back(sDiffGroup{section, {}});
    }
    diff.Groups.back().Lines.push_back(sDiffLine{isAdded, index + 1, source.Lines[static_cast<std::size_t>(index)]});
    (isAdded ? diff.Added : diff.Removed) += 1;
  };
  auto flush = [&] {
    for (const sOp& op : removed) emit(false, op.OldIndex);
    for (const sOp& op : added) emit(true, op.NewIndex);
    removed.clear();
    added.clear();
  };
  for (const sOp& op : script) {
    if (op.Kind == eOp::Equal) {
      flush();
    } else if (op.Kind == eOp::Remove) {
      removed.push_back(op);
    } else {
      added.push_back(op);
    }
  }
  flush();
  diff.LineEndsChanged = diff.Groups.empty();
  return diff;
}

std::string FormatDiff(const sTextDiff& diff) {
  if (diff.Identical) return "No changes.";
  if (!diff.HasLineChanges()) return "No changes to the lines: only their line ends are written anew.";
  std::string out = std::to_string(diff.Removed) + (diff.Removed == 1 ? " line" : " lines") + " removed, " +
                    std::to_string(diff.Added) + (diff.Added == 1 ? " line" : " lines") + " added.\n";
  for (const sDiffGroup& group : diff.Groups) {
    out += '\n';
    out += group.Section.empty() ? std::string("(before the first section)") : group.Section;
    out += '\n';
    for (const sDiffLine& line : group.Lines) {
      out += line.Added ? "  + " : "  - ";
      out += std::to_string(line.LineNumber);
      out += ": ";
      out += line.Text;
      out += '\n';
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// File stamp

bool ReadWholeFile(const std::string& path, std::string& content, int* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return false;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  content = std::move(data);
  return true;
}

sFileStamp TakeFileStamp(const std::string& path, std::string* content) {
  sFileStamp stamp;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  std::string data;
  if (!ReadWholeFile(path, data)) return stamp;
  stamp.Exists = true;
  stamp.Size = static_cast<std::uint64_t>(data.size());
  stamp.ModifiedNs = ModifiedNsOf(info);
  stamp.ContentHash = Fnv1a(data.data(), data.size());
  if (content) *content = std::move(data);
  return stamp;
}

// ---------------------------------------------------------------------------
// Backups

std::string BackupBase(const std::string& path) {
  std::string directory;
  std::string name;
  platform::SplitPath(path, directory, name);
  return directory + platform::RemoveExtension(name);
}

std::string BackupName(const std::string& base, long long number) {
  return number <= 1 ? base + ".bak" : base + ".bk" + std::to_string(number);
}

std::vector<sBackupFile> ListBackups(const std::string& path) {
  std::vector<sBackupFile> backups;
  std::string directory;
  std::string name;
  platform::SplitPath(path, directory, name);
  const std::string prefix = platform::RemoveExtension(name) + ".";

  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return backups;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string suffix = entryName.substr(prefix.size());
    long long number = 0;
    if (suffix == "bak") {
      number = 1;
    } else if (suffix.size() > 2 && suffix.compare(0, 2, "bk") == 0 && suffix[2] != '0' && suffix.size() <= 20) {
      bool digits = true;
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
    if (::stat(backup.Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    backup.ModifiedNs = ModifiedNsOf(info);
    backup.Size = static_cast<std::uint64_t>(info.st_size);
    backups.push_back(std::move(backup));
  }
  ::closedir(dir);
  std::sort(backups.begin(), backups.end(),
            [](const sBackupFile& x, const sBackupFile& y) { return x.Number < y.Number; });
  return backups;
}

std::string FormatFileTime(std::int64_t modifiedNs) {
  const std::time_t seconds = static_cast<std::time_t>(modifiedNs / 1000000000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::string();
  char buffer[32];
  const std::size_t size = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(buffer, size);
}

namespace {



}  // namespace

bool RestoreBackup(const std::string& path, const std::string& backupPath, std::string& report,
                   std::string* keptAs) {
  if (keptAs) keptAs->clear();
  if (platform::FullPath(path) == platform::FullPath(backupPath)) {
    report = "'" + backupPath + "' is the configuration file itself, not one of its backups. Nothing was restored.";
    return false;
  }

  // 1. The backup's content: once it is in memory, nothing that happens to the backup can lose it.
  std::string content;
  int error = 0;
  struct stat backupInfo;
  if (::stat(backupPath.c_str(), &backupInfo) != 0) {
    error = errno;
  } else if (!S_ISREG(backupInfo.st_mode)) {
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
    report = FileOpenFailureReport(error, backupPath) + "\nNothing was restored.";
    return false;
  }

  // 2. A new file beside the target with that content.
  std::string directory;
  std::string name;
  platform::SplitPath(path, directory, name);
  std::string temporary = directory + "." + name + ".restore-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    report = FileOpenFailureReport(errno, path) + "\nNothing was restored.";
    return false;
  }
  struct stat currentInfo;
  const bool hasCurrent = ::stat(path.c_str(), &currentInfo) == 0 && S_ISREG(currentInfo.st_mode);
  ::fchmod(fd, hasCurrent ? (currentInfo.st_mode & 07777) : (backupInfo.st_mode & 07777));
  bool ok = platform::WriteAll(fd, content);
  error = ok ? 0 : errno;
  if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    ok = false;
    error = errno;
  }
  if (::close(fd) != 0 && ok && errno != EINTR) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    report = FileOpenFailureReport(error, path) + "\nNothing was restored.";
    return false;
  }

  // 3. The current file becomes a backup by the writer's rule.
  std::string kept;
  if (platform::IsFileOrLink(path)) {
    if (!sConfiguration::RenameOldConfigFile(path, kept)) {
      const int renameError = errno;
      ::unlink(temporary.c_str());
      report = "The current file '" + path + "' could not be kept as a backup: " +
               platform::FileErrorDescriptionFromErrno(renameError, path) + "\nNothing was restored.";
      return false;
    }
  }

  // 4. The new file takes the target's name.
  if (platform::MoveWithoutReplacing(temporary, path) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    if (!kept.empty()) platform::MoveWithoutReplacing(kept, path);  // put the current file back
    report = FileOpenFailureReport(renameError, path) + "\nNothing was restored.";
    return false;
  }
  // 5. The names survive a power cut as the data do.
  if (keptAs) *keptAs = kept;
  if (const int syncError = platform::SyncFolderOf(path)) {
    report = "The backup '" + backupPath + "' was restored to '" + path +
             "', but its folder could not be written to disk: " +
             platform::FileErrorDescriptionFromErrno(syncError, path) + " A power cut may undo the restore.";
    if (!kept.empty()) report += "\nThe previous file was kept as '" + kept + "'.";
    return false;
  }

  report = "The backup '" + backupPath + "' was restored to '" + path + "'.";
  if (!kept.empty()) report += "\nThe previous file was kept as '" + kept + "'.";
  return true;
}

}  // namespace kelvaro::config
