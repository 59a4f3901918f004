// The 30 standard paper sizes: width and height in pt, portrait except Ledger; and DICOM's film
// sizes, the sheets a modality can ask for by their Film Size ID.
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

// DICOM's Film Size IDs (the defined terms of Film Size ID (2010,0050)) with their sheets in pt,
// portrait, in the order DICOM lists them. 10INX14IN is 25.7 x 36.4 cm, as DICOM defines it.
constexpr int DicomFilmSizeCount = 12;
extern const sStandardPaperSize DicomFilmSizes[DicomFilmSizeCount];

// The film size whose Film Size ID is name exactly (DICOM's terms are capitals), or nullptr.
const sStandardPaperSize* FindDicomFilmSize(const std::string& name);

// The film size nearest to a sheet of width x height pt, either way round (the smallest sum of
// the differences of the short and the long sides; the first in the table when two are as near).
const sStandardPaperSize& NearestDicomFilmSize(int width, int height);

// The Standard Paper Size dialog's list: the 30 standard sizes, then the film sizes.
constexpr int StandardSheetCount = StandardPaperSizeCount + DicomFilmSizeCount;
const char* StandardSheetName(int position);
// Positions 0 to 29 as StandardPaperSizeValues; 30 to 41 the film size's sheet with its Film Size
// ID as label; any other position 0, 0 and an empty label.
void StandardSheetValues(int position, int& width, int& height, std::string& label);
