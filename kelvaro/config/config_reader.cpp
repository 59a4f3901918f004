// The configuration file reader: tolerant, line by line, merging into the model.
//
// What a (section, key) means comes from the table of keys (config_schema.h). Cost is linear in
// the size of the file: the section a heading names is looked up once per heading, not per entry,
// and a key in a small hash table of its section's keys; paper sizes and header bitmaps are found
// by name through an index that keeps the first entry of each name (the lists' first-match rule)
// and grows as entries are added; an entry line is scanned eight bytes at a time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvaro/config/config_review.h"
#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "platform/encoding.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace kelvaro::config {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(const char* text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

bool EqualsUpper(std::string_view value, std::string_view word) {
  if (value.size() != word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (Upper(value[k]) != word[k]) return false;
  }
  return true;
}

// True when text, in upper case, contains word (given in upper case).
bool ContainsUpper(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    if (EqualsUpper(text.substr(at, word.size()), word)) return true;
  }
  return false;
}

// The bytes of word equal to c, each marked by its top bit (exact: no carry crosses a byte).
inline std::uint64_t MatchBytes(std::uint64_t word, unsigned char c) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = word ^ (0x0101010101010101ULL * c);
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first marked byte of a MatchBytes result that is not 0, counted in memory order.
inline std::size_t FirstMarked(std::uint64_t marks) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<std::size_t>(__builtin_clzll(marks)) / 8;
#else
  return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
#endif
}

// The eight bytes at p, the first in memory as the first counted by FirstMarked.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The last `count` (1..7) bytes of word, in memory order, moved to where the first ones were;
// the bytes freed become spaces, which none of the scans looks for.
inline std::uint64_t KeepLast(std::uint64_t word, std::size_t count) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return (word << (8 * (8 - count))) | (kSpaces >> (8 * count));
#else
  return (word >> (8 * (8 - count))) | (kSpaces << (8 * count));
#endif
}

// True when some byte of word is below 14, as tab (9) and CR (13) are: one test for both, exact
// about whether there is one.
inline bool HasControl(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kTops = 0x8080808080808080ULL;
  return ((word - kOnes * 14) & ~word & kTops) != 0;
}

// One pass over an entry line, eight bytes at a time: true when a tab or a CR must go (equals is
// then not looked for any further); otherwise equals is the first "=" or stays nullptr.
bool ScanEntry(const char* begin, const char* end, const char*& equals) {
  const auto scan = [&equals](std::uint64_t word, const char* at) {
    if (HasControl(word) && (MatchBytes(word, '\t') | MatchBytes(word, '\r')) != 0) return true;
    if (equals == nullptr) {
      const std::uint64_t marks = MatchBytes(word, '=');
      if (marks != 0) equals = at + FirstMarked(marks);
    }
    return false;
  };
  const char* p = begin;
  for (; end - p >= 8; p += 8) {
    if (scan(Load8(p), p)) return true;
  }
  const std::size_t rest = static_cast<std::size_t>(end - p);
  if (rest == 0) return false;
  if (end - begin >= 8) return scan(KeepLast(Load8(end - 8), rest), p);  // the line's last 8 bytes
  for (; p < end; ++p) {  // a line shorter than 8 bytes
    if (*p == '\t' || *p == '\r') return true;
    if (*p == '=' && equals == nullptr) equals = p;
  }
  return false;
}

