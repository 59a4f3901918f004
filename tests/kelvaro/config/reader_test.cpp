// Configuration reader: the reader's rules, its edge cases and its robustness.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <random>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "test_support.h"

namespace {

using kelvaro::config::ReadConfigText;
using kvtest::Describe;
using kvtest::Lines;
using kvtest::TempDir;

// These prefixes put an entry appended to them into a known section, because a heading stays in
// force until another of its level replaces it. Each ends with a line break, so the next text
// starts a new line. kSettings stops at level 2: its users append the level-3 heading themselves,
// such as [GENERAL] or [Printer-1].
const std::string kTcpip = "[[[DICOM]]]\n[[TCPIP]]\n[Server]\n";
const std::string kLabel = "[[[DICOM]]]\n[[PRINTER]]\n[Label]\n";
const std::string kSession = "[[[DICOM]]]\n[[SESSION]]\n[General]\n";
const std::string kDefaults = "[[[LAYOUTS]]]\n[[STANDARD]]\n[Defaults]\n";
const std::string kLayoutGeneral = "[[[LAYOUTS]]]\n[[STANDARD]]\n[General]\n";
const std::string kSettings = "[[[PRINTER]]]\n[[SETTINGS]]\n";

// The reference to the array keeps the literal's full length, so zero bytes inside it survive; a
// const char* parameter would end the string at the first one. N counts the closing zero, which is
// left out: "a\0b" has N = 4 and gives 3 bytes.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// Reads into a fresh default model, so a line the reader skips shows up as the default, for
// example Port 104. Tests that need earlier values in the model call ReadConfigText themselves.
sConfiguration Read(const std::string& text) {
  sConfiguration c;
  ReadConfigText(c, text);
  return c;
}

TEST(ConfigReader, BlanksAroundKeyAndValue) {
  EXPECT_EQ(Read(kTcpip + "Port=105\n").Port, 105);
  EXPECT_EQ(Read(kTcpip + "Port = 106\n").Port, 106);
  EXPECT_EQ(Read(kTcpip + "    port   =   107    \n").Port, 107);
  // The tabs are removed before the key is compared, so "PORT\t" matches although it has no blank
  // to trim.
  EXPECT_EQ(Read(kTcpip + "PORT\t=\t108\n").Port, 108);
  EXPECT_EQ(Read(kTcpip + "\t Port = 109\r\n").Port, 109);
}

TEST(ConfigReader, TabsDisappearAndValuesKeepTheirCase) {
  // A tab goes without leaving a blank in its place, so the words on both sides of it join.
  EXPECT_EQ(Read(kLabel + "Text = My Hospital\tWard 3\n").Text, "My HospitalWard 3");
  // The first "=" splits the line; a later one belongs to the value.
  EXPECT_EQ(Read(kLabel + "Text = a = b\n").Text, "a = b");
  // With the tabs gone the value is "spaced" with blanks around it, which are then trimmed.
  // Trimming blanks without removing tabs first would stop at the tab.
  EXPECT_EQ(Read(kLabel + "Text =  \t spaced \t \n").Text, "spaced");
  EXPECT_EQ(Read(kLabel + "T\tE\tX\tT = x\n").Text, "x");
  // The text holds line feeds, so the CR is not taken as a line end here; it is dropped from the
  // middle of the value. Texts without a single LF are treated differently, see CrOnlyLineEnds.
  EXPECT_EQ(Read(kLabel + "Text = a\rb\n").Text, "ab");
}

TEST(ConfigReader, EmptyValues) {
  EXPECT_EQ(Read(kLabel + "Text =\n").Text, "");
  EXPECT_EQ(Read(kLabel + "Text = \n").Text, "");
  // An empty number is stored as 0 and does not leave the default of 104 in place.
  EXPECT_EQ(Read(kTcpip + "Port =\n").Port, 0);
  EXPECT_TRUE(Read(kDefaults + "Trim = \nTrim = yes\n").Layout.Trim);
}

TEST(ConfigReader, LinesWithoutKeyOrEqualsAreSkipped) {
  const sConfiguration defaults;
  // An empty key, a blank key and two lines without "=" must leave the whole model at its
  // defaults, so the descriptions are compared and not Port alone.
  EXPECT_EQ(Describe(Read(kTcpip + "=5\n= 5\nPort\nPort 5\n")), Describe(defaults));
  // A line without a key is dropped before the printer list is touched. An unknown key is not: it
  // still appends a placeholder, as PrinterNumbers shows.
  EXPECT_EQ(Describe(Read(kSettings + "[Printer-1]\n=5\n = x\n")), Describe(defaults));  // no placeholder
  // The same holds for paper sizes: without a key the line does not create the entry "A4".
  EXPECT_EQ(Describe(Read("[[[CONFIGURATION]]]\n[[PAGE SIZE]]\n[A4]\n=5\n")), Describe(defaults));
}

TEST(ConfigReader, CommentsAndBracketRuns) {
  // Blanks before the ";" do not turn a comment into an entry, so Port keeps its default of 104.
  EXPECT_EQ(Read(kTcpip + "; Port = 1\n   ;Port = 2\n").Port, 104);
  // Four brackets: the heading is skipped and changes no heading.
  EXPECT_EQ(Read(kTcpip + "[[[[LAYOUTS]]]]\nPort = 3\n").Port, 3);
  // A run of five brackets without any "]" is skipped as well, and [Server] stays in force for the
  // next line.
  EXPECT_EQ(Read(kTcpip + "[[[[[x\nPort = 4\n").Port, 4);
  // Heading texts keep case and blanks and end at the first "]".
  EXPECT_EQ(Read("[[[DICOM]]]\n[[TCPIP]]\n[Server] trailing ] text\nPort = 5\n").Port, 5);
  EXPECT_EQ(Read("[[[DICOM]]]\n[[TCPIP]]\n[Server\nPort = 6\n").Port, 6);  // no "]"
  EXPECT_EQ(Read("[[[DICOM]]]\n[[TCPIP]]\n[ Server]\nPort = 7\n").Port, 104);  // " SERVER" is not SERVER
  // Section headings are matched without regard to case, although their text is kept as written.
  // The kept case matters where a heading names an entry, see PaperSizesByExactName.
  EXPECT_EQ(Read("[[[dicom]]]\n[[TcpIp]]\n[sErVeR]\nPort = 8\n").Port, 8);
}

// The three heading levels are stored independently here: a new level-1 heading does not clear the
// two below it. The sections named in a text difference follow another rule, where a level-1
// heading does clear them, so the two must not be merged without care.
TEST(ConfigReader, HeadingsKeepTheirLevelsFromLineToLine) {
  // A level-1 heading directly followed by entries: the last level-2 and level-3 headings apply.
  const sConfiguration c = Read(kTcpip + "[[[OTHER]]]\nPort = 1\n[[[DICOM]]]\nPort = 2\nServerAETitle = X\n");
  // [[[OTHER]]] replaces level 1 alone, so "Port = 1" stands under OTHER / TCPIP / Server and is
  // ignored. [[[DICOM]]] then completes the known section again without repeating [[TCPIP]] and
  // [Server], and Port becomes 2.
  EXPECT_EQ(c.Port, 2);
  EXPECT_EQ(c.ServerAETitle, "X");
  EXPECT_EQ(Read("[Server]\n[[TCPIP]]\n[[[DICOM]]]\nPort = 9\n").Port, 9);  // any order
  EXPECT_EQ(Read("Port = 9\n").Port, 104);                                   // no heading yet
}

TEST(ConfigReader, Words) {
  EXPECT_EQ(Read(kSession + "Priority = high\n").Priority, 2);
  EXPECT_EQ(Read(kSession + "Priority = LOW\n").Priority, 0);
  // A word outside the known ones, or an empty value, gives priority 1, between LOW (0) and HIGH
  // (2).
  EXPECT_EQ(Read(kSession + "Priority = urgent\n").Priority, 1);
  EXPECT_EQ(Read(kSession + "Priority = \n").Priority, 1);
  EXPECT_EQ(Read(kSession + "MediumType = film\n").MediumType, 1);
  // The value must equal the word as a whole; a value that merely contains FILM does not count.
  EXPECT_EQ(Read(kSession + "MediumType = blue film\n").MediumType, 0);
  EXPECT_EQ(Read(kSession + "Destination = Processor\n").Destination, 1);
  EXPECT_EQ(Read(kSession + "Destination = bin\n").Destination, 0);
  EXPECT_EQ(Read(kDefaults + "Orientation = landscape\n").Layout.Orientation, 1);
  // Blanks inside a word are kept, so this is not LANDSCAPE. Switches differ: they accept "T R U
  // E".
  EXPECT_EQ(Read(kDefaults + "Orientation = LAND SCAPE\n").Layout.Orientation, 0);
}

TEST(ConfigReader, Switches) {
  EXPECT_TRUE(Read(kDefaults + "Trim = yes\n").Layout.Trim);
  EXPECT_TRUE(Read(kDefaults + "Trim=1\n").Layout.Trim);
  EXPECT_TRUE(Read(kDefaults + "Trim = T R U E\n").Layout.Trim);
  EXPECT_TRUE(Read(kDefaults + "Trim = True\n").Layout.Trim);
  // The first line turns the switch on, so a false afterwards shows that the unknown word wrote
  // the fallback and did not just leave the earlier value.
  EXPECT_FALSE(Read(kDefaults + "Trim = yes\nTrim = maybe\n").Layout.Trim);  // fallback NO
  EXPECT_FALSE(Read(kDefaults + "Trim = yes\nTrim = 2\n").Layout.Trim);
  EXPECT_FALSE(Read(kDefaults + "Trim = yes\nTrim = 0\n").Layout.Trim);
  EXPECT_FALSE(Read(kDefaults + "Trim = yes\nTrim = n o\n").Layout.Trim);
  const std::string postscript = "[[[DICOM]]]\n[[PRINTER]]\n[PostScript]\n";
  // The fallback for an unknown word belongs to the key and can differ from the default of the
  // field: UseCMYK starts as false, yet "maybe" turns it on.
  EXPECT_TRUE(Read(postscript + "UseCMYK = maybe\n").UseCMYK);  // fallback YES, default NO
  EXPECT_FALSE(Read(postscript + "UseCMYK = false\n").UseCMYK);
  EXPECT_FALSE(Read(postscript + "SupportsColorImage = No\n").SupportsColorImage);
  EXPECT_TRUE(Read(postscript + "SupportsColorImage = No\nSupportsColorImage = ?\n").SupportsColorImage);
}

TEST(ConfigReader, SwitchFallbacksOfEveryKey) {
  // "maybe" gives each switch its fallback; start from the opposite where possible.
  sConfiguration c;
  // A key that is not recognised leaves its start value behind and fails its check below. That
  // works as long as each start value is the opposite of the fallback, so a new switch needs a
  // start value here, a line in the text and an expectation.
  c.DeleteJobFile = false;
  c.SuppressPrinting = true;
  c.Asynchronous = false;
  c.IncludeLabel = true;
  c.UseCMYK = false;
  c.SupportsColorImage = false;
  c.BasicGrayscaleMetaSOPClass = false;
  c.BasicColorMetaSOPClass = false;
  c.Annotation = true;
  c.PrintJob = true;
  c.LenientMode = false;
  c.IgnoreMagnificationType = false;
  c.IgnoreConfigurationInformation = false;
  c.IgnoreAnnotationFormat = false;
  c.SkipImagePixel = false;
  c.CheckAETitles = true;
  c.Layout.Trim = true;
  // Headings are written just where a level changes: [[DIMSE]] and [[TCPIP]] still stand under the
  // [[[DICOM]]] given before [[PRINTER]].
  ReadConfigText(c, Lines({"[[[PRINTER]]]", "[[SETTINGS]]", "[GENERAL]", "DeleteJobFile = maybe",
                           "SuppressPrinting = maybe", "Asynchronous = maybe", "[[[DICOM]]]", "[[PRINTER]]",
                           "[Label]", "IncludeLabel = maybe", "[PostScript]", "UseCMYK = maybe",
                           "SupportsColorImage = maybe", "[[DIMSE]]", "[Service Classes]",
                           "BasicGrayscaleMetaSOPClass = maybe", "BasicColorMetaSOPClass = maybe",
                           "Annotation = maybe", "PrintJob = maybe", "[Compatibility]", "LenientMode = maybe",
                           "IgnoreMagnificationType = maybe", "IgnoreConfigurationInformation = maybe",
                           "IgnoreAnnotationFormat = maybe", "SkipImagePixel = maybe", "[[TCPIP]]", "[Server]",
                           "CheckAETitles = maybe", "[[[LAYOUTS]]]", "[[STANDARD]]", "[Defaults]",
                           "Trim = maybe"}));
  EXPECT_TRUE(c.DeleteJobFile);
  EXPECT_FALSE(c.SuppressPrinting);
  EXPECT_TRUE(c.Asynchronous);
  EXPECT_FALSE(c.IncludeLabel);
  EXPECT_TRUE(c.UseCMYK);
  EXPECT_TRUE(c.SupportsColorImage);
  EXPECT_TRUE(c.BasicGrayscaleMetaSOPClass);
  EXPECT_TRUE(c.BasicColorMetaSOPClass);
  EXPECT_FALSE(c.Annotation);
  EXPECT_FALSE(c.PrintJob);
  EXPECT_TRUE(c.LenientMode);
  EXPECT_TRUE(c.IgnoreMagnificationType);
  EXPECT_TRUE(c.IgnoreConfigurationInformation);
  EXPECT_TRUE(c.IgnoreAnnotationFormat);
  EXPECT_TRUE(c.SkipImagePixel);
  EXPECT_FALSE(c.CheckAETitles);
  EXPECT_FALSE(c.Layout.Trim);
}

TEST(ConfigReader, SuppressPrintingAcceptsTheMisspelling) {
  EXPECT_TRUE(Read(kSettings + "[GENERAL]\nSurpressPrinting = YES\n").SuppressPrinting);
  EXPECT_TRUE(Read(kSettings + "[GENERAL]\nsuppressprinting = YES\n").SuppressPrinting);
}

TEST(ConfigReader, Numbers) {
  // An integer is an optional sign and the digits after it; the first other character ends it.
  // Without any digit the result is 0, not the previous value.
  EXPECT_EQ(Read(kTcpip + "Port = 104abc\n").Port, 104);
  EXPECT_EQ(Read(kTcpip + "Port = abc\n").Port, 0);
  EXPECT_EQ(Read(kTcpip + "Port = -17\n").Port, -17);
  EXPECT_EQ(Read(kTcpip + "Port = +17\n").Port, 17);
  // The sign must touch its digits: the blank after "-" ends the number before a digit is seen.
  EXPECT_EQ(Read(kTcpip + "Port = - 17\n").Port, 0);
  // There is no hexadecimal form: the "0" is read and the "x" ends the number.
  EXPECT_EQ(Read(kTcpip + "Port = 0x1F\n").Port, 0);
  EXPECT_EQ(Read(kTcpip + "Port = 1 2\n").Port, 1);  // only the printer count squeezes blanks
  // Leading zeros do not mean octal, which would give 34.
  EXPECT_EQ(Read(kTcpip + "Port = 00042\n").Port, 42);
  // The point ends an integer, so the fraction is cut off.
  EXPECT_EQ(Read("[[[CONFIGURATION]]]\n[[PAGE SIZE]]\n[A4]\nSizeX = 595.3\n").PaperSizes.GetAt(0).SizeX, 595);
}

TEST(ConfigReader, NumbersBeyondTheIntRangeAreClamped) {
  EXPECT_EQ(Read(kTcpip + "Port = 99999999999999999999\n").Port, INT_MAX);
  EXPECT_EQ(Read(kTcpip + "Port = -99999999999999999999\n").Port, INT_MIN);
  // The next four lines stand on both sides of the limits: 2147483647 and -2147483648 fit exactly,
  // and one step further must clamp to the same values and not wrap to the other sign.
  EXPECT_EQ(Read(kTcpip + "Port = 2147483647\n").Port, INT_MAX);
  EXPECT_EQ(Read(kTcpip + "Port = 2147483648\n").Port, INT_MAX);
  EXPECT_EQ(Read(kTcpip + "Port = -2147483648\n").Port, INT_MIN);
  EXPECT_EQ(Read(kTcpip + "Port = -2147483649\n").Port, INT_MIN);
  // The digits go on long after the limit is passed, so the value must stay at the limit while the
  // rest is consumed; an accumulator of any built-in integer type would overflow.
  EXPECT_EQ(Read(kTcpip + "Port = " + std::string(100000, '9') + "\n").Port, INT_MAX);
  // The printer count loses its inner blanks before it is read, so the nines join into one number
  // beyond the int range. Reading up to the first blank, as Port does, would give 9.
  EXPECT_EQ(Read(kSettings + "[GENERAL]\nPrinter = 9 9 9 9 9 9 9 9 9 9 9\n").Printer, INT_MAX);
}

TEST(ConfigReader, Reals) {
  // The decimal sign is the point. A comma ends the number like any other character, so 14,17 is
  // 14 and not 14.17.
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "ImageDistance = 14,17\n").Layout.ImageDistance, 14.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "ImageDistance = 14.17\n").Layout.ImageDistance, 14.17);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = .5\n").Layout.TrimWidth, 0.5);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 3.\n").Layout.TrimWidth, 3.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = -2.25mm\n").Layout.TrimWidth, -2.25);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = +1.5\n").Layout.TrimWidth, 1.5);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 1e2\n").Layout.TrimWidth, 100.0);
  // An "e" without digits after it is no exponent; the number before it still counts.
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 1e\n").Layout.TrimWidth, 1.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = .\n").Layout.TrimWidth, 0.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = wide\n").Layout.TrimWidth, 0.0);
  // The words for infinity and not-a-number, which the C library's strtod would accept, count as
  // text without digits and give 0.
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = inf\n").Layout.TrimWidth, 0.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = nan\n").Layout.TrimWidth, 0.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 0x10\n").Layout.TrimWidth, 0.0);
  // A value too large for a double becomes the largest finite one with its sign, not infinity. A
  // value too small, such as 1e-999 below, becomes 0, so the two kinds of range error have to be
  // told apart.
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 1e999\n").Layout.TrimWidth, DBL_MAX);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = -1e999\n").Layout.TrimWidth, -DBL_MAX);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 1e-999\n").Layout.TrimWidth, 0.0);
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = 0.000000001e-999\n").Layout.TrimWidth, 0.0);
  // Here there is no exponent to look at: 400 digits alone exceed the double range, which ends
  // near 1.8e308.
  EXPECT_DOUBLE_EQ(Read(kLayoutGeneral + "TrimWidth = " + std::string(400, '9') + "\n").Layout.TrimWidth, DBL_MAX);
}

