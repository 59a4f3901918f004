// The line difference between two configuration file texts, grouped by section.
#include "kelvaro/config/config_diff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace kelvaro::config {

namespace {

// ---------------------------------------------------------------------------
// Lines and sections

// The lines of a text (views into it, without their line ends) and the headings in force at each:
// a new set of headings begins at each heading line, and its name is made only for the lines a
// difference shows.
struct sLines {
  std::vector<std::string_view> Lines;
  std::vector<int> HeadingsOf;  // per line, an index into Headings
  // The heading texts of levels 1 to 3 in force (as written, trailing blanks cut), empty for none.
  std::vector<std::array<std::string_view, 3>> Headings;

  // "[[[DICOM]]] [[TCPIP]] [Server]": the headings in force at a line, separated by one blank.
  std::string SectionOf(int line) const {
    std::string section;
    for (const std::string_view level : Headings[static_cast<std::size_t>(HeadingsOf[static_cast<std::size_t>(line)])]) {
      if (level.empty()) continue;
      if (!section.empty()) section += ' ';
      section += level;
    }
    return section;
  }
};

// The part of two texts whose lines are compared: from a line start that both share to a line
// end after which both are the same, with the number of lines and the headings in force before it.
struct sWindow {
  std::size_t Begin = 0;          // in both texts
  std::size_t OldEnd = 0;         // the rest of each text is the same in both
  std::size_t NewEnd = 0;
  int LinesBefore = 0;
  std::array<std::string_view, 3> Headings;  // in force at Begin (views into the old text)
};

// The three heading levels after line (as written, trailing blanks cut) when it is a heading of
// one to three brackets: it sets its level and clears the levels below it. False otherwise.
bool TakeHeading(std::string_view line, std::array<std::string_view, 3>& levels) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] != '[') return false;
  std::size_t brackets = 0;
  while (first + brackets < line.size() && line[first + brackets] == '[') ++brackets;
  if (brackets > 3) return false;
  std::string_view heading = line.substr(first);
  while (!heading.empty() && (heading.back() == ' ' || heading.back() == '\t')) heading.remove_suffix(1);
  const std::size_t level = 3 - brackets;  // 0 for "[[[", 2 for "["
  levels[level] = heading;
  for (std::size_t below = level + 1; below < 3; ++below) levels[below] = std::string_view();
  return true;
}

// The lines of text from begin to end (a line start and a line end of the text or its end).
sLines SplitLines(const std::string& text, std::size_t begin, std::size_t end,
                  const std::array<std::string_view, 3>& headings) {
  sLines result;
  std::size_t start = begin;
  while (start < end) {
    std::size_t stop = text.find('\n', start);
    const std::size_t next = stop == std::string::npos ? text.size() : stop + 1;
    const bool broken = stop != std::string::npos;
    if (!broken) stop = text.size();
    if (broken && stop > start && text[stop - 1] == '\r') --stop;
    result.Lines.push_back(std::string_view(text).substr(start, stop - start));
    start = next;
  }

  std::array<std::string_view, 3> levels = headings;
  result.Headings.push_back(levels);
  result.HeadingsOf.reserve(result.Lines.size());
  for (const std::string_view line : result.Lines) {
    if (TakeHeading(line, levels)) result.Headings.push_back(levels);
    result.HeadingsOf.push_back(static_cast<int>(result.Headings.size()) - 1);
  }
  return result;
}

// Lines of margin either side of the bytes that differ, where a run of changed lines can move to
// (AlignRunsToHeadings).
constexpr int kMarginLines = 8;

// The start of the line that holds the byte at pos (pos itself when a line starts there).
std::size_t LineStart(const std::string& text, std::size_t pos) {
  if (pos == 0) return 0;
  const std::size_t lf = text.rfind('\n', pos - 1);
  return lf == std::string::npos ? 0 : lf + 1;
}

