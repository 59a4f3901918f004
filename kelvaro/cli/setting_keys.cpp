#include "kelvaro/cli/setting_keys.h"

#include <charconv>
#include <cmath>

#include "kelvaro/cli/json.h"
#include "kelvaro/server/config_warnings.h"
#include "platform/encoding.h"
#include "platform/number_text.h"

namespace kelvaro::cli {

namespace {

constexpr const char* kPrinterPage = "Printer";
constexpr const char* kDicomPage = "DICOM";
constexpr const char* kExtraPage = "Additional Settings";

sFieldRef Ref(std::string& value) {
  sFieldRef r;
  r.Text = &value;
  return r;
}
sFieldRef Ref(bool& value) {
  sFieldRef r;
  r.Switch = &value;
  return r;
}
sFieldRef Ref(int& value) {
  sFieldRef r;
  r.Number = &value;
  return r;
}
sFieldRef Ref(double& value) {
  sFieldRef r;
  r.Real = &value;
  return r;
}

// The field of a record, and a field of the configuration's STANDARD layout.
template <class Record, auto Member>
sFieldRef Of(Record& record) {
  return Ref(record.*Member);
}
template <auto Member>
sFieldRef OfLayout(sConfiguration& c) {
  return Ref(c.Layout.*Member);
}

template <class Record>
sKey<Record> Key(const char* name, eValueKind kind, sFieldRef (*field)(Record&), const char* page) {
  sKey<Record> key{};
  key.Name = name;
  key.Kind = kind;
  key.Field = field;
  key.Page = page;
  return key;
}

template <class Record>
sKey<Record> Bounded(sKey<Record> key, int min, int max) {
  key.Min = min;
  key.Max = max;
  return key;
}

template <class Record>
sKey<Record> Words(sKey<Record> key, std::vector<const char*> words, int other) {
  key.Words = std::move(words);
  key.OtherWord = other;
  return key;
}

template <class Record>
sKey<Record> Alias(sKey<Record> key, const char* alias) {
  key.Alias = alias;
  return key;
}

sSettingKey Fixed(const char* name, std::string (*written)(const sConfiguration&)) {
  sSettingKey key{};
  key.Name = name;
  key.Kind = eValueKind::Fixed;
  key.Written = written;
  return key;
}

using C = sConfiguration;
using E = eValueKind;

bool NamesEqual(const char* name, const std::string& wanted) {
  return name != nullptr && EqualIgnoringCaseAscii(name, wanted);
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Joined(const std::vector<const char*>& words, const char* last) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? last : ", ";
    text += words[i];
  }
  return text;
}

// The names of a list's entries, for a message ("A4, LETTER").
template <class List>
std::string NamesOf(const List& list) {
  std::string names;
  for (const auto& entry : list) {
    if (!names.empty()) names += ", ";
    names += platform::Windows1252ToUtf8(entry.Name);
  }
  return names;
}

std::string RealText(double value) {
  char buffer[400];  // DBL_MAX has 309 integer digits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

}  // namespace

bool EqualIgnoringCaseAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

const std::vector<sSettingKey>& SettingKeys() {
  static const std::vector<sSettingKey> keys = {
      Key<C>("DeleteJobFile", E::Switch, Of<C, &C::DeleteJobFile>, kPrinterPage),
      Alias(Key<C>("SuppressPrinting", E::Switch, Of<C, &C::SuppressPrinting>, kPrinterPage), "SurpressPrinting"),
      Key<C>("Asynchronous", E::Switch, Of<C, &C::Asynchronous>, kPrinterPage),
      Fixed("Printer", [](const C& c) { return std::to_string(c.Printers.GetCount()); }),
      Key<C>("PrinterName", E::Text, Of<C, &C::PrinterName>, kDicomPage),
      Fixed("Manufacturer", [](const C&) { return std::string("Quorvane"); }),
      Key<C>("IncludeLabel", E::Switch, Of<C, &C::IncludeLabel>, kExtraPage),
      Key<C>("LabelSize", E::Integer, Of<C, &C::LabelSize>, kExtraPage),
      Key<C>("PositionX", E::Integer, Of<C, &C::PositionX>, kExtraPage),
      Key<C>("PositionY", E::Integer, Of<C, &C::PositionY>, kExtraPage),
      Key<C>("Text", E::Text, Of<C, &C::Text>, kExtraPage),
      Key<C>("SupportsColorImage", E::Switch, Of<C, &C::SupportsColorImage>, kDicomPage),
      Key<C>("UseCMYK", E::Switch, Of<C, &C::UseCMYK>, kDicomPage),
      Key<C>("BasicGrayscaleMetaSOPClass", E::Switch, Of<C, &C::BasicGrayscaleMetaSOPClass>, kDicomPage),
      Key<C>("BasicColorMetaSOPClass", E::Switch, Of<C, &C::BasicColorMetaSOPClass>, kDicomPage),
      Key<C>("Annotation", E::Switch, Of<C, &C::Annotation>, kDicomPage),
      Key<C>("PrintJob", E::Switch, Of<C, &C::PrintJob>, kDicomPage),
      Key<C>("LenientMode", E::Switch, Of<C, &C::LenientMode>, kDicomPage),
      Key<C>("IgnoreMagnificationType", E::Switch, Of<C, &C::IgnoreMagnificationType>, kDicomPage),
      Key<C>("IgnoreConfigurationInformation", E::Switch, Of<C, &C::IgnoreConfigurationInformation>, kDicomPage),
      Key<C>("IgnoreAnnotationFormat", E::Switch, Of<C, &C::IgnoreAnnotationFormat>, kDicomPage),
      Key<C>("SkipImagePixel", E::Switch, Of<C, &C::SkipImagePixel>, kDicomPage),
      Bounded(Key<C>("Copies", E::Integer, Of<C, &C::Copies>, kDicomPage), kCopiesMin, kCopiesMax),
      Words(Key<C>("Priority", E::Word, Of<C, &C::Priority>, kDicomPage), {"LOW", "MED", "HIGH"}, 1),
      Words(Key<C>("MediumType", E::Word, Of<C, &C::MediumType>, kDicomPage), {"PAPER", "FILM"}, 0),
      Words(Key<C>("Destination", E::Word, Of<C, &C::Destination>, kDicomPage), {"MAGAZINE", "PROCESSOR"}, 1),
      Key<C>("Label", E::Text, Of<C, &C::Label>, kDicomPage),
      Bounded(Key<C>("Port", E::Integer, Of<C, &C::Port>, kDicomPage), kPortMin, kPortMax),
      Key<C>("ServerAETitle", E::Text, Of<C, &C::ServerAETitle>, kDicomPage),
      Key<C>("CheckAETitles", E::Switch, Of<C, &C::CheckAETitles>, kDicomPage),
      Key<C>("Description", E::Text, OfLayout<&sLayout::Description>, kExtraPage),
      Key<C>("ImageDistance", E::Real, OfLayout<&sLayout::ImageDistance>, kExtraPage),
      Key<C>("TrimWidth", E::Real, OfLayout<&sLayout::TrimWidth>, kExtraPage),
      Words(Key<C>("Orientation", E::Word, OfLayout<&sLayout::Orientation>, kExtraPage), {"PORTRAIT", "LANDSCAPE"},
            0),
      Key<C>("Trim", E::Switch, OfLayout<&sLayout::Trim>, kExtraPage),
      Key<C>("BorderDensity", E::Density, OfLayout<&sLayout::BorderDensity>, kExtraPage),
      Key<C>("EmptyImageDensity", E::Density, OfLayout<&sLayout::EmptyImageDensity>, kExtraPage),
      Key<C>("PageSize", E::PageSize, OfLayout<&sLayout::PageSize>, kExtraPage),
  };
  return keys;
}

const std::vector<sPrinterKey>& PrinterKeys() {
  using P = sPrinter;
  constexpr const char* page = "Add/Edit Printer";
  static const std::vector<sPrinterKey> keys = {
      Key<P>("Description", E::Text, Of<P, &P::Description>, page),
      Key<P>("PrinterAETitle", E::Text, Of<P, &P::PrinterAETitle>, page),
      Key<P>("PrinterAddress", E::Text, Of<P, &P::PrinterAddress>, page),
      Key<P>("PrinterQueue", E::Text, Of<P, &P::PrinterQueue>, page),
      Key<P>("UseGrayGraduation", E::Switch, Of<P, &P::UseGrayGraduation>, page),
      Key<P>("GrayGraduationFile", E::Text, Of<P, &P::GrayGraduationFile>, page),
      Key<P>("UseColorGraduation", E::Switch, Of<P, &P::UseColorGraduation>, page),
      Key<P>("ColorGraduationFile", E::Text, Of<P, &P::ColorGraduationFile>, page),
      Key<P>("UseRedGraduation", E::Switch, Of<P, &P::UseRedGraduation>, page),
      Key<P>("RedGraduationFile", E::Text, Of<P, &P::RedGraduationFile>, page),
      Key<P>("UseGreenGraduation", E::Switch, Of<P, &P::UseGreenGraduation>, page),
      Key<P>("GreenGraduationFile", E::Text, Of<P, &P::GreenGraduationFile>, page),
      Key<P>("UseBlueGraduation", E::Switch, Of<P, &P::UseBlueGraduation>, page),
      Key<P>("BlueGraduationFile", E::Text, Of<P, &P::BlueGraduationFile>, page),
  };
  return keys;
}

const std::vector<sPaperKey>& PaperKeys() {
  using P = sPaper;
  constexpr const char* page = "Add/Edit Paper Size";
  static const std::vector<sPaperKey> keys = {
      Alias(Key<P>("Name", E::Text, Of<P, &P::Name>, page), "Title"),
      Key<P>("Description", E::Text, Of<P, &P::Description>, page),
      Key<P>("PaperLabel", E::Text, Of<P, &P::PaperLabel>, page),
      Key<P>("HeaderName", E::HeaderRef, Of<P, &P::HeaderName>, page),
      Key<P>("SizeX", E::Digits, Of<P, &P::SizeX>, page),
      Key<P>("SizeY", E::Digits, Of<P, &P::SizeY>, page),
      Key<P>("SkipX", E::Digits, Of<P, &P::SkipX>, page),
      Key<P>("SkipY", E::Digits, Of<P, &P::SkipY>, page),
      Key<P>("OffsetX", E::Digits, Of<P, &P::OffsetX>, page),
      Key<P>("OffsetY", E::Digits, Of<P, &P::OffsetY>, page),
  };
  return keys;
}

const std::vector<sHeaderKey>& HeaderKeys() {
  using H = sHeader;
  constexpr const char* page = "Add/Edit page header bitmap";
  static const std::vector<sHeaderKey> keys = {
      Key<H>("Name", E::UpperText, Of<H, &H::Name>, page),
      Alias(Key<H>("IncludeFile", E::Text, Of<H, &H::IncludeFile>, page), "FileName"),
  };
  return keys;
}

template <class Record>
const sKey<Record>* FindKey(const std::vector<sKey<Record>>& keys, const std::string& name) {
  for (const sKey<Record>& key : keys) {
    if (NamesEqual(key.Name, name) || NamesEqual(key.Alias, name)) return &key;
  }
  return nullptr;
}

template <class Record>
std::string WrittenValue(const sKey<Record>& key, const Record& record) {
  if (key.Kind == E::Fixed) return key.Written(record);
  const sFieldRef field = key.Field(const_cast<Record&>(record));
  switch (key.Kind) {
    case E::Switch:
      return *field.Switch ? "YES" : "NO";
    case E::Integer:
    case E::Digits:
      return std::to_string(*field.Number);
    case E::Real:
      return RealText(*field.Real);
    case E::Word: {
      const int value = *field.Number;
      const int index = value >= 0 && value < static_cast<int>(key.Words.size()) ? value : key.OtherWord;
      return key.Words[static_cast<std::size_t>(index)];
    }
    default:
      return *field.Text;
  }
}

template <class Record>
Json JsonValue(const sKey<Record>& key, const Record& record) {
  const std::string written = WrittenValue(key, record);
  int number = 0;
  switch (key.Kind) {
    case E::Switch:
      return written == "YES";
    case E::Integer:
    case E::Digits:
      return *key.Field(const_cast<Record&>(record)).Number;
    case E::Real: {
      // The number as the file holds it, with its two decimals.
      double real = 0.0;
      if (std::isfinite(*key.Field(const_cast<Record&>(record)).Real) && platform::ParseRealText(written, real)) {
        return real;
      }
      return written;
    }
    case E::Fixed:
      if (platform::ParseIntText(written, number)) return number;
      break;
    default:
      break;
  }
  return platform::Windows1252ToUtf8(written);
}

template <class Record>
std::string ValueDescription(const sKey<Record>& key) {
  switch (key.Kind) {
    case E::Text: return "text";
    case E::UpperText: return "text, stored in upper case";
    case E::Switch: return "YES or NO";
    case E::Integer:
      if (key.Min == INT_MIN && key.Max == INT_MAX) return "an integer";
      return "an integer from " + std::to_string(key.Min) + " to " + std::to_string(key.Max);
    case E::Digits: return "digits only (pt)";
    case E::Real: return "a number";
    case E::Word: return Joined(key.Words, " or ");
    case E::Density: return "BLACK, WHITE or an integer";
    case E::PageSize: return "the name of a paper size";
    case E::HeaderRef: return "the name of a header bitmap, or empty";
    case E::Fixed: return "written by Kelvaro itself, read only";
  }
  return std::string();
}

bool TextValue(const std::string& utf8, std::string& cp1252, std::string& why) {
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      why = "line breaks, tabs and other control characters cannot be part of a value (they would break the "
            "file's lines)";
      return false;
    }
  }
  std::string refused;
  if (!platform::Utf8ToWindows1252Checked(utf8, cp1252, refused)) {
    why = "the configuration file is Windows-1252, which cannot hold " + refused;
    return false;
  }
  // C1 control characters, which the file cannot hold either.
  for (const char ch : cp1252) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
      why = "line breaks, tabs and other control characters cannot be part of a value (they would break the "
            "file's lines)";
      return false;
    }
  }
  return true;
}

