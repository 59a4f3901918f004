/*
 * Reads a whole text as one number, or refuses it and leaves the caller's value alone. Both
 * parsers trim the text, take the sign off themselves, let std::from_chars read the magnitude, and
 * store the result only after the last check.
 */
#include "platform/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace platform {

namespace {

// The text without blanks and tabs on either side.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Skips an optional sign at p; true when it was a minus.
bool TakeSign(const char*& p) {
  if (*p != '+' && *p != '-') return false;
  return *p++ == '-';
}

}  // namespace

bool ParseIntText(const std::string& text, int& value) {
  const std::string s = Trimmed(text);
  if (s.empty()) return false;
  const char* p = s.data();
  const char* end = p + s.size();
  const bool negative = TakeSign(p);
  // from_chars accepts a minus of its own, so without this test "+-5" would pass as -5.
  if (p == end || *p < '0' || *p > '9') return false;
  long long v = 0;
  auto r = std::from_chars(p, end, v, 10);
  if (r.ec != std::errc() || r.ptr != end) return false;
  if (negative) v = -v;
  // The long long holds the magnitude of INT_MIN, 2147483648, which an int could not before
  // negation.
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseRealText(const std::string& text, double& value) {
  const std::string s = Trimmed(text);
  if (s.empty()) return false;
  const char* p = s.data();
  const char* end = p + s.size();
  const bool negative = TakeSign(p);
  // Also keeps out "inf" and "nan", which from_chars would read.
  if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace platform
