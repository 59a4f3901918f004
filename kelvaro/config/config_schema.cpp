// The table of the configuration file's keys and the conversions of their values.
#include "kelvaro/config/config_schema.h"

#include <charconv>
#include <cfloat>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kelvaro::config {

namespace {

// The reference to a field of any of the four types.
template <class T>
sFieldRef Ref(T& value) {
  // Exactly one of the four pointers is set, chosen at compile time from the field's type.
  // SameValue and AppendWrittenValue find the value through that pointer.
  sFieldRef r;
  if constexpr (std::is_same_v<T, std::string>) r.Text = &value;
  if constexpr (std::is_same_v<T, bool>) r.Switch = &value;
  if constexpr (std::is_same_v<T, int>) r.Number = &value;
  if constexpr (std::is_same_v<T, double>) r.Real = &value;
  // Without this a field of another type, such as a float, would compile and give a reference with
  // no pointer set.
  static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                    std::is_same_v<T, double>,
                "a field is a text, a switch, a number or a real");
  return r;
}

// The field of a record, and a field of the configuration's STANDARD layout.
template <class Record, auto Member>
sFieldRef Of(Record& record) {
  return Ref(record.*Member);
}
// Reaches through the configuration into its Layout, so that a layout's field can stand in the
// same table as the configuration's own fields.
template <auto Member>
sFieldRef OfLayout(sConfiguration& c) {
  return Ref(c.Layout.*Member);
}

// The base of the builders below: each takes a key by value, sets its part and returns it, so they
// nest in the tables. Where two set the same member, the outer one wins.
template <class Record>
sKey<Record> Key(const char* name, eValueKind kind, sFieldRef (*field)(Record&), const char* page) {
  sKey<Record> key;
  key.Name = name;
  key.Kind = kind;
  key.Field = field;
  key.Page = page;
  return key;
}

// A key of the STANDARD layout.
template <auto Member>
sSettingKey LayoutKey(const char* name, eValueKind kind) {
  sSettingKey key = Key<sConfiguration>(name, kind, OfLayout<Member>, kExtraPage);
  // The same member is reachable in two ways: Field starts from a whole configuration, LayoutField
  // from a layout alone.
  key.LayoutField = Of<sLayout, Member>;
  return key;
}

// What the reader stores for a switch's value that is none.
template <class Record>
sKey<Record> WithFallback(sKey<Record> key, bool fallback) {
  key.Fallback = fallback;
  return key;
}
template <class Record>
sKey<Record> Switch(const char* name, sFieldRef (*field)(Record&), bool fallback, const char* page) {
  return WithFallback(Key(name, eValueKind::Switch, field, page), fallback);
}

// What the windows and kelvaroctl accept; the arrows step inside it too.
template <class Record>
sKey<Record> Bounded(sKey<Record> key, int min, int max) {
  key.Min = min;
  key.Max = max;
  // Steps is set here as well, so a Steps call meant to replace this range must stand outside
  // Bounded, as it does for Copies. The other way round, the bounds would overwrite it.
  key.Steps = sRange{static_cast<double>(min), static_cast<double>(max)};
  return key;
}

// The arrows' range, and what a warning calls a value outside it (nullptr: none is warned of).
template <class Record>
sKey<Record> Steps(sKey<Record> key, sRange steps, const char* called = nullptr) {
  // Min and Max stay as they were: LabelSize, with Steps only, gets a range for its arrows but no
  // bounds from Bounded.
  key.Steps = steps;
  key.Called = called;
  return key;
}

// The wizard's range is kept apart from Min, Max and Steps and may be narrower: Port is bounded to
// 0 to 65535 but has 1 to 65000 in the wizard.
template <class Record>
sKey<Record> InWizard(sKey<Record> key, sRange wizard) {
  key.Wizard = wizard;
  return key;
}

// An infinite end leaves that side of a range open, as every finite number compares inside it:
// TrimWidth has a lower end of 0 and no upper one.
constexpr double kNoEnd = std::numeric_limits<double>::infinity();

