/*
 * Checks a configuration and lists what looks doubtful in it, each warning tied to the settings
 * page where it can be changed. Small checks return a phrase, or an empty string when there is
 * nothing to say; wrappers put the value in front, and Warn() adds the subject and the period and
 * drops empty texts. AllWarnings() first finds what each printer and header warns of alone, then
 * merges that with the checks across entries and of the settings. ChangeWarnings() runs it for two
 * configurations and reuses the results of unchanged entries. Configuration text is Windows-1252,
 * while the messages are UTF-8.
 */
#include "kelvaro/server/config_warnings.h"

#include <cstdio>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#include <unordered_map>

#include "kelvaro/server/dicom_warnings.h"
#include "platform/encoding.h"
#include "platform/path.h"

namespace {

// Counted in bytes, which are characters in Windows-1252.
constexpr std::size_t kAETitleMax = 16;
// Counted without a final dot. AddressProblem() spells the number out in its message, so the two
// must change together.
constexpr std::size_t kHostNameMax = 253;
constexpr std::size_t kLabelMax = 63;

// Takes configuration text only. Text that is already UTF-8, such as the result of ServerPath(),
// would be converted twice and garbled.
std::string Quoted(const std::string& cp1252) { return "'" + platform::Windows1252ToUtf8(cp1252) + "'"; }

// Plain ASCII ranges do not depend on the locale and accept negative char values, for which
// std::isdigit is undefined.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text without its leading and trailing spaces.
std::string_view TrimmedView(const std::string& text) {
  // The result points into text and must not outlive it. For "  AB " first is 2 and the last
  // non-space is 3, which gives a length of 2.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string_view();
  return std::string_view(text).substr(first, text.find_last_not_of(' ') - first + 1);
}

// A dotted host name: labels of 1 to 63 letters, digits, '-' and '_', neither starting nor ending
// with '-'; one final dot allowed. allNumeric tells whether every label is digits only (then the
// text was meant as an IPv4 address).
bool IsHostName(std::string name, bool& allNumeric) {
  // Meaningful only when the function returns true, since a refused name may leave the loop before
  // all its characters were seen.
  allNumeric = true;
  // Only one dot goes: "host.." becomes "host.", whose empty last label is refused below, and "."
  // becomes empty.
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (name.empty() || name.size() > kHostNameMax) return false;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find('.', start);
    if (end == std::string::npos) end = name.size();
    const std::size_t length = end - start;
    // The length is tested first because an empty label at the start would make end - 1 wrap
    // around.
    if (length == 0 || length > kLabelMax || name[start] == '-' || name[end - 1] == '-') return false;
    for (std::size_t i = start; i < end; ++i) {
      const char c = name[i];
      if (!IsLetter(c) && !IsDigit(c) && c != '-' && c != '_') return false;
      if (!IsDigit(c)) allNumeric = false;
    }
    if (end == name.size()) return true;
    start = end + 1;
  }
}

