// The keys of the configuration file as kelvaroctl shows and sets them, with the checks the windows
// make on each value. A setting is named by its file key ("Port", "ServerAETitle", "PageSize"); a
// field of a printer entry, paper size or header bitmap by the record's kind, its identifying key
// and the field's file key ("printer.LASER1.PrinterAddress", "paper.A4.SizeX",
// "header.LOGO.IncludeFile"). Key names compare without regard to letter case, as the reader takes
// them; the identifying keys exactly, as the lists look them up. No Qt.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/cli/json.h"
#include "kelvaro/config/config_schema.h"
#include "kelvaro/config/configuration.h"

namespace kelvaro::cli {

// The table of keys is the configuration's own (kelvaro/config/config_schema.h).
using kelvaro::config::eValueKind;
using kelvaro::config::EqualIgnoringCaseAscii;
using kelvaro::config::FindKey;
using kelvaro::config::HeaderKeys;
using kelvaro::config::IdentifyingKey;
using kelvaro::config::PaperKeys;
using kelvaro::config::PrinterKeys;
using kelvaro::config::SettingKeys;
using kelvaro::config::sFieldRef;
using kelvaro::config::sHeaderKey;
using kelvaro::config::sKey;
using kelvaro::config::sPaperKey;
using kelvaro::config::sPrinterKey;
using kelvaro::config::sSettingKey;
using kelvaro::config::WrittenValue;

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

}  // namespace kelvaro::cli
