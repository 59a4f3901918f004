// The line difference between two configuration file texts, grouped by section.
#include "kelvaro/config/config_diff.h"

#include <algorithm>
#include <functional>
#include <utility>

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
//
// Where several scripts are equally short, which one is chosen decides the lines and groups the
// review shows. Another algorithm (the O(NP) one of the diff template library, for one) picks
// others for common edits such as adding the first printer, so this one stays.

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

// The lines as the reader takes them: without the blanks (spaces, tabs) at their ends.
std::vector<std::string> AsRead(const std::vector<std::string>& lines) {
  std::vector<std::string> read;
  read.reserve(lines.size());
  for (const std::string& line : lines) {
    const std::size_t last = line.find_last_not_of(" \t");
    read.push_back(last == std::string::npos ? std::string() : line.substr(0, last + 1));
  }
  return read;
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

}  // namespace

sTextDiff DiffConfigTexts(const std::string& oldText, const std::string& newText) {
  sTextDiff diff;
  diff.Identical = oldText == newText;
  if (diff.Identical) return diff;

  const sLines oldLines = SplitLines(oldText);
  const sLines newLines = SplitLines(newText);
  // Lines are compared without the blanks at their ends, which the reader drops: a file's
  // trailing blank is no change that every save would report.
  const std::vector<std::string> oldRead = AsRead(oldLines.Lines);
  const std::vector<std::string> newRead = AsRead(newLines.Lines);
  std::hash<std::string> hasher;
  std::vector<std::size_t> a, b;
  a.reserve(oldRead.size());
  b.reserve(newRead.size());
  for (const std::string& line : oldRead) a.push_back(hasher(line));
  for (const std::string& line : newRead) b.push_back(hasher(line));

  std::vector<bool> removedFlags(oldLines.Lines.size(), false);
  std::vector<bool> addedFlags(newLines.Lines.size(), false);
  for (const sOp& op : EditScript(a, b, oldRead, newRead)) {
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
  if (diff.Groups.empty()) {
    diff.LineEndsChanged = oldRead == newRead && oldLines.Lines == newLines.Lines;
    diff.UnreadBlanksChanged = !diff.LineEndsChanged;
  }
  return diff;
}

std::string ShowBlanks(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  const std::size_t lead = first == std::string::npos ? line.size() : first;
  const std::size_t last = line.find_last_not_of(" \t");
  const std::size_t trail = last == std::string::npos ? line.size() : line.size() - last - 1;
  if (lead == 0 && trail == 0) return line;
  const std::string dot(1, static_cast<char>(0xB7));  // '·' in Windows-1252
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool blankAtEnd = i < lead || (lead < line.size() && i >= line.size() - trail);
    if (blankAtEnd) shown += dot;
    else shown += line[i];
  }
  return shown;
}

std::string FormatDiff(const sTextDiff& diff) {
  if (diff.Identical) return "No changes.";
  if (diff.UnreadBlanksChanged)
    return "No changes to what is read: only blanks at the ends of lines, which are not read, are written anew.";
  if (!diff.HasLineChanges()) return "No changes to the lines: only their line ends are written anew.";
  std::string out = std::to_string(diff.Removed) + (diff.Removed == 1 ? " line" : " lines") + " removed, " +
                    std::to_string(diff.Added) + (diff.Added == 1 ? " line" : " lines") + " added.\n";
  auto trimmed = [](const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
  };
  for (const sDiffGroup& group : diff.Groups) {
    out += '\n';
    out += group.Section.empty() ? std::string("(before the first section)") : group.Section;
    out += '\n';
    // A removed and an added line that differ only in their blanks at the ends show them.
    std::vector<std::string> removed, added;
    for (const sDiffLine& line : group.Lines) (line.Added ? added : removed).push_back(trimmed(line.Text));
    for (const sDiffLine& line : group.Lines) {
      const std::vector<std::string>& other = line.Added ? removed : added;
      const bool blanksOnly = std::find(other.begin(), other.end(), trimmed(line.Text)) != other.end();
      out += line.Added ? "  + " : "  - ";
      out += std::to_string(line.LineNumber);
      out += ": ";
      out += blanksOnly ? ShowBlanks(line.Text) : line.Text;
      out += '\n';
    }
  }
  return out;
}

}  // namespace kelvaro::config
