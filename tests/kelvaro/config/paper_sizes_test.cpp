// The standard paper sizes and their two lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "kelvaro/config/paper_sizes.h"

namespace {

// The table as it must be, written out: name, width and height in pt, and the label of each
// lookup (the envelopes have none in the standard lookup).
struct Row {
  const char* name;
  int width;
  int height;
  const char* standardLabel;
};
// The order matters as much as the numbers, since the lookups take a position: A4 has to be at 13.
// Within the A and B series the height of a size is the width of the next larger one, so A4 is 595
// x 842 and A3 842 x 1191, which helps to spot a typing error.
const Row kRows[] = {
    {"Comm 10 # Envelope", 297, 684, ""},
    {"C5 Envelope", 461, 648, ""},
    {"DL Envelope", 312, 624, ""},
    {"Folio", 595, 935, "Folio"},
    {"Executive", 522, 756, "Executive"},
    {"Letter", 612, 792, "Letter"},
    {"Legal", 612, 1008, "Legal"},
    {"Ledger", 1224, 792, "Ledger"},
    {"Tabloid", 792, 1224, "Tabloid"},
    {"A0", 2384, 3370, "A0"},
    {"A1", 1684, 2384, "A1"},
    {"A2", 1191, 1684, "A2"},
    {"A3", 842, 1191, "A3"},
    {"A4", 595, 842, "A4"},
    {"A5", 420, 595, "A5"},
    {"A6", 297, 420, "A6"},
    {"A7", 210, 297, "A7"},
    {"A8", 148, 210, "A8"},
    {"A9", 105, 148, "A9"},
    {"B0", 2920, 4127, "B0"},
    {"B1", 2064, 2920, "B1"},
    {"B2", 1460, 2064, "B2"},
    {"B3", 1032, 1460, "B3"},
    {"B4", 729, 1032, "B4"},
    {"B5", 516, 729, "B5"},
    {"B6", 363, 516, "B6"},
    {"B7", 258, 363, "B7"},
    {"B8", 181, 258, "B8"},
    {"B9", 127, 181, "B9"},
    {"B10", 91, 127, "B10"},
};

TEST(PaperSizes, TheTable) {
  // Both counts are checked with ASSERT, so the loop does not index past the end of a table that
  // is too short.
  ASSERT_EQ(StandardPaperSizeCount, 30);
  ASSERT_EQ(std::size(kRows), 30u);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(StandardPaperSizes[i].Name, kRows[i].name);
    EXPECT_EQ(StandardPaperSizes[i].Width, kRows[i].width);
    EXPECT_EQ(StandardPaperSizes[i].Height, kRows[i].height);
  }
}

TEST(PaperSizes, BothLookupsGiveEveryRow) {
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(kRows[i].name);
    // No row has these values, so an output that a lookup does not set is noticed. They are put
    // back before the second lookup for the same reason.
    int width = -1, height = -1;
    std::string label = "x";
    StandardPaperSizeValues(i, width, height, label);
    EXPECT_EQ(width, kRows[i].width);
    EXPECT_EQ(height, kRows[i].height);
    EXPECT_EQ(label, kRows[i].standardLabel);
    width = height = -1;
    label = "x";
    WizardPaperSizeValues(i, width, height, label);
    EXPECT_EQ(width, kRows[i].width);
    EXPECT_EQ(height, kRows[i].height);
    EXPECT_EQ(label, kRows[i].name);
  }
}

TEST(PaperSizes, A4InBothLookups) {
  int width = -1, height = -1;
  std::string label = "x";
  // Positions count from 0, with the envelopes first; A4 is the fourteenth row.
  StandardPaperSizeValues(13, width, height, label);
  EXPECT_EQ(width, 595);
  EXPECT_EQ(height, 842);
  EXPECT_EQ(label, "A4");
  WizardPaperSizeValues(13, width, height, label);
  EXPECT_EQ(width, 595);
  EXPECT_EQ(height, 842);
  EXPECT_EQ(label, "A4");
}

TEST(PaperSizes, LedgerIsTheLandscapeTabloid) {
  int width = 0, height = 0;
  std::string label;
  StandardPaperSizeValues(7, width, height, label);
  EXPECT_EQ(width, 1224);
  EXPECT_EQ(height, 792);
  EXPECT_EQ(label, "Ledger");
  StandardPaperSizeValues(8, width, height, label);
  EXPECT_EQ(width, 792);
  EXPECT_EQ(height, 1224);
  EXPECT_EQ(label, "Tabloid");
}

TEST(PaperSizes, PositionsOutsideTheTable) {
  // The smallest int is written as a subtraction because 2147483648 does not fit into an int, and
  // its wider type would not go into a list of ints.
  for (int position : {-1, 30, 31, -2147483647 - 1, 2147483647}) {
    int width = 5, height = 5;
    // Outside the table the lookups still have to set all three outputs, so that no value from an
    // earlier call is left in them.
    std::string label = "x";
    StandardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(label, "");
    width = height = 5;
    WizardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(label, "[no format]");
  }
}

}  // namespace