TEST(ConfigReader, AllScalarKeysAreRead) {
  // The level-3 name [General] occurs under several level-2 headings and holds other keys each
  // time, so reading all of them correctly also shows that the full three-level path selects the
  // keys. Description, for example, belongs to the layout and Copies to the session.
  const sConfiguration c = Read(Lines({
      "[[[PRINTER]]]", "[[SETTINGS]]", "[GENERAL]", "DeleteJobFile = NO", "SuppressPrinting = YES",
      "Asynchronous = NO", "Printer = 7", "[[[DICOM]]]", "[[PRINTER]]", "[General]", "PrinterName = PN",
      "Manufacturer = MF", "[Label]", "IncludeLabel = YES", "LabelSize = 9", "PositionX = 1", "PositionY = 2",
      "Text = TX", "[PostScript]", "SupportsColorImage = NO", "UseCMYK = YES", "[[DIMSE]]", "[Service Classes]",
      "BasicGrayscaleMetaSOPClass = NO", "BasicColorMetaSOPClass = NO", "Annotation = YES", "PrintJob = YES",
      "[Compatibility]", "LenientMode = NO", "IgnoreMagnificationType = NO",
      "IgnoreConfigurationInformation = NO", "IgnoreAnnotationFormat = NO", "SkipImagePixel = NO",
      "[[SESSION]]", "[General]", "Copies = 4", "Priority = LOW", "MediumType = FILM",
      "Destination = PROCESSOR", "Label = LB", "[[TCPIP]]", "[Server]", "Port = 11", "ServerAETitle = AE",
      "CheckAETitles = YES", "[[[LAYOUTS]]]", "[[STANDARD]]", "[General]", "Description = DS",
      "ImageDistance = 1.5", "TrimWidth = 2.5", "[Defaults]", "Orientation = LANDSCAPE", "Trim = YES",
      "BorderDensity = BLACK", "EmptyImageDensity = 77", "PageSize = A4"}));
  EXPECT_FALSE(c.DeleteJobFile);
  EXPECT_TRUE(c.SuppressPrinting);
  EXPECT_FALSE(c.Asynchronous);
  EXPECT_EQ(c.Printer, 7);
  // The key "Printer" is a plain number in the model. It creates no entries; those come from the
  // [Printer-n] sections alone.
  EXPECT_EQ(c.Printers.GetCount(), 0);
  EXPECT_EQ(c.PrinterName, "PN");
  EXPECT_EQ(c.Manufacturer, "MF");
  EXPECT_TRUE(c.IncludeLabel);
  EXPECT_EQ(c.LabelSize, 9);
  EXPECT_EQ(c.PositionX, 1);
  EXPECT_EQ(c.PositionY, 2);
  EXPECT_EQ(c.Text, "TX");
  EXPECT_FALSE(c.SupportsColorImage);
  EXPECT_TRUE(c.UseCMYK);
  EXPECT_FALSE(c.BasicGrayscaleMetaSOPClass);
  EXPECT_FALSE(c.BasicColorMetaSOPClass);
  EXPECT_TRUE(c.Annotation);
  EXPECT_TRUE(c.PrintJob);
  EXPECT_FALSE(c.LenientMode);
  EXPECT_FALSE(c.IgnoreMagnificationType);
  EXPECT_FALSE(c.IgnoreConfigurationInformation);
  EXPECT_FALSE(c.IgnoreAnnotationFormat);
  EXPECT_FALSE(c.SkipImagePixel);
  EXPECT_EQ(c.Copies, 4);
  EXPECT_EQ(c.Priority, 0);
  EXPECT_EQ(c.MediumType, 1);
  EXPECT_EQ(c.Destination, 1);
  EXPECT_EQ(c.Label, "LB");
  EXPECT_EQ(c.Port, 11);
  EXPECT_EQ(c.ServerAETitle, "AE");
  EXPECT_TRUE(c.CheckAETitles);
  EXPECT_EQ(c.Layout.Description, "DS");
  EXPECT_DOUBLE_EQ(c.Layout.ImageDistance, 1.5);
  EXPECT_DOUBLE_EQ(c.Layout.TrimWidth, 2.5);
  EXPECT_EQ(c.Layout.Orientation, 1);
  EXPECT_TRUE(c.Layout.Trim);
  EXPECT_EQ(c.Layout.BorderDensity, "BLACK");
  // The density is kept as text, since it may hold a word such as BLACK as well as a number.
  EXPECT_EQ(c.Layout.EmptyImageDensity, "77");
  EXPECT_EQ(c.Layout.PageSize, "A4");
}

