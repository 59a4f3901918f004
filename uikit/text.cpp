/*
 * Converts interface text between Qt strings, UTF-8 and Windows-1252, and numbers to and from
 * text. UTF-8 in a std::string is the middle step, since the platform encoding calls work on it.
 * The checked conversion reports the characters that do not fit, and the refusal messages are
 * built from that report.
 */
#include "uikit/text.h"

#include <charconv>

#include "platform/encoding.h"
#include "platform/number_text.h"
#include "uikit/prompts.h"

namespace uikit {

QString FromCp1252(const std::string& text) {
  return QString::fromStdString(platform::Windows1252ToUtf8(text));
}
std::string ToCp1252(const QString& text) {
  return platform::Utf8ToWindows1252(text.toStdString());
}
bool ToCp1252Checked(const QString& text, std::string& cp1252, std::string& refused) {
  return platform::Utf8ToWindows1252Checked(text.toStdString(), cp1252, refused);
}

std::string Cp1252RefusedText(const std::string& refused) {
  return "This text cannot be stored: the configuration file is written in Windows-1252, which cannot hold " +
         refused + ".\n\nPlease enter the text without these characters.";
}

std::string Cp1252RefusedPath(const std::string& path, const std::string& refused) {
  return "The path '" + path +
         "' cannot be stored: the configuration file is written in Windows-1252, which cannot hold " + refused +
         ".\n\nPlease choose a file whose path has none of these characters.";
}

bool ChosenPathToCp1252(const std::string& path, std::string& cp1252) {
  std::string refused;
  // The path is already UTF-8, so it needs no QString step; the message appears only on refusal.
  if (platform::Utf8ToWindows1252Checked(path, cp1252, refused)) return true;
  MessageBox(Cp1252RefusedPath(path, refused), Icon::Exclamation, Buttons::Ok);
  return false;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string ToUtf8(const QString& text) { return text.toStdString(); }

QString FormatReal(double value) {
  char buf[64];
  // Fifteen digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". The longest result, such as
  // -1.23456789012345e-300, has 22 characters, so buf is ample.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  // to_chars writes no terminating null, so the length must come from r.ptr.
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

bool ParseInt(const QString& text, int& value) { return platform::ParseIntText(text.toStdString(), value); }

bool ParseReal(const QString& text, double& value) { return platform::ParseRealText(text.toStdString(), value); }

}  // namespace uikit