// The words by position, the one written for a value outside them and the one the reader gives a
// word it does not know.
template <class Record, std::size_t N>
sKey<Record> Words(sKey<Record> key, const char* const (&words)[N], int written, int read) {
  // Only the pointers are copied, so the words must outlive the key. A word's position is the
  // number stored in the field, so reordering an array changes the meaning of stored numbers.
  key.Words.assign(words, words + N);
  // Must itself be a valid position, because AppendWrittenValue uses it as an index without a
  // further check. The two substitutes may differ: Destination writes word 1 for a number outside
  // the list but reads an unknown word as 0.
  key.OtherWord = written;
  key.ReadOther = read;
  return key;
}

// FindKey accepts the alias as well as the name. AliasInFile is set for SuppressPrinting's other
// spelling, but not for Title and FileName.
template <class Record>
sKey<Record> Alias(sKey<Record> key, const char* alias, bool inFile = false) {
  key.Alias = alias;
  key.AliasInFile = inFile;
  return key;
}

// The value comes from a function of the whole record, not from the field: the key Printer writes
// the number of entries in Printers. The field is still needed, as SameFields compares through it.
template <class Record>
sKey<Record> Fixed(const char* name, sFieldRef (*field)(Record&), std::string (*written)(const Record&)) {
  sKey<Record> key = Key<Record>(name, eValueKind::Fixed, field, "");
  key.Written = written;
  return key;
}

// Marks a key through InHeading; the Name of a paper and the Name of a header carry it, while no
// printer key does.
template <class Record>
sKey<Record> Heading(sKey<Record> key) {
  key.InHeading = true;
  return key;
}

// IdentifyingKey returns the first key marked here and throws when there is none, so each list's
// table needs one: PrinterAETitle for printers, Name for papers and headers.
template <class Record>
sKey<Record> Identifying(sKey<Record> key) {
  key.Identifies = true;
  return key;
}

using C = sConfiguration;
using E = eValueKind;
// Names for the fallback argument of Switch and WithFallback, so that a table row shows what an
// unreadable switch becomes.
constexpr bool kYes = true;
constexpr bool kNo = false;

// One entry of the table: a section of settings, or the place of a list's sections.
struct sTableEntry {
  const char* Level1;
  const char* Level2;
  eSectionKind Kind;
  // Stays null, with Keys empty, for the entries that only mark where a list's sections go.
  const char* Level3 = nullptr;
  std::vector<sSettingKey> Keys = {};
};

