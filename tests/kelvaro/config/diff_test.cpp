// The line difference between a file and the writer's text, grouped by section.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kelvaro/config/config_diff.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"

namespace {

using kelvaro::config::ConfigFileText;
using kelvaro::config::DiffConfigTexts;
using kelvaro::config::FormatDiff;
using kelvaro::config::sDiffLine;
using kelvaro::config::sTextDiff;

// Checks how two configuration texts are compared line by line and how the changed lines are
// grouped under their section headings. The model-based tests take Base, copy it, change one thing
// in the copy, turn both into text with ConfigFileText and pass the old text first, since the
// argument order decides what counts as removed and what as added. The other tests pass hand-made
// or random text straight to DiffConfigTexts, to reach headings and repeated lines that the models
// do not give. Rows and LineOf turn the results into strings and line numbers that can be
// compared.
sPrinter Printer(const std::string& title) {
  sPrinter p;
  p.Description = "Ward " + title;
  p.PrinterAETitle = title;
  p.PrinterAddress = "10.0.0.7";
  p.PrinterQueue = "lp";
  return p;
}

// The name also becomes the section heading, so removing "A4" from the list and expecting the
// section [A4] speak of the same record.
sPaper Paper(const std::string& name, int x, int y) {
  sPaper p;
  p.Name = name;
  p.Description = name + " paper";
  p.SizeX = x;
  p.SizeY = y;
  return p;
}

// The tests rely on this content: with one printer the text says "Printer = 1" and the next one
// added becomes Printer-2, and A4 stands before LETTER, so removing it leaves a section behind the
// gap.
sConfiguration Base() {
  sConfiguration c;
  c.Printers.AddTail(Printer("LASER1"));
  c.PaperSizes.AddTail(Paper("A4", 595, 842));
  c.PaperSizes.AddTail(Paper("LETTER", 612, 792));
  c.Layout.PageSize = "A4";
  return c;
}

// "-" or "+", the line number and the text of every line of a group.
std::vector<std::string> Rows(const kelvaro::config::sDiffGroup& group) {
  std::vector<std::string> rows;
  for (const sDiffLine& line : group.Lines) {
    rows.push_back(std::string(line.Added ? "+" : "-") + std::to_string(line.LineNumber) + " " + line.Text);
  }
  return rows;
}

// The 1-based number of the first line of text equal to line.
int LineOf(const std::string& text, const std::string& line) {
  // The line breaks on both sides make this match whole lines, so "Port = 104" is not found inside
  // "Port = 1040". The first line of the text has no break before it and is therefore never found.
  const std::string needle = "\r\n" + line + "\r\n";
  const auto at = text.find(needle);
  if (at == std::string::npos) return -1;
  // The match starts at the break that ends the line before. In "a\r\nb\r\n" the line "b" matches
  // at offset 1, no line feed is counted before it, and the answer is 2.
  int number = 2;
  for (std::size_t i = 0; i < at; ++i) number += text[i] == '\n';
  return number;
}

TEST(ConfigDiff, OneChangedValueIsOneGroupInItsSection) {
  const sConfiguration before = Base();
  sConfiguration after = before;
  after.Port = 11112;
  const std::string oldText = ConfigFileText(before);
  const std::string newText = ConfigFileText(after);

  const sTextDiff diff = DiffConfigTexts(oldText, newText);
  EXPECT_FALSE(diff.Identical);
  ASSERT_EQ(diff.Groups.size(), 1u);
  EXPECT_EQ(diff.Groups[0].Section, "[[[DICOM]]] [[TCPIP]] [Server]");
  const int line = LineOf(oldText, "Port = 104");
  // LineOf gives -1 for a line it cannot find; stopping here keeps that number out of the expected
  // rows below.
  ASSERT_GT(line, 0);
  // A removed line carries its number in the old text, an added line its number in the new one.
  // They agree here because one line replaces one line and nothing above it moves.
  EXPECT_EQ(Rows(diff.Groups[0]), (std::vector<std::string>{"-" + std::to_string(line) + " Port = 104",
                                                            "+" + std::to_string(line) + " Port = 11112"}));
  EXPECT_EQ(FormatDiff(diff), "1 line removed, 1 line added.\n\n[[[DICOM]]] [[TCPIP]] [Server]\n  - " +
                                  std::to_string(line) + ": Port = 104\n  + " + std::to_string(line) +
                                  ": Port = 11112\n");
}

TEST(ConfigDiff, AddedPrinterShowsTheCountAndTheWholeNewSection) {
  const sConfiguration before = Base();
  sConfiguration after = before;
  after.Printers.AddTail(Printer("COLOR2"));

  const sTextDiff diff = DiffConfigTexts(ConfigFileText(before), ConfigFileText(after));
  ASSERT_EQ(diff.Groups.size(), 2u);
  EXPECT_EQ(diff.Groups[0].Section, "[[[PRINTER]]] [[SETTINGS]] [GENERAL]");
  ASSERT_EQ(diff.Groups[0].Lines.size(), 2u);
  EXPECT_EQ(diff.Groups[0].Lines[0].Text, "Printer = 1");
  EXPECT_EQ(diff.Groups[0].Lines[1].Text, "Printer = 2");

  EXPECT_EQ(diff.Groups[1].Section, "[[[PRINTER]]] [[SETTINGS]] [Printer-2]");
  const auto& added = diff.Groups[1].Lines;
  ASSERT_EQ(added.size(), 16u);  // heading, 14 entries, the empty line
  for (const sDiffLine& line : added) EXPECT_TRUE(line.Added) << line.Text;
  // Each section ends in an empty line, so the same insertion could also be described as the empty
  // line before it plus the new section without its own. The group has to start at the new
  // heading.
  EXPECT_EQ(added.front().Text, "[Printer-2]");
  EXPECT_EQ(added[2].Text, "PrinterAETitle = COLOR2");
  EXPECT_EQ(added.back().Text, "");
  EXPECT_EQ(diff.Removed, 1);
  // 16 lines of the new section and the new count line make 17; the old count line is the one
  // removal.
  EXPECT_EQ(diff.Added, 17);
}

TEST(ConfigDiff, RemovedPaperSizeIsRemovedLinesOfItsSection) {
  const sConfiguration before = Base();
  sConfiguration after = before;
  after.PaperSizes.RemoveByName("A4");

  const sTextDiff diff = DiffConfigTexts(ConfigFileText(before), ConfigFileText(after));
  // Layout.PageSize still names A4 after the removal. One group is expected all the same: neither
  // that entry nor any count depends on the list of paper sizes.
  ASSERT_EQ(diff.Groups.size(), 1u);
  EXPECT_EQ(diff.Groups[0].Section, "[[[CONFIGURATION]]] [[PAGE SIZE]] [A4]");
  ASSERT_EQ(diff.Groups[0].Lines.size(), 11u);  // heading, 9 entries, the empty line
  EXPECT_EQ(diff.Groups[0].Lines.front().Text, "[A4]");
  EXPECT_EQ(diff.Groups[0].Lines[4].Text, "SizeX = 595");
  for (const sDiffLine& line : diff.Groups[0].Lines) EXPECT_FALSE(line.Added) << line.Text;
  EXPECT_EQ(diff.Added, 0);
}

TEST(ConfigDiff, NoChangeAndLineEndsOnly) {
  const std::string text = ConfigFileText(Base());
  const sTextDiff same = DiffConfigTexts(text, text);
  EXPECT_TRUE(same.Identical);
  EXPECT_FALSE(same.HasLineChanges());
  EXPECT_EQ(FormatDiff(same), "No changes.");

  std::string lf = text;
  // Drops the CR of each pair and searches again; every pass removes one pair, so the loop ends
  // when only bare line feeds are left.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const sTextDiff ends = DiffConfigTexts(lf, text);
  // Identical looks at the whole text and HasLineChanges at the content of the lines, so a change
  // of line ends alone makes both false and is reported through LineEndsChanged.
  EXPECT_FALSE(ends.Identical);
  EXPECT_TRUE(ends.LineEndsChanged);
  EXPECT_FALSE(ends.HasLineChanges());
  EXPECT_NE(FormatDiff(ends), "No changes.");
}

// A hand-edited file: lines before the first heading, a level-1 heading that clears the levels
// below it, indented headings and headings with four brackets (not headings).
TEST(ConfigDiff, SectionsOfAHandEditedFile) {
  const std::string oldText =
      "; top\nStray = 1\n[[[DICOM]]]\n[[TCPIP]]\n  [Server]\nPort = 104\n[[[LAYOUTS]]]\nOther = 1\n"
      "[[[[Odd]]]]\nKey = 1\n";
  const std::string newText =
      "; top\nStray = 2\n[[[DICOM]]]\n[[TCPIP]]\n  [Server]\nPort = 105\n[[[LAYOUTS]]]\nOther = 2\n"
      "[[[[Odd]]]]\nKey = 2\n";
  const sTextDiff diff = DiffConfigTexts(oldText, newText);
  ASSERT_EQ(diff.Groups.size(), 3u);
  // Lines above the first heading get an empty section name; FormatDiff prints words in its place.
  EXPECT_EQ(diff.Groups[0].Section, "");
  EXPECT_EQ(diff.Groups[1].Section, "[[[DICOM]]] [[TCPIP]] [Server]");
  EXPECT_EQ(diff.Groups[2].Section, "[[[LAYOUTS]]]");  // both changes there: one group
  // A removed and an added line for Other and the same for Key. [[[[Odd]]]] opens no section, so
  // Key still counts as part of [[[LAYOUTS]]].
  EXPECT_EQ(diff.Groups[2].Lines.size(), 4u);
  EXPECT_NE(FormatDiff(diff).find("(before the first section)\n  - 2: Stray = 1\n  + 2: Stray = 2\n"),
            std::string::npos);
}

// Against a plain longest-common-subsequence count on random texts: the script is a shortest
// one, and dropping its removed lines from the old text gives what dropping its added lines from
// the new text gives.
TEST(ConfigDiff, RandomTextsGetAShortestCorrectScript) {
  // The fixed seed gives the same 400 pairs of texts on each run, so a failing round can be
  // repeated.
  std::mt19937 random(20261215);
  // With just six different lines the texts are full of repeats, which gives many ways to match
  // them; headings and the empty line are mixed in on purpose.
  const char* pool[] = {"[A]", "x = 1", "x = 2", "", "[[B]]", "y = 1"};
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> a, b;
    // Gives 0 to 11 lines, so that one or both texts can be empty.
    const int n = static_cast<int>(random() % 12);
    const int m = static_cast<int>(random() % 12);
    std::string oldText, newText;
    for (int i = 0; i < n; ++i) a.push_back(pool[random() % 6]), oldText += a.back() + "\r\n";
    for (int i = 0; i < m; ++i) b.push_back(pool[random() % 6]), newText += b.back() + "\r\n";

    // lcs[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 for an empty rest, and filling runs backwards because a cell
    // needs its neighbours at i + 1 and j + 1.
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i)
      for (int j = m - 1; j >= 0; --j)
        lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);

    const sTextDiff diff = DiffConfigTexts(oldText, newText);
    SCOPED_TRACE(oldText + "|" + newText);
    EXPECT_EQ(diff.Identical, oldText == newText);
    // Lines in common stay, all others are removed or added. Texts of 5 and 4 lines with 3 in
    // common need 5 + 4 - 2 * 3 = 3 changes.
    EXPECT_EQ(diff.Removed + diff.Added, n + m - 2 * lcs[0][0]);

    std::vector<bool> removed(n, false), added(m, false);
    for (const auto& group : diff.Groups) {
      for (const sDiffLine& line : group.Lines) {
        if (line.Added) {
          // LineNumber counts from 1, and added lines index the new text while removed lines index
          // the old one.
          ASSERT_EQ(line.Text, b[line.LineNumber - 1]);
          added[line.LineNumber - 1] = true;
        } else {
          ASSERT_EQ(line.Text, a[line.LineNumber - 1]);
          removed[line.LineNumber - 1] = true;
        }
      }
    }
    std::vector<std::string> keptOld, keptNew;
    for (int i = 0; i < n; ++i) if (!removed[i]) keptOld.push_back(a[i]);
    for (int j = 0; j < m; ++j) if (!added[j]) keptNew.push_back(b[j]);
    EXPECT_EQ(keptOld, keptNew);
  }
}