TEST(ConfigReader, KeysBelongToTheirSections) {
  // Each entry has a key that is known elsewhere, or stands in a section that differs from a known
  // one in one heading: [[LAYOUT]] where [[STANDARD]] is needed, [SPECIAL] where [GENERAL] is. No
  // value may change and no header "x" may appear.
  sConfiguration c = Read(Lines({"[[[DICOM]]]", "[[SESSION]]", "[General]", "Port = 1", "Text = no",
                                 "[[[LAYOUTS]]]", "[[STANDARD]]", "[General]", "PageSize = A4", "[Defaults]",
                                 "Description = not here", "[[[HEADER]]]", "[[LAYOUT]]", "[x]", "IncludeFile = y",
                                 "[[[PRINTER]]]", "[[SETTINGS]]", "[SPECIAL]", "DeleteJobFile = NO"}));
  EXPECT_EQ(Describe(c), Describe(sConfiguration()));
}

TEST(ConfigReader, PrintersInOrder) {
  // Each section number is one more than the entries present so far, so the first line of a
  // section appends a placeholder and is applied to it at once. Out of this order lines get lost,
  // as the next two tests show.
  const sConfiguration c = Read(Lines({"[[[PRINTER]]]", "[[SETTINGS]]", "[Printer-1]", "PrinterAETitle = ONE",
                                       "UseGrayGraduation = yes", "GrayGraduationFile = g.grd", "[Printer-2]",
                                       "PrinterAETitle = TWO", "UseBlueGraduation = TRUE",
                                       "BlueGraduationFile = b.grd", "[PRINTER-3]", "Description = three"}));
  ASSERT_EQ(c.Printers.GetCount(), 3);
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAETitle, "ONE");
  EXPECT_TRUE(c.Printers.GetAt(0).UseGrayGraduation);
  EXPECT_EQ(c.Printers.GetAt(0).GrayGraduationFile, "g.grd");
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAddress, "localhost");  // placeholder values stay
  EXPECT_EQ(c.Printers.GetAt(0).PrinterQueue, "queue");
  EXPECT_EQ(c.Printers.GetAt(1).PrinterAETitle, "TWO");
  EXPECT_TRUE(c.Printers.GetAt(1).UseBlueGraduation);
  EXPECT_EQ(c.Printers.GetAt(1).BlueGraduationFile, "b.grd");
  EXPECT_EQ(c.Printers.GetAt(2).Description, "three");
  EXPECT_EQ(c.Printers.GetAt(2).PrinterAETitle, "SAMPLE");
  EXPECT_FALSE(c.Printers.GetAt(2).UseGrayGraduation);
}

