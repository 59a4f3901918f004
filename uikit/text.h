// Conversions between the models' Windows-1252 texts and Qt strings (through platform/encoding.h).
#pragma once

#include <QString>

#include <string>

namespace uikit {

QString FromCp1252(const std::string& text);   // every byte becomes its character
std::string ToCp1252(const QString& text);     // characters Windows-1252 cannot hold become '?'
// Every character as its Windows-1252 byte: true with cp1252 set, or false with cp1252 unchanged
// and refused naming the characters that do not fit ("'Ω' (U+03A9), ...").
bool ToCp1252Checked(const QString& text, std::string& cp1252, std::string& refused);
// The messages that refuse such a text where it is typed, and such a path where it is chosen
// (UTF-8; refused as ToCp1252Checked gives it).
std::string Cp1252RefusedText(const std::string& refused);
std::string Cp1252RefusedPath(const std::string& path, const std::string& refused);
// A path chosen in a file chooser (UTF-8) as Windows-1252: false, after the message with the
// exclamation icon, when Windows-1252 cannot hold it.
bool ChosenPathToCp1252(const std::string& path, std::string& cp1252);
QString FromUtf8(const std::string& text);
std::string ToUtf8(const QString& text);

// Reals as the data exchange shows them: up to 15 significant digits in the shortest form
// (printf "%.15g"), independent of the locale: 14.17 -> "14.17", 5.0 -> "5", 1e-20 -> "1e-20".
QString FormatReal(double value);
// The data exchange's readers: leading and trailing blanks/tabs allowed, a sign allowed, nothing
// else after the number. Integers must fit into int. Return false when the text is not one.
bool ParseInt(const QString& text, int& value);
bool ParseReal(const QString& text, double& value);

}  // namespace uikit