// The whole file, in its order.
const std::vector<sTableEntry>& Table() {
  // Built once, on the first call. SettingKeys and Sections both walk this order, so moving a row
  // or an entry moves it in both alike.
  static const std::vector<sTableEntry> table = {
      {"PRINTER", "SETTINGS", eSectionKind::Settings, "GENERAL",
       {
           Switch<C>("DeleteJobFile", Of<C, &C::DeleteJobFile>, kYes, kPrinterPage),
           Alias(Switch<C>("SuppressPrinting", Of<C, &C::SuppressPrinting>, kNo, kPrinterPage), "SurpressPrinting",
                 true),
           Switch<C>("Asynchronous", Of<C, &C::Asynchronous>, kYes, kPrinterPage),
           Fixed<C>("Printer", Of<C, &C::Printer>, [](const C& c) { return std::to_string(c.Printers.GetCount()); }),
       }},
      {"PRINTER", "SETTINGS", eSectionKind::Printers},
      {"DICOM", "PRINTER", eSectionKind::Settings, "General",
       {
           Key<C>("PrinterName", E::Text, Of<C, &C::PrinterName>, kDicomPage),
           Fixed<C>("Manufacturer", Of<C, &C::Manufacturer>, [](const C&) { return std::string("Quorvane"); }),
       }},
      {"DICOM", "PRINTER", eSectionKind::Settings, "Label",
       {
           Switch<C>("IncludeLabel", Of<C, &C::IncludeLabel>, kNo, kExtraPage),
           Steps(Key<C>("LabelSize", E::Integer, Of<C, &C::LabelSize>, kExtraPage), {0, 100}, "the font size"),
           Steps(Key<C>("PositionX", E::Integer, Of<C, &C::PositionX>, kExtraPage), {0, 100}),
           Steps(Key<C>("PositionY", E::Integer, Of<C, &C::PositionY>, kExtraPage), {0, 100}),
           Key<C>("Text", E::Text, Of<C, &C::Text>, kExtraPage),
       }},
      {"DICOM", "PRINTER", eSectionKind::Settings, "PostScript",
       {
           Switch<C>("SupportsColorImage", Of<C, &C::SupportsColorImage>, kYes, kDicomPage),
           // The reader's fallback is YES, although a new model has NO.
           Switch<C>("UseCMYK", Of<C, &C::UseCMYK>, kYes, kDicomPage),
       }},
      {"DICOM", "DIMSE", eSectionKind::Settings, "Service Classes",
       {
           Switch<C>("BasicGrayscaleMetaSOPClass", Of<C, &C::BasicGrayscaleMetaSOPClass>, kYes, kDicomPage),
           Switch<C>("BasicColorMetaSOPClass", Of<C, &C::BasicColorMetaSOPClass>, kYes, kDicomPage),
           Switch<C>("Annotation", Of<C, &C::Annotation>, kNo, kDicomPage),
           Switch<C>("PrintJob", Of<C, &C::PrintJob>, kNo, kDicomPage),
       }},
      {"DICOM", "DIMSE", eSectionKind::Settings, "Compatibility",
       {
           Switch<C>("LenientMode", Of<C, &C::LenientMode>, kYes, kDicomPage),
           Switch<C>("IgnoreMagnificationType", Of<C, &C::IgnoreMagnificationType>, kYes, kDicomPage),
           Switch<C>("IgnoreConfigurationInformation", Of<C, &C::IgnoreConfigurationInformation>, kYes,
                     kDicomPage),
           Switch<C>("IgnoreAnnotationFormat", Of<C, &C::IgnoreAnnotationFormat>, kYes, kDicomPage),
           Switch<C>("SkipImagePixel", Of<C, &C::SkipImagePixel>, kYes, kDicomPage),
       }},
      {"DICOM", "SESSION", eSectionKind::Settings, "General",
       {
           // Its arrows are held to no range: leaving the page checks it.
           Steps(Bounded(Key<C>("Copies", E::Integer, Of<C, &C::Copies>, kDicomPage), 1, 1000), sRange{}),
           Words(Key<C>("Priority", E::Word, Of<C, &C::Priority>, kDicomPage), kPriorityWords, 1, 1),
           Words(Key<C>("MediumType", E::Word, Of<C, &C::MediumType>, kDicomPage), kMediumTypeWords, 0, 0),
           Words(Key<C>("Destination", E::Word, Of<C, &C::Destination>, kDicomPage), kDestinationWords, 1, 0),
           Key<C>("Label", E::Text, Of<C, &C::Label>, kDicomPage),
       }},
      {"DICOM", "TCPIP", eSectionKind::Settings, "Server",
       {
           InWizard(Bounded(Key<C>("Port", E::Integer, Of<C, &C::Port>, kDicomPage), 0, 65535), {1, 65000}),
           Key<C>("ServerAETitle", E::Text, Of<C, &C::ServerAETitle>, kDicomPage),
           Switch<C>("CheckAETitles", Of<C, &C::CheckAETitles>, kNo, kDicomPage),
       }},
      {"CONFIGURATION", "PAGE SIZE", eSectionKind::PaperSizes},
      {"HEADER", "STANDARD", eSectionKind::Headers},
      {"LAYOUTS", "STANDARD", eSectionKind::Settings, "General",
       {
           LayoutKey<&sLayout::Description>("Description", E::Text),
           InWizard(Steps(LayoutKey<&sLayout::ImageDistance>("ImageDistance", E::Real), {0, 10000}, "the image distance"),
                    {-kNoEnd, 1000}),
           Steps(LayoutKey<&sLayout::TrimWidth>("TrimWidth", E::Real), {0, kNoEnd}),
       }},
      {"LAYOUTS", "STANDARD", eSectionKind::Settings, "Defaults",
       {
           Words(LayoutKey<&sLayout::Orientation>("Orientation", E::Word), kOrientationWords, 0, 0),
           WithFallback(LayoutKey<&sLayout::Trim>("Trim", E::Switch), kNo),
           Steps(LayoutKey<&sLayout::BorderDensity>("BorderDensity", E::Density), {0, 200}),
           Steps(LayoutKey<&sLayout::EmptyImageDensity>("EmptyImageDensity", E::Density), {0, 200}),
           LayoutKey<&sLayout::PageSize>("PageSize", E::PageSize),
       }},
  };
  return table;
}

