/*
 * Converts between Windows-1252 bytes and UTF-8 by way of Unicode code points, and folds letter
 * case on the single bytes. One table serves both directions for the bytes 0x80 to 0x9F; outside
 * that range byte and code point are the same number. Decoding UTF-8 is strict, and its callers
 * differ in how they treat what does not fit: one puts '?' in its place, the other refuses the
 * whole text and names the culprits.
 */
#include "platform/encoding.h"

#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Characters of the bytes 0x80 to 0x9F.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The lead byte carries the top bits and the sequence length, each further byte 6 bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is invalid
// (truncated, overlong, a surrogate, beyond U+10FFFF or a stray continuation byte).
std::size_t DecodeUtf8(const std::string& text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    minimum = 0x80;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    minimum = 0x800;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    minimum = 0x10000;
    c = lead & 0x07;
  } else {
    return 0;
  }
  // i must lie within the text, as the lead byte is read before this check; the subtraction then
  // cannot wrap.
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // minimum catches overlong forms: C0 80 decodes to 0, which is below 0x80 and should have taken
  // one byte.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

char32_t Windows1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

int CodePointToWindows1252(char32_t codePoint) {
  // U+0080 to U+009F are left to the table, since most of those bytes mean other characters:
  // U+0081 is found there and gives 0x81, but U+0080 gives -1 because byte 0x80 is the euro sign.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (int k = 0; k < 32; ++k) {
    if (kHighControls[k] == codePoint) return 0x80 + k;
  }
  return -1;
}

std::string Windows1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char ch : text) AppendUtf8(out, Windows1252ToCodePoint(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8ToWindows1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text, i, c);
    if (length == 0) {
      out += '?';
      // Only one byte is skipped, so decoding picks up again at the next valid character; a
      // truncated E2 82 yields two '?'.
      ++i;
      continue;
    }
    const int byte = CodePointToWindows1252(c);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += length;
  }
  return out;
}

bool Utf8ToWindows1252Checked(const std::string& utf8, std::string& cp1252, std::string& refused) {
  std::string out;
  out.reserve(utf8.size());
  std::string named;
  std::vector<std::string> seen;
  // Adds a culprit to the list unless it is already there. The seen entries are compared whole, as
  // searching named for a substring could match part of another entry.
  auto refuse = [&](const std::string& what) {
    for (const std::string& s : seen) {
      if (s == what) return;
    }
    seen.push_back(what);
    if (!named.empty()) named += ", ";
    named += what;
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(utf8, i, c);
    if (length == 0) {
      char text[40];
      std::snprintf(text, sizeof text, "the byte 0x%02X (not UTF-8)", static_cast<unsigned char>(utf8[i]));
      refuse(text);
      ++i;
      continue;
    }
    const int byte = CodePointToWindows1252(c);
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      refuse("'" + utf8.substr(i, length) + "' (" + code + ")");
    } else {
      out += static_cast<char>(byte);
    }
    i += length;
  }
  // out may lack characters by now, so it is handed over only when nothing was refused; on success
  // refused is left as it was.
  if (!named.empty()) {
    refused = named;
    return false;
  }
  cp1252 = std::move(out);
  return true;
}

std::string UpperCaseWindows1252(std::string text) {
  for (char& ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    unsigned char upper = c;
    // Accented capitals lie 0x20 below their small letters. 0xF7 is the division sign and must
    // stay, or it would turn into the multiplication sign 0xD7.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
      upper = static_cast<unsigned char>(c - 0x20);
    } else if (c == 0x9A || c == 0x9C || c == 0x9E) {  // š œ ž
      upper = static_cast<unsigned char>(c - 0x10);
    } else if (c == 0xFF) {  // ÿ
      // ÿ needs its own case: 0xFF - 0x20 would be 0xDF, which is ß, while its capital sits at
      // 0x9F.
      upper = 0x9F;
    }
    ch = static_cast<char>(upper);
  }
  return text;
}

bool EqualIgnoringCaseWindows1252(const std::string& a, const std::string& b) {
  // Upper-casing maps byte to byte and keeps the length, so texts of different sizes can be told
  // apart without converting them.
  return a.size() == b.size() && UpperCaseWindows1252(a) == UpperCaseWindows1252(b);
}

}  // namespace platform