// The window around the bytes in which the texts differ: from the start of the line with the first
// differing byte, the margin before it, to the end of the line with the last, the margin after it.
sWindow WindowOfChange(const std::string& oldText, const std::string& newText) {
  // The bytes both start and end with, found a block at a time first.
  constexpr std::size_t kBlock = 4096;
  const std::size_t shorter = std::min(oldText.size(), newText.size());
  const char* const o = oldText.data();
  const char* const n = newText.data();
  std::size_t prefix = 0;
  while (prefix + kBlock <= shorter && std::memcmp(o + prefix, n + prefix, kBlock) == 0) prefix += kBlock;
  while (prefix < shorter && o[prefix] == n[prefix]) ++prefix;
  const char* const oldEnd = o + oldText.size();
  const char* const newEnd = n + newText.size();
  std::size_t suffix = 0;
  while (suffix + kBlock <= shorter - prefix &&
         std::memcmp(oldEnd - suffix - kBlock, newEnd - suffix - kBlock, kBlock) == 0) {
    suffix += kBlock;
  }
  while (suffix < shorter - prefix && oldEnd[-1 - static_cast<std::ptrdiff_t>(suffix)] ==
                                          newEnd[-1 - static_cast<std::ptrdiff_t>(suffix)]) {
    ++suffix;
  }
  sWindow w;
  // The bytes before prefix are the same in both texts, and so are their lines.
  w.Begin = LineStart(oldText, prefix);
  for (int line = 0; line < kMarginLines && w.Begin > 0; ++line) w.Begin = LineStart(oldText, w.Begin - 1);
  // After the window: the lines that follow a line break in the common end, the margin on.
  std::size_t rest = 0;  // bytes of the common end after the window
  std::size_t from = oldText.size() - suffix;
  for (int line = 0; line <= kMarginLines && suffix > 0; ++line) {
    const std::size_t lf = oldText.find('\n', from);
    if (lf == std::string::npos) {
      rest = 0;
      break;
    }
    rest = oldText.size() - (lf + 1);
    from = lf + 1;
  }
  w.OldEnd = oldText.size() - rest;
  w.NewEnd = newText.size() - rest;
  // The lines before the window, and the headings they leave in force.
  for (std::size_t start = 0; start < w.Begin;) {
    std::size_t stop = oldText.find('\n', start);  // there is one: Begin starts a line
    const std::size_t next = stop + 1;
    if (stop > start && oldText[stop - 1] == '\r') --stop;
    TakeHeading(std::string_view(oldText).substr(start, stop - start), w.Headings);
    ++w.LinesBefore;
    start = next;
  }
  return w;
}

// The whole texts as the window.
sWindow WholeTexts(const std::string& oldText, const std::string& newText) {
  sWindow w;
  w.OldEnd = oldText.size();
  w.NewEnd = newText.size();
  return w;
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

// The lines a shortest edit script removes and adds, in order (the equal ones left out).
std::vector<sOp> EditScript(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                            const std::vector<std::string_view>& aLines,
                            const std::vector<std::string_view>& bLines) {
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

  // The lines of the common start and end are equal: the changes are those of the middle.
  middle.erase(std::remove_if(middle.begin(), middle.end(), [](const sOp& op) { return op.Kind == eOp::Equal; }),
               middle.end());
  return middle;
}

// The lines as the reader takes them: without the blanks (spaces, tabs) at their ends.
std::vector<std::string_view> AsRead(const std::vector<std::string_view>& lines) {
  std::vector<std::string_view> read;
  read.reserve(lines.size());
  for (const std::string_view line : lines) {
    const std::size_t last = line.find_last_not_of(" \t");
    read.push_back(last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1));
  }
  return read;
}

bool IsHeading(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '[';
}

// A run of changed lines between two unchanged lines can often stand one or more lines higher or
// lower with the same meaning ("" [Printer-2] ... or [Printer-2] ... ""). Each run is moved to the
// place where it begins with a heading, if there is one, so that it reads as whole sections.
// linesAbove and linesBelow: the lines are part of a text that has more lines above or below
// them; false (with changed not to be used) when a run could move that far.
bool AlignRunsToHeadings(std::vector<bool>& changed, const std::vector<std::string_view>& lines, bool linesAbove,
                         bool linesBelow) {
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
      if ((low == 0 && linesAbove) || (high + (end - start) == count && linesBelow)) return false;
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
  return true;
}