// A large file against itself with one line changed far down: found without giving up.
TEST(ConfigDiff, ManyPrintersOneChange) {
  sConfiguration before = Base();
  for (int i = 0; i < 500; ++i) before.Printers.AddTail(Printer("P" + std::to_string(i)));
  sConfiguration after = before;
  // Base already holds LASER1 at index 0, so index 400 is the printer "P399", and its section,
  // counted from 1, is Printer-401.
  after.Printers.GetAt(400).PrinterQueue = "other";
  const sTextDiff diff = DiffConfigTexts(ConfigFileText(before), ConfigFileText(after));
  ASSERT_EQ(diff.Groups.size(), 1u);
  EXPECT_EQ(diff.Groups[0].Section, "[[[PRINTER]]] [[SETTINGS]] [Printer-401]");
  EXPECT_EQ(diff.Removed, 1);
  EXPECT_EQ(diff.Added, 1);
}

// The difference found in a window around the bytes that differ is the one the whole texts give:
// edits of long texts with repeated lines and sections (so that runs can move), anywhere, also at
// the ends, also of line ends alone.
TEST(ConfigDiff, TheWindowAroundAChangeGivesWhatTheWholeTextsGive) {
  std::mt19937 random(20270102);
  const char* pool[] = {"[[[A]]]", "[[B]]", "[C]", "[C]", "x = 1", "x = 1", "y = 2", "", "", "; note",
                        "x = 1 ", "[C]\t"};  // blanks at the end, which the reader drops
  const auto line = [&] { return std::string(pool[random() % 12]); };
  for (int round = 0; round < 600; ++round) {
    std::vector<std::string> lines;
    const int n = 20 + static_cast<int>(random() % 120);
    // Repeated blocks: a run of changed lines can move along them.
    const int period = 1 + static_cast<int>(random() % 4);
    std::vector<std::string> block;
    for (int k = 0; k < period; ++k) block.push_back(line());
    for (int i = 0; i < n; ++i) lines.push_back(random() % 3 == 0 ? line() : block[static_cast<std::size_t>(i % period)]);
    std::vector<std::string> edited = lines;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % (edited.size() + 1);
      switch (random() % 4) {
        case 0: edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), line()); break;
        case 1: if (at < edited.size()) edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 2: if (at < edited.size()) edited[at] = line(); break;
        default:  // the block once more
          edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
          break;
      }
    }
    std::string oldText, newText;
    for (const std::string& l : lines) oldText += l + "\r\n";
    for (std::size_t i = 0; i < edited.size(); ++i) {
      const bool bare = random() % 40 == 0;  // a line end of LF alone
      newText += edited[i] + (bare ? "\n" : "\r\n");
    }
    if (random() % 5 == 0 && !newText.empty()) newText.pop_back();  // no line end after the last line
    SCOPED_TRACE(oldText + "|" + newText);
    const sTextDiff window = DiffConfigTexts(oldText, newText);
    const sTextDiff whole = kelvaro::config::DiffConfigTextsWhole(oldText, newText);
    ASSERT_EQ(FormatDiff(window), FormatDiff(whole));
    ASSERT_EQ(window.LineEndsChanged, whole.LineEndsChanged);
    ASSERT_EQ(window.Groups.size(), whole.Groups.size());
  }
}

}  // namespace

