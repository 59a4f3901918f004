// Where a graduation file came from, in its comment lines.
#include "lumetra/calibration/calibration_record.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace lumetra {

namespace {

// Writes and reads the "# " comment lines that tell where a graduation file came from, and
// converts the times that go with them. ProvenanceLines sends every line it makes through Comment,
// and GraduationComments later takes such lines out of the file's text again. ParseTime turns
// typed text into the one UTC form that UtcSeconds accepts, and LocalTime goes through UtcSeconds
// to show it in local time.
std::string Minute(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &tm);
  return buffer;
}

// A control character, above all a line break, would end the comment early and leave the rest as a
// line of its own. The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would
// be negative, fall below 0x20 and be blanked.
void Comment(std::string& out, const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  out += "# " + line + "\r\n";
}

}  // namespace

std::string ProvenanceLines(const CalibrationResult& r, double illumination, double ambient,
                            const CalibrationProvenance& p) {
  std::string out;
  Comment(out, "calibrated " + p.calibratedAt + " from " + (p.measurements.empty() ? "measured densities" : p.measurements));
  if (!p.measuredAt.empty()) Comment(out, "measured " + p.measuredAt);
  char line[256];
  std::snprintf(line, sizeof line, "light box L0 %g cd/m2, ambient La %g cd/m2; density %.3f to %.3f", illumination,
                ambient, r.dmax, r.dmin);
  Comment(out, line);
  std::snprintf(line, sizeof line,
                "deviation from the grayscale standard: before max %.2f JND, after (predicted) max %.2f JND%s",
                r.maxBefore, r.maxAfter, r.smoothingOrder > 0 ? "; smoothed by a polynomial" : "");
  Comment(out, line);
  // Blank lines of the note are dropped and a CR before the LF is cut: "a\r\n\r\nb" gives "note:
  // a" and "note: b".
  size_t start = 0;
  while (start < p.note.size()) {
    size_t end = p.note.find('\n', start);
    if (end == std::string::npos) end = p.note.size();
    std::string part = p.note.substr(start, end - start);
    if (!part.empty() && part.back() == '\r') part.pop_back();
    if (!part.empty()) Comment(out, "note: " + part);
    start = end + 1;
  }
  return out;
}

std::vector<std::string> GraduationComments(std::string_view text) {
  std::vector<std::string> out;
  bool keyPoints = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Advances before the continue below, so that skipped lines cannot stall the loop.
    start = end + 1;
    if (line.empty() || line[0] != '#') continue;
    // The first "#" line is the marker; the later ones are comments.
    if (!keyPoints) {
      keyPoints = true;
      continue;
    }
    // Takes off one space at most: "#  x" keeps one leading space, and a bare "#" gives an empty
    // entry.
    line.remove_prefix(line.size() > 1 && line[1] == ' ' ? 2 : 1);
    out.emplace_back(line);
  }
  return out;
}

std::string LocalMinuteNow() { return Minute(std::time(nullptr)); }

std::string FileModifiedMinute(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::string();
  return Minute(st.st_mtime);
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

// Tries three patterns, from date only to date with minutes. utc is written only on success, so a
// refused text leaves the caller's value alone.
bool ParseTime(const std::string& text, std::string& utc) {
  std::string t = text;
  const bool inUtc = !t.empty() && t.back() == 'Z';
  if (inUtc) t.pop_back();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep = 0;
  int used = -1;
  const size_t n = t.size();
  // sscanf stores %n only when all before it matched, so this refuses trailing text. used goes
  // back to -1 before each new try, because an earlier pattern may have set it.
  auto whole = [&] { return used >= 0 && static_cast<size_t>(used) == n; };
  bool parsed = std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3 && whole();
  if (!parsed) {
    used = -1;
    parsed = std::sscanf(t.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used) == 7 &&
             whole();
  }
  if (!parsed) {
    used = -1;
    s = 0;
    parsed = std::sscanf(t.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &used) == 6 && whole();
  }
  if (!parsed || (sep != 0 && sep != 'T' && sep != ' ') || y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 ||
      d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    return false;
  }
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // Lets mktime find out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t when = inUtc ? timegm(&tm) : std::mktime(&tm);
  if (when == static_cast<std::time_t>(-1)) return false;
  // A date that does not exist (30 February) comes back as another day.
  std::tm check{};
  if (inUtc) {
    gmtime_r(&when, &check);
  } else {
    localtime_r(&when, &check);
  }
  // Compared in the zone the text was read in: 2023-02-30 comes back as 2 March, and 2 is not 30.
  if (check.tm_mday != d || check.tm_mon != mo - 1) return false;
  std::tm out{};
  gmtime_r(&when, &out);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &out);
  utc = buffer;
  return true;
}

// sscanf does not count the literal Z in its result, so a missing Z shows only in used staying -1.
// "1970-01-02T00:00:00Z" gives 86400.
bool UtcSeconds(const std::string& utc, std::time_t& seconds) {
  std::tm tm{};
  int used = -1;
  if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &used) != 6 ||
      used < 0 || static_cast<size_t>(used) != utc.size()) {
    return false;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  seconds = timegm(&tm);
  return true;
}

std::string LocalTime(const std::string& utc) {
  std::time_t when = 0;
  // A text that is no stored time is shown as it stands.
  if (!UtcSeconds(utc, when)) return utc;
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
  return buffer;
}

}  // namespace lumetra
