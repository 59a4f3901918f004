// The standard paper sizes and their two lookups.
#include <gtest/gtest.h>

#include <cstring>

#include "kelvaro/config/paper_sizes.h"

namespace {

// Pins row positions as well as contents, since the lookups take a row number. In the A rows (9 to
// 18) and the B rows (19 to 29) each height equals the width of the row before: A0 is 2384 x 3370
// and A1 is 1684 x 2384.
TEST(PaperSizes, TheTable) {
  // ASSERT rather than EXPECT: a wrong count ends the test here, before the rows up to 29 are
  // indexed.
  ASSERT_EQ(StandardPaperSizeCount, 30);
  EXPECT_STREQ(StandardPaperSizes[0].Name, "Comm 10 # Envelope");
  EXPECT_STREQ(StandardPaperSizes[1].Name, "C5 Envelope");
  EXPECT_STREQ(StandardPaperSizes[2].Name, "DL Envelope");
  EXPECT_STREQ(StandardPaperSizes[3].Name, "Folio");
  EXPECT_STREQ(StandardPaperSizes[9].Name, "A0");
  EXPECT_STREQ(StandardPaperSizes[18].Name, "A9");
  EXPECT_STREQ(StandardPaperSizes[19].Name, "B0");
  EXPECT_STREQ(StandardPaperSizes[29].Name, "B10");
  const int expected[30][2] = {{297, 684},   {461, 648},   {312, 624},   {595, 935},   {522, 756},
                               {612, 792},   {612, 1008},  {1224, 792},  {792, 1224},  {2384, 3370},
                               {1684, 2384}, {1191, 1684}, {842, 1191},  {595, 842},   {420, 595},
                               {297, 420},   {210, 297},   {148, 210},   {105, 148},   {2920, 4127},
                               {2064, 2920}, {1460, 2064}, {1032, 1460}, {729, 1032},  {516, 729},
                               {363, 516},   {258, 363},   {181, 258},   {127, 181},   {91, 127}};
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(StandardPaperSizes[i].Width, expected[i][0]) << i;
    EXPECT_EQ(StandardPaperSizes[i].Height, expected[i][1]) << i;
    // Portrait everywhere except Ledger.
    if (i != 7) {
      EXPECT_LE(StandardPaperSizes[i].Width, StandardPaperSizes[i].Height) << i;
    }
  }
}

TEST(PaperSizes, A4InBothLookups) {
  // Starting values that no right answer contains, so an output the lookup leaves unwritten shows
  // up.
  int width = -1, height = -1;
  std::string label = "x";
  StandardPaperSizeValues(13, width, height, label);
  EXPECT_EQ(width, 595);
  EXPECT_EQ(height, 842);
  EXPECT_EQ(label, "A4");
  WizardPaperSizeValues(13, width, height, label);
  EXPECT_EQ(width, 595);
  EXPECT_EQ(height, 842);
  EXPECT_EQ(label, "A4");
}

// The two lookups differ on rows 0 to 2: both know the envelopes, but the standard one clears the
// label while the wizard one gives the row's name.
TEST(PaperSizes, EnvelopesHaveNoLabelInTheStandardLookup) {
  for (int position = 0; position < 3; ++position) {
    int width = -1, height = -1;
    std::string label = "x";
    StandardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(width, StandardPaperSizes[position].Width);
    EXPECT_EQ(height, StandardPaperSizes[position].Height);
    EXPECT_EQ(label, "");
    WizardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(label, StandardPaperSizes[position].Name);
  }
  // The loop compares the lookups with the table itself; these literals also tie row 0 to fixed
  // values.
  int width = 0, height = 0;
  std::string label;
  WizardPaperSizeValues(0, width, height, label);
  EXPECT_EQ(width, 297);
  EXPECT_EQ(height, 684);
  EXPECT_EQ(label, "Comm 10 # Envelope");
}

TEST(PaperSizes, EveryOtherRowGivesItsName) {
  // Starts after the three envelopes; from row 3 on both lookups must agree on the label.
  for (int position = 3; position < 30; ++position) {
    int width = 0, height = 0;
    std::string label;
    StandardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(label, StandardPaperSizes[position].Name);
    WizardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(label, StandardPaperSizes[position].Name);
  }
}

// Rows 7 and 8 hold the same two lengths swapped, so mixing up width and height, or the two
// neighbouring rows, fails here.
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
  // -1 and 30 are the first positions past either end, and the last two are the limits of int. The
  // lowest is written as a subtraction because 2147483648 does not fit an int, and the list needs
  // elements of one type.
  for (int position : {-1, 30, 31, -2147483647 - 1, 2147483647}) {
    int width = 5, height = 5;
    std::string label = "x";
    StandardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(label, "");
    // The first lookup left zeros behind; setting 5 again makes the wizard lookup prove that it
    // writes its own.
    width = height = 5;
    WizardPaperSizeValues(position, width, height, label);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Out of range the wizard lookup gives a visible placeholder, where the standard one gives an
    // empty label.
    EXPECT_EQ(label, "[no format]");
  }
}

}  // namespace
