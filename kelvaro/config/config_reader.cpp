// The configuration file reader: tolerant, line by line, merging into the model.
//
// Cost is linear in the size of the file: the section a heading names is classified once per
// heading, not per entry; paper sizes and header bitmaps are found by name through an index that
// keeps the first entry of each name (the lists' first-match rule) and grows as entries are added;
// an entry line is scanned eight bytes at a time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "platform/file_error.h"
#include "platform/path.h"

namespace kelvaro::config {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// An optional sign and digits at the start; anything else gives 0. Clamped to the int range.
int ParseNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate the magnitude, saturating just past the largest magnitude an int can take.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (negative) return static_cast<int>(-magnitude);  // -(INT_MAX + 1) is INT_MIN
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// The longest leading decimal floating-point number (sign, digits, point, digits, exponent);
// otherwise 0. Values beyond the double range clamp to the largest finite double; values too small
// for it give 0. Independent of the process locale.
double ParseReal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t intDigits = 0;
  std::size_t significantIntDigits = 0;  // integer digits from the first non-zero one
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (significantIntDigits > 0 || text[i] != '0') ++significantIntDigits;
    ++intDigits;
    ++i;
  }
  std::size_t fracDigits = 0;
  std::size_t leadingFracZeros = 0;
  bool fracNonZeroSeen = false;
  if (i < text.size() && text[i] == '.') {
    std::size_t k = i + 1;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
      if (text[k] != '0') fracNonZeroSeen = true;
      if (!fracNonZeroSeen) ++leadingFracZeros;
      ++fracDigits;
      ++k;
    }
    if (intDigits > 0 || fracDigits > 0) i = k;
  }
  if (intDigits == 0 && fracDigits == 0) return 0.0;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    bool expNegative = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
      expNegative = text[k] == '-';
      ++k;
    }
    if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
      while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
        if (exponent < 1000000) exponent = exponent * 10 + (text[k] - '0');
        ++k;
      }
      if (expNegative) exponent = -exponent;
      i = k;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data() + mantissaStart, text.data() + i, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Decimal magnitude of the number: positive means too large, otherwise too small.
    const long long magnitude =
        significantIntDigits > 0 ? static_cast<long long>(significantIntDigits) + exponent
                                 : exponent - static_cast<long long>(leadingFracZeros);
    value = magnitude > 0 ? DBL_MAX : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// Removes every space, tab and line feed (switches and the printer count).
std::string_view Squeeze(std::string_view value, std::string& scratch) {
  bool blanks = false;
  for (char c : value) blanks = blanks || c == ' ' || c == '\t' || c == '\n';
  if (!blanks) return value;
  scratch.clear();
  for (char c : value) {
    if (c != ' ' && c != '\t' && c != '\n') scratch += c;
  }
  return scratch;
}

bool EqualsUpper(std::string_view value, const char* word) {
  const std::size_t length = std::strlen(word);
  if (value.size() != length) return false;
  for (std::size_t k = 0; k < length; ++k) {
    if (Upper(value[k]) != word[k]) return false;
  }
  return true;
}

// True when text, in upper case, contains word (given in upper case).
bool ContainsUpper(std::string_view text, const char* word) {
  const std::size_t length = std::strlen(word);
  for (std::size_t at = 0; at + length <= text.size(); ++at) {
    if (EqualsUpper(text.substr(at, length), word)) return true;
  }
  return false;
}

// "1", YES or TRUE set; "0", NO or FALSE clear; anything else gives the fallback.
bool ParseSwitch(std::string_view value, bool fallback, std::string& scratch) {
  const std::string_view v = Squeeze(value, scratch);
  if (v == "1" || EqualsUpper(v, "YES") || EqualsUpper(v, "TRUE")) return true;
  if (v == "0" || EqualsUpper(v, "NO") || EqualsUpper(v, "FALSE")) return false;
  return fallback;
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

// word with each of a to z (and nothing else, also no byte above 127) as its capital.
inline std::uint64_t UpperWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t low7 = word & kLow7;
  const std::uint64_t fromA = low7 + kOnes * (0x80 - 'a');      // top bit: at least 'a'
  const std::uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);  // top bit: beyond 'z'
  const std::uint64_t lower = fromA & ~pastZ & ~word & ~kLow7;  // a to z
  return word ^ (lower >> 2);                                    // less 0x20
}

