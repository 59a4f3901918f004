// The 30 standard paper sizes: width and height in pt, portrait except Ledger.
#pragma once

#include <string>

struct sStandardPaperSize {
  const char* Name;
  int Width;
  int Height;
};

constexpr int StandardPaperSizeCount = 30;

// In table order; a list position is a table position.
extern const sStandardPaperSize StandardPaperSizes[StandardPaperSizeCount];

// Width, height and label of the size at position; the three envelopes (0 to 2) give an empty
// label. A position outside 0 to 29 gives 0, 0 and an empty label.
void StandardPaperSizeValues(int position, int& width, int& height, std::string& label);

// As StandardPaperSizeValues, but every size gives its name as label, and a position outside
// 0 to 29 gives 0, 0 and the label "[no format]".
void WizardPaperSizeValues(int position, int& width, int& height, std::string& label);
