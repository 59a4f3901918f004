// The warnings about values the server or its print clients cannot use: AE titles, addresses,
// files that do not exist, numbers the pages do not accept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kelvaro/server/config_warnings.h"
#include "tests/support/temp_dir.h"

namespace {

// Pins the exact English wording, order and page of the configuration warnings. The checks build
// up in layers: a Problem function returns a bare phrase, or an empty string when the value is
// usable, the matching Warning function puts the quoted value in front of it, and
// ConfigurationWarnings gathers full sentences for a whole configuration. ChangeWarnings is then
// held against ConfigurationWarnings as its reference. File checks run on a temporary folder that
// the FileWarnings fixture fills before each test, so the relative paths in them resolve only
// against that folder.
TEST(AETitleProblem, WhatDicomAllows) {
  const struct {
    const char* title;  // Windows-1252
    // The phrase has no subject, so that a caller can put one in front; empty means the title is
    // usable.
    const char* problem;
  } cases[] = {
      {"LASER1", ""},
      {"A", ""},
      {"EXACTLY_16_CHARS", ""},
      {"MY PRINTER", ""},                      // blanks inside are allowed
      {"PRINTSCP ", ""},                       // as are trailing ones (padding)
      {"lower-case.ok", ""},
      {"", "is empty"},
      {"   ", "consists of spaces only"},
      {"SEVENTEEN_CHARS_X", "has 17 characters; DICOM allows at most 16"},
      {"LASER RADIOLOGY FLOOR2", "has 22 characters; DICOM allows at most 16"},
      {"LASER\\1", "contains a backslash, which DICOM does not allow in AE titles"},
      {"LASER\t1", "contains control characters, which DICOM does not allow in AE titles"},
      {"LASER\x7F", "contains control characters, which DICOM does not allow in AE titles"},
      {"R\xD6NTGEN", "contains characters outside ASCII, which DICOM does not allow in AE titles"},
      {"PRICE\x80", "contains characters outside ASCII, which DICOM does not allow in AE titles"},
  };
  for (const auto& c : cases) {
    // The quotes in the failure message make blank and padded titles visible.
    EXPECT_EQ(AETitleProblem(c.title), c.problem) << "'" << c.title << "'";
  }
  EXPECT_EQ(AETitleWarning("LASER RADIOLOGY FLOOR2"),
            "the AE title 'LASER RADIOLOGY FLOOR2' has 22 characters; DICOM allows at most 16");
  // The title goes in as Windows-1252, where the umlaut is the single byte D6, and is quoted as
  // its two UTF-8 bytes C3 96.
  EXPECT_EQ(AETitleWarning("R\xD6NTGEN"),
            "the AE title 'R\xC3\x96NTGEN' contains characters outside ASCII, which DICOM does not allow in AE titles")
      << "quoted as UTF-8";
  // An empty title gets a sentence of its own, since quoting nothing and adding "is empty" would
  // read badly.
  EXPECT_EQ(AETitleWarning(""), "there is no AE title");
  EXPECT_EQ(AETitleWarning("LASER1"), "");
  // WarningSentence makes a phrase into a sentence: a capital at the start and a full stop at the
  // end.
  EXPECT_EQ(WarningSentence(AETitleWarning("")), "There is no AE title.");
}

TEST(AddressProblem, HostNamesAndAddressesByTheirSyntax) {
  const char* const neither = "is neither a host name nor an IPv4 or IPv6 address";
  const char* const noIPv4 = "is no IPv4 address (four numbers from 0 to 255, separated by dots)";
  const struct {
    const char* address;
    const char* problem;
  } cases[] = {
      {"localhost", ""},
      {"printhost", ""},
      {"cardio-print.hospital.lan", ""},
      {"cardio-print.hospital.lan.", ""},  // fully qualified
      {"print_srv01", ""},                 // computer names with '_'
      {"10.0.4.7", ""},
      {"0.0.0.0", ""},
      {"255.255.255.255", ""},
      {"::1", ""},
      {"fe80::1:2:3:4", ""},
      {"2001:db8::7", ""},
      {"::ffff:192.168.1.2", ""},
      {"", "is empty"},
      {"999.1.1.1 x", "contains blanks; a host name or an IP address has none"},
      {"print host", "contains blanks; a host name or an IP address has none"},
      {"999.1.1.1", noIPv4},
      {"10.1.2", noIPv4},
      {"10.1.2.3.4", noIPv4},
      {"1.2.3.04", noIPv4},
      {"2001:db8::7::1", "is no IPv6 address"},
      {"printer:515", neither},
      {"-printer", neither},
      {"printer-", neither},
      {"print..host", neither},
      {".printhost", neither},
      {"http://printhost", neither},
      {"print/host", neither},
      {"printer,host", neither},
      {"dr\xFC" "cker", neither},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddressProblem(c.address), c.problem) << "'" << c.address << "'";
  }
  EXPECT_EQ(AddressProblem(std::string(63, 'a') + ".lan"), "");
  EXPECT_EQ(AddressProblem(std::string(64, 'a') + ".lan"), neither) << "a label has at most 63 characters";
  // A single label of 254 characters breaks both limits; the total length is the one reported.
  EXPECT_EQ(AddressProblem(std::string(254, 'a')), "is longer than a host name can be (253 characters)");
  std::string longest;
  // Three labels of 62 with their dots make 189, and the last one of 64 brings it to 253: the
  // total is just allowed, so the label limit alone must reject it.
  for (int i = 0; i < 4; ++i) longest += std::string(i < 3 ? 62 : 64, 'a') + (i < 3 ? "." : "");
  EXPECT_EQ(longest.size(), 253u);
  EXPECT_EQ(AddressProblem(longest), neither) << "its last label has 64 characters";
  // Again 253 characters (3 x 63, 3 dots, 61), but now with each label within 63, so both limits
  // are met at once.
  longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd');
  EXPECT_EQ(AddressProblem(longest), "");
  EXPECT_EQ(AddressWarning("999.1.1.1 x"),
            "the address '999.1.1.1 x' contains blanks; a host name or an IP address has none");
}