// The two keys of graduation file i: its switch, then its file.
template <std::size_t I>
sFieldRef GraduationUse(sPrinter& p) {
  // The index is a template argument because a key holds a plain function pointer, which cannot
  // carry an index of its own: each file needs its own function.
  return Ref(p.*kGraduationFiles[I].Use);
}
template <std::size_t I>
sFieldRef GraduationFile(sPrinter& p) {
  return Ref(p.*kGraduationFiles[I].File);
}
template <std::size_t I>
void AddGraduationKeys(std::vector<sPrinterKey>& keys) {
  keys.push_back(Switch<sPrinter>(kGraduationFiles[I].UseKey, GraduationUse<I>, kNo, kPrinterDialog));
  keys.push_back(Key<sPrinter>(kGraduationFiles[I].FileKey, E::Text, GraduationFile<I>, kPrinterDialog));
}

// Changes the 26 ASCII letters only and asks no locale, so bytes of UTF-8 letters pass unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the value is raised to upper case, so the word must already be in upper case: "Yes" matches
// "YES", but a word spelled "Yes" could match nothing.
bool EqualsUpper(std::string_view value, const char* word) {
  const std::size_t length = std::strlen(word);
  if (value.size() != length) return false;
  for (std::size_t k = 0; k < length; ++k) {
    if (Upper(value[k]) != word[k]) return false;
  }
  return true;
}

// A key without an alias may hold a null pointer here, which must not reach the conversion to
// std::string.
bool NamesEqual(const char* name, const std::string& wanted) {
  return name != nullptr && EqualIgnoringCaseAscii(name, wanted);
}

// Removes every space, tab and line feed (switches and counts).
std::string_view Squeeze(std::string_view value, std::string& scratch) {
  // The result views either the caller's value or scratch, so both must outlive it, and scratch
  // must not be reused meanwhile. A value without blanks is returned as it is, with no copy made.
  bool blanks = false;
  for (char c : value) blanks = blanks || c == ' ' || c == '\t' || c == '\n';
  if (!blanks) return value;
  scratch.clear();
  for (char c : value) {
    if (c != ' ' && c != '\t' && c != '\n') scratch += c;
  }
  return scratch;
}

}  // namespace

// Joins the keys of all entries into one list, in table order. The list lives until the program
// ends and is not changed, so references and pointers into it stay valid.
const std::vector<sSettingKey>& SettingKeys() {
  static const std::vector<sSettingKey> keys = [] {
    std::vector<sSettingKey> all;
    for (const sTableEntry& entry : Table()) all.insert(all.end(), entry.Keys.begin(), entry.Keys.end());
    return all;
  }();
  return keys;
}

// For names fixed in the code: an unknown one is a programming error and throws. For a name that
// may be wrong, FindKey returns null instead.
const sSettingKey& SettingKey(const std::string& name) {
  const sSettingKey* key = FindKey(SettingKeys(), name);
  if (!key) throw std::logic_error("no setting is called " + name);
  return *key;
}

const std::vector<sSection>& Sections() {
  static const std::vector<sSection> sections = [] {
    std::vector<sSection> all;
    std::size_t first = 0;
    for (const sTableEntry& entry : Table()) {
      // Each section records where its keys begin in SettingKeys and how many there are. The first
      // entry has 4 keys, so the printers' entry gets start 4 and count 0, the DICOM General
      // section start 4 and count 2, and Label start 6.
      all.push_back(sSection{entry.Level1, entry.Level2, entry.Level3, entry.Kind, first, entry.Keys.size()});
      first += entry.Keys.size();
    }
    return all;
  }();
  return sections;
}

