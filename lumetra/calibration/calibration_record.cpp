// Where a graduation file came from, in its comment lines.
#include "lumetra/calibration/calibration_record.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace lumetra {

namespace {

std::string Minute(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &tm);
  return buffer;
}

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
    start = end + 1;
    if (line.empty() || line[0] != '#') continue;
    // The first "#" line is the marker; the later ones are comments.
    if (!keyPoints) {
      keyPoints = true;
      continue;
    }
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

}  // namespace lumetra
