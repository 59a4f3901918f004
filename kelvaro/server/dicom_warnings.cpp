/*
 * Checks paper names against DICOM's film sizes and two densities against what film can show, and
 * words each mismatch as a warning. FilmSizeWarning and DensityWarning return a bare lower-case
 * text or "", so a field can show it as it is. AddDicomWarnings puts the subject before that text
 * and a full stop after it, then places it by page in the caller's list.
 */
#include "kelvaro/server/dicom_warnings.h"

#include <algorithm>
#include <cstdio>

#include "kelvaro/config/paper_sizes.h"
#include "platform/encoding.h"

namespace {

std::string Quoted(const std::string& cp1252) { return "'" + platform::Windows1252ToUtf8(cp1252) + "'"; }

std::string FilmSizeList() {
  std::string list;
  for (const sStandardPaperSize& size : DicomFilmSizes) list += (list.empty() ? "" : ", ") + std::string(size.Name);
  return list;
}

constexpr const char* kHundredths = "DICOM's numeric density is whole hundredths of an optical density (150 = 1.50)";

}  // namespace

std::string FilmSizeWarning(const std::string& name, int width, int height) {
  if (FindDicomFilmSize(name)) return std::string();
  std::string text = "the name " + Quoted(name) +
                     " is no DICOM Film Size ID: modalities can only ask for DICOM's film sizes (" + FilmSizeList() + ")";
  // Both sides must be above 0, because a sheet with an unknown side cannot be compared by size.
  if (width > 0 && height > 0) text += "; the nearest by size is " + std::string(NearestDicomFilmSize(width, height).Name);
  return text;
}

// Reads the digits by hand after an optional sign; a lone sign or any other character ends the
// check without a warning. A plus sign is reported even for a value in range: "+150" warns, while
// "-0" passes as 0.
std::string DensityWarning(const std::string& density) {
  if (density.empty()) return std::string();
  const bool sign = density[0] == '+' || density[0] == '-';
  if (sign && density.size() == 1) return std::string();
  long long value = 0;
  for (std::size_t i = sign ? 1 : 0; i < density.size(); ++i) {
    if (density[i] < '0' || density[i] > '9') return std::string();  // BLACK, WHITE or no number
    // The cap keeps a very long row of digits from overflowing; a capped value is still far above
    // kFilmDensityMax, so it warns all the same.
    value = std::min<long long>(value * 10 + (density[i] - '0'), 1LL << 40);
  }
  if (density[0] == '-' && value > 0) return "the density " + Quoted(density) + " is negative: " + kHundredths + ", from 0";
  if (density[0] == '+') return "the density " + Quoted(density) + " has a sign, which DICOM does not write: " + kHundredths;
  if (value <= kFilmDensityMax) return std::string();
  char od[32];
  // Two digits after the point keep the hundredths readable: 405 becomes "4.05", not "4.5".
  std::snprintf(od, sizeof od, "%lld.%02lld", value / 100, value % 100);
  return "the density " + Quoted(density) + " is " + od + " optical density, more than film reaches (about " +
         std::to_string(kFilmDensityMax / 100) + ".00): " + kHundredths;
}

void AddDicomWarnings(const sConfiguration& c, std::vector<sConfigWarning>& warnings) {
  std::vector<sConfigWarning> paper;
  for (const sPaper& p : c.PaperSizes) {
    const std::string text = FilmSizeWarning(p.Name, p.SizeX, p.SizeY);
    if (!text.empty()) paper.push_back({eWarningPage::Paper, "Paper size " + Quoted(p.Name) + ": " + text + "."});
  }
  // Finds the first warning of a page after Paper, or the end if there is none. This relies on the
  // list being in page order on entry.
  const auto after = std::find_if(warnings.begin(), warnings.end(), [](const sConfigWarning& w) {
    return w.Page == eWarningPage::Dicom || w.Page == eWarningPage::Extra;
  });
  warnings.insert(after, paper.begin(), paper.end());

  const struct {
    const char* key;
    const std::string& value;
  } densities[] = {{"BorderDensity", c.Layout.BorderDensity}, {"EmptyImageDensity", c.Layout.EmptyImageDensity}};
  for (const auto& d : densities) {
    const std::string text = DensityWarning(d.value);
    if (!text.empty()) warnings.push_back({eWarningPage::Extra, std::string(d.key) + ": " + text + "."});
  }
}
