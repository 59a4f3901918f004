#include "kelvaro/cli/desired_state.h"

#include <cmath>
#include <map>
#include <set>

#include "kelvaro/cli/record_checks.h"
#include "kelvaro/cli/setting_keys.h"
#include "platform/encoding.h"

namespace kelvaro::cli {

// The keys, the one that tells a list's entries apart, how a value is stored and what Kelvaro
// writes itself all come from the table of the configuration's keys (config_schema.h, with the
// command line's checks of setting_keys.h: StoreValue), as they do for set; nothing else of apply
// knows the keys.

namespace {

// What sets one kind of entry apart: its member in the document, its name in keys
// ("printer.LASER1.PrinterAddress") and its identifying key.
template <class Record>
struct sEntryKind {
  const char* Member;
  const char* Shown;
  const char* Identity;
  const std::vector<sKey<Record>>& Keys;
};

template <class Record>
std::string FieldNames(const std::vector<sKey<Record>>& keys) {
  std::string names;
  for (const sKey<Record>& key : keys) names += (names.empty() ? "" : ", ") + std::string(key.Name);
  return names;
}

// A value as set would be given it: strings as they are, true and false as YES and NO, numbers
// in their shortest form (a whole number without decimals).
bool ValueText(const Json& value, std::string& text) {
  switch (value.type()) {
    case Json::value_t::string:
      text = value.get<std::string>();
      return true;
    case Json::value_t::boolean:
      text = value.get<bool>() ? "YES" : "NO";
      return true;
    case Json::value_t::number_integer:
      text = std::to_string(value.get<long long>());
      return true;
    case Json::value_t::number_unsigned:
      text = std::to_string(value.get<unsigned long long>());
      return true;
    case Json::value_t::number_float: {
      const double number = value.get<double>();
      if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
        text = std::to_string(static_cast<long long>(number));
      } else {
        text = value.dump();
      }
      return true;
    }
    default:
      return false;
  }
}

template <class Record>
void ParseEntries(const Json& list, const sEntryKind<Record>& kind, std::vector<sEntryState>& entries,
                  std::vector<std::string>& errors) {
  if (!list.is_array()) {
    errors.push_back(std::string(kind.Member) + ": must be an array of objects, not " + JsonTypeName(list));
    return;
  }
  std::set<std::string> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& object = list[i];
    const std::string where = std::string(kind.Member) + "[" + std::to_string(i) + "]";
    if (!object.is_object()) {
      errors.push_back(where + ": must be an object, not " + JsonTypeName(object));
      continue;
    }
    sEntryState entry;
    bool identified = false;
    for (const auto& [name, value] : object.items()) {
      if (EqualIgnoringCaseAscii(name, "state")) {
        if (value == "present" || value == "absent") {
          entry.Present = value == "present";
        } else {
          errors.push_back(where + ": state must be \"present\" or \"absent\", not " + value.dump());
        }
        continue;
      }
      const sKey<Record>* key = FindKey(kind.Keys, name);
      std::string text;
      if (!key) {
        errors.push_back(where + ": '" + name + "' is no key of a " + kind.Shown + " entry (" +
                         FieldNames(kind.Keys) + ")");
      } else if (!ValueText(value, text)) {
        errors.push_back(where + "." + key->Name + ": must be a string, a number or a boolean, not " +
                         JsonTypeName(value));
      } else {
        // Stored as the reader will read it back, as set stores it: an entry's value without the
        // blanks at its ends (a paper size's or header bitmap's name heads its section, and is read
        // as it stands).
        if (!key->InHeading) text = TrimmedAsRead(text);
        if (std::string(key->Name) == kind.Identity) {
          entry.Identity = text;
          identified = true;
        } else {
          entry.Fields.push_back({key->Name, text});
        }
      }
    }
    if (!identified || entry.Identity.empty()) {
      errors.push_back(where + ": " + kind.Identity + " is missing; it names the entry");
      continue;
    }
    if (!seen.insert(entry.Identity).second) {
      errors.push_back(where + ": " + kind.Identity + " '" + entry.Identity + "' is given twice");
      continue;
    }
    entries.push_back(std::move(entry));
  }
}

sEntryKind<sPrinter> PrinterKind() { return {"printers", "printer", IdentifyingKey(PrinterKeys()).Name, PrinterKeys()}; }
sEntryKind<sPaper> PaperKind() { return {"papers", "paper", IdentifyingKey(PaperKeys()).Name, PaperKeys()}; }
sEntryKind<sHeader> HeaderKind() { return {"headers", "header", IdentifyingKey(HeaderKeys()).Name, HeaderKeys()}; }

// The checks of the dialog that edits a record of that kind.
void CheckRecord(const sPrinter& p, const std::string& shown, std::vector<std::string>& errors, const sContext&) {
  CheckPrinter(p, shown, errors);
}
void CheckRecord(const sPaper& p, const std::string& shown, std::vector<std::string>& errors, const sContext& ctx) {
  CheckPaper(p, shown, errors, ctx);
}
void CheckRecord(const sHeader& h, const std::string& shown, std::vector<std::string>& errors, const sContext&) {
  CheckHeader(h, shown, errors);
}

