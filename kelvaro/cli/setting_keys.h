// The keys of the configuration file as kelvaroctl names them, with the checks the windows make
// on each value. A setting is named by its file key ("Port", "ServerAETitle", "PageSize"); a field
// of a printer entry, paper size or header bitmap by the record's kind, its identifying key and
// the field's file key ("printer.LASER1.PrinterAddress", "paper.A4.SizeX", "header.LOGO.IncludeFile").
// Key names compare without regard to letter case, as the reader takes them; the identifying keys
// exactly, as the lists look them up. No Qt.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "kelvaro/cli/json.h"
#include "kelvaro/config/configuration.h"

namespace kelvaro::cli {

// What a key's value is and how the windows check it.
enum class eValueKind {
  Text,      // any text Windows-1252 can hold, without line breaks or other control characters
  Switch,    // YES or NO
  Integer,   // an integer within the key's bounds
  Digits,    // digits only (the paper size dialog's number fields)
  Real,      // a decimal number, written with two decimals
  Word,      // one of the drop-down list's words; the model holds its position
  Density,   // BLACK, WHITE or an integer (the Black / White / Custom choice)
  PageSize,  // the Name of a paper size, letter case ignored (the default page size list)
  HeaderRef, // the Name of a header bitmap (the paper size dialog's list), or empty for none
  UpperText, // a text stored in upper case (a header bitmap's name)
  Fixed,     // written by Kelvaro itself; cannot be set
};

// The model field a key names.
struct sFieldRef {
  std::string* Text = nullptr;
  bool* Switch = nullptr;
  int* Number = nullptr;
  double* Real = nullptr;
};

template <class Record>
struct sKey {
  const char* Name;  // as the writer writes it
  eValueKind Kind;
  sFieldRef (*Field)(Record&) = nullptr;      // every kind but Fixed
  std::string (*Written)(const Record&) = nullptr;  // Fixed: the value the writer writes
  int Min = INT_MIN;
  int Max = INT_MAX;
  std::vector<const char*> Words;  // Word: the items by position
  int OtherWord = 0;               // Word: the item written for a value outside the positions
  const char* Alias = nullptr;     // a second name the reader takes, or a familiar one
  const char* Page = "";           // where the window edits it
};

using sSettingKey = sKey<sConfiguration>;
using sPrinterKey = sKey<sPrinter>;
using sPaperKey = sKey<sPaper>;
using sHeaderKey = sKey<sHeader>;

// The settings outside the lists, in the order of the file.
const std::vector<sSettingKey>& SettingKeys();
// The fields of the three kinds of record, in the order of their sections.
const std::vector<sPrinterKey>& PrinterKeys();
const std::vector<sPaperKey>& PaperKeys();
const std::vector<sHeaderKey>& HeaderKeys();

// The key of that name or alias (letter case ignored), or nullptr.
template <class Record>
const sKey<Record>* FindKey(const std::vector<sKey<Record>>& keys, const std::string& name);

// The value as the writer writes it (Windows-1252).
template <class Record>
std::string WrittenValue(const sKey<Record>& key, const Record& record);

// The value for JSON output: a number, true/false, or a UTF-8 string.
template <class Record>
Json JsonValue(const sKey<Record>& key, const Record& record);

// "text", "YES or NO", "an integer from 1 to 1000", ...: what a key takes (for the key list).
template <class Record>
std::string ValueDescription(const sKey<Record>& key);

// Checks a value given on the command line (UTF-8) as the window checks what is typed or chosen
// there and, when it passes, stores it into record. model holds the paper sizes and header
// bitmaps that PageSize and HeaderRef values must name (it may be record itself). False with the
// reason (the window's own message where it has one) when the value is refused; record is then
// unchanged.
template <class Record>
bool StoreValue(const sKey<Record>& key, Record& record, const std::string& value, const sConfiguration& model,
                std::string& why);

// The text of a value given on the command line in Windows-1252: false with the reason when it
// holds characters Windows-1252 cannot hold (naming them) or control characters such as line
// breaks, which would break the file's lines.
bool TextValue(const std::string& utf8, std::string& cp1252, std::string& why);

// The entries of a list as a JSON array of objects, one member per key.
template <class List, class Keys>
Json RecordsJson(const List& list, const Keys& keys) {
  Json records = Json::array();
  for (const auto& record : list) {
    Json& object = records.emplace_back(Json::object());
    for (const auto& key : keys) object[key.Name] = JsonValue(key, record);
  }
  return records;
}

// Equal but for the letter case of a-z (key names, words).
bool EqualIgnoringCaseAscii(const std::string& a, const std::string& b);

}  // namespace kelvaro::cli
