// The line difference between two configuration file texts, grouped by the section each line
// belongs to: what a save or a restore would change, shown before it happens.
// No Qt: the standard library only. Texts are the files' bytes (Windows-1252).
#pragma once

#include <string>
#include <vector>

namespace kelvaro::config {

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
  // Not identical, yet the lines are the same as the reader takes them: only blanks at their ends
  // (which the reader drops), and perhaps line ends, differ.
  bool UnreadBlanksChanged = false;
  int Removed = 0;
  int Added = 0;

  bool HasLineChanges() const { return !Groups.empty(); }
};

// The changes that turn oldText into newText, line by line (a shortest edit script). Lines end at
// LF; a CR before it is not part of the line. Lines are compared as the reader takes them, without
// the blanks at their ends, so that a blank the reader drops is no change. A heading line ("[" one to three times) sets its
// level and clears the levels below it; the section of a line is the headings in force there,
// in its own text.
sTextDiff DiffConfigTexts(const std::string& oldText, const std::string& newText);
// The same found by comparing every line of the texts; DiffConfigTexts compares only a window
// around the bytes that differ (linear in the size of the files) and gives what this gives.
sTextDiff DiffConfigTextsWhole(const std::string& oldText, const std::string& newText);

// The difference as text to show: "No changes." for identical texts, otherwise a summary line and
// each group as its section line followed by its lines ("  - 60: Port = 104", "  + 60: Port = 105").
// Where a removed and an added line of a group differ only in the blanks at their start and end,
// those blanks are each shown as '·' (0xB7 in Windows-1252), so that the lines do not look the
// same.
std::string FormatDiff(const sTextDiff& diff);
// A line as FormatDiff shows it: each blank at its start and end as '·'.
std::string ShowBlanks(const std::string& line);

}  // namespace kelvaro::config