TEST(ConfigReader, PrinterSectionsOutOfOrder) {
  // An entry line for a printer beyond the end of the list appends one placeholder, and is applied
  // only if the list then reaches that number. "PrinterAETitle = LOST" brings the count from 0 to
  // 1 and is dropped; the address line brings it to 2 and is stored in printer 2. [Printer-1] then
  // finds the first placeholder and fills it.
  const sConfiguration c = Read(Lines({"[[[PRINTER]]]", "[[SETTINGS]]", "[Printer-2]", "PrinterAETitle = LOST",
                                       "PrinterAddress = second-address", "[Printer-1]",
                                       "PrinterAETitle = FIRST"}));
  ASSERT_EQ(c.Printers.GetCount(), 2);
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAETitle, "FIRST");
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAddress, "localhost");
  EXPECT_EQ(c.Printers.GetAt(1).PrinterAETitle, "SAMPLE");  // its first line was lost
  EXPECT_EQ(c.Printers.GetAt(1).PrinterAddress, "second-address");
}

TEST(ConfigReader, OnlyAThirdPrinter) {
  // The count goes 0, 1, 2, 3 over the first three lines, so the two "lost" lines are dropped and
  // the third is the first to reach printer 3. The fourth appends nothing, as the entry exists.
  const sConfiguration c = Read(Lines({"[[[PRINTER]]]", "[[SETTINGS]]", "[Printer-3]", "Description = lost 1",
                                       "Description = lost 2", "Description = three", "PrinterQueue = q3"}));
  ASSERT_EQ(c.Printers.GetCount(), 3);
  EXPECT_EQ(c.Printers.GetAt(0).Description, "");
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAETitle, "SAMPLE");
  EXPECT_EQ(c.Printers.GetAt(1).Description, "");
  EXPECT_EQ(c.Printers.GetAt(2).Description, "three");
  EXPECT_EQ(c.Printers.GetAt(2).PrinterQueue, "q3");
}

TEST(ConfigReader, PrinterNumbers) {
  // The number after the first "-"; "PRINTER-" anywhere in the name, any case.
  EXPECT_EQ(Read(kSettings + "[Printer-x]\nDescription = d\n").Printers.GetCount(), 0);
  // Numbers start at 1. A section numbered 0, or one whose number cannot be read and so counts as
  // 0, appends no placeholder.
  EXPECT_EQ(Read(kSettings + "[Printer-0]\nDescription = d\n").Printers.GetCount(), 0);
  // After the first "-" the rest reads as "-1", a negative number, which appends nothing either.
  EXPECT_EQ(Read(kSettings + "[Printer--1]\nDescription = d\n").Printers.GetCount(), 0);
  EXPECT_EQ(Read(kSettings + "[Printer-1 extra]\nDescription = d\n").Printers.GetAt(0).Description, "d");
  EXPECT_EQ(Read(kSettings + "[my printer-1]\nDescription = d\n").Printers.GetCount(), 1);
  EXPECT_EQ(Read(kSettings + "[Printer 1]\nDescription = d\n").Printers.GetCount(), 0);
  EXPECT_EQ(Read(kSettings + "[Laser-Printer-1]\nDescription = d\n").Printers.GetCount(), 0);  // "Printer-1"
  // An unknown key still appends a placeholder; a huge number appends one per line, applies none.
  EXPECT_EQ(Read(kSettings + "[Printer-1]\nColour = red\n").Printers.GetCount(), 1);
  // The number clamps to INT_MAX, which the list does not reach, so both lines append a
  // placeholder and neither is applied. One placeholder per line keeps the list no longer than the
  // file; filling it up to the number at once would exhaust memory.
  const sConfiguration far = Read(kSettings + "[Printer-99999999999999999999]\nDescription = a\nDescription = b\n");
  ASSERT_EQ(far.Printers.GetCount(), 2);
  EXPECT_EQ(far.Printers.GetAt(1).Description, "");
}