// The difference of the lines within the window into diff (its groups, counts and line ends);
// false when the window is too narrow for it.
bool DiffWithin(const std::string& oldText, const std::string& newText, const sWindow& w, sTextDiff& diff) {
  const sLines oldLines = SplitLines(oldText, w.Begin, w.OldEnd, w.Headings);
  const sLines newLines = SplitLines(newText, w.Begin, w.NewEnd, w.Headings);
  // Lines are compared without the blanks at their ends, which the reader drops: a file's
  // trailing blank is no change that every save would report.
  const std::vector<std::string_view> oldRead = AsRead(oldLines.Lines);
  const std::vector<std::string_view> newRead = AsRead(newLines.Lines);
  std::hash<std::string_view> hasher;
  std::vector<std::size_t> a, b;
  a.reserve(oldRead.size());
  b.reserve(newRead.size());
  for (const std::string_view line : oldRead) a.push_back(hasher(line));
  for (const std::string_view line : newRead) b.push_back(hasher(line));

  std::vector<bool> removedFlags(oldLines.Lines.size(), false);
  std::vector<bool> addedFlags(newLines.Lines.size(), false);
  for (const sOp& op : EditScript(a, b, oldRead, newRead)) {
    if (op.Kind == eOp::Remove) removedFlags[static_cast<std::size_t>(op.OldIndex)] = true;
    if (op.Kind == eOp::Add) addedFlags[static_cast<std::size_t>(op.NewIndex)] = true;
  }
  const bool above = w.Begin > 0;
  if (!AlignRunsToHeadings(removedFlags, oldLines.Lines, above, w.OldEnd < oldText.size()) ||
      !AlignRunsToHeadings(addedFlags, newLines.Lines, above, w.NewEnd < newText.size())) {
    return false;
  }

  // The changes again from the flags: the unchanged lines of both sides pair up in order, and the
  // changed lines between two unchanged ones are shown together, the removed ones first.
  std::vector<int> removed, added;
  auto emit = [&](bool isAdded, int index) {
    const sLines& source = isAdded ? newLines : oldLines;
    const std::string section = source.SectionOf(index);
    if (diff.Groups.empty() || diff.Groups.back().Section != section) {
      diff.Groups.push_back(sDiffGroup{section, {}});
    }
    diff.Groups.back().Lines.push_back(sDiffLine{isAdded, w.LinesBefore + index + 1,
                                                 std::string(source.Lines[static_cast<std::size_t>(index)])});
    (isAdded ? diff.Added : diff.Removed) += 1;
  };
  auto flush = [&] {
    for (const int index : removed) emit(false, index);
    for (const int index : added) emit(true, index);
    removed.clear();
    added.clear();
  };
  int i = 0;
  int j = 0;
  const int n = static_cast<int>(removedFlags.size());
  const int m = static_cast<int>(addedFlags.size());
  while (i < n || j < m) {
    if (i < n && removedFlags[static_cast<std::size_t>(i)]) {
      removed.push_back(i++);
    } else if (j < m && addedFlags[static_cast<std::size_t>(j)]) {
      added.push_back(j++);
    } else {
      flush();
      ++i;
      ++j;
    }
  }
  flush();
  if (diff.Groups.empty()) {
    // The rest of the texts is the same in both.
    diff.LineEndsChanged = oldRead == newRead && oldLines.Lines == newLines.Lines;
    diff.UnreadBlanksChanged = !diff.LineEndsChanged;
  }
  return true;
}

}  // namespace

sTextDiff DiffConfigTexts(const std::string& oldText, const std::string& newText) {
  sTextDiff diff;
  diff.Identical = oldText == newText;
  if (diff.Identical) return diff;
  // A change of a few lines of a long file: its lines are compared in a window around the bytes
  // that differ, with a margin; the whole texts when a run of changed lines could move beyond it.
  const sWindow window = WindowOfChange(oldText, newText);
  if (!DiffWithin(oldText, newText, window, diff)) {
    diff = sTextDiff();
    diff.Identical = false;
    DiffWithin(oldText, newText, WholeTexts(oldText, newText), diff);
  }
  return diff;
}

sTextDiff DiffConfigTextsWhole(const std::string& oldText, const std::string& newText) {
  sTextDiff diff;
  diff.Identical = oldText == newText;
  if (!diff.Identical) DiffWithin(oldText, newText, WholeTexts(oldText, newText), diff);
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
