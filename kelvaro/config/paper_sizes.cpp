/*
 * Keeps a fixed table of paper dimensions and copies one row out by position. Both lookups test
 * the position before touching the table and write all three outputs on either path, so a caller's
 * old values don't survive a bad position. They differ only in the label they give for envelopes
 * and for positions outside the table.
 */
#include "kelvaro/config/paper_sizes.h"

// Row order matters: the envelopes must stay in front, because the label rule tests the position
// alone. A missing row would still compile but leave a null Name.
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

namespace {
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
  // Position 2 gives 312, 624 and an empty label; position 3 gives 595, 935 and "Folio".
  label = position >= kFirstNamedLabel ? size.Name : "";
}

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
