/*
 * Converts texts between Windows-1252, UTF-8 and Qt strings, and numbers to and from text. The
 * number functions use charconv, so the user's locale has no effect on them. Both readers trim,
 * take the sign themselves, require the number to reach the end of the text, and write the result
 * only on success.
 */
#include "uikit/text.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/encoding.h"

namespace uikit {

QString FromCp1252(const std::string& text) {
  return QString::fromStdString(platform::Windows1252ToUtf8(text));
}
std::string ToCp1252(const QString& text) {
  return platform::Utf8ToWindows1252(text.toStdString());
}
QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string ToUtf8(const QString& text) { return text.toStdString(); }

QString FormatReal(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  // to_chars writes no terminating zero, so the length comes from the returned pointer.
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

namespace {
// Trims blanks and tabs on both sides (the number readers skip them).
std::string Trimmed(const QString& text) {
  // Cutting the UTF-8 bytes at blanks and tabs cannot split a character, since bytes of multi-byte
  // characters are never ASCII.
  std::string s = text.toStdString();
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}
}  // namespace

bool ParseInt(const QString& text, int& value) {
  std::string s = Trimmed(text);
  if (s.empty()) return false;
  const char* p = s.data();
  const char* end = p + s.size();
  bool negative = false;
  // from_chars refuses a plus sign, so the sign is read here. The digit check below then rejects a
  // second one, as in "+-5".
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (p == end || *p < '0' || *p > '9') return false;
  long long v = 0;
  auto r = std::from_chars(p, end, v, 10);
  if (r.ec != std::errc() || r.ptr != end) return false;
  if (negative) v = -v;
  // The range is checked after negating in the wider type, so "-2147483648" is accepted and
  // "2147483648" is not.
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseReal(const QString& text, double& value) {
  std::string s = Trimmed(text);
  if (s.empty()) return false;
  const char* p = s.data();
  const char* end = p + s.size();
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // from_chars would also accept "inf" and "nan"; requiring a digit or a point keeps them out. A
  // lone "." passes here but fails in from_chars.
  if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace uikit