namespace {

// A file's trailing blank that the reader drops is no change: a file saved as it was read shows
// none. A line that changes only in its leading blanks shows each of them as '·' on both sides.
TEST(ConfigDiff, BlanksTheReaderDropsAreNoChangeAndChangedBlanksShow) {
  sConfiguration c;
  c.Text = "Klinikum R\xf6ntgen";  // Windows-1252
  const std::string written = ConfigFileText(c);
  std::string withTrailingBlank = written;
  const std::string line = "Text = Klinikum R\xf6ntgen";
  const std::size_t at = withTrailingBlank.find(line);
  ASSERT_NE(at, std::string::npos);
  withTrailingBlank.insert(at + line.size(), " \t");

  const sTextDiff dropped = DiffConfigTexts(withTrailingBlank, written);
  EXPECT_FALSE(dropped.Identical);
  EXPECT_FALSE(dropped.HasLineChanges());
  EXPECT_TRUE(dropped.UnreadBlanksChanged);
  EXPECT_EQ(FormatDiff(dropped),
            "No changes to what is read: only blanks at the ends of lines, which are not read, are written anew.");

  const sTextDiff indented = DiffConfigTexts("[A]\nKey = value\nOther = 1\n", "[A]\n  Key = value\nOther = 2\n");
  EXPECT_EQ(FormatDiff(indented),
            "2 lines removed, 2 lines added.\n\n[A]\n"
            "  - 2: Key = value\n"
            "  - 3: Other = 1\n"
            "  + 2: \xb7\xb7Key = value\n"
            "  + 3: Other = 2\n");
  // Blanks of lines that differ otherwise stay as they are.
  EXPECT_EQ(FormatDiff(DiffConfigTexts("[A]\nKey = \n", "[A]\nKey = x\n")),
            "1 line removed, 1 line added.\n\n[A]\n  - 2: Key = \n  + 2: Key = x\n");
}

}  // namespace
