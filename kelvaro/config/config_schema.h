// The keys of the configuration file in one table: for every key its section, its kind, the model
// field it fills, its words, its bounds, the reader's fallback and the page that edits it. The
// reader looks a (section, key) up here and stores through it, the writer walks it in the file's
// order, kelvaroctl names its keys after it, the warnings take their ranges and the drop-down
// lists their words from it. Adding a key to the file is one row here (and its field in
// configuration.h, whose initializer is its default).
//
// A setting is named by its file key ("Port", "ServerAETitle", "PageSize"); the fields of a printer
// entry, paper size or header bitmap by theirs ("PrinterAddress", "SizeX", "IncludeFile"). Key
// names compare without regard to letter case, as the reader takes them. No Qt.
#pragma once

#include <climits>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kelvaro/config/configuration.h"

namespace kelvaro::config {

// What a key's value is: how the reader converts it, how the writer formats it and how the windows
// check what is typed or chosen for it.
//
//   kind       reader                                  writer        the windows take
//   Text       the trimmed value as it is              as it is      any text of one line
//   Switch     "1", YES, TRUE / "0", NO, FALSE, blanks  YES or NO     YES or NO
//              removed first; anything else: Fallback
//   Integer    the leading decimal integer, else 0     "%i"          an integer within Min .. Max
//   Digits     as Integer                              "%i"          digits only
//   Real       the leading decimal number, else 0      "%.2f"        a decimal number
//   Word       the position of the word (letter case   Words[value], one of Words
//              ignored), else ReadOther                else Words[OtherWord]
//   Density    as Text                                 as it is      BLACK, WHITE or an integer
//   PageSize   as Text                                 as it is      the Name of a paper size
//   HeaderRef  as Text                                 as it is      the Name of a header bitmap, or empty
//   UpperText  as Text                                 as it is      a text, stored in upper case
//   Fixed      a number field as a count (blanks       Written()     nothing: Kelvaro writes it itself
//              removed first), a text as it is
enum class eValueKind {
  Text,
  Switch,
  Integer,
  Digits,
  Real,
  Word,
  Density,
  PageSize,
  HeaderRef,
  UpperText,
  Fixed,
};

// The model field a key names: exactly one of the pointers is set.
struct sFieldRef {
  std::string* Text = nullptr;
  bool* Switch = nullptr;
  int* Number = nullptr;
  double* Real = nullptr;
};

// A range of numbers, both ends included; without ends of its own, every number.
struct sRange {
  double Low = -std::numeric_limits<double>::infinity();
  double High = std::numeric_limits<double>::infinity();
};

// Where the windows edit a key (sKey::Page).
constexpr const char* kPrinterPage = "Printer";
constexpr const char* kDicomPage = "DICOM";
constexpr const char* kExtraPage = "Additional Settings";
constexpr const char* kPrinterDialog = "Add/Edit Printer";
constexpr const char* kPaperDialog = "Add/Edit Paper Size";
constexpr const char* kHeaderDialog = "Add/Edit page header bitmap";

// The words of the enumerations by position: what the file holds and the drop-down lists' items.
constexpr const char* kPriorityWords[] = {"LOW", "MED", "HIGH"};
constexpr const char* kMediumTypeWords[] = {"PAPER", "FILM"};
constexpr const char* kDestinationWords[] = {"MAGAZINE", "PROCESSOR"};
constexpr const char* kOrientationWords[] = {"PORTRAIT", "LANDSCAPE"};

// The words as a list of texts (a drop-down list's items).
template <std::size_t N>
std::vector<std::string> WordList(const char* const (&words)[N]) {
  return std::vector<std::string>(words, words + N);
}
// The word at position value, or nullptr when there is none.
template <std::size_t N>
const char* WordAt(const char* const (&words)[N], int value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? words[value] : nullptr;
}

// One key of a record: of the configuration itself (Record = sConfiguration), of a printer entry,
// a paper size or a header bitmap.
template <class Record>
struct sKey {
  const char* Name = nullptr;  // as the writer writes it
  eValueKind Kind = eValueKind::Text;
  sFieldRef (*Field)(Record&) = nullptr;            // the field the reader fills (every key has one)
  std::string (*Written)(const Record&) = nullptr;  // Fixed: the value the writer writes instead
  int Min = INT_MIN;                                // Integer: what the windows and kelvaroctl accept
  int Max = INT_MAX;                                //   (their data exchange refuses anything else)
  // A number the windows step with arrows: up while the value is below Steps.High, down while it
  // is above Steps.Low; by 1, a Real by 0.01 (the file keeps two decimals). Density: the custom
  // number's arrows. An Integer with Min .. Max steps inside them unless its row says otherwise.
  sRange Steps;
  // Set: a value outside Steps is warned of (when its field is left, by the review and by
  // kelvaroctl check) as "<Called> <value> is outside <Low> to <High>".
  const char* Called = nullptr;
  // The wizard's own range, for a key it asks for: its arrows step up while the value is below
  // Wizard.High (down as Steps allow), and its Next refuses an Integer outside Wizard.
  sRange Wizard;
  std::vector<const char*> Words;  // Word: the items by position
  int OtherWord = 0;               // Word: the item written for a value outside the positions
  int ReadOther = 0;               // Word: the position the reader gives a word it does not know
  bool Fallback = false;           // Switch: what the reader stores for a value that is no switch
  const char* Alias = nullptr;     // a second name kelvaroctl takes and lists, or nullptr
  bool AliasInFile = false;        // the reader takes Alias as a key of the file too
  bool InHeading = false;          // the record's name: its section heading "[<Name>]", no entry
  bool Identifies = false;         // the key its list tells its entries apart by (AE title, name)
  const char* Page = "";           // where the window edits it
  // A key of the STANDARD layout (a setting): the same field in an sLayout of its own.
  sFieldRef (*LayoutField)(sLayout&) = nullptr;
};

using sSettingKey = sKey<sConfiguration>;
using sPrinterKey = sKey<sPrinter>;
using sPaperKey = sKey<sPaper>;
using sHeaderKey = sKey<sHeader>;

// The settings outside the lists, in the order of the file.
const std::vector<sSettingKey>& SettingKeys();
// The setting of that name or alias (letter case ignored); throws std::logic_error for a name that
// is no key (the windows name their keys in code).
const sSettingKey& SettingKey(const std::string& name);
// The fields of the three kinds of record, in the order of their sections.
const std::vector<sPrinterKey>& PrinterKeys();
const std::vector<sPaperKey>& PaperKeys();
const std::vector<sHeaderKey>& HeaderKeys();

// What a section of the file holds.
enum class eSectionKind {
  Settings,    // "[Level3]" with keys of the configuration: SettingKeys() First .. First + Count - 1
  Printers,    // one "[Printer-<n>]" per printer entry (n from 1); the reader takes any level-3 name
               // that contains "PRINTER-" (letter case ignored), the number after its first "-"
  PaperSizes,  // one "[<Name>]" per paper size; the reader takes any level-3 name
  Headers,     // one "[<Name>]" per header bitmap; the reader takes any level-3 name
};

// One section (or one kind of repeated section) of the file, in the order of the file. The
// headings are as the writer writes them; the reader compares them without regard to case.
struct sSection {
  const char* Level1;
  const char* Level2;
  const char* Level3;  // Settings only
  eSectionKind Kind;
  std::size_t First = 0;  // Settings: its keys in SettingKeys()
  std::size_t Count = 0;
};
const std::vector<sSection>& Sections();

// The key the entries of a list are told apart by: a printer entry's PrinterAETitle, a paper size's
// or header bitmap's Name.
template <class Record>
const sKey<Record>& IdentifyingKey(const std::vector<sKey<Record>>& keys);

// The key of that name or alias (letter case ignored), or nullptr.
template <class Record>
const sKey<Record>* FindKey(const std::vector<sKey<Record>>& keys, const std::string& name);

// The value as the writer writes it (Windows-1252).
template <class Record>
std::string WrittenValue(const sKey<Record>& key, const Record& record);
// Appends the value as the writer writes it.
template <class Record>
void AppendWrittenValue(const sKey<Record>& key, const Record& record, std::string& out);

// The value of a new record (the default the field's initializer gives), as the writer writes it.
template <class Record>
std::string DefaultValue(const sKey<Record>& key);

// The reader's conversions (see eValueKind): an optional sign and digits at the start, else 0,
// clamped to the int range; the longest leading decimal floating-point number, else 0, clamped to
// the finite doubles and independent of the locale; a switch, blanks removed first; the position
// of a word (letter case ignored), else readOther; a count, blanks removed first. scratch is room
// for the value without its blanks.
int ParseNumber(std::string_view text);
double ParseReal(std::string_view text);
bool ParseSwitch(std::string_view value, bool fallback, std::string& scratch);
int ParseWord(const std::vector<const char*>& words, int readOther, std::string_view value);
int ParseCount(std::string_view value, std::string& scratch);

// Stores the value of a file's entry (trimmed, without tabs) as the reader converts it.
template <class Record>
void StoreFileValue(const sKey<Record>& key, Record& record, std::string_view value, std::string& scratch) {
  const sFieldRef field = key.Field(record);
  switch (key.Kind) {
    case eValueKind::Switch:
      *field.Switch = ParseSwitch(value, key.Fallback, scratch);
      return;
    case eValueKind::Integer:
    case eValueKind::Digits:
      *field.Number = ParseNumber(value);
      return;
    case eValueKind::Real:
      *field.Real = ParseReal(value);
      return;
    case eValueKind::Word:
      *field.Number = ParseWord(key.Words, key.ReadOther, value);
      return;
    case eValueKind::Fixed:
      if (field.Number) {
        *field.Number = ParseCount(value, scratch);
        return;
      }
      break;
    default:
      break;
  }
  field.Text->assign(value.data(), value.size());
}

// True when the two fields (of the same key) hold the same value: texts byte for byte, reals by
// value (NaN equal to NaN).
bool SameValue(const sFieldRef& a, const sFieldRef& b);
// True when every field of the two records that a key names is equal (the lists not included).
template <class Record>
bool SameFields(const std::vector<sKey<Record>>& keys, const Record& a, const Record& b);

// Equal but for the letter case of a-z (key names, words).
bool EqualIgnoringCaseAscii(const std::string& a, const std::string& b);

}  // namespace kelvaro::config