// inet_pton() takes only the full form of four decimal numbers, so a short form such as "10.1"
// fails. It returns 1 on success, and 0 or -1 otherwise.
bool IsIPv4(const std::string& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

bool IsIPv6(const std::string& text) {
  in6_addr address{};
  return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

// Indexes count from 0 and messages from 1: index 0 with the title LASER gives "Printer 1
// ('LASER')".
std::string PrinterSubject(int index, const sPrinter& printer) {
  std::string subject = "Printer " + std::to_string(index + 1);
  if (!printer.PrinterAETitle.empty()) subject += " (" + Quoted(printer.PrinterAETitle) + ")";
  return subject;
}

// "1 and 3", "1, 2 and 4".
std::string Numbers(const std::vector<int>& indexes) {
  std::string text;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    // The last number gets " and ", the ones between get a comma; a single number gets neither.
    if (i > 0) text += i + 1 == indexes.size() ? " and " : ", ";
    text += std::to_string(indexes[i] + 1);
  }
  return text;
}

bool IsDensity(const std::string& text) {
  if (platform::EqualIgnoringCaseWindows1252(text, "BLACK") || platform::EqualIgnoringCaseWindows1252(text, "WHITE")) {
    return true;
  }
  // Skips one optional sign. The next test then refuses both an empty text and a lone sign, so
  // "-5" passes and "-" does not. The size of the number is not limited.
  std::size_t i = text.size() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

// A key of any page other than these two is filed under Extra.
eWarningPage WarningPageOf(const kelvaro::config::sSettingKey& key) {
  if (std::strcmp(key.Page, kelvaro::config::kPrinterPage) == 0) return eWarningPage::Printer;
  if (std::strcmp(key.Page, kelvaro::config::kDicomPage) == 0) return eWarningPage::Dicom;
  return eWarningPage::Extra;
}

// A number of a page's settings outside the bounds its field accepts, for each bounded key of the
// page (in the order of the file).
template <class Warn>
void RangeWarnings(const sConfiguration& c, eWarningPage page, const char* pageName, Warn& warn) {
  // pageName picks the keys, while page only labels the warnings, so the caller must pass a
  // matching pair.
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    if (key.Kind != kelvaro::config::eValueKind::Integer || std::strcmp(key.Page, pageName) != 0) continue;
    // The full int range stands for no bounds. A key with just one real bound is still checked.
    if (key.Min == INT_MIN && key.Max == INT_MAX) continue;
    // Field() wants a configuration it could change; the value is only read here, so the cast does
    // not break the const promise.
    const int value = *key.Field(const_cast<sConfiguration&>(c)).Number;
    if (value >= key.Min && value <= key.Max) continue;
    warn(page, key.Name,
         std::to_string(value) + " is outside " + std::to_string(key.Min) + " to " + std::to_string(key.Max) +
             ", which the " + pageName + " page accepts");
  }
}

// The numbers outside the range their key calls usual (sKey::Called), in the order of the
// Additional Settings page, which shows the STANDARD layout above the page label.
template <class Warn>
void UnusualNumberWarnings(const sConfiguration& c, Warn& warn) {
  using kelvaro::config::sSettingKey;
  // Two passes over the same keys, first those with a LayoutField and then the rest, so each group
  // keeps its order in the key list.
  for (const bool layout : {true, false}) {
    for (const sSettingKey& key : kelvaro::config::SettingKeys()) {
      if (!key.Called || (key.LayoutField != nullptr) != layout) continue;
      const kelvaro::config::sFieldRef field = key.Field(const_cast<sConfiguration&>(c));
      // Every key with a Called text must be numeric, because Number is read whenever Real is
      // null.
      const double value = field.Real ? *field.Real : *field.Number;
      // Called for values within the range too: RangeWarning() then returns an empty text, which
      // warn drops.
      warn(WarningPageOf(key), key.Name, RangeWarning(key.Called, value, key.Steps.Low, key.Steps.High));
    }
  }
}

}  // namespace

// Returns a phrase that follows the title, as in "has 17 characters; ...". The first matching test
// decides. The length includes leading and trailing spaces, although SameAETitle() ignores them.
std::string AETitleProblem(const std::string& aeTitle) {
  if (aeTitle.empty()) return "is empty";
  if (aeTitle.find_first_not_of(' ') == std::string::npos) return "consists of spaces only";
  if (aeTitle.size() > kAETitleMax) {
    return "has " + std::to_string(aeTitle.size()) + " characters; DICOM allows at most " +
           std::to_string(kAETitleMax);
  }
  bool control = false, outside = false;
  // A backslash is reported at once, but the other two findings wait for the end of the loop, so
  // control characters take precedence over non-ASCII ones wherever they stand.
  for (const char ch : aeTitle) {
    // Where char is signed, a byte such as 0xE9 would be negative and count as a control character
    // without this cast.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') return "contains a backslash, which DICOM does not allow in AE titles";
    if (c < 0x20 || c == 0x7F) control = true;
    if (c >= 0x80) outside = true;
  }
  if (control) return "contains control characters, which DICOM does not allow in AE titles";
  if (outside) return "contains characters outside ASCII, which DICOM does not allow in AE titles";
  return std::string();
}

// Case matters, and surrounding spaces do not. Two blank titles compare equal, which is why
// AETitleClashWarning() leaves early on a blank one.
bool SameAETitle(const std::string& a, const std::string& b) { return TrimmedView(a) == TrimmedView(b); }

std::string AddressProblem(const std::string& address) {
  if (address.empty()) return "is empty";
  if (address.find_first_of(" \t") != std::string::npos) return "contains blanks; a host name or an IP address has none";
  if (address.find(':') != std::string::npos) {
    if (IsIPv6(address)) return std::string();
    // Hexadecimal digits, colons and dots only: meant as an IPv6 address.
    if (address.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos) return "is no IPv6 address";
    return "is neither a host name nor an IPv4 or IPv6 address";
  }
  bool allNumeric = false;
  const bool hostName = IsHostName(address, allNumeric);
  if (hostName && allNumeric) {
    return IsIPv4(address) ? std::string() : "is no IPv4 address (four numbers from 0 to 255, separated by dots)";
  }
  if (hostName) return std::string();
  // Reached only by texts that are no host name, to give the more exact reason where length is the
  // cause.
  if (address.size() > kHostNameMax) return "is longer than a host name can be (253 characters)";
  return "is neither a host name nor an IPv4 or IPv6 address";
}

