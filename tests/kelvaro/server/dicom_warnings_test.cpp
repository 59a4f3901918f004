// The warnings of what modalities can ask for and what film can show: paper sizes whose name is no
// DICOM Film Size ID (with the nearest film size by their sheet), and densities out of film's range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvaro/config/paper_sizes.h"
#include "kelvaro/server/config_warnings.h"
#include "kelvaro/server/dicom_warnings.h"

namespace {

constexpr const char* kFilmSizes =
    "(8INX10IN, 8_5INX11IN, 10INX12IN, 10INX14IN, 11INX14IN, 11INX17IN, 14INX14IN, 14INX17IN, 24CMX24CM, 24CMX30CM, "
    "A4, A3)";

TEST(FilmSizeWarning, NamesThatNoModalityCanAskForAndTheNearestFilmSize) {
  const struct {
    const char* name;
    int width, height;
    const char* nearest;  // "" no warning; "-" a warning without a nearest size
  } cases[] = {
      {"14INX17IN", 1008, 1224, ""},
      {"A4", 0, 0, ""},
      {"8_5INX11IN", 612, 792, ""},
      {"A4-FILM", 595, 842, "A4"},
      {"a4", 595, 842, "A4"},            // DICOM's terms are capitals
      {"LETTER", 612, 792, "8_5INX11IN"},
      {"Legal", 612, 1008, "10INX14IN"},  // 25.7 x 36.4 cm is nearer than 11 x 14 in
      {"Ledger", 1224, 792, "11INX17IN"},  // landscape: either way round
      {"Film 35x43", 992, 1219, "14INX17IN"},
      {"NEW", 0, 0, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string warning = FilmSizeWarning(c.name, c.width, c.height);
    if (std::string(c.nearest).empty()) {
      EXPECT_EQ(warning, "");
      continue;
    }
    std::string expected = std::string("the name '") + c.name +
                           "' is no DICOM Film Size ID: modalities can only ask for DICOM's film sizes " + kFilmSizes;
    if (std::string(c.nearest) != "-") expected += std::string("; the nearest by size is ") + c.nearest;
    EXPECT_EQ(warning, expected);
  }
}

TEST(DensityWarning, WholeHundredthsOfAnOpticalDensityThatFilmReaches) {
  const std::string hundredths = "DICOM's numeric density is whole hundredths of an optical density (150 = 1.50)";
  const struct {
    const char* density;
    std::string warning;
  } cases[] = {
      {"BLACK", ""},
      {"white", ""},
      {"0", ""},
      {"150", ""},
      {"400", ""},
      {"GRAY", ""},  // no number: the other warnings say so
      {"1.5", ""},
      {"", ""},
      {"401", "the density '401' is 4.01 optical density, more than film reaches (about 4.00): " + hundredths},
      {"5000", "the density '5000' is 50.00 optical density, more than film reaches (about 4.00): " + hundredths},
      {"-5", "the density '-5' is negative: " + hundredths + ", from 0"},
      {"+150", "the density '+150' has a sign, which DICOM does not write: " + hundredths},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    EXPECT_EQ(DensityWarning(c.density), c.warning);
  }
}

// In the configuration's warnings: the paper sizes with the Paper page's, the densities with the
// Additional Settings page's; the pages' order is kept.
TEST(DicomWarnings, InTheConfigurationsWarningsInPageOrder) {
  sConfiguration c;
  c.Copies = 0;  // a DICOM page warning
  sPaper film;
  film.Name = "14INX17IN";
  film.SizeX = 1008;
  film.SizeY = 1224;
  c.PaperSizes.AddTail(film);
  sPaper letter;
  letter.Name = "LETTER";
  letter.SizeX = 612;
  letter.SizeY = 792;
  c.PaperSizes.AddTail(letter);
  c.Headers.AddTail(sHeader{"LOGO", "/nonexistent/logo.bmp"});
  c.Layout.BorderDensity = "5000";
  std::vector<std::string> texts;
  std::vector<eWarningPage> pages;
  for (const sConfigWarning& w : ConfigurationWarnings(c, "")) {
    texts.push_back(w.Text);
    pages.push_back(w.Page);
  }
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "Header bitmap 'LOGO': the bitmap file '/nonexistent/logo.bmp' does not exist.");
  EXPECT_EQ(texts[1], std::string("Paper size 'LETTER': the name 'LETTER' is no DICOM Film Size ID: modalities can "
                                  "only ask for DICOM's film sizes ") +
                          kFilmSizes + "; the nearest by size is 8_5INX11IN.");
  EXPECT_EQ(texts[2].rfind("Copies: ", 0), 0u);
  EXPECT_EQ(texts[3].rfind("BorderDensity: the density '5000' is 50.00 optical density", 0), 0u) << texts[3];
  EXPECT_EQ(pages, (std::vector<eWarningPage>{eWarningPage::Paper, eWarningPage::Paper, eWarningPage::Dicom,
                                              eWarningPage::Extra}));
}

// The film sizes' sheets: DICOM's inches and centimetres in pt, rounded to the nearest.
TEST(DicomFilmSizes, ExactSheetsInPortrait) {
  ASSERT_NE(FindDicomFilmSize("10INX14IN"), nullptr);
  EXPECT_EQ(FindDicomFilmSize("10INX14IN")->Width, 729);  // 25.7 cm
  EXPECT_EQ(FindDicomFilmSize("10INX14IN")->Height, 1032);  // 36.4 cm
  EXPECT_EQ(FindDicomFilmSize("24CMX30CM")->Height, 850);
  EXPECT_EQ(FindDicomFilmSize("14inx17in"), nullptr);
  for (const sStandardPaperSize& size : DicomFilmSizes) EXPECT_LE(size.Width, size.Height) << size.Name;
}

}  // namespace
