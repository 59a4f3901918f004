// The lookup operations the three lists add, and the records' equality. All lookups are linear
// scans from the head; names and AE titles compare byte for byte, case-sensitively, without trimming.
#include "kelvaro/config/configuration.h"

#include "kelvaro/config/config_schema.h"

namespace {

template <typename List>
int FindFirstName(const List& list, const std::string& name) {
  int index = 0;
  for (const auto& item : list) {
    if (item.Name == name) return index;
    ++index;
  }
  return -1;
}

}  // namespace

bool CPrinterList::ContainsAETitle(const std::string& title) const {
  for (const sPrinter& printer : *this) {
    if (printer.PrinterAETitle == title) return true;
  }
  return false;
}

bool CPrinterList::RemoveByIndex(int index) { return RemoveAt(index); }

int CPaperList::FindByName(const std::string& name) const { return FindFirstName(*this, name); }
bool CPaperList::ContainsName(const std::string& name) const { return FindByName(name) >= 0; }
bool CPaperList::RemoveByName(const std::string& name) { return RemoveAt(FindByName(name)); }

int CHeaderList::FindByName(const std::string& name) const { return FindFirstName(*this, name); }
bool CHeaderList::ContainsName(const std::string& name) const { return FindByName(name) >= 0; }
bool CHeaderList::RemoveByName(const std::string& name) { return RemoveAt(FindByName(name)); }

// Equality through the keys of the file: a field a key names is compared; a field added to a
// record needs its key in config_schema.cpp to take part.
bool operator==(const sPrinter& a, const sPrinter& b) {
  return kelvaro::config::SameFields(kelvaro::config::PrinterKeys(), a, b);
}
bool operator==(const sPaper& a, const sPaper& b) { return kelvaro::config::SameFields(kelvaro::config::PaperKeys(), a, b); }
bool operator==(const sHeader& a, const sHeader& b) {
  return kelvaro::config::SameFields(kelvaro::config::HeaderKeys(), a, b);
}

bool operator==(const sLayout& a, const sLayout& b) {
  for (const kelvaro::config::sSettingKey& key : kelvaro::config::SettingKeys()) {
    if (key.LayoutField &&
        !kelvaro::config::SameValue(key.LayoutField(const_cast<sLayout&>(a)), key.LayoutField(const_cast<sLayout&>(b)))) {
      return false;
    }
  }
  return true;
}

bool operator==(const sConfiguration& a, const sConfiguration& b) {
  return a.Printers == b.Printers && a.PaperSizes == b.PaperSizes && a.Headers == b.Headers &&
         kelvaro::config::SameFields(kelvaro::config::SettingKeys(), a, b);
}