// Copies text (at most 40 bytes) into buffer in upper case, eight bytes at a time (the last
// eight of a longer text again, which changes nothing). Bytes of buffer past the text are left
// as they were.
inline void UpperCopy(std::string_view text, char (&buffer)[40]) {
  const std::size_t n = text.size();
  if (n < 8) {
    for (std::size_t k = 0; k < n; ++k) buffer[k] = Upper(text[k]);
    return;
  }
  for (std::size_t at = 0; at + 8 <= n; at += 8) {
    const std::uint64_t word = UpperWord(Load8(text.data() + at));
    std::memcpy(buffer + at, &word, sizeof word);
  }
  const std::uint64_t last = UpperWord(Load8(text.data() + n - 8));
  std::memcpy(buffer + n - 8, &last, sizeof last);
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

enum class Section {
  None,
  General,         // PRINTER / SETTINGS / GENERAL
  PrinterEntry,    // PRINTER / SETTINGS / *PRINTER-*
  Paper,           // CONFIGURATION / PAGE SIZE / any
  Header,          // HEADER / STANDARD / any
  DicomGeneral,    // DICOM / PRINTER / GENERAL
  DicomLabel,      // DICOM / PRINTER / LABEL
  DicomPostScript, // DICOM / PRINTER / POSTSCRIPT
  ServiceClasses,  // DICOM / DIMSE / SERVICE CLASSES
  Compatibility,   // DICOM / DIMSE / COMPATIBILITY
  Session,         // DICOM / SESSION / GENERAL
  Tcpip,           // DICOM / TCPIP / SERVER
  LayoutGeneral,   // LAYOUTS / STANDARD / GENERAL
  LayoutDefaults,  // LAYOUTS / STANDARD / DEFAULTS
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
    } else {
      level1_.assign(text);
    }
    sectionKnown_ = false;
  }

  void Classify() {
    sectionKnown_ = true;
    section_ = Section::None;
    target_ = -1;
    const std::string_view l1 = level1_, l2 = level2_, l3 = level3_;
    if (EqualsUpper(l1, "PRINTER") && EqualsUpper(l2, "SETTINGS")) {
      if (EqualsUpper(l3, "GENERAL")) {
        section_ = Section::General;
      } else if (ContainsUpper(l3, "PRINTER-")) {
        section_ = Section::PrinterEntry;
        const std::string_view::size_type dash = l3.find('-');
        printerPosition_ = static_cast<long long>(ParseNumber(l3.substr(dash + 1))) - 1;
      }
    } else if (EqualsUpper(l1, "CONFIGURATION") && EqualsUpper(l2, "PAGE SIZE")) {
      section_ = Section::Paper;
    } else if (EqualsUpper(l1, "HEADER") && EqualsUpper(l2, "STANDARD")) {
      section_ = Section::Header;
    } else if (EqualsUpper(l1, "DICOM")) {
      if (EqualsUpper(l2, "PRINTER")) {
        if (EqualsUpper(l3, "GENERAL")) section_ = Section::DicomGeneral;
        else if (EqualsUpper(l3, "LABEL")) section_ = Section::DicomLabel;
        else if (EqualsUpper(l3, "POSTSCRIPT")) section_ = Section::DicomPostScript;
      } else if (EqualsUpper(l2, "DIMSE")) {
        if (EqualsUpper(l3, "SERVICE CLASSES")) section_ = Section::ServiceClasses;
        else if (EqualsUpper(l3, "COMPATIBILITY")) section_ = Section::Compatibility;
      } else if (EqualsUpper(l2, "SESSION")) {
        if (EqualsUpper(l3, "GENERAL")) section_ = Section::Session;
      } else if (EqualsUpper(l2, "TCPIP")) {
        if (EqualsUpper(l3, "SERVER")) section_ = Section::Tcpip;
      }
    } else if (EqualsUpper(l1, "LAYOUTS") && EqualsUpper(l2, "STANDARD")) {
      if (EqualsUpper(l3, "GENERAL")) section_ = Section::LayoutGeneral;
      else if (EqualsUpper(l3, "DEFAULTS")) section_ = Section::LayoutDefaults;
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
    std::string_view key = at == std::string_view::npos ? std::string_view() : Trim(line.substr(0, at));
    // A line without "=" or without a key ("=5") has no effect at all.
    if (key.empty()) {
      if (counts_) ++counts_->NotUnderstood;
      return;
    }
    const std::string_view value = Trim(line.substr(at + 1));
    // No known key is longer than this; a longer one matches nothing but still counts as an entry.
    if (key.size() <= sizeof keyBuffer_) {
      UpperCopy(key, keyBuffer_);
      key = std::string_view(keyBuffer_, key.size());
    } else {
      key = std::string_view();
    }
    if (!sectionKnown_) {
      Classify();
      if (counts_ && section_ != Section::None) ++counts_->KnownSections;
    }
    const bool known = Apply(key, value);
    if (counts_) ++(known ? counts_->KnownKeys : counts_->NotUnderstood);
  }

  static std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
  }

  bool Switch(std::string_view value, bool fallback) { return ParseSwitch(value, fallback, scratch_); }

  // Applies one entry of the current section; true when its key is one the section knows.
  bool Apply(std::string_view key, std::string_view value) {
    sConfiguration& c = config_;
    switch (section_) {
      case Section::None:
        return false;
      case Section::General:
        if (key == "DELETEJOBFILE") c.DeleteJobFile = Switch(value, true);
        else if (key == "SUPPRESSPRINTING" || key == "SURPRESSPRINTING") c.SuppressPrinting = Switch(value, false);
        else if (key == "ASYNCHRONOUS") c.Asynchronous = Switch(value, true);
        else if (key == "PRINTER") c.Printer = ParseNumber(Squeeze(value, scratch_));
        else return false;
        return true;
      case Section::PrinterEntry:
        return ApplyPrinter(key, value);
      case Section::Paper:
        return ApplyPaper(key, value);
      case Section::Header:
        return ApplyHeader(key, value);
      case Section::DicomGeneral:
        if (key == "PRINTERNAME") c.PrinterName.assign(value);
        else if (key == "MANUFACTURER") c.Manufacturer.assign(value);
        else return false;
        return true;
      case Section::DicomLabel:
        if (key == "INCLUDELABEL") c.IncludeLabel = Switch(value, false);
        else if (key == "LABELSIZE") c.LabelSize = ParseNumber(value);
        else if (key == "POSITIONX") c.PositionX = ParseNumber(value);
        else if (key == "POSITIONY") c.PositionY = ParseNumber(value);
        else if (key == "TEXT") c.Text.assign(value);
        else return false;
        return true;
      case Section::DicomPostScript:
        if (key == "SUPPORTSCOLORIMAGE") c.SupportsColorImage = Switch(value, true);
        else if (key == "USECMYK") c.UseCMYK = Switch(value, true);
        else return false;
        return true;
      case Section::ServiceClasses:
        if (key == "BASICGRAYSCALEMETASOPCLASS") c.BasicGrayscaleMetaSOPClass = Switch(value, true);
        else if (key == "BASICCOLORMETASOPCLASS") c.BasicColorMetaSOPClass = Switch(value, true);
        else if (key == "ANNOTATION") c.Annotation = Switch(value, false);
        else if (key == "PRINTJOB") c.PrintJob = Switch(value, false);
        else return false;
        return true;
      case Section::Compatibility:
        if (key == "LENIENTMODE") c.LenientMode = Switch(value, true);
        else if (key == "IGNOREMAGNIFICATIONTYPE") c.IgnoreMagnificationType = Switch(value, true);
        else if (key == "IGNORECONFIGURATIONINFORMATION") c.IgnoreConfigurationInformation = Switch(value, true);
        else if (key == "IGNOREANNOTATIONFORMAT") c.IgnoreAnnotationFormat = Switch(value, true);
        else if (key == "SKIPIMAGEPIXEL") c.SkipImagePixel = Switch(value, true);
        else return false;
        return true;
      case Section::Session:
        if (key == "COPIES") c.Copies = ParseNumber(value);
        else if (key == "PRIORITY") c.Priority = EqualsUpper(value, "LOW") ? 0 : EqualsUpper(value, "HIGH") ? 2 : 1;
        else if (key == "MEDIUMTYPE") c.MediumType = EqualsUpper(value, "FILM") ? 1 : 0;
        else if (key == "DESTINATION") c.Destination = EqualsUpper(value, "PROCESSOR") ? 1 : 0;
        else if (key == "LABEL") c.Label.assign(value);
        else return false;
        return true;
      case Section::Tcpip:
        if (key == "PORT") c.Port = ParseNumber(value);
        else if (key == "SERVERAETITLE") c.ServerAETitle.assign(value);
        else if (key == "CHECKAETITLES") c.CheckAETitles = Switch(value, false);
        else return false;
        return true;
      case Section::LayoutGeneral:
        if (key == "DESCRIPTION") c.Layout.Description.assign(value);
        else if (key == "IMAGEDISTANCE") c.Layout.ImageDistance = ParseReal(value);
        else if (key == "TRIMWIDTH") c.Layout.TrimWidth = ParseReal(value);
        else return false;
        return true;
      case Section::LayoutDefaults:
        if (key == "ORIENTATION") c.Layout.Orientation = EqualsUpper(value, "LANDSCAPE") ? 1 : 0;
        else if (key == "TRIM") c.Layout.Trim = Switch(value, false);
        else if (key == "BORDERDENSITY") c.Layout.BorderDensity.assign(value);
        else if (key == "EMPTYIMAGEDENSITY") c.Layout.EmptyImageDensity.assign(value);
        else if (key == "PAGESIZE") c.Layout.PageSize.assign(value);
        else return false;
        return true;
    }
    return false;
  }

  bool ApplyPrinter(std::string_view key, std::string_view value) {
    CPrinterList& printers = config_.Printers;
    if (printerPosition_ >= printers.GetCount()) {
      sPrinter placeholder;
      placeholder.PrinterAETitle = "SAMPLE";
      placeholder.PrinterAddress = "localhost";
      placeholder.PrinterQueue = "queue";
      printers.AddTail(std::move(placeholder));
    }
    // A section without a usable number changes no entry; its keys are still those of a printer.
    const bool inList = printerPosition_ >= 0 && printerPosition_ < printers.GetCount();
    sPrinter& p = inList ? printers.GetAt(static_cast<int>(printerPosition_)) : unnumbered_;
    if (key == "DESCRIPTION") p.Description.assign(value);
    else if (key == "PRINTERAETITLE") p.PrinterAETitle.assign(value);
    else if (key == "PRINTERADDRESS") p.PrinterAddress.assign(value);
    else if (key == "PRINTERQUEUE") p.PrinterQueue.assign(value);
    else if (key == "GRAYGRADUATIONFILE") p.GrayGraduationFile.assign(value);
    else if (key == "COLORGRADUATIONFILE") p.ColorGraduationFile.assign(value);
    else if (key == "REDGRADUATIONFILE") p.RedGraduationFile.assign(value);
    else if (key == "GREENGRADUATIONFILE") p.GreenGraduationFile.assign(value);
    else if (key == "BLUEGRADUATIONFILE") p.BlueGraduationFile.assign(value);
    else if (key == "USEGRAYGRADUATION") p.UseGrayGraduation = Switch(value, false);
    else if (key == "USECOLORGRADUATION") p.UseColorGraduation = Switch(value, false);
    else if (key == "USEREDGRADUATION") p.UseRedGraduation = Switch(value, false);
    else if (key == "USEGREENGRADUATION") p.UseGreenGraduation = Switch(value, false);
    else if (key == "USEBLUEGRADUATION") p.UseBlueGraduation = Switch(value, false);
    else return false;
    return true;
  }

  // The first entry with the section's name, appended when there is none; cached per section.
  template <typename List, typename Record>
  Record& Target(List& list, FirstNameIndex& index, bool& indexBuilt) {
    if (target_ < 0) {
      if (!indexBuilt) {
        indexBuilt = true;
        int position = 0;
        for (const Record& record : list) {  // keeps the first of each name
          const std::size_t hash = FirstNameIndex::Hash(record.Name);
          if (index.Find(list, record.Name, hash) < 0) index.Insert(hash, position);
          ++position;
        }
      }
      const std::size_t hash = FirstNameIndex::Hash(level3_);
      target_ = index.Find(list, level3_, hash);
      if (target_ < 0) {
        Record record;
        record.Name = level3_;
        target_ = list.AddTail(std::move(record));
        index.Insert(hash, target_);
      }
    }
    return list.GetAt(target_);
  }

  bool ApplyPaper(std::string_view key, std::string_view value) {
    sPaper& p = Target<CPaperList, sPaper>(config_.PaperSizes, paperIndex_, paperIndexBuilt_);
    if (key == "DESCRIPTION") p.Description.assign(value);
    else if (key == "PAPERLABEL") p.PaperLabel.assign(value);
    else if (key == "HEADERNAME") p.HeaderName.assign(value);
    else if (key == "SIZEX") p.SizeX = ParseNumber(value);
    else if (key == "SIZEY") p.SizeY = ParseNumber(value);
    else if (key == "SKIPX") p.SkipX = ParseNumber(value);
    else if (key == "SKIPY") p.SkipY = ParseNumber(value);
    else if (key == "OFFSETX") p.OffsetX = ParseNumber(value);
    else if (key == "OFFSETY") p.OffsetY = ParseNumber(value);
    else return false;
    return true;
  }

  bool ApplyHeader(std::string_view key, std::string_view value) {
    sHeader& h = Target<CHeaderList, sHeader>(config_.Headers, headerIndex_, headerIndexBuilt_);
    if (key != "INCLUDEFILE") return false;
    h.IncludeFile.assign(value);
    return true;
  }

  sConfiguration& config_;
  sReadCounts* counts_;  // filled when given
  sPrinter unnumbered_;  // takes the entries of a printer section without a usable number
  std::string level1_, level2_, level3_;
  bool sectionKnown_ = false;
  Section section_ = Section::None;
  long long printerPosition_ = -1;
  int target_ = -1;  // paper or header entry of the current section, once found
  FirstNameIndex paperIndex_, headerIndex_;
  bool paperIndexBuilt_ = false, headerIndexBuilt_ = false;
  std::string cleaned_, scratch_;
  char keyBuffer_[40] = {};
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = platform::FileOpenFailureReport(errno, path);
    return false;
  }
  try {
    kelvaro::config::ConfigTextReader reader(*this, counts);
    std::string buffer(1 << 16, '\0');
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        const int error = errno;  // a directory gives EISDIR here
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