const std::vector<sPrinterKey>& PrinterKeys() {
  using P = sPrinter;
  static const std::vector<sPrinterKey> keys = [] {
    std::vector<sPrinterKey> all = {
        Key<P>("Description", E::Text, Of<P, &P::Description>, kPrinterDialog),
        Identifying(Key<P>("PrinterAETitle", E::Text, Of<P, &P::PrinterAETitle>, kPrinterDialog)),
        Key<P>("PrinterAddress", E::Text, Of<P, &P::PrinterAddress>, kPrinterDialog),
        Key<P>("PrinterQueue", E::Text, Of<P, &P::PrinterQueue>, kPrinterDialog),
    };
    // Each graduation file's switch directly before its file.
    AddGraduationKeys<0>(all);
    AddGraduationKeys<1>(all);
    AddGraduationKeys<2>(all);
    AddGraduationKeys<3>(all);
    AddGraduationKeys<4>(all);
    // The indexes are template arguments, so the calls above are written out. A sixth graduation
    // file stops the build here until its call is added and this number raised.
    static_assert(std::size(kGraduationFiles) == 5, "one AddGraduationKeys per graduation file");
    return all;
  }();
  return keys;
}

const std::vector<sPaperKey>& PaperKeys() {
  using P = sPaper;
  static const std::vector<sPaperKey> keys = {
      Identifying(Heading(Alias(Key<P>("Name", E::Text, Of<P, &P::Name>, kPaperDialog), "Title"))),
      Key<P>("Description", E::Text, Of<P, &P::Description>, kPaperDialog),
      Key<P>("PaperLabel", E::Text, Of<P, &P::PaperLabel>, kPaperDialog),
      Key<P>("HeaderName", E::HeaderRef, Of<P, &P::HeaderName>, kPaperDialog),
      Key<P>("SizeX", E::Digits, Of<P, &P::SizeX>, kPaperDialog),
      Key<P>("SizeY", E::Digits, Of<P, &P::SizeY>, kPaperDialog),
      Key<P>("SkipX", E::Digits, Of<P, &P::SkipX>, kPaperDialog),
      Key<P>("SkipY", E::Digits, Of<P, &P::SkipY>, kPaperDialog),
      Key<P>("OffsetX", E::Digits, Of<P, &P::OffsetX>, kPaperDialog),
      Key<P>("OffsetY", E::Digits, Of<P, &P::OffsetY>, kPaperDialog),
  };
  return keys;
}

const std::vector<sHeaderKey>& HeaderKeys() {
  using H = sHeader;
  static const std::vector<sHeaderKey> keys = {
      Identifying(Heading(Key<H>("Name", E::UpperText, Of<H, &H::Name>, kHeaderDialog))),
      Alias(Key<H>("IncludeFile", E::Text, Of<H, &H::IncludeFile>, kHeaderDialog), "FileName"),
  };
  return keys;
}

// Both references must come from the same key: only a's pointers choose the type, and b's pointer
// of that type is then read unchecked.
bool SameValue(const sFieldRef& a, const sFieldRef& b) {
  if (a.Text) return *a.Text == *b.Text;
  if (a.Switch) return *a.Switch == *b.Switch;
  if (a.Number) return *a.Number == *b.Number;
  // Without the second test a record holding a NaN would differ even from its own copy, as NaN is
  // unequal to itself.
  return *a.Real == *b.Real || (*a.Real != *a.Real && *b.Real != *b.Real);  // NaN equals NaN
}

bool EqualIgnoringCaseAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// Returns a reference into the given vector, so the vector must outlive it; the lists from
// PrinterKeys, PaperKeys and HeaderKeys do.
template <class Record>
const sKey<Record>& IdentifyingKey(const std::vector<sKey<Record>>& keys) {
  for (const sKey<Record>& key : keys) {
    if (key.Identifies) return key;
  }
  throw std::logic_error("a list's entries are told apart by one of their keys");
}

