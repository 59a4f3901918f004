// The Kelvaro configuration model with its file writer and reader.
//
// Texts are 8-bit Windows-1252 bytes, kept, written and read unchanged. Every field is named after
// the configuration-file key that holds it; fields are in the order of the file.
// No Qt here: the standard library only.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// One printer entry: a [Printer-<n>] section of the file.
struct sPrinter {
  std::string Description;
  std::string PrinterAETitle;
  std::string PrinterAddress;
  std::string PrinterQueue;
  bool UseGrayGraduation = false;
  bool UseColorGraduation = false;
  bool UseRedGraduation = false;
  bool UseGreenGraduation = false;
  bool UseBlueGraduation = false;
  std::string GrayGraduationFile;
  std::string ColorGraduationFile;
  std::string RedGraduationFile;
  std::string GreenGraduationFile;
  std::string BlueGraduationFile;
};

// The five graduation files of a printer entry, in the file's order (gray, color, red, green,
// blue): each switch with its file, their keys and what messages call the file.
struct sGraduationFile {
  const char* UseKey;   // "UseGrayGraduation"
  const char* FileKey;  // "GrayGraduationFile"
  const char* What;     // "gray graduation file"
  bool sPrinter::*Use;
  std::string sPrinter::*File;
  bool Channel;  // red, green or blue: off while the color graduation file (for all three) is used
};
constexpr sGraduationFile kGraduationFiles[] = {
    {"UseGrayGraduation", "GrayGraduationFile", "gray graduation file", &sPrinter::UseGrayGraduation,
     &sPrinter::GrayGraduationFile, false},
    {"UseColorGraduation", "ColorGraduationFile", "color graduation file", &sPrinter::UseColorGraduation,
     &sPrinter::ColorGraduationFile, false},
    {"UseRedGraduation", "RedGraduationFile", "red graduation file", &sPrinter::UseRedGraduation,
     &sPrinter::RedGraduationFile, true},
    {"UseGreenGraduation", "GreenGraduationFile", "green graduation file", &sPrinter::UseGreenGraduation,
     &sPrinter::GreenGraduationFile, true},
    {"UseBlueGraduation", "BlueGraduationFile", "blue graduation file", &sPrinter::UseBlueGraduation,
     &sPrinter::BlueGraduationFile, true},
};

// One paper size (lengths in pt, 1/72 inch): a [<Name>] section under [[PAGE SIZE]].
struct sPaper {
  std::string Name;
  std::string Description;
  std::string PaperLabel;
  std::string HeaderName;
  int SizeX = 0;
  int SizeY = 0;
  int SkipX = 0;
  int SkipY = 0;
  int OffsetX = 0;
  int OffsetY = 0;
};

// One header bitmap: a [<Name>] section under [[[HEADER]]] [[STANDARD]].
struct sHeader {
  std::string Name;
  std::string IncludeFile;
};

// The defaults of the STANDARD layout: [[[LAYOUTS]]] [[STANDARD]].
struct sLayout {
  std::string Description = "Standard Layout";
  double TrimWidth = 5.0;
  double ImageDistance = 14.17;
  int Orientation = 0;  // 0 PORTRAIT, 1 LANDSCAPE
  std::string PageSize;
  bool Trim = false;
  std::string BorderDensity = "WHITE";
  std::string EmptyImageDensity = "WHITE";
};

// Records compare equal when every field is equal (texts byte for byte): the fields the keys of the
// file name (config_schema.h) and, for the configuration, its lists entry by entry.
bool operator==(const sPrinter& a, const sPrinter& b);
bool operator==(const sPaper& a, const sPaper& b);
bool operator==(const sHeader& a, const sHeader& b);
bool operator==(const sLayout& a, const sLayout& b);
inline bool operator!=(const sPrinter& a, const sPrinter& b) { return !(a == b); }
inline bool operator!=(const sPaper& a, const sPaper& b) { return !(a == b); }
inline bool operator!=(const sHeader& a, const sHeader& b) { return !(a == b); }
inline bool operator!=(const sLayout& a, const sLayout& b) { return !(a == b); }

