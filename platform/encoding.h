// Windows-1252 <-> UTF-8. Texts in the configuration model and file are Windows-1252 bytes; the
// user interface works in Unicode and converts at its edge with these functions.
#pragma once

#include <string>

namespace platform {

// The Unicode code point of one Windows-1252 byte. 0x80-0x9F give their Windows-1252 characters
// (0x80 the euro sign, ...); the five bytes Windows-1252 leaves unassigned there (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) give the C1 control of the same value, so every byte survives a round trip.
char32_t Windows1252ToCodePoint(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when Windows-1252 cannot hold it.
int CodePointToWindows1252(char32_t codePoint);

// Every byte becomes its character, UTF-8 encoded.
std::string Windows1252ToUtf8(const std::string& text);

// Every character becomes its Windows-1252 byte; a character Windows-1252 cannot hold, and every
// byte of an invalid UTF-8 sequence, becomes '?'.
std::string Utf8ToWindows1252(const std::string& text);

}  // namespace platform