template <class Record>
bool StoreValue(const sKey<Record>& key, Record& record, const std::string& value, const sConfiguration& model,
                std::string& why) {
  if (key.Kind == E::Fixed) {
    why = std::string(key.Name) + " cannot be set: Kelvaro writes it itself ('" + key.Written(record) + "')";
    return false;
  }
  const sFieldRef field = key.Field(record);
  switch (key.Kind) {
    case E::Switch: {
      const std::string word = AsciiUpper(value);
      if (word == "YES" || word == "TRUE" || word == "1") {
        *field.Switch = true;
      } else if (word == "NO" || word == "FALSE" || word == "0") {
        *field.Switch = false;
      } else {
        why = "must be YES or NO";
        return false;
      }
      return true;
    }
    case E::Integer: {
      int number = 0;
      if (!platform::ParseIntText(value, number)) {
        why = "Please enter an integer.";
        return false;
      }
      if (number < key.Min || number > key.Max) {
        why = "Please enter an integer between " + std::to_string(key.Min) + " and " + std::to_string(key.Max) + ".";
        return false;
      }
      *field.Number = number;
      return true;
    }
    case E::Digits: {
      int number = 0;
      bool digits = !value.empty();
      for (const char c : value) digits = digits && c >= '0' && c <= '9';
      if (!digits) {
        why = "only the digits 0 to 9 are accepted here";
        return false;
      }
      if (!platform::ParseIntText(value, number)) {
        why = "Please enter an integer.";
        return false;
      }
      *field.Number = number;
      return true;
    }
    case E::Real: {
      double number = 0.0;
      if (!platform::ParseRealText(value, number)) {
        why = "Please enter a number.";
        return false;
      }
      *field.Real = number;
      return true;
    }
    case E::Word: {
      for (std::size_t i = 0; i < key.Words.size(); ++i) {
        if (EqualIgnoringCaseAscii(key.Words[i], value)) {
          *field.Number = static_cast<int>(i);
          return true;
        }
      }
      why = "must be " + Joined(key.Words, " or ");
      return false;
    }
    case E::Density: {
      int number = 0;
      if (EqualIgnoringCaseAscii(value, "BLACK") || EqualIgnoringCaseAscii(value, "WHITE")) {
        *field.Text = AsciiUpper(value);
      } else if (platform::ParseIntText(value, number)) {
        *field.Text = std::to_string(number);
      } else {
        why = "must be BLACK, WHITE or an integer";
        return false;
      }
      return true;
    }
    default:
      break;
  }

  // The text kinds.
  std::string text;
  if (!TextValue(value, text, why)) return false;
  switch (key.Kind) {
    case E::UpperText:
      *field.Text = platform::UpperCaseWindows1252(text);
      return true;
    case E::PageSize: {
      // As the default page size list selects it: letter case ignored, the last match.
      const sPaper* found = nullptr;
      for (const sPaper& paper : model.PaperSizes) {
        if (platform::EqualIgnoringCaseWindows1252(paper.Name, text)) found = &paper;
      }
      if (!found) {
        why = model.PaperSizes.IsEmpty() ? "there are no paper sizes to choose from"
                                         : "there is no paper size of that name (paper sizes: " +
                                               NamesOf(model.PaperSizes) + ")";
        return false;
      }
      *field.Text = found->Name;
      return true;
    }
    case E::HeaderRef: {
      if (text.empty()) {
        field.Text->clear();
        return true;
      }
      for (const sHeader& header : model.Headers) {
        if (platform::EqualIgnoringCaseWindows1252(header.Name, text)) {
          *field.Text = header.Name;
          return true;
        }
      }
      why = model.Headers.IsEmpty() ? "there are no header bitmaps to choose from"
                                    : "there is no header bitmap of that name (header bitmaps: " +
                                          NamesOf(model.Headers) + ")";
      return false;
    }
    default:
      *field.Text = text;
      return true;
  }
}

#define KV_KEY_FUNCTIONS(Record)                                                                              \
  template const sKey<Record>* FindKey(const std::vector<sKey<Record>>&, const std::string&);                 \
  template std::string WrittenValue(const sKey<Record>&, const Record&);                                       \
  template Json JsonValue(const sKey<Record>&, const Record&);                                                 \
  template std::string ValueDescription(const sKey<Record>&);                                                  \
  template bool StoreValue(const sKey<Record>&, Record&, const std::string&, const sConfiguration&, std::string&);
KV_KEY_FUNCTIONS(sConfiguration)
KV_KEY_FUNCTIONS(sPrinter)
KV_KEY_FUNCTIONS(sPaper)
KV_KEY_FUNCTIONS(sHeader)
#undef KV_KEY_FUNCTIONS

}  // namespace kelvaro::cli
