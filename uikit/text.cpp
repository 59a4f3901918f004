#include "uikit/text.h"

#include <charconv>

#include "platform/encoding.h"
#include "platform/number_text.h"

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
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

bool ParseInt(const QString& text, int& value) { return platform::ParseIntText(text.toStdString(), value); }

bool ParseReal(const QString& text, double& value) { return platform::ParseRealText(text.toStdString(), value); }

}  // namespace uikit
