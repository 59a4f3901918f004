/*
 * Carries setting values between the text a user types, the typed fields of a configuration record
 * and JSON, with the key's Kind choosing the conversion. StoreValue parses and checks UTF-8 text
 * and writes it through the key's field reference; JsonValue goes the other way, starting from the
 * text WrittenValue gives. Text is held in the record as Windows-1252, while messages and JSON are
 * UTF-8. When StoreValue returns false, why holds the reason and the field is unchanged.
 */
#include "kelvaro/cli/setting_keys.h"

#include <cmath>

#include "kelvaro/cli/json.h"
#include "platform/encoding.h"
#include "platform/number_text.h"

namespace kelvaro::cli {

namespace {

using E = eValueKind;

// Changes a to z only, whatever the locale; other bytes stay as they are.
std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The separator last stands before the final word in place of the comma: A, B, C with " or " gives
// "A, B or C", and a single word stands alone.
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

}  // namespace

template <class Record>
Json JsonValue(const sKey<Record>& key, const Record& record) {
  const std::string written = WrittenValue(key, record);
  int number = 0;
  switch (key.Kind) {
    case E::Switch:
      return written == "YES";
    case E::Integer:
    case E::Digits:
      // key.Field takes a record it may change, hence the const_cast; the field is only read here.
      return *key.Field(const_cast<Record&>(record)).Number;
    case E::Real: {
      // The number as the file holds it, with its two decimals.
      double real = 0.0;
      // Infinity and NaN have no JSON number, so such a value is given as its written text
      // instead.
      if (std::isfinite(*key.Field(const_cast<Record&>(record)).Real) && platform::ParseRealText(written, real)) {
        return real;
      }
      return written;
    }
    case E::Fixed:
      // A value Kelvaro writes itself may be a number or a text: what parses as an integer becomes
      // a JSON number, the rest leaves the switch and is returned as a string.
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
      // Bounds at both ends of int mean that the key sets no limit of its own, so no range is
      // shown.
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

// cp1252 is a usable result only when this returns true: the last check runs after it has been
// filled.
bool TextValue(const std::string& utf8, std::string& cp1252, std::string& why) {
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Testing single bytes is enough, since all bytes of a multi-byte UTF-8 character are 0x80 or
    // higher and cannot be mistaken for these.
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
    // The five byte values to which Windows-1252 assigns no character; its neighbour 0x80 is the
    // euro sign and stays allowed. U+0081 arrives as the bytes C2 81, which the first loop lets
    // pass.
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
      why = "line breaks, tabs and other control characters cannot be part of a value (they would break the "
            "file's lines)";
      return false;
    }
  }
  return true;
}

// Works in two stages: the first switch finishes the kinds that need no conversion to
// Windows-1252, and the remaining ones fall through its default to TextValue and the second
// switch.
template <class Record>
bool StoreValue(const sKey<Record>& key, Record& record, const std::string& value, const sConfiguration& model,
                std::string& why) {
  // Answered before the field is looked up, so a read-only key never reaches the code that writes.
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
      // Both bounds are themselves allowed.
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
      // Stricter than the integer parser alone: a sign, a space or an empty value is refused.
      for (const char c : value) digits = digits && c >= '0' && c <= '9';
      if (!digits) {
        why = "only the digits 0 to 9 are accepted here";
        return false;
      }
      // Digits alone can still form a number too large for an int, so the result of the parse is
      // checked too.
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
      // The position in key.Words is what gets stored: the second word is kept as 1. Reordering
      // the words would change the meaning of numbers already held in records.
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
      // The field is text in either case, but in one form: "black" is stored as BLACK, and an
      // integer is written anew from its parsed value.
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
  // The names in the model are Windows-1252, so the value has to be converted before it is
  // compared with them.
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
      // The spelling stored is that of the list entry, not the one typed: with a paper size "A4",
      // the value "a4" is kept as "A4".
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
      // Empty means no header bitmap and is accepted even when the list has no entries.
      if (text.empty()) {
        field.Text->clear();
        return true;
      }
      // The first match wins here, unlike the paper sizes above; it matters only when names differ
      // in letter case alone or are repeated.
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

// The template bodies are in this source file, so other sources can link only to the
// instantiations made here. A new record type needs its own line below.
#define KV_KEY_FUNCTIONS(Record)                                                                              \
  template Json JsonValue(const sKey<Record>&, const Record&);                                                 \
  template std::string ValueDescription(const sKey<Record>&);                                                  \
  template bool StoreValue(const sKey<Record>&, Record&, const std::string&, const sConfiguration&, std::string&);
KV_KEY_FUNCTIONS(sConfiguration)
KV_KEY_FUNCTIONS(sPrinter)
KV_KEY_FUNCTIONS(sPaper)
KV_KEY_FUNCTIONS(sHeader)
#undef KV_KEY_FUNCTIONS

}  // namespace kelvaro::cli