TEST(ConfigReader, PaperSizesByExactName) {
  // Unlike section headings, names of paper sizes are compared exactly: "A4", "a4" and "A4 " are
  // three entries. The second [A4] finds the first entry again and changes its SizeY from 842 to
  // 900. An unknown key is enough to create an entry.
  const sConfiguration c = Read(Lines({"[[[CONFIGURATION]]]", "[[PAGE SIZE]]", "[A4]", "Description = first",
                                       "SizeX = 595", "SizeY = 842", "SkipX = 1", "SkipY = 2", "OffsetX = -3",
                                       "OffsetY = 4", "PaperLabel = A4", "HeaderName = LOGO", "[a4]",
                                       "SizeX = 1", "[A4 ]", "Unknown = still created", "[A4]", "SizeY = 900"}));
  ASSERT_EQ(c.PaperSizes.GetCount(), 3);
  const sPaper& a4 = c.PaperSizes.GetAt(0);
  EXPECT_EQ(a4.Name, "A4");
  EXPECT_EQ(a4.Description, "first");
  EXPECT_EQ(a4.SizeX, 595);
  EXPECT_EQ(a4.SizeY, 900);
  EXPECT_EQ(a4.SkipX, 1);
  EXPECT_EQ(a4.SkipY, 2);
  EXPECT_EQ(a4.OffsetX, -3);
  EXPECT_EQ(a4.OffsetY, 4);
  EXPECT_EQ(a4.PaperLabel, "A4");
  EXPECT_EQ(a4.HeaderName, "LOGO");
  EXPECT_EQ(c.PaperSizes.GetAt(1).Name, "a4");
  EXPECT_EQ(c.PaperSizes.GetAt(1).SizeX, 1);
  EXPECT_EQ(c.PaperSizes.GetAt(2).Name, "A4 ");
  EXPECT_EQ(c.PaperSizes.GetAt(2).SizeX, 0);
  // A section without entries creates nothing.
  EXPECT_EQ(Read("[[[CONFIGURATION]]]\n[[PAGE SIZE]]\n[Empty]\n\n; nothing\n").PaperSizes.GetCount(), 0);
}

TEST(ConfigReader, HeadersByExactName) {
  // "Other" is no key of a header, yet it creates the entry "Logo" with an empty file name. The
  // second [LOGO] section returns to the first entry and overwrites its file.
  const sConfiguration c = Read(Lines({"[[[HEADER]]]", "[[STANDARD]]", "[LOGO]", "IncludeFile = a.bmp", "[Logo]",
                                       "Other = x", "[LOGO]", "INCLUDEFILE = b.bmp"}));
  ASSERT_EQ(c.Headers.GetCount(), 2);
  EXPECT_EQ(c.Headers.GetAt(0).Name, "LOGO");
  EXPECT_EQ(c.Headers.GetAt(0).IncludeFile, "b.bmp");
  EXPECT_EQ(c.Headers.GetAt(1).Name, "Logo");
  EXPECT_EQ(c.Headers.GetAt(1).IncludeFile, "");
}

TEST(ConfigReader, DuplicatesInTheModelGetTheFirstMatch) {
  sConfiguration c;
  sPaper paper;
  paper.Name = "A4";
  paper.Description = "first";
  c.PaperSizes.AddTail(paper);
  paper.Description = "second";
  c.PaperSizes.AddTail(paper);
  // Adding B5 between the two A4 sections checks that a lookup by name still yields the first A4
  // after the list has grown. Both sizes must land in entry 0, and the second A4 stays as it was.
  ReadConfigText(c, "[[[CONFIGURATION]]]\n[[PAGE SIZE]]\n[A4]\nSizeX = 1\n[B5]\nSizeX = 2\n[A4]\nSizeY = 3\n");
  ASSERT_EQ(c.PaperSizes.GetCount(), 3);
  EXPECT_EQ(c.PaperSizes.GetAt(0).SizeX, 1);
  EXPECT_EQ(c.PaperSizes.GetAt(0).SizeY, 3);
  EXPECT_EQ(c.PaperSizes.GetAt(1).SizeX, 0);
  EXPECT_EQ(c.PaperSizes.GetAt(2).Name, "B5");
}

TEST(ConfigReader, MergesIntoTheModel) {
  sConfiguration c;
  c.Port = 1;
  c.Text = "kept";
  sPrinter printer;
  printer.PrinterAETitle = "EXISTING";
  c.Printers.AddTail(printer);
  // Reading changes what the text names and nothing else. Printer 1 exists already, so no
  // placeholder is appended and its title is kept.
  ReadConfigText(c, kTcpip + "ServerAETitle = NEW\n" + kSettings + "[Printer-1]\nDescription = d\n");
  EXPECT_EQ(c.Port, 1);
  EXPECT_EQ(c.Text, "kept");
  EXPECT_EQ(c.ServerAETitle, "NEW");
  ASSERT_EQ(c.Printers.GetCount(), 1);
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAETitle, "EXISTING");
  EXPECT_EQ(c.Printers.GetAt(0).Description, "d");
}

TEST(ConfigReader, LoadingTwiceDuplicatesNothing) {
  const std::string text = kvtest::ReadFile(kvtest::DataPath("several.cfg"));
  sConfiguration once;
  ReadConfigText(once, text);
  sConfiguration twice;
  ReadConfigText(twice, text);
  // The second pass finds the printers by number and the paper sizes and headers by name, so it
  // overwrites equal values and appends nothing.
  ReadConfigText(twice, text);
  EXPECT_EQ(Describe(twice), Describe(once));
  EXPECT_EQ(twice.Printers.GetCount(), 3);
  EXPECT_EQ(twice.PaperSizes.GetCount(), 2);
  EXPECT_EQ(twice.Headers.GetCount(), 2);
}

TEST(ConfigReader, LineEnds) {
  const std::string lf = kvtest::Lines({"[[[DICOM]]]", "[[TCPIP]]", "[Server]", "Port = 7", "ServerAETitle = AE"});
  const std::string crlf = kvtest::Lines({"[[[DICOM]]]", "[[TCPIP]]", "[Server]", "Port = 7", "ServerAETitle = AE"}, "\r\n");
  EXPECT_EQ(Describe(Read(lf)), Describe(Read(crlf)));
  EXPECT_EQ(Read(crlf).ServerAETitle, "AE");
  // A last line without a line break counts.
  EXPECT_EQ(Read(kTcpip + "Port = 8").Port, 8);
  // There is an LF earlier in the text, so the last CR is an ordinary one that is dropped, and the
  // line counts although no LF ends it.
  EXPECT_EQ(Read(kTcpip + "Port = 8\r").Port, 8);
  // A CR alone is no line break: the entry is one line "Port = 9<CR>Text = x" with the CR removed.
  EXPECT_EQ(Read(kTcpip + "Port = 9\rServerAETitle = x\n").Port, 9);
  // A CR in a heading's line before LF is dropped as text mode does.
  EXPECT_EQ(Read("[[[DICOM]]]\r\n[[TCPIP]]\r\n[Server\r\nPort = 10\r\n").Port, 10);
}