// An ordered list of records kept by value. The order is the order of adding; replacing an entry
// keeps its place; removing one closes the gap; nothing sorts. Positions are 0-based indexes.
// GetAt and SetAt with an index outside 0 .. GetCount()-1 throw std::out_of_range.
template <typename T>
class CRecordList {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  int GetCount() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }

  // Adds a copy at the end; returns the new entry's index.
  int AddTail(const T& item) {
    items_.push_back(item);
    return GetCount() - 1;
  }
  // Moves item to the end; returns the new entry's index.
  int AddTail(T&& item) {
    items_.push_back(std::move(item));
    return GetCount() - 1;
  }

  T& GetAt(int index) { return items_.at(CheckedIndex(index)); }
  const T& GetAt(int index) const { return items_.at(CheckedIndex(index)); }
  void SetAt(int index, const T& item) { items_.at(CheckedIndex(index)) = item; }

  // True when index names an entry (0 <= index < GetCount()).
  bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }

  // Removes the entry at index; false (and no change) when there is none.
  bool RemoveAt(int index) {
    if (!IsValidIndex(index)) return false;
    items_.erase(items_.begin() + index);
    return true;
  }
  void RemoveAll() { items_.clear(); }

  // Equal when both hold equal records in the same order.
  bool operator==(const CRecordList& other) const { return items_ == other.items_; }
  bool operator!=(const CRecordList& other) const { return !(*this == other); }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  std::size_t CheckedIndex(int index) const {
    if (index < 0) throw std::out_of_range("CRecordList: negative index");
    return static_cast<std::size_t>(index);
  }
  std::vector<T> items_;
};

class CPrinterList : public CRecordList<sPrinter> {
 public:
  // True if some entry's PrinterAETitle equals title (byte for byte, case-sensitive).
  bool ContainsAETitle(const std::string& title) const;
  // Removes the entry at a 0-based index; false and no change when there is no such entry.
  bool RemoveByIndex(int index);
};

class CPaperList : public CRecordList<sPaper> {
 public:
  // 0-based index of the first entry (from the head) whose Name equals name, or -1.
  int FindByName(const std::string& name) const;
  bool ContainsName(const std::string& name) const;
  // Removes the first entry whose Name equals name; false when there is none.
  bool RemoveByName(const std::string& name);
};

class CHeaderList : public CRecordList<sHeader> {
 public:
  int FindByName(const std::string& name) const;
  bool ContainsName(const std::string& name) const;
  bool RemoveByName(const std::string& name);
};

namespace kelvaro::config {
struct sReadCounts;
}

// The whole configuration; construction gives the defaults.
struct sConfiguration {
  bool SuppressPrinting = false;
  bool DeleteJobFile = true;
  bool Asynchronous = true;
  int Printer = 0;
  CPrinterList Printers;
  CPaperList PaperSizes;
  CHeaderList Headers;
  std::string PrinterName;
  std::string Manufacturer;
  bool UseCMYK = false;
  bool SupportsColorImage = true;
  bool BasicGrayscaleMetaSOPClass = true;
  bool BasicColorMetaSOPClass = true;
  bool Annotation = false;
  bool PrintJob = false;
  bool LenientMode = true;
  bool IgnoreMagnificationType = true;
  bool IgnoreConfigurationInformation = true;
  bool IgnoreAnnotationFormat = true;
  bool SkipImagePixel = true;
  int Copies = 1;
  int Priority = 1;     // 0 LOW, 1 MED, 2 HIGH
  int MediumType = 0;   // 0 PAPER, 1 FILM
  int Destination = 0;  // 0 MAGAZINE, 1 PROCESSOR
  std::string Label = "DICOM Print Session #";
  int Port = 104;
  std::string ServerAETitle = "DCMPRINTSRV";
  bool CheckAETitles = false;
  bool IncludeLabel = false;
  int LabelSize = 12;
  int PositionX = 20;
  int PositionY = 10;
  std::string Text = "<your institution>";
  sLayout Layout;

  // Writes the model to path with CR LF line ends, keeping an older file there under a free
  // backup name (kelvaro::config::WriteConfigText, config_backup.h: the file is never missing or
  // partial, keeps its owner, group, mode and links). report receives the outcome. True when
  // completely written and on disk. Takes no lock: the save routine (kelvaro/server/save_guard.h)
  // does.
  bool WriteConfigFile(const std::string& path, std::string& report) const;

  // Renames the file at path to the first free backup name (<dir>/<name>.bak, .bk2, ...; the
  // backup rules are in config_backup.h), never replacing a file there. True and backupPath set
  // on success; false and backupPath unchanged on failure. The writer no longer moves the older
  // file away (it keeps a second name of it instead); this stays for callers that want the move.
  static bool RenameOldConfigFile(const std::string& path, std::string& backupPath);

  // Merges the file at path into this model. True when the whole file was read (message
  // untouched); false with message "File could not be opened: ..." when it could not be opened or
  // read (entries applied before a read error stay). counts (when given) receives what the reader
  // made of the lines (kelvaro::config::sReadCounts, config_text.h).
  bool ReadConfigFile(const std::string& path, std::string& message, kelvaro::config::sReadCounts* counts = nullptr);
};

bool operator==(const sConfiguration& a, const sConfiguration& b);
inline bool operator!=(const sConfiguration& a, const sConfiguration& b) { return !(a == b); }