// The keys of one section as the reader looks them up: a small open-addressing table of their
// names (and the aliases the file may use), each with its position among the record's keys. Key
// names are letters only, so a byte of an entry's key matches a letter of a name exactly when the
// two are equal with the bit of the letter case (0x20) set in both: keys are hashed and compared
// eight bytes at a time that way, without being copied.
class sKeyIndex {
 public:
  void Add(const char* name, std::size_t position) {
    const std::size_t offset = names_.size();
    const std::size_t size = std::strlen(name);
    for (std::size_t i = 0; i < size; ++i) {
      const char c = name[i];
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        throw std::logic_error(std::string("a key name of letters only, not ") + name);
      }
      names_ += static_cast<char>(c | kCase);
    }
    names_.append(8, '\0');  // eight bytes can be read from any place of a name
    const Folded key = Fold(names_.data() + offset, size);
    std::size_t i = key.Hash;
    while (slots_[i].Size != 0) i = (i + 1) % kSlots;
    slots_[i] = Slot{static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(size),
                     static_cast<std::uint8_t>(position)};
  }

  // The position of the key named key (letter case ignored), or -1.
  long Find(std::string_view key) const {
    const Folded folded = Fold(key.data(), key.size());
    for (std::size_t i = folded.Hash;; i = (i + 1) % kSlots) {
      const Slot& slot = slots_[i];
      if (slot.Size == 0) return -1;
      if (slot.Size == key.size() && Same(names_.data() + slot.Offset, key, folded)) return slot.Position;
    }
  }

 private:
  static constexpr std::size_t kSlots = 32;  // at least twice the keys of any section
  static constexpr char kCase = 0x20;
  static constexpr std::uint64_t kCases = 0x2020202020202020ULL;

  // A key's first eight bytes (of a shorter one its bytes and zeros) and its last eight, with the
  // letter case bit set, and its slot.
  struct Folded {
    std::uint64_t First = 0;
    std::uint64_t Last = 0;
    std::size_t Hash = 0;
  };
  static Folded Fold(const char* text, std::size_t size) {
    Folded f;
    if (size >= 8) {
      f.First = Load8(text) | kCases;
      f.Last = Load8(text + size - 8) | kCases;
    } else {
      char bytes[8] = {};
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(text[i] | kCase);
      std::memcpy(&f.First, bytes, sizeof bytes);
    }
    const std::uint64_t h = (f.First ^ (f.Last * 0x9E3779B97F4A7C15ULL) ^ size) * 0xFF51AFD7ED558CCDULL;
    f.Hash = static_cast<std::size_t>(h >> 59);  // 5 bits: kSlots
    return f;
  }

  // The name (folded, padded) is key, letter case ignored.
  static bool Same(const char* name, std::string_view key, const Folded& folded) {
    if (Load8(name) != folded.First) return false;
    if (key.size() <= 8) return true;
    for (std::size_t at = 8; at + 8 < key.size(); at += 8) {
      if (Load8(name + at) != (Load8(key.data() + at) | kCases)) return false;
    }
    return Load8(name + key.size() - 8) == folded.Last;
  }

  struct Slot {
    std::uint16_t Offset = 0;  // of the name in names_
    std::uint8_t Size = 0;     // 0: empty
    std::uint8_t Position = 0;
  };
  std::string names_;  // the names, folded, one after another
  Slot slots_[kSlots];
};

template <class Record>
sKeyIndex IndexOf(const std::vector<sKey<Record>>& keys, std::size_t first, std::size_t count) {
  sKeyIndex index;
  for (std::size_t i = first; i < first + count; ++i) {
    const sKey<Record>& key = keys[i];
    if (key.InHeading) continue;  // the record's name is its heading, never a key
    index.Add(key.Name, i);
    if (key.Alias && key.AliasInFile) index.Add(key.Alias, i);
  }
  return index;
}

// Per section of the table: its headings in upper case and its keys.
struct sReadSection {
  const sSection* Section;
  std::string Level1, Level2, Level3;
  sKeyIndex Keys;
};

const std::vector<sReadSection>& ReadSections() {
  static const std::vector<sReadSection> sections = [] {
    std::vector<sReadSection> all;
    for (const sSection& section : Sections()) {
      sReadSection read{&section, AsciiUpper(section.Level1), AsciiUpper(section.Level2),
                        section.Level3 ? AsciiUpper(section.Level3) : std::string(), {}};
      switch (section.Kind) {
        case eSectionKind::Settings: read.Keys = IndexOf(SettingKeys(), section.First, section.Count); break;
        case eSectionKind::Printers: read.Keys = IndexOf(PrinterKeys(), 0, PrinterKeys().size()); break;
        case eSectionKind::PaperSizes: read.Keys = IndexOf(PaperKeys(), 0, PaperKeys().size()); break;
        case eSectionKind::Headers: read.Keys = IndexOf(HeaderKeys(), 0, HeaderKeys().size()); break;
      }
      all.push_back(std::move(read));
    }
    return all;
  }();
  return sections;
}

// The sections of the table whose level-1 and level-2 headings are l1 and l2, in order.
void SectionsUnder(std::string_view l1, std::string_view l2, std::vector<const sReadSection*>& found) {
  found.clear();
  for (const sReadSection& section : ReadSections()) {
    if (EqualsUpper(l1, section.Level1) && EqualsUpper(l2, section.Level2)) found.push_back(&section);
  }
}

// Of those, the first whose level-3 heading is l3, or nullptr.
const sReadSection* FindSection(const std::vector<const sReadSection*>& under, std::string_view l3) {
  for (const sReadSection* section : under) {
    switch (section->Section->Kind) {
      case eSectionKind::Settings:
        if (EqualsUpper(l3, section->Level3)) return section;
        break;
      case eSectionKind::Printers:
        if (ContainsUpper(l3, "PRINTER-")) return section;
        break;
      case eSectionKind::PaperSizes:
      case eSectionKind::Headers:
        return section;
    }
  }
  return nullptr;
}