// A file with the old CR-only line ends (not a single LF) is read line by line, whole or in pieces,
// as the same file with CR LF: not as one long comment line.
TEST(ConfigReader, CrOnlyLineEnds) {
  const std::string crlf = kelvaro::config::ConfigFileText(kvtest::SeveralModel());
  std::string cr;
  // Drops each LF that follows a CR, so "a\r\nb" becomes "a\rb".
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (!(crlf[i] == '\n' && i > 0 && crlf[i - 1] == '\r')) cr += crlf[i];
  }
  // A single LF left over would make the reader treat the CRs as characters to drop, and the rest
  // of the test would check the wrong case.
  ASSERT_EQ(cr.find('\n'), std::string::npos);
  const std::string expected = Describe(Read(crlf));
  kelvaro::config::sReadCounts counts;
  sConfiguration whole;
  kelvaro::config::ReadConfigText(whole, cr, &counts);
  EXPECT_EQ(Describe(whole), expected);
  EXPECT_EQ(counts.NotUnderstood, 0u);
  EXPECT_TRUE(kelvaro::config::LooksLikeConfiguration(counts));
  // With pieces of one byte the first CR arrives before anything shows whether an LF will follow,
  // so the kind of line end cannot be settled from one piece.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    SCOPED_TRACE(piece);
    sConfiguration c;
    kelvaro::config::ConfigTextReader reader(c);
    for (std::size_t at = 0; at < cr.size(); at += piece) reader.Feed(cr.data() + at, std::min(piece, cr.size() - at));
    reader.Finish();
    EXPECT_EQ(Describe(c), expected);
  }
}

// Files saved as "UTF-8" by Windows editors: the byte order mark is no part of the first line,
// and the letters come in as the Windows-1252 bytes they stand for.
TEST(ConfigReader, Utf8WithAByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  // The three letters take two, two and three bytes in UTF-8 and become one byte each in
  // Windows-1252: \xE9, \xB0 and, for the euro sign, \x80.
  const std::string text = kvtest::Lines({"[[[PRINTER]]]", "[[SETTINGS]]", "[GENERAL]", "DeleteJobFile = NO",
                                          "[Printer-1]", "Description = Caf\xC3\xA9 \xC2\xB0 \xE2\x82\xAC",
                                          "PrinterAETitle = LASER2"},
                                         "\r\n");
  const sConfiguration c = Read(bom + text);
  EXPECT_FALSE(c.DeleteJobFile);  // the first heading is read as one
  ASSERT_EQ(c.Printers.GetCount(), 1);
  EXPECT_EQ(c.Printers.GetAt(0).Description, "Caf\xE9 \xB0 \x80");
  EXPECT_EQ(c.Printers.GetAt(0).PrinterAETitle, "LASER2");

  // Conversion is all or nothing for a value: one character without a Windows-1252 byte keeps the
  // bytes of the others too, as the case with the omega shows. "bung" is a separate literal
  // because a hex escape takes every hex digit that follows, and "b" is one.
  struct Case {
    std::string Value;     // as the line holds it, after a byte order mark
    std::string Expected;  // in the model
  } cases[] = {
      {"plain", "plain"},
      {"\xC3\x9C" "bung", "\xDC" "bung"},
      {"Ω \xC3\xA9", "Ω \xC3\xA9"},            // a character Windows-1252 has not: the bytes stay
      {"\xE9t\xE9", "\xE9t\xE9"},              // no UTF-8 (Windows-1252 after all): the bytes stay
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // a second mark is text (U+FEFF is none of Windows-1252)
  };
  for (const Case& k : cases) {
    // The mark stands at the start of the file and Text three lines later, so the conversion must
    // hold beyond the line that carries the mark.
    EXPECT_EQ(Read(bom + kLabel + "Text = " + k.Value + "\n").Text, k.Expected) << k.Value;
  }
  // Without the mark the bytes are Windows-1252, whatever they look like; the mark is only one at the start.
  EXPECT_EQ(Read(kLabel + "Text = Caf\xC3\xA9\n").Text, "Caf\xC3\xA9");
  // Inside the text the mark's bytes become part of the key, which then is not TEXT, so the
  // default label stays.
  EXPECT_EQ(Read(kLabel + bom + "Text = x\n").Text, "<your institution>");

  // Fed in pieces that split the mark, the same model; and a file with only the mark is empty.
  const std::string whole = Describe(c);
  // Pieces of one and two bytes cut both the three-byte mark and the letters, so the reader has to
  // hold back bytes until it can decide.
  for (std::size_t piece : {1u, 2u, 5u}) {
    sConfiguration p;
    kelvaro::config::ConfigTextReader reader(p);
    const std::string all = bom + text;
    for (std::size_t at = 0; at < all.size(); at += piece) reader.Feed(all.data() + at, std::min(piece, all.size() - at));
    reader.Finish();
    EXPECT_EQ(Describe(p), whole) << "pieces of " << piece;
  }
  kelvaro::config::sReadCounts counts;
  sConfiguration empty;
  // The mark followed by an empty line must count as no line at all; left in place it would make a
  // line that is not understood.
  ReadConfigText(empty, bom + "\r\n", &counts);
  EXPECT_EQ(counts.Lines, 0u);
}

TEST(ConfigReader, HandEditedFile) {
  sConfiguration c;
  std::string message = "untouched";
  ASSERT_TRUE(c.ReadConfigFile(kvtest::DataPath("hand_edited.cfg"), message));
  // A successful read leaves the message alone, so callers have to go by the return value and not
  // by an empty message.
  EXPECT_EQ(message, "untouched");
  EXPECT_FALSE(c.DeleteJobFile);
  EXPECT_TRUE(c.SuppressPrinting);
  EXPECT_TRUE(c.Asynchronous);
  // The stored count is independent of the list: 12 here, with two printer sections below.
  EXPECT_EQ(c.Printer, 12);
  ASSERT_EQ(c.Printers.GetCount(), 2);
  const sPrinter& p1 = c.Printers.GetAt(0);
  EXPECT_EQ(p1.Description, "Main laser");
  EXPECT_EQ(p1.PrinterAETitle, "LASER");
  EXPECT_EQ(p1.PrinterAddress, "10.0.0.5");
  EXPECT_EQ(p1.PrinterQueue, "raw");
  EXPECT_TRUE(p1.UseGrayGraduation);
  EXPECT_EQ(p1.GrayGraduationFile, "C:\\curves\\gray.grd");
  const sPrinter& p2 = c.Printers.GetAt(1);
  EXPECT_EQ(p2.Description, "Second");
  EXPECT_EQ(p2.PrinterAETitle, "SECOND");
  EXPECT_EQ(p2.PrinterAddress, "localhost");
  EXPECT_EQ(p2.PrinterQueue, "queue");
  EXPECT_FALSE(p2.UseColorGraduation);  // "yes please": fallback NO
  EXPECT_TRUE(p2.UseRedGraduation);
  EXPECT_EQ(c.Port, 4242);
  EXPECT_EQ(c.ServerAETitle, "MYSERVER");
  EXPECT_FALSE(c.CheckAETitles);
  EXPECT_TRUE(c.IncludeLabel);
  EXPECT_EQ(c.Text, "My HospitalWard 3");
  EXPECT_EQ(c.LabelSize, 14);
  EXPECT_EQ(c.PositionY, -3);
  EXPECT_EQ(c.Priority, 0);
  EXPECT_EQ(c.MediumType, 1);
  EXPECT_EQ(c.Destination, 1);
  EXPECT_EQ(c.Copies, 2);
  EXPECT_EQ(c.Label, "Session =1");
  EXPECT_TRUE(c.Annotation);
  EXPECT_TRUE(c.PrintJob);  // the four-bracket heading changed nothing
  EXPECT_FALSE(c.SkipImagePixel);
  EXPECT_TRUE(c.LenientMode);
  ASSERT_EQ(c.PaperSizes.GetCount(), 2);
  EXPECT_EQ(c.PaperSizes.GetAt(0).Name, "Letter");
  EXPECT_EQ(c.PaperSizes.GetAt(0).SizeX, 612);
  EXPECT_EQ(c.PaperSizes.GetAt(0).SizeY, 792);
  EXPECT_EQ(c.PaperSizes.GetAt(0).Description, "US Letter");
  EXPECT_EQ(c.PaperSizes.GetAt(1).Name, "letter");
  EXPECT_EQ(c.PaperSizes.GetAt(1).SizeX, 600);
  ASSERT_EQ(c.Headers.GetCount(), 1);
  EXPECT_EQ(c.Headers.GetAt(0).Name, "Logo");
  EXPECT_EQ(c.Headers.GetAt(0).IncludeFile, "/logos/logo.bmp");
  EXPECT_DOUBLE_EQ(c.Layout.ImageDistance, 14.0);
  EXPECT_DOUBLE_EQ(c.Layout.TrimWidth, 3.5);
  EXPECT_EQ(c.Layout.Orientation, 1);
  EXPECT_TRUE(c.Layout.Trim);
  EXPECT_EQ(c.Layout.BorderDensity, "100");
  EXPECT_EQ(c.Layout.PageSize, "Letter");
  EXPECT_EQ(c.Layout.EmptyImageDensity, "BLACK");  // the last line, without a line break
  EXPECT_EQ(c.Layout.Description, "Standard Layout");
  EXPECT_EQ(c.PrinterName, "");
}