// Compares without regard to ASCII case and returns the first match in table order, so a name or
// alias used twice would hide the later key.
template <class Record>
const sKey<Record>* FindKey(const std::vector<sKey<Record>>& keys, const std::string& name) {
  for (const sKey<Record>& key : keys) {
    if (NamesEqual(key.Name, name) || NamesEqual(key.Alias, name)) return &key;
  }
  return nullptr;
}

template <class Record>
void AppendWrittenValue(const sKey<Record>& key, const Record& record, std::string& out) {
  // Handled before the field is fetched, because the text of such a key does not come from its
  // field.
  if (key.Kind == E::Fixed) {
    out += key.Written(record);
    return;
  }
  // Field takes a record it may change, since one accessor serves for reading and writing. The
  // cast is sound only as long as nothing below writes through the reference.
  const sFieldRef field = key.Field(const_cast<Record&>(record));
  switch (key.Kind) {
    case E::Switch:
      out += *field.Switch ? "YES" : "NO";
      return;
    case E::Integer:
    case E::Digits: {
      // "%i": the locale never adds grouping or changes digits.
      char buffer[16];
      // to_chars adds no terminating zero, so the text ends at result.ptr. The longest int,
      // -2147483648, takes 11 of the 16 characters.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, *field.Number);
      out.append(buffer, result.ptr);
      return;
    }
    case E::Real: {
      // "%.2f" with a point whatever the process locale (Qt sets LC_NUMERIC from the environment).
      char buffer[400];  // DBL_MAX has 309 integer digits
      // 12.5 becomes "12.50". The longest finite value needs 313 characters: a sign, 309 digits,
      // the point and two decimals.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, *field.Real, std::chars_format::fixed, 2);
      out.append(buffer, result.ptr);
      return;
    }
    case E::Word: {
      const int value = *field.Number;
      // The lower bound is tested first, so the number -1 also ends at OtherWord instead of
      // indexing before the list.
      const int index = value >= 0 && value < static_cast<int>(key.Words.size()) ? value : key.OtherWord;
      out += key.Words[static_cast<std::size_t>(index)];
      return;
    }
    // Text, UpperText, HeaderRef, PageSize and Density all end here, so a key of these kinds must
    // refer to a std::string. A new kind over another type needs its own case above.
    default:
      out += *field.Text;
      return;
  }
}

template <class Record>
std::string WrittenValue(const sKey<Record>& key, const Record& record) {
  std::string value;
  AppendWrittenValue(key, record, value);
  return value;
}

// The value a freshly made record would write. This is not the key's Fallback, which stands in for
// a switch that cannot be read; the two can differ, as for UseCMYK.
template <class Record>
std::string DefaultValue(const sKey<Record>& key) {
  return WrittenValue(key, Record());
}

template <class Record>
bool SameFields(const std::vector<sKey<Record>>& keys, const Record& a, const Record& b) {
  // Only the fields named by keys count; whatever else a record holds, such as the Printers of a
  // configuration, is not compared. A Fixed key is compared by its field, not by its written text.
  for (const sKey<Record>& key : keys) {
    if (!SameValue(key.Field(const_cast<Record&>(a)), key.Field(const_cast<Record&>(b)))) return false;
  }
  return true;
}

namespace {

// Steps over a leading '+' or '-' at i; true for '-'.
bool TakeSign(std::string_view text, std::size_t& i) {
  // Without a sign, i stays where it is, so the caller starts at the first digit either way.
  if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
  return text[i++] == '-';
}

}  // namespace