// A relative path belongs to the configuration's folder: "logo.bmp" with "/srv/cfg" gives
// "/srv/cfg/logo.bmp". configFolder must already be UTF-8, since only path is converted. Without a
// folder the path stays relative, and the system resolves it against the current directory.
std::string ServerPath(const std::string& path, const std::string& configFolder) {
  const std::string native = platform::Windows1252ToUtf8(path);
  if (native.empty() || native[0] == '/' || configFolder.empty()) return native;
  return configFolder.back() == '/' ? configFolder + native : configFolder + "/" + native;
}

std::string FileProblem(const std::string& path, const std::string& configFolder) {
  struct stat info {};
  // stat() follows symbolic links, so a link to a regular file passes and one that leads nowhere
  // counts as missing.
  if (::stat(ServerPath(path, configFolder).c_str(), &info) != 0) return "does not exist";
  if (!S_ISREG(info.st_mode)) return "is not a file";
  return std::string();
}

// Gives a clause without capital or period. Warn() puts a subject before it, and WarningSentence()
// makes it a sentence of its own. An empty title has its own wording, as there is nothing to
// quote.
std::string AETitleWarning(const std::string& aeTitle) {
  if (aeTitle.empty()) return "there is no AE title";
  const std::string problem = AETitleProblem(aeTitle);
  return problem.empty() ? std::string() : "the AE title " + Quoted(aeTitle) + " " + problem;
}

std::string AddressWarning(const std::string& address) {
  if (address.empty()) return "there is no address";
  const std::string problem = AddressProblem(address);
  return problem.empty() ? std::string() : "the address " + Quoted(address) + " " + problem;
}

std::string FileWarning(const std::string& what, const std::string& path, const std::string& configFolder) {
  if (path.empty()) return "there is no " + what;
  const std::string problem = FileProblem(path, configFolder);
  if (problem.empty()) return std::string();
  std::string text = "the " + what + " " + Quoted(path) + " " + problem;
  const std::string native = ServerPath(path, configFolder);
  // The two differ only when the folder was put in front, so an absolute path is not shown twice.
  // native is already UTF-8 and is therefore quoted by hand.
  if (native != platform::Windows1252ToUtf8(path)) text += " (looked for as '" + native + "')";
  return text;
}

// ownIndex is the entry to leave out of the comparison; a value no entry has, such as -1, compares
// with all. The server's title is tested first, and only the first printer that matches is named.
std::string AETitleClashWarning(const std::string& aeTitle, const sConfiguration& configuration, int ownIndex,
                                bool checkServer) {
  if (TrimmedView(aeTitle).empty()) return std::string();
  if (checkServer && SameAETitle(aeTitle, configuration.ServerAETitle)) {
    return "the AE title " + Quoted(aeTitle) + " is also the server's own AE title";
  }
  int index = 0;
  for (const sPrinter& printer : configuration.Printers) {
    if (index != ownIndex && SameAETitle(aeTitle, printer.PrinterAETitle)) {
      return "the AE title " + Quoted(aeTitle) + " is also that of printer " + std::to_string(index + 1) + " (" +
             Quoted(printer.PrinterAETitle) + ")";
    }
    ++index;
  }
  return std::string();
}