// The position of the first entry of each name in a paper or header list. Open addressing over
// positions; names are compared in the list itself, so nothing is copied or allocated per entry.
class FirstNameIndex {
 public:
  static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>()(name); }

  // The position of the first entry named name (whose Hash is hash), or -1.
  template <typename List>
  int Find(const List& list, std::string_view name, std::size_t hash) const {
    if (slots_.empty()) return -1;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.position < 0) return -1;
      if (slot.hash == hash && list.GetAt(slot.position).Name == name) return slot.position;
    }
  }

  // Records the position of an entry whose name Find does not know yet.
  void Insert(std::size_t hash, int position) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    Place(Slot{hash, position});
    ++count_;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    int position = -1;  // -1: empty
  };

  void Place(const Slot& entry) {
    std::size_t i = entry.hash & mask_;
    while (slots_[i].position >= 0) i = (i + 1) & mask_;
    slots_[i] = entry;
  }

  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& entry : old) {
      if (entry.position >= 0) Place(entry);
    }
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};


}  // namespace

bool LooksLikeConfiguration(const sReadCounts& counts) {
  // Nothing to build on: an empty file, or nothing in it the reader knows.
  if (counts.KnownSections == 0 && counts.KnownKeys == 0) return false;
  return counts.NotUnderstood * 2 <= counts.Lines;
}

std::string NotAConfigurationText(const sReadCounts& counts, const std::string& subject) {
  if (counts.Lines == 0) return subject + " does not look like a configuration file (it is empty or holds only comments).";
  return subject + " does not look like a configuration file (" + std::to_string(counts.NotUnderstood) + " of " +
         std::to_string(counts.Lines) + " lines not understood).";
}

class ConfigTextReader::Parser {
 public:
  Parser(sConfiguration& config, sReadCounts* counts) : config_(config), counts_(counts) {}

  // One line without its line break (a CR before the LF already dropped).
  void Line(const char* begin, const char* end) {
    if (firstLine_) {
      firstLine_ = false;
      // A text that starts with a UTF-8 byte order mark (as editors write "UTF-8" files) is UTF-8
      // throughout: the mark is no part of the first line, and each line is read as the Windows-1252
      // text it stands for.
      static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
      if (end - begin >= 3 && std::memcmp(begin, kByteOrderMark, 3) == 0) {
        begin += 3;
        utf8_ = true;
      }
    }
    if (utf8_ && FromUtf8(begin, end)) {
      begin = decoded_.data();
      end = begin + decoded_.size();
    }
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    if (begin == end || *begin == ';') return;
    if (counts_) ++counts_->Lines;
    if (*begin == '[') {
      Heading(begin, end);
    } else {
      Entry(begin, end);
    }
  }

 private:
  // A line of a UTF-8 text with letters beyond ASCII, into decoded_ in Windows-1252: true when
  // it was converted. A line that is no valid UTF-8, or holds a character Windows-1252 cannot,
  // stays as its bytes are (a save writes them back unchanged).
  bool FromUtf8(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    if (p == end) return false;
    std::string refused;
    return platform::Utf8ToWindows1252Checked(std::string(begin, end), decoded_, refused);
  }

  void Heading(const char* begin, const char* end) {
    int brackets = 0;
    while (begin < end && *begin == '[') {
      ++brackets;
      ++begin;
    }
    std::string_view text(begin, static_cast<std::size_t>(end - begin));
    // Understood: one to three brackets and a closing one.
    if (counts_ && (brackets > 3 || text.find(']') == std::string_view::npos)) ++counts_->NotUnderstood;
    if (brackets > 3) return;
    text = text.substr(0, text.find(']'));
    if (brackets == 1) {
      level3_.assign(text);
    } else if (brackets == 2) {
      level2_.assign(text);
      levelsChanged_ = true;
    } else {
      level1_.assign(text);
      levelsChanged_ = true;
    }
    sectionKnown_ = false;
  }

  // The section of the headings in force, looked up at its first entry (among the sections of the
  // level-1 and level-2 headings, found again only when one of them has changed).
  void Classify() {
    sectionKnown_ = true;
    target_ = -1;
    if (levelsChanged_) {
      levelsChanged_ = false;
      SectionsUnder(level1_, level2_, under_);
    }
    section_ = FindSection(under_, level3_);
    if (section_ && section_->Section->Kind == eSectionKind::Printers) {
      const std::string_view l3 = level3_;
      printerPosition_ = static_cast<long long>(ParseNumber(l3.substr(l3.find('-') + 1))) - 1;
    }
  }