// Reads a sign and then digits up to the first other character: "12abc" gives 12, while "", "-"
// and " 5" give 0, as blanks are not skipped.
int ParseNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = TakeSign(text, i);
  // Accumulate the magnitude, saturating just past the largest magnitude an int can take.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Clamped after each digit, so the next multiplication by ten fits a long long however many
    // digits follow. "2147483648" reaches the limit exactly and gives INT_MAX; with a minus it
    // gives INT_MIN.
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (negative) return static_cast<int>(-magnitude);  // -(INT_MAX + 1) is INT_MIN
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// Finds the extent of the number by hand, then lets from_chars convert it, which ignores the
// locale. Text after the number is ignored, and text without a digit gives 0.
double ParseReal(std::string_view text) {
  std::size_t i = 0;
  const bool negative = TakeSign(text, i);
  // The mantissa starts after the sign, because from_chars does not accept a leading '+'; the sign
  // is put back at the end.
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
    // Steps over the point only when a digit stands on either side, so "5." and ".5" are numbers
    // and "." is none.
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
    // An 'e' without digits is no exponent: in "1e" and "1e+" i stays before the 'e' and the
    // result is 1.
    if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
      while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
        // Further digits are dropped once the exponent has reached a million. That keeps it from
        // overflowing, and it is used only to tell too large from too small.
        if (exponent < 1000000) exponent = exponent * 10 + (text[k] - '0');
        ++k;
      }
      if (expNegative) exponent = -exponent;
      i = k;
    }
  }
  double value = 0.0;
  const auto result = std::from_chars(text.data() + mantissaStart, text.data() + i, value);
  // from_chars reports both ends of the range with the same error and leaves value unchanged, so
  // the side is worked out here. "1e400" gives 1 + 400 = 401 and so DBL_MAX; "0.001e-400" gives
  // -400 - 2 = -402 and so 0.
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

// The two exact spellings are tried first and need no scratch. Otherwise blanks go and case is
// ignored, so " t rue" is true; an empty or unknown value gives the fallback.
bool ParseSwitch(std::string_view value, bool fallback, std::string& scratch) {
  if (value == "YES") return true;  // as the writer writes them
  if (value == "NO") return false;
  const std::string_view v = Squeeze(value, scratch);
  if (v == "1" || EqualsUpper(v, "YES") || EqualsUpper(v, "TRUE")) return true;
  if (v == "0" || EqualsUpper(v, "NO") || EqualsUpper(v, "FALSE")) return false;
  return fallback;
}

// Ignores ASCII case but, unlike ParseSwitch, removes no blanks: a word with a trailing space
// counts as unknown and gives readOther.
int ParseWord(const std::vector<const char*>& words, int readOther, std::string_view value) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (EqualsUpper(value, words[i])) return static_cast<int>(i);
  }
  return readOther;
}

// Removing the blanks first makes "1 000" a thousand, where ParseNumber alone would stop at the
// space and give 1.
int ParseCount(std::string_view value, std::string& scratch) { return ParseNumber(Squeeze(value, scratch)); }

// The template's body is in this source file, so each record type used elsewhere must be
// instantiated here or linking fails. sConfiguration is absent, as it is no list entry.
template const sKey<sPrinter>& IdentifyingKey(const std::vector<sKey<sPrinter>>&);
template const sKey<sPaper>& IdentifyingKey(const std::vector<sKey<sPaper>>&);
template const sKey<sHeader>& IdentifyingKey(const std::vector<sKey<sHeader>>&);

// Instantiates the other key functions for one record type; a new type needs its own line below.
#define KV_KEY_FUNCTIONS(Record)                                                                        \
  template const sKey<Record>* FindKey(const std::vector<sKey<Record>>&, const std::string&);           \
  template std::string WrittenValue(const sKey<Record>&, const Record&);                                 \
  template void AppendWrittenValue(const sKey<Record>&, const Record&, std::string&);                    \
  template std::string DefaultValue(const sKey<Record>&);                                                \
  template bool SameFields(const std::vector<sKey<Record>>&, const Record&, const Record&);
KV_KEY_FUNCTIONS(sConfiguration)
KV_KEY_FUNCTIONS(sPrinter)
KV_KEY_FUNCTIONS(sPaper)
KV_KEY_FUNCTIONS(sHeader)
#undef KV_KEY_FUNCTIONS

}  // namespace kelvaro::config