// While the color graduation is set, red, green and blue stay clear: the ones the state switches
// on are refused, the ones the entry had are cleared (as the Add/Edit Printer dialog does).
void KeepChannelsClear(sPrinter& p, const sEntryState& entry, const std::string& shown,
                       std::vector<std::string>& errors) {
  if (!p.UseColorGraduation) return;
  for (const sGivenValue& field : entry.Fields) {
    const sPrinterKey* key = FindKey(PrinterKeys(), field.Key);
    sPrinter probe;
    std::string ignored;
    if (key && IsChannelSwitch(key->Name) && StoreValue(*key, probe, field.Text, sConfiguration(), ignored) &&
        *key->Field(probe).Switch) {
      errors.push_back(shown + "." + key->Name + "=" + field.Text + ": " + kChannelWithColorMessage);
    }
  }
  p.UseRedGraduation = p.UseGreenGraduation = p.UseBlueGraduation = false;
}
void KeepChannelsClear(sPaper&, const sEntryState&, const std::string&, std::vector<std::string>&) {}
void KeepChannelsClear(sHeader&, const sEntryState&, const std::string&, std::vector<std::string>&) {}

template <class Record, class List>
void ApplyEntries(const std::vector<sEntryState>& entries, const sEntryKind<Record>& kind, List& list,
                  sConfiguration& model, std::vector<std::string>& errors, const sContext& ctx) {
  const sKey<Record>* identityKey = &IdentifyingKey(kind.Keys);
  std::map<std::string, std::string> stored;  // the identities as the entries store them, and who gave them
  for (const sEntryState& entry : entries) {
    const std::string shown = std::string(kind.Shown) + "." + entry.Identity;
    // The identity as the entry stores it (a header bitmap's name in upper case).
    Record record{};
    std::string why;
    if (!StoreValue(*identityKey, record, entry.Identity, model, why)) {
      errors.push_back(shown + ": " + kind.Identity + " " + why);
      continue;
    }
    const std::string identity = *identityKey->Field(record).Text;
    // Two entries of the document that name one entry of the file ("h1" and "H1" of a header
    // bitmap): the second would silently undo the first.
    const auto [first, isNew] = stored.emplace(identity, shown);
    if (!isNew) {
      errors.push_back(shown + ": names the same entry as " + first->second + "; give it once");
      continue;
    }
    auto find = [&] {
      int index = 0;
      for (Record& existing : list) {
        if (*identityKey->Field(existing).Text == identity) return index;
        ++index;
      }
      return -1;
    };
    int index = find();
    if (!entry.Present) {
      for (; index >= 0; index = find()) list.RemoveAt(index);
      continue;
    }
    if (index >= 0) record = list.GetAt(index);

    const std::size_t before = errors.size();
    for (const sGivenValue& field : entry.Fields) {
      const sKey<Record>* key = FindKey(kind.Keys, field.Key);
      if (!StoreValue(*key, record, field.Text, model, why)) {
        errors.push_back(shown + "." + key->Name + "=" + field.Text + ": " + why);
      }
    }
    KeepChannelsClear(record, entry, shown, errors);
    if (errors.size() == before) CheckRecord(record, shown, errors, ctx);
    // A refused entry stays out of the model, so that what names it is told so too.
    if (errors.size() != before) continue;
    if (index >= 0) {
      list.GetAt(index) = record;
    } else {
      list.AddTail(record);
    }
  }
}

}  // namespace

sDesiredState ParseDesiredState(const Json& document, std::vector<std::string>& errors) {
  sDesiredState state;
  if (!document.is_object()) {
    errors.push_back("the state must be a JSON object with settings, printers, papers and headers, not " +
                     JsonTypeName(document));
    return state;
  }
  bool papers = false;
  for (const auto& [name, value] : document.items()) {
    if (name == "settings") {
      if (!value.is_object()) {
        errors.push_back("settings: must be an object of keys and values, not " + JsonTypeName(value));
        continue;
      }
      for (const auto& [key, setting] : value.items()) {
        std::string text;
        if (!ValueText(setting, text)) {
          errors.push_back("settings." + key + ": must be a string, a number or a boolean, not " +
                           JsonTypeName(setting));
          continue;
        }
        state.Settings.push_back({key, TrimmedAsRead(text)});
      }
    } else if (name == "printers") {
      ParseEntries(value, PrinterKind(), state.Printers, errors);
    } else if (name == "papers" || name == "paperSizes") {
      // show --json calls them paperSizes.
      if (papers) {
        errors.push_back("papers and paperSizes are the same list; give one of them");
        continue;
      }
      papers = true;
      ParseEntries(value, PaperKind(), state.Papers, errors);
    } else if (name == "headers") {
      ParseEntries(value, HeaderKind(), state.Headers, errors);
    } else {
      errors.push_back("'" + name + "' is not part of a state (settings, printers, papers, headers)");
    }
  }
  return state;
}

void ApplyDesiredState(const sDesiredState& state, sConfiguration& model, std::vector<std::string>& errors,
                       const sContext& ctx) {
  ApplyEntries(state.Headers, HeaderKind(), model.Headers, model, errors, ctx);
  ApplyEntries(state.Papers, PaperKind(), model.PaperSizes, model, errors, ctx);
  ApplyEntries(state.Printers, PrinterKind(), model.Printers, model, errors, ctx);

  std::set<const sSettingKey*> given;
  for (const sGivenValue& setting : state.Settings) {
    const sSettingKey* key = FindKey(SettingKeys(), setting.Key);
    const std::string shown = setting.Key + "=" + setting.Text;
    if (!key) {
      errors.push_back("unknown key '" + setting.Key + "' (kelvaroctl keys lists the keys)");
      continue;
    }
    if (!given.insert(key).second) {
      errors.push_back(shown + ": " + key->Name + " is given twice");
      continue;
    }
    // What Kelvaro writes itself is no change when it is given as it will be written.
    std::string why, written, refused;
    if (key->Kind == eValueKind::Fixed && platform::Utf8ToWindows1252Checked(setting.Text, written, refused) &&
        written == WrittenValue(*key, model)) {
      continue;
    }
    if (!StoreValue(*key, model, setting.Text, model, why)) errors.push_back(shown + ": " + why);
  }
}

}  // namespace kelvaro::cli