  void Entry(const char* begin, const char* end) {
    // One pass: find the first "=" and whether a tab or CR must go (an LF cannot be in a line).
    const char* equals = nullptr;
    const bool dirty = ScanEntry(begin, end, equals);
    std::string_view line(begin, static_cast<std::size_t>(end - begin));
    std::string_view::size_type at;
    if (dirty) {
      // Every tab and CR goes, wherever it stands.
      cleaned_.clear();
      for (const char* p = begin; p < end; ++p) {
        if (*p != '\t' && *p != '\r') cleaned_ += *p;
      }
      line = cleaned_;
      at = line.find('=');
    } else {
      at = equals == nullptr ? std::string_view::npos : static_cast<std::size_t>(equals - begin);
    }
    // A line without tabs and CRs starts with neither a space nor a tab: only the key's end has
    // blanks to go then.
    std::string_view key = at == std::string_view::npos ? std::string_view()
                           : dirty                      ? Trim(line.substr(0, at))
                                                        : TrimEnd(line.substr(0, at));
    // A line without "=" or without a key ("=5") has no effect at all.
    if (key.empty()) {
      if (counts_) ++counts_->NotUnderstood;
      return;
    }
    const std::string_view value = Trim(line.substr(at + 1));
    if (!sectionKnown_) {
      Classify();
      if (counts_ && section_) ++counts_->KnownSections;
    }
    const bool known = section_ && Apply(key, value);
    if (counts_) ++(known ? counts_->KnownKeys : counts_->NotUnderstood);
  }

  static std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }
  static std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return TrimEnd(text);
  }

  // Stores the entry into record when its section has the key; true when it has.
  template <class Record>
  bool Store(const std::vector<sKey<Record>>& keys, Record& record, std::string_view key, std::string_view value) {
    const long position = section_->Keys.Find(key);
    if (position < 0) return false;
    StoreFileValue(keys[static_cast<std::size_t>(position)], record, value, scratch_);
    return true;
  }

  // Applies one entry of the current section; true when its key is one the section knows.
  bool Apply(std::string_view key, std::string_view value) {
    switch (section_->Section->Kind) {
      case eSectionKind::Settings:
        return Store(settingKeys_, config_, key, value);
      case eSectionKind::Printers:
        return Store(printerKeys_, PrinterTarget(), key, value);
      case eSectionKind::PaperSizes:
        return Store(paperKeys_, NamedTarget(config_.PaperSizes, paperIndex_, paperIndexBuilt_), key, value);
      case eSectionKind::Headers:
        return Store(headerKeys_, NamedTarget(config_.Headers, headerIndex_, headerIndexBuilt_), key, value);
    }
    return false;
  }

  // The printer at the section's position. Each entry line at or beyond the end of the list first
  // appends one placeholder entry; a section without a usable number changes no entry.
  sPrinter& PrinterTarget() {
    CPrinterList& printers = config_.Printers;
    if (printerPosition_ >= printers.GetCount()) AddPlaceholder(printers);
    const bool inList = printerPosition_ >= 0 && printerPosition_ < printers.GetCount();
    return inList ? printers.GetAt(static_cast<int>(printerPosition_)) : unnumbered_;
  }

  __attribute__((noinline)) static void AddPlaceholder(CPrinterList& printers) {
    sPrinter& placeholder = printers.GetAt(printers.AddTail(sPrinter()));
    placeholder.PrinterAETitle = "SAMPLE";
    placeholder.PrinterAddress = "localhost";
    placeholder.PrinterQueue = "queue";
  }

  // The first entry with the section's name, appended when there is none; kept per section.
  template <class List>
  typename List::value_type& NamedTarget(List& list, FirstNameIndex& index, bool& indexBuilt) {
    if (target_ < 0) FindNamed(list, index, indexBuilt);
    return list.GetAt(target_);
  }

  template <class List>
  __attribute__((noinline)) void FindNamed(List& list, FirstNameIndex& index, bool& indexBuilt) {
    if (!indexBuilt) {
      indexBuilt = true;
      int position = 0;
      for (const auto& record : list) {  // keeps the first of each name
        const std::size_t hash = FirstNameIndex::Hash(record.Name);
        if (index.Find(list, record.Name, hash) < 0) index.Insert(hash, position);
        ++position;
      }
    }
    const std::size_t hash = FirstNameIndex::Hash(level3_);
    target_ = index.Find(list, level3_, hash);
    if (target_ < 0) {
      typename List::value_type record;
      record.Name = level3_;
      target_ = list.AddTail(std::move(record));
      index.Insert(hash, target_);
    }
  }

  sConfiguration& config_;
  sReadCounts* counts_;  // filled when given
  const std::vector<sSettingKey>& settingKeys_ = SettingKeys();
  const std::vector<sPrinterKey>& printerKeys_ = PrinterKeys();
  const std::vector<sPaperKey>& paperKeys_ = PaperKeys();
  const std::vector<sHeaderKey>& headerKeys_ = HeaderKeys();
  sPrinter unnumbered_;  // takes the entries of a printer section without a usable number
  std::string level1_, level2_, level3_;
  bool sectionKnown_ = false;
  bool levelsChanged_ = true;
  std::vector<const sReadSection*> under_;  // the sections of level1_ and level2_
  const sReadSection* section_ = nullptr;  // the section of the headings in force, or none
  long long printerPosition_ = -1;
  int target_ = -1;  // paper or header entry of the current section, once found
  FirstNameIndex paperIndex_, headerIndex_;
  bool paperIndexBuilt_ = false, headerIndexBuilt_ = false;
  std::string cleaned_, scratch_;
  bool firstLine_ = true;
  bool utf8_ = false;  // the text began with a UTF-8 byte order mark
  std::string decoded_;  // the line being read, converted from UTF-8
};

