#include "kelvaro/cli/unified_diff.h"

#include <algorithm>
#include <vector>

#include "platform/encoding.h"

namespace kelvaro::cli {

namespace {

constexpr int kContext = 3;

// The lines as the review counts them: they end at LF, a CR before the LF is not part of them.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    std::size_t stop = end;
    if (ended && stop > start && text[stop - 1] == '\r') --stop;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

bool EndsWithLineEnd(const std::string& text) { return !text.empty() && text.back() == '\n'; }

// One line of the merged script: kept (in both), removed (old only) or added (new only).
struct sStep {
  char Mark;       // ' ', '-' or '+'
  int Old;         // 0-based line of the old text (the next one for an added line)
  int New;         // 0-based line of the new text (the next one for a removed line)
};

std::string Range(int start, int count) {
  // An empty range names the line before it, as diff -u does.
  if (count == 0) return std::to_string(start) + ",0";
  if (count == 1) return std::to_string(start + 1);
  return std::to_string(start + 1) + "," + std::to_string(count);
}

}  // namespace

std::string UnifiedDiff(const std::string& oldText, const std::string& newText,
                        const kelvaro::config::sTextDiff& diff, const std::string& oldName,
                        const std::string& newName) {
  if (diff.Identical) return std::string();
  const std::vector<std::string> oldLines = Lines(oldText);
  const std::vector<std::string> newLines = Lines(newText);
  std::vector<bool> removed(oldLines.size(), false), added(newLines.size(), false);
  std::vector<std::string> sectionOld(oldLines.size()), sectionNew(newLines.size());
  for (const auto& group : diff.Groups) {
    for (const auto& line : group.Lines) {
      const std::size_t index = static_cast<std::size_t>(line.LineNumber - 1);
      if (line.Added && index < added.size()) {
        added[index] = true;
        sectionNew[index] = group.Section;
      } else if (!line.Added && index < removed.size()) {
        removed[index] = true;
        sectionOld[index] = group.Section;
      }
    }
  }

  // The lines of both texts in order; within a change the removed lines come first.
  std::vector<sStep> steps;
  int i = 0, j = 0;
  const int n = static_cast<int>(oldLines.size()), m = static_cast<int>(newLines.size());
  while (i < n || j < m) {
    if (i < n && (removed[static_cast<std::size_t>(i)] || j >= m)) {
      steps.push_back({'-', i++, j});
    } else if (j < m && (added[static_cast<std::size_t>(j)] || i >= n)) {
      steps.push_back({'+', i, j++});
    } else if (oldLines[static_cast<std::size_t>(i)] != newLines[static_cast<std::size_t>(j)]) {
      // The same line as the reader takes it, with other blanks at its end: a change for patch.
      steps.push_back({'-', i, j});
      steps.push_back({'+', ++i, j++});
    } else {
      steps.push_back({' ', i++, j++});
    }
  }

  std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
  if (std::all_of(steps.begin(), steps.end(), [](const sStep& step) { return step.Mark == ' '; })) {
    return out + "(only the line ends differ: CR LF against LF)\n";
  }
  const bool oldEnded = EndsWithLineEnd(oldText), newEnded = EndsWithLineEnd(newText);
  const int count = static_cast<int>(steps.size());
  int at = 0;
  while (at < count) {
    while (at < count && steps[static_cast<std::size_t>(at)].Mark == ' ') ++at;
    if (at >= count) break;
    // A hunk: from kContext lines before the first change to kContext lines after the last one
    // that is not more than 2 * kContext kept lines from the next.
    const int first = std::max(0, at - kContext);
    int last = at;  // the last changed step of the hunk
    for (int k = at + 1; k < count; ++k) {
      if (steps[static_cast<std::size_t>(k)].Mark == ' ') continue;
      if (k - last - 1 > 2 * kContext) break;
      last = k;
    }
    const int end = std::min(count, last + 1 + kContext);

    int oldCount = 0, newCount = 0;
    for (int k = first; k < end; ++k) {
      const char mark = steps[static_cast<std::size_t>(k)].Mark;
      if (mark != '+') ++oldCount;
      if (mark != '-') ++newCount;
    }
    const sStep& start = steps[static_cast<std::size_t>(first)];
    const sStep& change = steps[static_cast<std::size_t>(at)];
    const std::string& section = change.Mark == '-' ? sectionOld[static_cast<std::size_t>(change.Old)]
                                                    : sectionNew[static_cast<std::size_t>(change.New)];
    out += "@@ -" + Range(start.Old, oldCount) + " +" + Range(start.New, newCount) + " @@";
    if (!section.empty()) out += " " + platform::Windows1252ToUtf8(section);
    out += "\n";
    for (int k = first; k < end; ++k) {
      const sStep& step = steps[static_cast<std::size_t>(k)];
      const bool fromOld = step.Mark != '+';
      const std::string& line = fromOld ? oldLines[static_cast<std::size_t>(step.Old)]
                                        : newLines[static_cast<std::size_t>(step.New)];
      out += step.Mark + platform::Windows1252ToUtf8(line) + "\n";
      // The last line of a text without a line end, marked as diff marks it.
      const bool lastOld = step.Mark != '+' && step.Old == n - 1 && !oldEnded;
      const bool lastNew = step.Mark != '-' && step.New == m - 1 && !newEnded;
      if (lastOld || lastNew) out += "\\ No newline at end of file\n";
    }
    at = end;
  }
  return out;
}

}  // namespace kelvaro::cli