// Googletest builds a new fixture object for each test, so no test sees files another one left in
// its folder.
class FileWarnings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders have to come first, because an ofstream creates a file but not the directories
    // above it.
    std::filesystem::create_directories(dir / "curves");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // test looks for it.
    std::ofstream(dir / "curves/gray.grd") << "0\n";
    // The folder's name is UTF-8 on disk. The literal is split because 'd' is a hex digit and
    // would otherwise be read as part of the \xBC escape.
    std::filesystem::create_directories(dir / "Station S\xC3\xBC" "d");
    std::ofstream(dir / "Station S\xC3\xBC" "d/gray.grd") << "0\n";
  }
  kvtest::TempDir dir;
};

TEST_F(FileWarnings, RelativePathsAreTakenFromTheConfigurationsFolder) {
  // The folder is passed with its trailing slash; the expected "looked for as" text below is
  // folder and file name simply joined.
  const std::string folder = dir.path() + "/";
  EXPECT_EQ(FileProblem("curves/gray.grd", folder), "");
  EXPECT_EQ(FileProblem(dir / "curves/gray.grd", "/nowhere/"), "") << "an absolute path stands for itself";
  // The byte FC has to become C3 BC to reach the folder that SetUp made.
  EXPECT_EQ(FileProblem("Station S\xFC" "d/gray.grd", folder), "") << "the model's Windows-1252 path is converted";
  EXPECT_EQ(FileProblem("curves/red.grd", folder), "does not exist");
  // The path exists but is a directory, which gets a different text from a missing one.
  EXPECT_EQ(FileProblem("curves", folder), "is not a file");
  // A relative path also shows the full path that was tried; the absolute one below is already
  // complete and gets no such addition.
  EXPECT_EQ(FileWarning("gray graduation file", "curves/red.grd", folder),
            "the gray graduation file 'curves/red.grd' does not exist (looked for as '" + folder + "curves/red.grd')");
  EXPECT_EQ(FileWarning("bitmap file", "/srv/none.bmp", folder), "the bitmap file '/srv/none.bmp' does not exist");
  EXPECT_EQ(FileWarning("bitmap file", "", folder), "there is no bitmap file");
  // Neither SetUp nor this test creates config.cfg: the folder is taken from the path's text,
  // slash included.
  EXPECT_EQ(ConfigFolderOf(dir / "config.cfg"), folder);
}

