/*
 * Holds two fixed tables of sheet sizes in pt, one of paper sizes and one of film sizes, and
 * answers lookups by position, by name or by nearest dimensions. Positions are row indexes, and
 * the sheet functions run the film rows on after the paper rows as one numbering. A position
 * outside the tables yields zeros or an empty or placeholder text, not an error. Pointers and
 * references handed out point into the constant tables, so callers never free them.
 */
#include "kelvaro/config/paper_sizes.h"

#include <algorithm>
#include <cstdlib>

const sStandardPaperSize StandardPaperSizes[StandardPaperSizeCount] = {
    {"Comm 10 # Envelope", 297, 684},
    {"C5 Envelope", 461, 648},
    {"DL Envelope", 312, 624},
    {"Folio", 595, 935},
    {"Executive", 522, 756},
    {"Letter", 612, 792},
    {"Legal", 612, 1008},
    {"Ledger", 1224, 792},
    {"Tabloid", 792, 1224},
    {"A0", 2384, 3370},
    {"A1", 1684, 2384},
    {"A2", 1191, 1684},
    {"A3", 842, 1191},
    {"A4", 595, 842},
    {"A5", 420, 595},
    {"A6", 297, 420},
    {"A7", 210, 297},
    {"A8", 148, 210},
    {"A9", 105, 148},
    {"B0", 2920, 4127},
    {"B1", 2064, 2920},
    {"B2", 1460, 2064},
    {"B3", 1032, 1460},
    {"B4", 729, 1032},
    {"B5", 516, 729},
    {"B6", 363, 516},
    {"B7", 258, 363},
    {"B8", 181, 258},
    {"B9", 127, 181},
    {"B10", 91, 127},
};

// Each row has its short side first; NearestDicomFilmSize compares sides on that basis. A4 and A3
// are in both tables, so a name alone does not tell a sheet position.
const sStandardPaperSize DicomFilmSizes[DicomFilmSizeCount] = {
    {"8INX10IN", 576, 720},    {"8_5INX11IN", 612, 792}, {"10INX12IN", 720, 864},  {"10INX14IN", 729, 1032},
    {"11INX14IN", 792, 1008},  {"11INX17IN", 792, 1224}, {"14INX14IN", 1008, 1008}, {"14INX17IN", 1008, 1224},
    {"24CMX24CM", 680, 680},   {"24CMX30CM", 680, 850},  {"A4", 595, 842},          {"A3", 842, 1191},
};

namespace {
// Tied to the row order above: position 2 (DL Envelope) gets an empty label, position 3 gets
// "Folio".
constexpr int kFirstNamedLabel = 3;  // the three envelopes have no label in StandardPaperSizeValues
bool InTable(int position) { return position >= 0 && position < StandardPaperSizeCount; }
}  // namespace

void StandardPaperSizeValues(int position, int& width, int& height, std::string& label) {
  if (!InTable(position)) {
    width = 0;
    height = 0;
    label.clear();
    return;
  }
  const sStandardPaperSize& size = StandardPaperSizes[position];
  width = size.Width;
  height = size.Height;
  label = position >= kFirstNamedLabel ? size.Name : "";
}

// Unlike StandardPaperSizeValues, this labels the envelopes too.
void WizardPaperSizeValues(int position, int& width, int& height, std::string& label) {
  if (!InTable(position)) {
    width = 0;
    height = 0;
    label = "[no format]";
    return;
  }
  const sStandardPaperSize& size = StandardPaperSizes[position];
  width = size.Width;
  height = size.Height;
  label = size.Name;
}

const sStandardPaperSize* FindDicomFilmSize(const std::string& name) {
  for (const sStandardPaperSize& size : DicomFilmSizes) {
    if (name == size.Name) return &size;
  }
  return nullptr;
}

const sStandardPaperSize& NearestDicomFilmSize(int width, int height) {
  // Sorting the sides makes orientation irrelevant: 792 x 612 becomes 612 and 792 and matches
  // 8_5INX11IN at distance 0.
  const int shortSide = std::min(width, height), longSide = std::max(width, height);
  const sStandardPaperSize* nearest = &DicomFilmSizes[0];
  long long best = -1;
  for (const sStandardPaperSize& size : DicomFilmSizes) {
    const long long distance = std::llabs(static_cast<long long>(size.Width) - shortSide) +
                               std::llabs(static_cast<long long>(size.Height) - longSide);
    // The negative start value lets the first row in; the strict comparison keeps the earlier row
    // on a tie.
    if (best < 0 || distance < best) {
      best = distance;
      nearest = &size;
    }
  }
  return *nearest;
}

const char* StandardSheetName(int position) {
  if (InTable(position)) return StandardPaperSizes[position].Name;
  if (position >= StandardPaperSizeCount && position < StandardSheetCount) {
    return DicomFilmSizes[position - StandardPaperSizeCount].Name;
  }
  return "";
}

void StandardSheetValues(int position, int& width, int& height, std::string& label) {
  // Film positions are taken here first, since StandardPaperSizeValues would answer them with
  // zeros.
  if (position >= StandardPaperSizeCount && position < StandardSheetCount) {
    const sStandardPaperSize& size = DicomFilmSizes[position - StandardPaperSizeCount];
    width = size.Width;
    height = size.Height;
    label = size.Name;
    return;
  }
  StandardPaperSizeValues(position, width, height, label);
}
