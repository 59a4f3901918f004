// A small writer of JSON text for kelvaroctl's --json output: one compact line per answer.
#pragma once

#include <string>

namespace kelvaro::cli {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& utf8);

// Builds one JSON value; commas and nesting are looked after. Keys and strings are UTF-8.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(const std::string& name);
  JsonWriter& String(const std::string& utf8);
  JsonWriter& Number(long long value);
  JsonWriter& Bool(bool value);
  // A value already in JSON form (a number's text, a literal).
  JsonWriter& Raw(const std::string& json);

  // The text so far, followed by a line feed.
  std::string Line() const { return text_ + "\n"; }

 private:
  void BeforeValue();
  std::string text_;
  bool needComma_ = false;
};

}  // namespace kelvaro::cli