// --- the file itself ---

TEST(ConfigReaderFile, MissingFile) {
  TempDir dir;
  sConfiguration c;
  // A value other than the default shows that a failed read neither changes nor resets the model.
  c.Port = 5;
  std::string message;
  EXPECT_FALSE(c.ReadConfigFile(dir / "missing.cfg", message));
  EXPECT_EQ(message, "File could not be opened: " + (dir / "missing.cfg") + " was not found.");
  EXPECT_EQ(c.Port, 5);
}

TEST(ConfigReaderFile, ADirectoryIsAReadFailure) {
  TempDir dir;
  sConfiguration c;
  std::string message;
  // On Linux a directory can be opened for reading and fails only when it is read, so it needs a
  // check of its own to get this message.
  EXPECT_FALSE(c.ReadConfigFile(dir.path(), message));
  EXPECT_EQ(message, "File could not be opened: " + dir.path() + " is a folder, not a file.");
  EXPECT_EQ(Describe(c), Describe(sConfiguration()));
}

TEST(ConfigReaderFile, APipeOrADeviceIsRefusedAtOnce) {
  // A pipe nobody writes to would be waited on for ever, /dev/zero read without end.
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.cfg").c_str(), 0600), 0);
  // Opening a pipe for reading normally blocks until a writer appears, so the kind of file has to
  // be found out without such an open, or this test hangs. /dev/null would end at once, but it is
  // refused by its kind like the others.
  for (const std::string& path : {dir / "pipe.cfg", std::string("/dev/zero"), std::string("/dev/null")}) {
    sConfiguration c;
    std::string message;
    EXPECT_FALSE(c.ReadConfigFile(path, message)) << path;
    EXPECT_EQ(message, "File could not be opened: " + path + " is no file (a device, a pipe or a socket).");
    EXPECT_EQ(Describe(c), Describe(sConfiguration()));
  }
  // Nor is a file far larger than any configuration read (a sparse one here).
  kvtest::WriteFile(dir / "huge.cfg", kTcpip + "Port = 7\n");
  // Growing the file to 300 MiB (300 << 20 = 314572800 bytes) leaves a hole that takes hardly any
  // disk space. The valid entry at its start must not reach the model, which the last check
  // confirms.
  ASSERT_EQ(::truncate((dir / "huge.cfg").c_str(), 300LL << 20), 0);
  sConfiguration c;
  std::string message;
  EXPECT_FALSE(c.ReadConfigFile(dir / "huge.cfg", message));
  EXPECT_EQ(message, "File could not be opened: " + (dir / "huge.cfg") + " is too large to be read (larger than any file of its kind).");
  EXPECT_EQ(c.Port, sConfiguration().Port);
}

TEST(ConfigReaderFile, EmptyFile) {
  TempDir dir;
  kvtest::WriteFile(dir / "empty.cfg", "");
  sConfiguration c;
  std::string message = "untouched";
  // An empty file is a successful read at this level. Whether a text looks like a configuration is
  // a separate question, answered from the counts by LooksLikeConfiguration.
  EXPECT_TRUE(c.ReadConfigFile(dir / "empty.cfg", message));
  EXPECT_EQ(message, "untouched");
  EXPECT_EQ(Describe(c), Describe(sConfiguration()));
}

TEST(ConfigReaderFile, NulBytesAreOrdinaryBytes) {
  TempDir dir;
  // A zero byte neither ends the text nor counts as a blank: it stays in the label, a line of
  // zeros is merely a line without "=", and in "12\0 34" it ends the number like any other
  // character that is no digit.
  const std::string text = kLabel + Bytes("Text = a\0b\n\0\0\0\nPo\0rt = 1\n") + kTcpip + Bytes("Port = 12\0 34\n");
  kvtest::WriteFile(dir / "nul.cfg", text);
  sConfiguration c;
  std::string message;
  ASSERT_TRUE(c.ReadConfigFile(dir / "nul.cfg", message));
  // The length is passed because the constructor from a plain literal would stop at the zero byte
  // and give "a".
  EXPECT_EQ(c.Text, std::string("a\0b", 3));
  EXPECT_EQ(c.Port, 12);
}

TEST(ConfigReaderFile, ATenMegabyteLine) {
  TempDir dir;
  // Two extreme lines, a 10 MiB value and a final run of 10 MiB of "[" without a "]" or a line
  // end. Work that grows with the square of the length would show here as a very long run. The
  // Port between them shows that reading goes on normally after the first.
  const std::string longValue(10 * 1024 * 1024, 'x');
  kvtest::WriteFile(dir / "long.cfg", kLabel + "Text = " + longValue + "\r\n" + kTcpip + "Port = 3\n" +
                                           std::string(10 * 1024 * 1024, '['));
  sConfiguration c;
  std::string message;
  ASSERT_TRUE(c.ReadConfigFile(dir / "long.cfg", message));
  EXPECT_EQ(c.Text, longValue);
  EXPECT_EQ(c.Port, 3);
}

TEST(ConfigReaderFile, BinaryGarbage) {
  TempDir dir;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  // Sprinkle headings that lead into every kind of section.
  const char* headings[] = {"\n[[[PRINTER]]]\n[[SETTINGS]]\n[Printer-3]\n", "\n[[[CONFIGURATION]]]\n[[PAGE SIZE]]\n",
                            "\n[[[HEADER]]]\n[[STANDARD]]\n", "\n[[[DICOM]]]\n[[TCPIP]]\n[Server]\n"};
  // The margin of 64 bytes exceeds the longest heading text, so the replacement stays inside the
  // buffer and keeps its size. The headings land at 0, 50000 and so on up to 1000000, 21 times in
  // all. Those for paper sizes and headers stop at level 2, so the level-3 text in force at that
  // point, possibly a random one, becomes the name.
  for (std::size_t at = 0, k = 0; at + 64 < bytes.size(); at += 50000, ++k) {
    const std::string h = headings[k % 4];
    bytes.replace(at, h.size(), h);
  }
  kvtest::WriteFile(dir / "binary.cfg", bytes);
  sConfiguration c;
  std::string message;
  EXPECT_TRUE(c.ReadConfigFile(dir / "binary.cfg", message));
  // The model is still written without trouble.
  std::string report;
  // Names and values now hold arbitrary bytes, and writing them must still succeed.
  EXPECT_TRUE(c.WriteConfigFile(dir / "out.cfg", report)) << report;
}