TEST_F(FileWarnings, EveryWarningOfAConfigurationInPageOrder) {
  sConfiguration c;
  // This printer gives no warning of its own; the twin and server entries are copied from it, so
  // what they add comes from their titles.
  sPrinter good;
  good.PrinterAETitle = "LASER1";
  good.PrinterAddress = "10.0.0.5";
  good.PrinterQueue = "lp";
  good.UseGrayGraduation = true;
  good.GrayGraduationFile = "curves/gray.grd";
  good.RedGraduationFile = "not/used.grd";  // its switch is off
  c.Printers.AddTail(good);
  // Its queue stays unset, which accounts for the "no queue" warning.
  sPrinter bad;
  bad.PrinterAETitle = "LASER RADIOLOGY FLOOR2";
  bad.PrinterAddress = "999.1.1.1 x";
  // Two ways for a graduation file to fail: the color one is named but was never created, the blue
  // one is switched on without a name.
  bad.UseColorGraduation = true;
  bad.ColorGraduationFile = "curves/color.grd";
  bad.UseBlueGraduation = true;
  c.Printers.AddTail(bad);
  sPrinter twin = good;
  twin.PrinterAETitle = "LASER1 ";  // the same AE title to DICOM
  twin.UseGrayGraduation = false;
  c.Printers.AddTail(twin);
  sPrinter server = good;
  // The configuration's ServerAETitle is not set here, so this clashes with its default.
  server.PrinterAETitle = "DCMPRINTSRV";
  server.UseGrayGraduation = false;
  c.Printers.AddTail(server);
  c.Headers.AddTail(sHeader{"LOGO", "/srv/morvida/none.bmp"});
  c.Copies = 0;
  c.Port = 70000;
  c.Layout.BorderDensity = "GRAY";
  // Unlike GRAY above, this is a whole number, so it gets the warning about the sign instead of
  // the one about unknown words.
  c.Layout.EmptyImageDensity = "-12";

  std::vector<std::string> texts;
  std::vector<eWarningPage> pages;
  for (const sConfigWarning& w : ConfigurationWarnings(c, dir.path() + "/")) {
    texts.push_back(w.Text);
    pages.push_back(w.Page);
  }
  const std::string looked = " (looked for as '" + dir.path() + "/curves/color.grd')";
  // Comparing the whole list fixes the order and the absence of further warnings. Shared titles
  // come first, then each printer by its number counted from 1, then headers, the DICOM page and
  // the additional settings.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Printers 1 and 3 have the same AE title 'LASER1'; the print clients cannot tell them apart.",
                       "Printer 2: the AE title 'LASER RADIOLOGY FLOOR2' has 22 characters; DICOM allows at most 16.",
                       "Printer 2 ('LASER RADIOLOGY FLOOR2'): the address '999.1.1.1 x' contains blanks; a host name "
                       "or an IP address has none.",
                       "Printer 2 ('LASER RADIOLOGY FLOOR2'): there is no queue; the LPR client needs one.",
                       "Printer 2 ('LASER RADIOLOGY FLOOR2'): the color graduation file 'curves/color.grd' does not "
                       "exist" + looked + ".",
                       "Printer 2 ('LASER RADIOLOGY FLOOR2'): there is no blue graduation file.",
                       "Printer 4 ('DCMPRINTSRV'): the AE title is also the server's own AE title.",
                       "Header bitmap 'LOGO': the bitmap file '/srv/morvida/none.bmp' does not exist.",
                       "Copies: 0 is outside 1 to 1000, which the DICOM page accepts.",
                       "Port: 70000 is outside 0 to 65535, which the DICOM page accepts.",
                       "BorderDensity: 'GRAY' is neither BLACK, WHITE nor a whole number, which the Additional "
                       "Settings page shows as a number of its own.",
                       "EmptyImageDensity: the density '-12' is negative: DICOM's numeric density is whole "
                       "hundredths of an optical density (150 = 1.50), from 0.",
                   }));
  EXPECT_EQ(pages.front(), eWarningPage::Printer);
  // Entry 7 is the header bitmap and entry 8 is Copies, so these two lines check where one page's
  // warnings end and the next begin.
  EXPECT_EQ(pages[7], eWarningPage::Paper);
  EXPECT_EQ(pages[8], eWarningPage::Dicom);
  EXPECT_EQ(pages.back(), eWarningPage::Extra);

  // The server's title is checked too (an empty one is the save check's error, not a warning).
  c = sConfiguration();
  c.ServerAETitle = "MORVIDA\\PRINT";
  // ASSERT rather than EXPECT, since the next check indexes the list and must not run if it is
  // empty.
  ASSERT_EQ(ConfigurationWarnings(c, "").size(), 1u);
  EXPECT_EQ(ConfigurationWarnings(c, "")[0].Text,
            "Server: the AE title 'MORVIDA\\PRINT' contains a backslash, which DICOM does not allow in AE titles.");
  c.ServerAETitle.clear();
  EXPECT_TRUE(ConfigurationWarnings(c, "").empty()) << "the defaults warn of nothing";
}

