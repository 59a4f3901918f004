// The lookup operations the three lists add. All are linear scans from the head;
// names and AE titles compare byte for byte, case-sensitively, without trimming.
#include "kelvaro/config/configuration.h"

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