TEST(ConfigReaderFile, ChunkBoundariesDoNotMatter) {
  // Feeding the text in pieces of any size gives the same model as one piece.
  const std::string text = kvtest::ReadFile(kvtest::DataPath("hand_edited.cfg")) + "\r\n" +
                           kvtest::ReadFile(kvtest::DataPath("several.cfg"));
  const std::string whole = Describe(Read(text));
  // The small sizes cut headings, keys and CR LF pairs at many places, so state carried from one
  // Feed call to the next is put to the test.
  for (std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    sConfiguration c;
    kelvaro::config::ConfigTextReader reader(c);
    for (std::size_t at = 0; at < text.size(); at += piece) {
      reader.Feed(text.data() + at, std::min(piece, text.size() - at));
    }
    // Finish hands over the last line when no line break ends it; without this call that entry
    // would be missing from the model.
    reader.Finish();
    EXPECT_EQ(Describe(c), whole) << "pieces of " << piece;
  }
}

// ---------------------------------------------------------------------------
// What the reader understood: a configuration file is told from any other file.

kelvaro::config::sReadCounts Counts(const std::string& text) {
  // The model is needed for reading but discarded; these tests look at the counts alone.
  sConfiguration c;
  kelvaro::config::sReadCounts counts;
  ReadConfigText(c, text, &counts);
  return counts;
}

TEST(ConfigReaderCounts, ConfigurationFilesAndOthers) {
  std::mt19937 random(4711);
  std::string randomBytes(4096, '\0');
  for (char& b : randomBytes) b = static_cast<char>(random() & 0xFF);
  std::string junk;
  for (int i = 0; i < 200; ++i) junk += "Lorem ipsum dolor sit amet " + std::to_string(i) + "\n";
  // Blank lines and comments are not counted, headings and entries are: the three headings of
  // kTcpip and one entry make 4. A well-formed heading counts as understood even if its section is
  // unknown, whereas "[open" does not, although the reader still applies a heading without "]".
  const struct {
    const char* what;
    std::string text;
    std::size_t lines, notUnderstood;
    bool looksLike;
  } cases[] = {
      // Nothing to build on.
      {"empty", "", 0, 0, false},
      {"blank and comment lines only", "\n  \n; a comment\n\t; another\n", 0, 0, false},
      {"one known key", kTcpip + "Port = 5\n", 4, 0, true},
      {"tabs, CR LF and letter case", kTcpip + "\tpORT\t=\t5\r\n", 4, 0, true},
      {"an unknown key among known ones", kTcpip + "Port = 5\nFuture = 1\nServerAETitle = X\n", 6, 1, true},
      {"a known key in another section", kSettings + "[GENERAL]\nPort = 5\nAsynchronous = NO\n", 5, 1, true},
      {"a key with a blank inside is another key", kDefaults + "PAGE SIZE = A4\nPageSize = A4\n", 5, 1, true},
      {"no known section or key", "[whatever]\nname = value\n", 2, 1, false},
      {"headings only, of known sections", kTcpip, 3, 0, false},
      {"broken headings", "[[[[DICOM]]]]\n[open\n" + kTcpip + "Port = 5\n", 6, 2, true},
      {"more than half of the lines unknown", kTcpip + "Port = 5\na\nb\nc\nd\ne\n", 9, 5, false},
      {"exactly half", kTcpip + "Port = 5\na\nb\nc\nd\n", 8, 4, true},
      {"lines of text", junk, 200, 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const kelvaro::config::sReadCounts counts = Counts(c.text);
    EXPECT_EQ(counts.Lines, c.lines);
    EXPECT_EQ(counts.NotUnderstood, c.notUnderstood);
    // Two conditions show in the table. There must be a known key, so headings alone are refused
    // with 0 lines not understood. And at most half of the lines may be unknown: 4 of 8 passes, 5
    // of 9 does not.
    EXPECT_EQ(kelvaro::config::LooksLikeConfiguration(counts), c.looksLike);
  }
  // Random bytes stand outside the table because their exact counts are of no interest, just the
  // verdict.
  EXPECT_FALSE(kelvaro::config::LooksLikeConfiguration(Counts(randomBytes))) << "random bytes";
  EXPECT_EQ(kelvaro::config::NotAConfigurationText(Counts(junk)),
            "This file does not look like a configuration file (200 of 200 lines not understood).");
  EXPECT_EQ(kelvaro::config::NotAConfigurationText(Counts("; only a comment\n")),
            "This file does not look like a configuration file (it is empty or holds only comments).");
}

// Every line Kelvaro's writer writes is understood, whatever the file holds, so the reader's list
// of the keys it knows cannot fall behind the keys it reads.
TEST(ConfigReaderCounts, EveryLineOfTheWritersFilesIsUnderstood) {
  for (const sConfiguration& model : {sConfiguration(), kvtest::SeveralModel()}) {
    const std::string text = kelvaro::config::ConfigFileText(model);
    const kelvaro::config::sReadCounts counts = Counts(text);
    // Guards the next check, which an empty text would pass without showing anything.
    EXPECT_GT(counts.Lines, 50u);
    EXPECT_EQ(counts.NotUnderstood, 0u) << text;
    EXPECT_TRUE(kelvaro::config::LooksLikeConfiguration(counts));
  }
  // The old spelling of SuppressPrinting; a hand-edited file with an unknown key, a key without
  // "=" and a heading of four brackets is still a configuration.
  EXPECT_EQ(Counts(kSettings + "[General]\nSurpressPrinting = YES\n").NotUnderstood, 0u);
  const kelvaro::config::sReadCounts hand = Counts(kvtest::ReadFile(kvtest::DataPath("hand_edited.cfg")));
  // This number belongs to the data file: adding or removing a line there that the reader does not
  // know changes it.
  EXPECT_EQ(hand.NotUnderstood, 3u);
  EXPECT_TRUE(kelvaro::config::LooksLikeConfiguration(hand));
}

TEST(ConfigReaderCounts, ReadConfigFileCountsAndChunksDoNotMatter) {
  TempDir dir;
  // The appended line is the one expected to be not understood, so the data file itself must
  // contribute none.
  const std::string text = kvtest::ReadFile(kvtest::DataPath("several.cfg")) + "junk line\n";
  kvtest::WriteFile(dir / "c.cfg", text);
  sConfiguration c;
  std::string message;
  kelvaro::config::sReadCounts fromFile;
  ASSERT_TRUE(c.ReadConfigFile(dir / "c.cfg", message, &fromFile));
  const kelvaro::config::sReadCounts whole = Counts(text);
  EXPECT_EQ(fromFile.Lines, whole.Lines);
  EXPECT_EQ(fromFile.NotUnderstood, 1u);
  sConfiguration pieces;
  kelvaro::config::sReadCounts counted;
  kelvaro::config::ConfigTextReader reader(pieces, &counted);
  // The type is given to std::min because the literal 5 is an int and would not match the
  // std::size_t of the other argument. The minimum keeps the last piece from running past the end
  // of the text.
  for (std::size_t at = 0; at < text.size(); at += 5) reader.Feed(text.data() + at, std::min<std::size_t>(5, text.size() - at));
  // The counts are complete only after Finish, since a last line without a line break is counted
  // there.
  reader.Finish();
  EXPECT_EQ(counted.Lines, whole.Lines);
  EXPECT_EQ(counted.NotUnderstood, whole.NotUnderstood);
  EXPECT_EQ(counted.KnownKeys, whole.KnownKeys);
  EXPECT_EQ(counted.KnownSections, whole.KnownSections);
}

}  // namespace