// An image distance or font size outside the range the arrows keep to is warned of, the STANDARD
// layout's first, as the Additional Settings page shows it; the ends themselves are usual, and the
// label's position is never warned of.
// The warnings before and after a change, found together, are those each configuration gives on
// its own: an entry that is the same at the same place is not looked at again, one that changed,
// moved or is new is.
TEST_F(FileWarnings, ChangeWarningsAreThoseOfEachConfiguration) {
  const std::string folder = dir.path() + "/";
  sConfiguration before;
  // Each printer has something to warn of: the first lacks a queue and shares its title with the
  // padded fourth, the second has a bad address, the third too long a title, and all but the
  // second name a missing file. Removing or moving one therefore shows in the texts.
  for (const char* title : {"LASER1", "LASER2", "LASER RADIOLOGY FLOOR2", "LASER1 "}) {
    sPrinter p;
    p.PrinterAETitle = title;
    p.PrinterAddress = std::string(title) == "LASER2" ? "10.1.2" : "printhost";
    p.PrinterQueue = std::string(title) == "LASER1" ? "" : "lp";
    p.UseGrayGraduation = true;
    p.GrayGraduationFile = std::string(title) == "LASER2" ? "curves/gray.grd" : "curves/none.grd";
    before.Printers.AddTail(p);
  }
  before.Headers.AddTail(sHeader{"LOGO", "/srv/morvida/none.bmp"});
  // This header's file exists, so at first only LOGO is warned of; the "a header's file" change
  // breaks this one.
  before.Headers.AddTail(sHeader{"MARK", dir / "curves/gray.grd"});

  // GetAt counts from 0 while the texts count from 1: GetAt(1) is "Printer 2". Removing the first
  // printer renumbers the others and also ends the clash over LASER1.
  const std::vector<std::pair<const char*, void (*)(sConfiguration&)>> changes = {
      {"nothing", [](sConfiguration&) {}},
      {"an address", [](sConfiguration& c) { c.Printers.GetAt(1).PrinterAddress = "printhost"; }},
      {"a file", [](sConfiguration& c) { c.Printers.GetAt(1).GrayGraduationFile = "curves/gone.grd"; }},
      {"the first printer removed", [](sConfiguration& c) { c.Printers.RemoveAt(0); }},
      {"a printer added", [](sConfiguration& c) { c.Printers.AddTail(c.Printers.GetAt(2)); }},
      {"a shared title", [](sConfiguration& c) { c.Printers.GetAt(1).PrinterAETitle = "LASER1"; }},
      {"the server's title", [](sConfiguration& c) { c.ServerAETitle = "LASER2"; }},
      {"a header's file", [](sConfiguration& c) { c.Headers.GetAt(1).IncludeFile = "/srv/morvida/none.bmp"; }},
      {"a header removed", [](sConfiguration& c) { c.Headers.RemoveAt(0); }},
      {"every printer removed", [](sConfiguration& c) { c.Printers.RemoveAll(); }},
  };
  for (const auto& [what, change] : changes) {
    // Each change starts from a fresh copy, so changes do not add up.
    sConfiguration after = before;
    change(after);
    std::vector<sConfigWarning> beforeWarnings, afterWarnings;
    ChangeWarnings(before, after, folder, beforeWarnings, afterWarnings);
    // Page and text are joined into one string, so that a warning filed under the wrong page also
    // fails, with readable output.
    const auto texts = [](const std::vector<sConfigWarning>& warnings) {
      std::vector<std::string> t;
      for (const sConfigWarning& w : warnings) t.push_back(std::to_string(static_cast<int>(w.Page)) + " " + w.Text);
      return t;
    };
    EXPECT_EQ(texts(beforeWarnings), texts(ConfigurationWarnings(before, folder))) << what;
    EXPECT_EQ(texts(afterWarnings), texts(ConfigurationWarnings(after, folder))) << what;
    if (std::string(what) != "nothing") {
      // Guards the test itself: if a change left the warnings alone, handing back the old list for
      // the new configuration would pass unnoticed.
      EXPECT_NE(texts(afterWarnings), texts(beforeWarnings)) << what;
    }
  }
}