namespace {

std::string ShortNumber(double value) {
  char text[32];
  // Fifteen significant digits print 0.1 as "0.1" without binary rounding noise, and %g drops
  // trailing zeros, so 300 stays "300".
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

// Both bounds belong to the range. Without a warning the result is empty, so callers need no test
// of their own.
std::string RangeWarning(const std::string& what, double value, double min, double max) {
  if (value >= min && value <= max) return std::string();
  return what + " " + ShortNumber(value) + " is outside " + ShortNumber(min) + " to " + ShortNumber(max);
}

std::string WarningSentence(const std::string& warning) {
  if (warning.empty()) return warning;
  std::string text = warning;
  // Changes ASCII letters only. "there is no address" becomes "There is no address."
  if (text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

namespace {

using Warnings = std::vector<sConfigWarning>;

// Dropping empty texts here lets callers pass on the result of a check directly.
void Warn(Warnings& warnings, eWarningPage page, const std::string& subject, const std::string& text) {
  if (!text.empty()) warnings.push_back({page, subject + ": " + text + "."});
}

// The warnings of one printer entry that depend on the entry alone (and the folder its files are
// looked for in): of its AE title, told before those of the titles it shares, and of its address,
// queue and graduation files, told after them.
struct sPrinterWarnings {
  Warnings Title;
  Warnings Others;
};

sPrinterWarnings PrinterWarnings(int index, const sPrinter& p, const std::string& configFolder) {
  sPrinterWarnings w;
  // The subject is the bare number here because the warning itself quotes the title or says there
  // is none.
  Warn(w.Title, eWarningPage::Printer, "Printer " + std::to_string(index + 1), AETitleWarning(p.PrinterAETitle));
  const std::string subject = PrinterSubject(index, p);
  Warn(w.Others, eWarningPage::Printer, subject, AddressWarning(p.PrinterAddress));
  if (p.PrinterQueue.empty()) Warn(w.Others, eWarningPage::Printer, subject, "there is no queue; the LPR client needs one");
  for (const sGraduationFile& g : kGraduationFiles) {
    // Use and File are pointers to members of sPrinter, so one table serves all these files. A
    // file is looked for only when its switch is on.
    if (p.*g.Use) Warn(w.Others, eWarningPage::Printer, subject, FileWarning(g.What, p.*g.File, configFolder));
  }
  return w;
}

Warnings HeaderWarnings(const sHeader& h, const std::string& configFolder) {
  Warnings w;
  Warn(w, eWarningPage::Paper, "Header bitmap " + Quoted(h.Name), FileWarning("bitmap file", h.IncludeFile, configFolder));
  return w;
}

// What the entries of a configuration warn of on their own.
struct sEntryWarnings {
  // Element i belongs to the entry at place i of the list; AllWarnings() relies on this when it
  // looks printers up by index.
  std::vector<sPrinterWarnings> Printers;
  std::vector<Warnings> Headers;
};

// Each entry's own warnings: those of the earlier configuration's entry at the same place when it
// is the same entry (taken from earlierOwn), else found (find).
template <class Record, class Own, class Find>
std::vector<Own> EntriesWarnings(const CRecordList<Record>& list, const CRecordList<Record>* earlierList,
                                 std::vector<Own>* earlierOwn, Find find) {
  // Reuse is right only if both configurations are checked with the same folder. The place must
  // match too, since the texts contain the printer number: going from A, B to A, C, B reuses A but
  // checks C and B anew.
  std::vector<Own> own;
  own.reserve(static_cast<std::size_t>(list.GetCount()));
  int index = 0;
  for (const Record& r : list) {
    if (earlierList && earlierList->IsValidIndex(index) && earlierList->GetAt(index) == r) {
      // Needs earlierOwn whenever earlierList is given, with one element for each entry. Each
      // index is visited once, so nothing already moved away is read.
      own.push_back(std::move((*earlierOwn)[static_cast<std::size_t>(index)]));
    } else {
      own.push_back(find(index, r));
    }
    ++index;
  }
  return own;
}

// Every warning of c. earlier (when given) is a configuration whose entries' own warnings were just
// found, in earlierOwn (they are taken from it). own receives c's entries' own warnings when it is
// given.
Warnings AllWarnings(const sConfiguration& c, const std::string& configFolder, const sConfiguration* earlier,
                     sEntryWarnings* earlierOwn, sEntryWarnings* keep) {
  sEntryWarnings mine;
  sEntryWarnings& own = keep ? *keep : mine;
  own.Printers = EntriesWarnings(c.Printers, earlier ? &earlier->Printers : nullptr,
                                 earlierOwn ? &earlierOwn->Printers : nullptr,
                                 [&configFolder](int index, const sPrinter& p) {
                                   return PrinterWarnings(index, p, configFolder);
                                 });
  own.Headers = EntriesWarnings(c.Headers, earlier ? &earlier->Headers : nullptr,
                                earlierOwn ? &earlierOwn->Headers : nullptr,
                                [&configFolder](int, const sHeader& h) { return HeaderWarnings(h, configFolder); });

  Warnings warnings;
  auto warn = [&warnings](eWarningPage page, const std::string& subject, const std::string& text) {
    Warn(warnings, page, subject, text);
  };
  // The entries' own warnings are copied when they are kept, else moved.
  auto append = [&warnings, keep](Warnings& more) {
    if (keep) {
      warnings.insert(warnings.end(), more.begin(), more.end());
    } else {
      warnings.insert(warnings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
  };

  // Printers, and which of them share an AE title: the printers of each title (trimmed) in order,
  // told at the first of them.
  std::vector<std::vector<int>> sharing;
  // -1 marks a blank title, which belongs to no group; otherwise two printers without a title
  // would be said to share one.
  std::vector<int> groupOf(static_cast<std::size_t>(c.Printers.GetCount()), -1);
  {
    // The keys are views into the printers' own titles, so c must not change while the map lives.
    std::unordered_map<std::string_view, int> groups;
    int index = 0;
    for (const sPrinter& p : c.Printers) {
      const std::string_view title = TrimmedView(p.PrinterAETitle);
      if (!title.empty()) {
        // The size of sharing is the number the next group would get, and it is used only when the
        // title is new. Titles A, B, A give the groups {0, 2} and {1}, and groupOf becomes 0, 1,
        // 0.
        const auto [found, added] = groups.emplace(title, static_cast<int>(sharing.size()));
        if (added) sharing.emplace_back();
        sharing[static_cast<std::size_t>(found->second)].push_back(index);
        groupOf[static_cast<std::size_t>(index)] = found->second;
      }
      ++index;
    }
  }
  int index = 0;
  for (const sPrinter& p : c.Printers) {
    sPrinterWarnings& entry = own.Printers[static_cast<std::size_t>(index)];
    append(entry.Title);
    const int group = groupOf[static_cast<std::size_t>(index)];
    if (group >= 0) {
      const std::vector<int>& same = sharing[static_cast<std::size_t>(group)];
      // A group is told once, at its first printer, and a title used by one printer is not told at
      // all.
      if (same.size() > 1 && same.front() == index) {
        warnings.push_back({eWarningPage::Printer, "Printers " + Numbers(same) + " have the same AE title " +
                                                       Quoted(p.PrinterAETitle) +
                                                       "; the print clients cannot tell them apart."});
      }
    }
    // Unlike the shared titles, this is repeated for each printer that has the server's title.
    if (!c.ServerAETitle.empty() && SameAETitle(p.PrinterAETitle, c.ServerAETitle)) {
      warn(eWarningPage::Printer, PrinterSubject(index, p), "the AE title is also the server's own AE title");
    }
    append(entry.Others);
    ++index;
  }

  for (Warnings& header : own.Headers) append(header);

  // An empty server AE title is one of the errors; anything else DICOM does not allow is a warning.
  if (!c.ServerAETitle.empty()) warn(eWarningPage::Dicom, "Server", AETitleWarning(c.ServerAETitle));
  RangeWarnings(c, eWarningPage::Dicom, kelvaro::config::kDicomPage, warn);

  UnusualNumberWarnings(c, warn);

  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    // Only keys of this kind may go on, as the next line reads their Text without a null test.
    if (key.Kind != kelvaro::config::eValueKind::Density) continue;
    const std::string& value = *key.Field(const_cast<sConfiguration&>(c)).Text;
    if (!IsDensity(value)) {
      warn(eWarningPage::Extra, key.Name,
           Quoted(value) + " is neither BLACK, WHITE nor a whole number, which the Additional Settings page "
                           "shows as a number of its own");
    }
  }
  AddDicomWarnings(c, warnings);
  return warnings;
}

}  // namespace

std::vector<sConfigWarning> ConfigurationWarnings(const sConfiguration& c, const std::string& configFolder) {
  return AllWarnings(c, configFolder, nullptr, nullptr, nullptr);
}

// The order of the two runs matters: the first fills beforeOwn and copies from it, the second
// moves the results of unchanged entries out of it. Those entries thus get the same file findings
// on both sides, even if a file appears or vanishes in between.
void ChangeWarnings(const sConfiguration& before, const sConfiguration& after, const std::string& configFolder,
                    std::vector<sConfigWarning>& beforeWarnings, std::vector<sConfigWarning>& afterWarnings) {
  sEntryWarnings beforeOwn;
  beforeWarnings = AllWarnings(before, configFolder, nullptr, nullptr, &beforeOwn);
  afterWarnings = AllWarnings(after, configFolder, &before, &beforeOwn, nullptr);
}

// Line breaks stand only between warnings, so an empty list gives an empty text.
std::string WarningLines(const std::vector<sConfigWarning>& warnings) {
  std::string lines;
  for (const sConfigWarning& warning : warnings) {
    if (!lines.empty()) lines += "\n";
    lines += warning.Text;
  }
  return lines;
}

// The path is made full before it is split, so that a bare file name still yields a folder. An
// empty path gives an empty folder, with which ServerPath() leaves relative paths as they are.
std::string ConfigFolderOf(const std::string& configPath) {
  if (configPath.empty()) return std::string();
  std::string folder, name;
  platform::SplitPath(platform::FullPath(configPath), folder, name);
  return folder;
}