ConfigTextReader::ConfigTextReader(sConfiguration& config, sReadCounts* counts)
    : parser_(std::make_unique<Parser>(config, counts)) {}
ConfigTextReader::~ConfigTextReader() = default;

void ConfigTextReader::Feed(const char* data, std::size_t size) {
  const char* end = data + size;
  while (data < end) {
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (lf == nullptr) {
      pending_.append(data, end);
      return;
    }
    lineFeedSeen_ = true;
    const char* lineBegin = data;
    const char* lineEnd = lf;
    if (!pending_.empty()) {
      pending_.append(data, lf);
      lineBegin = pending_.data();
      lineEnd = lineBegin + pending_.size();
    }
    if (lineEnd > lineBegin && lineEnd[-1] == '\r') --lineEnd;  // text mode: CR LF is one break
    parser_->Line(lineBegin, lineEnd);
    pending_.clear();
    data = lf + 1;
  }
}

void ConfigTextReader::Finish() {
  if (pending_.empty()) return;
  const char* begin = pending_.data();
  const char* const end = begin + pending_.size();
  // A text without a single LF but with CRs has the old CR-only line ends: each CR ends a line.
  if (!lineFeedSeen_) {
    while (const char* cr = static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)))) {
      parser_->Line(begin, cr);
      begin = cr + 1;
    }
  }
  parser_->Line(begin, end);
  pending_.clear();
}

void ReadConfigText(sConfiguration& config, const char* data, std::size_t size, sReadCounts* counts) {
  ConfigTextReader reader(config, counts);
  reader.Feed(data, size);
  reader.Finish();
}

}  // namespace kelvaro::config

bool sConfiguration::ReadConfigFile(const std::string& path, std::string& message,
                                   kelvaro::config::sReadCounts* counts) {
  // A folder, a pipe or a device is no configuration: refused before anything is read (a pipe
  // would be waited on, a device such as /dev/zero read without end).
  int openError = 0;
  const int fd = platform::OpenRegularFileForReading(path, openError);
  if (fd < 0) {
    message = platform::FileOpenFailureReport(openError, path);
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) == 0 && static_cast<unsigned long long>(info.st_size) > kelvaro::config::kMaxConfigFileBytes) {
    ::close(fd);
    message = platform::FileFailureReport(platform::TooLargeToReadDescription(path));
    return false;
  }
  try {
    kelvaro::config::ConfigTextReader reader(*this, counts);
    std::string buffer(1 << 16, '\0');
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        message = platform::FileOpenFailureReport(error, path);
        return false;
      }
      if (got == 0) break;
      reader.Feed(buffer.data(), static_cast<std::size_t>(got));
    }
    reader.Finish();
  } catch (const std::bad_alloc&) {
    // Too large for the memory this program may have: a failed load, as a file that cannot be read.
    ::close(fd);
    message = platform::FileFailureReport("Not enough memory to read " + platform::FullPath(path) + ".");
    return false;
  }
  ::close(fd);
  return true;
}
