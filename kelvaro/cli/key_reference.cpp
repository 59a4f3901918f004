/*
 * Resolves a key such as "printer.LASER1.PrinterAddress" to a setting or to a field of one list
 * entry, then reads or stores the value it names. ResolveKey fills a reference with one key
 * pointer and, for an entry, its position; OnField turns these back into key and record for the
 * value functions. The reference holds an index and not the record, so it must be used on the
 * model it was resolved on, or on one whose lists have the same order.
 */
#include "kelvaro/cli/key_reference.h"

#include "kelvaro/cli/command.h"
#include "platform/encoding.h"

namespace kelvaro::cli {

namespace {

// The record of a reference, for the templated key functions.
template <class Function>
auto OnField(const sKeyReference& ref, sConfiguration& model, Function&& function) {
  // The return type is deduced, so function has to return the same type for all four pairs of key
  // and record. The index is not checked here; ResolveKey refuses an entry it cannot find.
  switch (ref.Kind) {
    case eRecordKind::Printer: return function(*ref.Printer, model.Printers.GetAt(ref.Index));
    case eRecordKind::Paper: return function(*ref.Paper, model.PaperSizes.GetAt(ref.Index));
    case eRecordKind::Header: return function(*ref.Header, model.Headers.GetAt(ref.Index));
    case eRecordKind::Setting: break;
  }
  return function(*ref.Setting, model);
}

template <class Record>
std::string FieldNames(const std::vector<sKey<Record>>& keys) {
  std::string names;
  for (const sKey<Record>& key : keys) {
    if (!names.empty()) names += ", ";
    names += key.Name;
  }
  return names;
}

}  // namespace

int FindPrinter(const sConfiguration& model, const std::string& aeTitle) {
  int index = 0;
  for (const sPrinter& printer : model.Printers) {
    if (printer.PrinterAETitle == aeTitle) return index;
    ++index;
  }
  return -1;
}

namespace {

// " (there is 'LASER1': ...)" when an entry's name is the one asked for but for its letter case;
// otherwise nothing.
template <class List, class NameOf>
std::string OtherCaseHint(const List& list, const std::string& wanted, NameOf nameOf, const char* what) {
  // Used after the exact search has failed, so a match here differs from wanted in letter case.
  // The first such entry is named.
  for (const auto& entry : list) {
    const std::string& name = nameOf(entry);
    if (platform::EqualIgnoringCaseWindows1252(name, wanted)) {
      return " (there is '" + platform::Windows1252ToUtf8(name) + "': " + what + " are matched exactly, letter case included)";
    }
  }
  return "";
}

}  // namespace

sKeyReference ResolveKey(const sConfiguration& model, const std::string& givenKey) {
  // Blanks around the key, as the file allows them around its keys ("Port = 104").
  const std::size_t keyBegin = givenKey.find_first_not_of(" \t");
  const std::string key =
      keyBegin == std::string::npos ? std::string() : givenKey.substr(keyBegin, givenKey.find_last_not_of(" \t") + 1 - keyBegin);
  sKeyReference ref;
  ref.Shown = key;
  const std::size_t firstDot = key.find('.');
  if (firstDot == std::string::npos) {
    ref.Setting = FindKey(SettingKeys(), key);
    if (!ref.Setting) Fail(kExitUsage, "unknown key '" + key + "' (kelvaroctl keys lists the keys)");
    ref.Shown = ref.Setting->Name;
    return ref;
  }
  // Kind ends at the first dot and field starts after the last, so the name between may hold dots
  // itself: "printer.LAB.1.PrinterAddress" gives "printer", "LAB.1" and "PrinterAddress".
  const std::size_t lastDot = key.rfind('.');
  const std::string kind = key.substr(0, firstDot);
  const std::string field = key.substr(lastDot + 1);
  // Refuses a key with one dot ("printer.PrinterAddress") and one with an empty name
  // ("printer..PrinterAddress").
  if (lastDot == firstDot || lastDot == firstDot + 1) {
    Fail(kExitUsage, "'" + key + "' names no field (" + kind + ".NAME.KEY)");
  }
  const std::string identifier = key.substr(firstDot + 1, lastDot - firstDot - 1);
  // The lists are searched in Windows-1252, while messages and Shown use the UTF-8 form, so both
  // are kept.
  ref.Identifier = Cp1252Argument(identifier, key);

  if (EqualIgnoringCaseAscii(kind, "printer")) {
    ref.Kind = eRecordKind::Printer;
    ref.Printer = FindKey(PrinterKeys(), field);
    // The field is checked before the entry, so a wrong field is reported even when the entry does
    // not exist either; the branches below keep this order.
    if (!ref.Printer) {
      Fail(kExitUsage, "'" + field + "' is no key of a printer entry (" + FieldNames(PrinterKeys()) + ")");
    }
    ref.Index = FindPrinter(model, ref.Identifier);
    if (ref.Index < 0) {
      Fail(kExitUsage, key + ": there is no printer with the AE title '" + identifier + "'" +
                           OtherCaseHint(model.Printers, ref.Identifier, [](const sPrinter& p) -> const std::string& {
                             return p.PrinterAETitle;
                           }, "AE titles"));
    }
    ref.Shown = "printer." + identifier + "." + ref.Printer->Name;
  } else if (EqualIgnoringCaseAscii(kind, "paper")) {
    ref.Kind = eRecordKind::Paper;
    ref.Paper = FindKey(PaperKeys(), field);
    if (!ref.Paper) Fail(kExitUsage, "'" + field + "' is no key of a paper size (" + FieldNames(PaperKeys()) + ")");
    ref.Index = model.PaperSizes.FindByName(ref.Identifier);
    if (ref.Index < 0) {
      Fail(kExitUsage, key + ": there is no paper size '" + identifier + "'" +
                           OtherCaseHint(model.PaperSizes, ref.Identifier, [](const sPaper& p) -> const std::string& {
                             return p.Name;
                           }, "names"));
    }
    ref.Shown = "paper." + identifier + "." + ref.Paper->Name;
  } else if (EqualIgnoringCaseAscii(kind, "header")) {
    ref.Kind = eRecordKind::Header;
    ref.Header = FindKey(HeaderKeys(), field);
    if (!ref.Header) {
      Fail(kExitUsage, "'" + field + "' is no key of a header bitmap (" + FieldNames(HeaderKeys()) + ")");
    }
    ref.Index = model.Headers.FindByName(ref.Identifier);
    if (ref.Index < 0) {
      Fail(kExitUsage, key + ": there is no header bitmap '" + identifier + "'" +
                           OtherCaseHint(model.Headers, ref.Identifier, [](const sHeader& h) -> const std::string& {
                             return h.Name;
                           }, "names"));
    }
    ref.Shown = "header." + identifier + "." + ref.Header->Name;
  } else {
    Fail(kExitUsage, "unknown key '" + key + "': entries are named printer.AETITLE.KEY, paper.TITLE.KEY or "
                                             "header.NAME.KEY");
  }
  return ref;
}

std::string WrittenValueOf(const sKeyReference& ref, const sConfiguration& model) {
  // The const_cast lets OnField serve reading and storing alike. The function passed here must
  // therefore leave the record unchanged.
  return OnField(ref, const_cast<sConfiguration&>(model),
                 [](const auto& key, auto& record) { return WrittenValue(key, record); });
}

Json JsonValueOf(const sKeyReference& ref, const sConfiguration& model) {
  return OnField(ref, const_cast<sConfiguration&>(model),
                 [](const auto& key, auto& record) { return JsonValue(key, record); });
}

bool StoreValueOf(const sKeyReference& ref, sConfiguration& model, const std::string& value, std::string& why) {
  // record is a part of model, or model itself for a setting, so the two arguments refer to the
  // same data.
  return OnField(ref, model,
                 [&](const auto& key, auto& record) { return StoreValue(key, record, value, model, why); });
}

}  // namespace kelvaro::cli