TEST(ConfigurationWarnings, UnusualNumbersOfTheAdditionalSettingsPage) {
  const struct {
    double distance;
    int size;
    int position;
    // Both ends of each range are accepted (0 and 10000, 0 and 100). When both values are outside,
    // the distance comes before the font size.
    std::vector<std::string> expected;
  } cases[] = {
      {0, 0, 0, {}},
      {10000, 100, 500, {}},
      {10000.01, 12, 20, {"ImageDistance: the image distance 10000.01 is outside 0 to 10000."}},
      {-0.5, 101, -7,
       {"ImageDistance: the image distance -0.5 is outside 0 to 10000.",
        "LabelSize: the font size 101 is outside 0 to 100."}},
      {14.17, -1, 20, {"LabelSize: the font size -1 is outside 0 to 100."}},
  };
  for (const auto& k : cases) {
    // All else stays at its defaults, which give no warnings, so any text comes from the values
    // set here.
    sConfiguration c;
    c.Layout.ImageDistance = k.distance;
    c.LabelSize = k.size;
    // Positions such as 500 and -7 are set to show that they add nothing to the expected texts.
    c.PositionX = c.PositionY = k.position;
    std::vector<std::string> texts;
    for (const sConfigWarning& w : ConfigurationWarnings(c, "")) {
      texts.push_back(w.Text);
      EXPECT_EQ(w.Page, eWarningPage::Extra) << w.Text;
    }
    EXPECT_EQ(texts, k.expected) << k.distance << " " << k.size;
  }
}

TEST(AETitleClashWarning, TheServerAndTheOtherPrinters) {
  sConfiguration c;
  sPrinter p;
  p.PrinterAETitle = "LASER1";
  c.Printers.AddTail(p);
  p.PrinterAETitle = "FILM";
  c.Printers.AddTail(p);
  // The third argument is the index of the entry being checked, which is left out of the
  // comparison; -1 leaves out none. The fourth says whether the server's title is compared too.
  EXPECT_EQ(AETitleClashWarning("LASER1", c, 0, true), "") << "its own entry";
  // Leading blanks are ignored in the comparison as well, yet the title is quoted as typed.
  EXPECT_EQ(AETitleClashWarning(" LASER1", c, 1, true), "the AE title ' LASER1' is also that of printer 1 ('LASER1')");
  EXPECT_EQ(AETitleClashWarning("DCMPRINTSRV", c, -1, true), "the AE title 'DCMPRINTSRV' is also the server's own AE title");
  EXPECT_EQ(AETitleClashWarning("DCMPRINTSRV", c, -1, false), "") << "the server's own field";
  // Switching off the server comparison leaves the one with the printers in force.
  EXPECT_EQ(AETitleClashWarning("FILM", c, -1, false), "the AE title 'FILM' is also that of printer 2 ('FILM')");
  // A title of blanks clashes with nothing; AETitleProblem reports it instead.
  EXPECT_EQ(AETitleClashWarning("  ", c, -1, true), "");
}

}  // namespace
