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

// Converts UTF-8 text to Windows-1252 only when every character fits: true with cp1252 set, or
// false with cp1252 unchanged and refused naming what does not fit, each once in order of
// appearance: "'Ω' (U+03A9), '€'..." for characters, "the byte 0xFF (not UTF-8)" for bytes that
// are no valid UTF-8.
bool Utf8ToWindows1252Checked(const std::string& utf8, std::string& cp1252, std::string& refused);

// Upper case of a Windows-1252 text: every letter that has a capital in Windows-1252 becomes it
// (a-z, the accented letters, š, œ, ž, ÿ); ß, µ and every other byte stay.
std::string UpperCaseWindows1252(std::string text);

// True when the two Windows-1252 texts are equal but for the letter case of UpperCaseWindows1252.
bool EqualIgnoringCaseWindows1252(const std::string& a, const std::string& b);

}  // namespace platform
