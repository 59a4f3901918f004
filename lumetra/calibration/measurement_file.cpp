// Printer measurement file reader and writer.
#include "lumetra/calibration/measurement_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "lumetra/calibration/replace_file.h"

namespace lumetra {

namespace {

// A word of the file as a message shows it: in quotes, control bytes (a NUL, a stray CR) as \xNN so
// that they are seen, and a word longer than 40 bytes cut with "...".
std::string Quoted(std::string_view s) {
  constexpr size_t kShown = 40;
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < kShown; ++i) {
    // Where char is signed, a byte above 0x7F would be negative and count as a control byte; as
    // unsigned it is copied as it stands.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > kShown) out += "...";
  return out + "\"";
}

// A whole decimal number (optional sign, digits only) that fits an int.
bool ParseWhole(std::string_view token, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  // An empty token or a sign alone has no digit and is refused; leading zeros are accepted, so
  // "007" gives 7.
  if (i == token.size()) return false;
  long long v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    v = v * 10 + (token[i] - '0');
    // Tested after each digit, so v stays far inside the range of long long however long the token
    // is: 1000000000 passes, 1000000001 does not.
    if (v > 1000000000LL) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// A finite decimal number, the whole token (no "nan", "inf" or hexadecimal forms), with a
// point whatever the locale (Qt sets LC_NUMERIC from the environment).
bool ParseReal(std::string_view token, double& value) {
  if (token.empty()) return false;
  // from_chars itself would read "nan" and "inf", so only the characters of a decimal number are
  // let through; whether they stand in a valid order is left to from_chars.
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return false;
  }
  // from_chars takes no leading plus, so it is dropped here: "+2.5" reads as 2.5. The plus of
  // "+-2.5" stays and makes the parse fail; without it the token would pass as -2.5.
  if (token.size() > 1 && token[0] == '+' && token[1] != '-') token.remove_prefix(1);
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(token.data(), token.data() + token.size(), v);
  // An overflow such as 1e999 comes back as an error code, and a pointer short of the end means
  // leftover characters: "1.2.3" stops after 1.2.
  if (r.ec != std::errc() || r.ptr != token.data() + token.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The returned views point into the text behind line and hold only as long as it does. A CR is no
// separator, so a stray one inside a line stays in its word and shows up in the message about it.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f')) ++i;
    const size_t start = i;
    while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f')) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Only A to Z are changed, by hand, so the result does not depend on the locale and bytes above
// 0x7F stay as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string LineError(int line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

// The fewest digits in plain decimals ("2000", "0.0001", never "2e+03") that read back to the
// same value, with a point whatever the locale.
std::string ShortestReal(double value) {
  char buffer[400];  // DBL_MAX has 309 digits before the point, the smallest double 324 after
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

}  // namespace

// Works line by line into parsed and stops at the first error. A line is cut at its comment, split
// into words and taken as a keyword with one value or as a pair; the checks that need the whole
// text follow the loop.
bool ParseMeasurementText(std::string_view text, MeasurementFile& file, std::string& error) {
  MeasurementFile parsed;
  bool haveMax = false;
  std::set<std::string> seen;
  std::set<int> levels;
  int lineNumber = 0;
  int lastPairLine = 0;
  // Lines end with LF (a CR before it dropped); a text without a single LF but with CRs has the
  // old CR-only line ends.
  const char lineEnd = text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos ? '\r' : '\n';
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(lineEnd, pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For a last line without a line end this passes the end of the text and stops the loop; a
    // line end at the very end adds no empty line to the count.
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The comment goes before the split, so "13 2.87 # dark" has two words. Blank and comment
    // lines are already counted here, which keeps the line numbers in messages right.
    const size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty()) continue;

    const std::string word = Lower(tokens[0]);
    if (word == "max" || word == "lum" || word == "amb" || word == "ord") {
      if (tokens.size() != 2) {
        error = LineError(lineNumber, Quoted(word) + " takes one value");
        return false;
      }
      if (!seen.insert(word).second) {
        error = LineError(lineNumber, Quoted(word) + " appears a second time");
        return false;
      }
      if (word == "max") {
        int v = 0;
        if (!ParseWhole(tokens[1], v) || v != kMeasurementMaxLevel) {
          error = LineError(lineNumber, "\"max\" must be 255, not " + Quoted(tokens[1]));
          return false;
        }
        if (lastPairLine != 0) {
          error = LineError(lineNumber, "\"max\" must come before the first pair of level and density");
          return false;
        }
        haveMax = true;
        parsed.maxLevel = v;
      } else if (word == "lum") {
        double v = 0.0;
        if (!ParseReal(tokens[1], v) || !(v > 0.0)) {
          error = LineError(lineNumber, "the illumination \"lum\" must be a positive number, not " + Quoted(tokens[1]));
          return false;
        }
        parsed.illumination = v;
      } else if (word == "amb") {
        double v = 0.0;
        if (!ParseReal(tokens[1], v) || v < 0.0) {
          error = LineError(lineNumber, "the ambient light \"amb\" must be a number, 0 or more, not " + Quoted(tokens[1]));
          return false;
        }
        parsed.ambient = v;
      } else {
        int v = 0;
        if (!ParseWhole(tokens[1], v) || v < 0) {
          error = LineError(lineNumber, "the order \"ord\" must be a whole number, 0 or more, not " + Quoted(tokens[1]));
          return false;
        }
        parsed.order = v;
      }
      continue;
    }

    // A pair of level and density.
    int level = 0;
    if (!ParseWhole(tokens[0], level)) {
      // This only picks the message: "12.5" is a number but no level, while "foo" is neither.
      double ignored = 0.0;
      if (ParseReal(tokens[0], ignored)) {
        error = LineError(lineNumber, "the level " + Quoted(tokens[0]) + " is not a whole number");
      } else {
        error = LineError(lineNumber, "unknown entry " + Quoted(tokens[0]));
      }
      return false;
    }
    if (tokens.size() != 2) {
      error = LineError(lineNumber, tokens.size() < 2 ? "the level " + Quoted(tokens[0]) + " has no density"
                                                       : "a pair holds a level and a density, nothing more");
      return false;
    }
    if (!haveMax) {
      error = LineError(lineNumber, "a pair of level and density before the \"max 255\" line");
      return false;
    }
    if (level < 0 || level > parsed.maxLevel) {
      error = LineError(lineNumber, "the level " + Quoted(tokens[0]) + " lies outside 0.." +
                                        std::to_string(parsed.maxLevel));
      return false;
    }
    double density = 0.0;
    if (!ParseReal(tokens[1], density)) {
      error = LineError(lineNumber, "the density " + Quoted(tokens[1]) + " is no number");
      return false;
    }
    if (density < 0.0) {
      error = LineError(lineNumber, "the density " + Quoted(tokens[1]) + " is negative");
      return false;
    }
    if (density > kMaxDensity) {
      error = LineError(lineNumber, "the density " + Quoted(tokens[1]) + " is more than film or paper reaches (at most " +
                                        ShortestReal(kMaxDensity) + ")");
      return false;
    }
    // Repeated levels are all kept as steps, while the set holds each level once: "13 2.87" and
    // "13 2.85" alone give two steps but one level, which fails the check after the loop.
    parsed.steps.push_back(MeasuredStep{level, density});
    levels.insert(level);
    lastPairLine = lineNumber;
  }
  if (parsed.steps.empty()) {
    // An empty text never enters the loop and leaves lineNumber at 0, hence the lower bound of 1.
    error = LineError(std::max(lineNumber, 1), "the file ends without a pair of level and density");
    return false;
  }
  if (levels.size() < 2) {
    error = LineError(lastPairLine, "only level " + std::to_string(*levels.begin()) +
                                        " is measured; at least two different levels are needed");
    return false;
  }
  // The caller's file is touched only here, after the last check, which is why a failed parse
  // cannot leave it half filled.
  file = std::move(parsed);
  return true;
}

bool LoadMeasurementFile(const std::string& path, MeasurementFile& file, std::string& error) {
  return LoadTextFile(path, error,
                      [&](const std::string& text, std::string& message) { return ParseMeasurementText(text, file, message); });
}

// Checks nothing itself; SaveMeasurementFile does that. The max line comes before the pairs
// because ParseMeasurementText refuses a pair without it, and the two headings start with '#' so
// that it skips them.
std::string FormatMeasurementText(const MeasurementFile& file) {
  std::string out = "# Printer measurements: optical density per printed level\n";
  out += "max " + std::to_string(file.maxLevel) + "\n";
  if (file.illumination) out += "lum " + ShortestReal(*file.illumination) + "\n";
  if (file.ambient) out += "amb " + ShortestReal(*file.ambient) + "\n";
  if (file.order) out += "ord " + std::to_string(*file.order) + "\n";
  out += "# level density\n";
  for (const MeasuredStep& s : file.steps) out += std::to_string(s.level) + " " + ShortestReal(s.density) + "\n";
  return out;
}

// Checks the fields, formats them, parses the text again and only then calls ReplaceFileContent.
// The field checks come first because they can name the pair at fault, counted from 1, where the
// parser knows only lines.
bool SaveMeasurementFile(const std::string& path, const MeasurementFile& file, std::string& error) {
  auto fail = [&](const std::string& message) {
    error = path + ": " + message;
    return false;
  };
  if (file.maxLevel != kMeasurementMaxLevel) return fail("\"max\" must be 255");
  if (file.illumination && !(std::isfinite(*file.illumination) && *file.illumination > 0.0)) {
    return fail("the illumination \"lum\" must be a positive number");
  }
  if (file.ambient && !(std::isfinite(*file.ambient) && *file.ambient >= 0.0)) {
    return fail("the ambient light \"amb\" must be a number, 0 or more");
  }
  if (file.order && *file.order < 0) return fail("the order \"ord\" must be 0 or more");
  if (file.steps.empty()) return fail("there is no pair of level and density to write");
  std::set<int> levels;
  for (size_t i = 0; i < file.steps.size(); ++i) {
    const MeasuredStep& s = file.steps[i];
    const std::string which = "pair " + std::to_string(i + 1) + ": ";
    if (s.level < 0 || s.level > file.maxLevel) {
      return fail(which + "the level " + std::to_string(s.level) + " lies outside 0.." + std::to_string(file.maxLevel));
    }
    // This comes before the two comparisons because a NaN is neither below 0 nor above kMaxDensity
    // and would pass both.
    if (!std::isfinite(s.density)) return fail(which + "the density of level " + std::to_string(s.level) + " is no number");
    if (s.density < 0.0) return fail(which + "the density of level " + std::to_string(s.level) + " is negative");
    if (s.density > kMaxDensity) {
      return fail(which + "the density of level " + std::to_string(s.level) + " is more than film or paper reaches");
    }
    levels.insert(s.level);
  }
  if (levels.size() < 2) return fail("at least two different levels are needed");
  const std::string text = FormatMeasurementText(file);
  MeasurementFile check;
  std::string message;
  // Catches what the field checks let through: an order of 2000000000 is not negative, but
  // ParseWhole refuses anything above 1000000000. The same string is written afterwards, so the
  // text that was checked is the text that is saved.
  if (!ParseMeasurementText(text, check, message)) return fail(message);
  return ReplaceFileContent(path, text, error);
}

// The tests ask whether a value is present, not whether it is zero: "amb 0" replaces the default
// ambient light, a missing amb line keeps it.
CalibrationInput MeasurementInput(const MeasurementFile& file) {
  CalibrationInput input;
  input.steps = file.steps;
  if (file.illumination) input.illumination = *file.illumination;
  if (file.ambient) input.ambient = *file.ambient;
  if (file.order) input.order = *file.order;
  return input;
}

MeasurementFile MeasurementFromInput(const CalibrationInput& input) {
  MeasurementFile file;
  file.illumination = input.illumination;
  file.ambient = input.ambient;
  file.steps = input.steps;
  if (input.order > 0) file.order = input.order;
  return file;
}

}  // namespace lumetra
