// Graduation file.
#include "lumetra/curve/graduation_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/replace_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kMaxGraduationFileBytes = size_t{64} << 20;

// The leading-integer rule: skip leading white space, take an optional sign, then the
// digits that follow; no digits gives 0. Values beyond the int64 range saturate (they are
// out of 0..255 either way).
int64_t LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                             text[i] == '\f' || text[i] == '\r')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Stopping below this limit keeps value * 10 + 9 inside int64. Further digits are consumed but
  // ignored, and the value kept is still far above 255, so IsLevel rejects it.
  constexpr int64_t kLimit = INT64_MAX / 10 - 10;
  int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < kLimit) {
      value = value * 10 + (text[i] - '0');
    }
    ++i;
  }
  return negative ? -value : value;
}

// Shared range check for table values, key point x and key point levels, all 0..255 inclusive.
bool IsLevel(int64_t v) { return v >= 0 && v <= 255; }

void AppendNumber(std::string& out, int64_t value) { out += std::to_string(value); }

// Writes the y of each entry flipped, as 255 - y, because curve y is 0 at the top while the file
// stores levels that grow with brightness. An entry with y = 55 becomes the line "200". The x is
// not written: the position of the line stands for it, so the order of Table matters.
std::string FormatTable(const CCurve& curve) {
  std::string out;
  // Three digits plus CR LF is the longest line for a level in 0..255.
  out.reserve(256 * 5);
  for (const CurvePoint& entry : curve.Table) {
    AppendNumber(out, 255 - static_cast<int64_t>(entry.y));
    out += kLineEnd;
  }
  return out;
}

// Key points need both coordinates, since they are not evenly spaced. Only y is flipped: the point
// (10, 55) becomes "10,200". The marker has to come first and start with '#', which is what
// switches ParseGraduationText from table to key points.
std::string FormatKeyPoints(const CCurve& curve) {
  std::string out = kGraduationMarker;
  out += kLineEnd;
  for (const CurvePoint& p : curve.KeyPoints) {
    AppendNumber(out, p.x);
    out += ',';
    AppendNumber(out, 255 - static_cast<int64_t>(p.y));
    out += kLineEnd;
  }
  return out;
}

// An embedded NUL would cut the path short in c_str() and open a different file than the one
// named.
bool ValidPath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

}  // namespace

std::string FormatGraduationText(const CCurve& curve) {
  std::string out;
  if (curve.Table.size() == static_cast<size_t>(kCurveTableSize)) {
    out = FormatTable(curve);
  }
  out += FormatKeyPoints(curve);
  return out;
}

bool SaveGraduationFile(const CCurve& curve, const std::string& path) {
  if (!ValidPath(path)) {
    return false;
  }
  // The table is what the server applies; the key points are what a later load rebuilds the curve
  // from. A file missing either is not a saved curve: the file is replaced only when all of it is
  // on disk, and a curve without its whole table is not a saved one.
  platform::sReplaceRequest request;
  request.Path = path;
  request.Bytes = FormatGraduationText(curve);
  return platform::ReplaceFile(request).Ok && curve.Table.size() == static_cast<size_t>(kCurveTableSize);
}

bool ParseGraduationText(CCurve& curve, std::string_view text) {
  std::vector<int32_t> values;
  values.reserve(kCurveTableSize);
  std::vector<CurvePoint> keyPoints;
  bool inKeyPoints = false;

  // A UTF-8 byte order mark (an editor's "UTF-8") is no part of the first line: before its first
  // value it would make that value 0.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    std::string_view line;
    if (lf == std::string_view::npos) {
      line = text.substr(pos);  // a last line without LF still counts
      pos = text.size();
    } else {
      line = text.substr(pos, lf - pos);
      pos = lf + 1;
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);  // the CR just before the LF
      }
    }
    if (line.empty()) {
      continue;
    }
    if (line.front() == '#') {
      inKeyPoints = true;
      continue;
    }
    if (!inKeyPoints) {
      const int64_t value = LeadingInteger(line);
      if (IsLevel(value) && values.size() < static_cast<size_t>(kCurveTableSize)) {
        values.push_back(static_cast<int32_t>(value));
      }
      continue;
    }
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) {
      continue;
    }
    const int64_t x = LeadingInteger(line.substr(0, comma));
    const int64_t level = LeadingInteger(line.substr(comma + 1));
    if (IsLevel(x) && IsLevel(level)) {
      keyPoints.push_back(CurvePoint{static_cast<int32_t>(x), static_cast<int32_t>(255 - level)});
    }
  }

  if (values.size() != static_cast<size_t>(kCurveTableSize)) {
    return false;
  }
  std::vector<CurvePoint> table(static_cast<size_t>(kCurveTableSize));
  for (int32_t i = 0; i < kCurveTableSize; ++i) {
    table[static_cast<size_t>(i)] = CurvePoint{i, 255 - values[static_cast<size_t>(i)]};
  }
  if (keyPoints.empty()) {
    keyPoints.push_back(CurvePoint{0, table.front().y});
    keyPoints.push_back(CurvePoint{255, table.back().y});
  }
  curve.Table = std::move(table);
  curve.KeyPoints = std::move(keyPoints);
  return true;
}

bool LoadGraduationFile(CCurve& curve, const std::string& path) {
  if (!ValidPath(path)) {
    return false;
  }
  // A folder, a pipe or a device is no graduation file (a pipe would be waited on, /dev/zero read
  // without end).
  int openError = 0;
  const int fd = platform::OpenRegularFileForReading(path, openError);
  if (fd < 0) {
    return false;
  }
  std::string text;
  char buffer[65536];
  bool readError = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      readError = true;
      break;
    }
    if (n == 0) {
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > kMaxGraduationFileBytes) {
      readError = true;  // no graduation file is this large (a whole one has about 2 KB)
      break;
    }
  }
  ::close(fd);
  if (readError) {
    return false;
  }
  return ParseGraduationText(curve, text);
}
