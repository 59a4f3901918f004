// Configuration model: defaults and list operations.
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "kelvaro/config/configuration.h"

namespace {

// Pins down the configuration model by itself, without any file: the types of some fields at
// compile time, the values of a fresh object, and the behaviour of the lists of printers, paper
// sizes and headers. The list tests cover storing copies, order, positions outside the list and
// lookup by exact name. The small helpers fill in just the fields that a lookup or a check needs
// and leave the rest at their initial values. Each test builds its own objects, so the tests share
// no state and can run in any order.
static_assert(std::is_same_v<decltype(sConfiguration::Port), int>);
static_assert(std::is_same_v<decltype(sConfiguration::SuppressPrinting), bool>);
static_assert(std::is_same_v<decltype(sLayout::TrimWidth), double>);
static_assert(std::is_same_v<decltype(sPrinter::PrinterAETitle), std::string>);

// The description tells records of the same name apart, which the first-match test needs.
sPaper Paper(const std::string& name, const std::string& description = "") {
  sPaper paper;
  paper.Name = name;
  paper.Description = description;
  return paper;
}

sHeader Header(const std::string& name, const std::string& file = "") {
  sHeader header;
  header.Name = name;
  header.IncludeFile = file;
  return header;
}

sPrinter Printer(const std::string& title) {
  sPrinter printer;
  printer.PrinterAETitle = title;
  return printer;
}

TEST(ConfigModel, ConstructionGivesTheDefaults) {
  // A const object without an initializer compiles only if the type sets its own initial values.
  // The reader overwrites just what a file mentions, so these values also stand for every entry a
  // file leaves out.
  const sConfiguration c;
  EXPECT_FALSE(c.SuppressPrinting);
  EXPECT_TRUE(c.DeleteJobFile);
  EXPECT_TRUE(c.Asynchronous);
  // Printer is a plain number and separate from the Printers list below; reading "Printer = 7"
  // leaves the list empty.
  EXPECT_EQ(c.Printer, 0);
  EXPECT_EQ(c.Printers.GetCount(), 0);
  EXPECT_EQ(c.PaperSizes.GetCount(), 0);
  EXPECT_EQ(c.Headers.GetCount(), 0);
  EXPECT_EQ(c.PrinterName, "");
  EXPECT_EQ(c.Manufacturer, "");
  EXPECT_FALSE(c.UseCMYK);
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
  EXPECT_EQ(c.Copies, 1);
  // This is the middle value: the reader stores 0 for LOW and 2 for HIGH.
  EXPECT_EQ(c.Priority, 1);
  EXPECT_EQ(c.MediumType, 0);
  EXPECT_EQ(c.Destination, 0);
  EXPECT_EQ(c.Label, "DICOM Print Session #");
  EXPECT_EQ(c.Port, 104);
  EXPECT_EQ(c.ServerAETitle, "DCMPRINTSRV");
  EXPECT_FALSE(c.CheckAETitles);
  EXPECT_FALSE(c.IncludeLabel);
  EXPECT_EQ(c.LabelSize, 12);
  EXPECT_EQ(c.PositionX, 20);
  EXPECT_EQ(c.PositionY, 10);
  EXPECT_EQ(c.Text, "<your institution>");
  EXPECT_EQ(c.Layout.Description, "Standard Layout");
  EXPECT_DOUBLE_EQ(c.Layout.TrimWidth, 5.0);
  // 14.17 has no exact binary form; EXPECT_DOUBLE_EQ allows a difference of a few units in the
  // last place.
  EXPECT_DOUBLE_EQ(c.Layout.ImageDistance, 14.17);
  EXPECT_EQ(c.Layout.Orientation, 0);
  EXPECT_EQ(c.Layout.PageSize, "");
  EXPECT_FALSE(c.Layout.Trim);
  EXPECT_EQ(c.Layout.BorderDensity, "WHITE");
  EXPECT_EQ(c.Layout.EmptyImageDensity, "WHITE");
}

TEST(ConfigModel, NewRecordsAreEmpty) {
  const sPrinter p;
  // A record made in code starts empty. The one the reader appends for a [Printer-n] section
  // differs: it comes with SAMPLE, localhost and queue already filled in.
  EXPECT_TRUE(p.Description.empty() && p.PrinterAETitle.empty() && p.PrinterAddress.empty() &&
              p.PrinterQueue.empty() && p.GrayGraduationFile.empty() && p.ColorGraduationFile.empty() &&
              p.RedGraduationFile.empty() && p.GreenGraduationFile.empty() && p.BlueGraduationFile.empty());
  EXPECT_FALSE(p.UseGrayGraduation || p.UseColorGraduation || p.UseRedGraduation || p.UseGreenGraduation ||
               p.UseBlueGraduation);
  const sPaper paper;
  EXPECT_TRUE(paper.Name.empty() && paper.Description.empty() && paper.PaperLabel.empty() &&
              paper.HeaderName.empty());
  const sHeader header;
  EXPECT_TRUE(header.Name.empty() && header.IncludeFile.empty());
}

TEST(ConfigModel, ListsKeepCopiesInOrder) {
  CPaperList list;
  sPaper paper = Paper("A4", "first");
  // AddTail returns the index of the new record, so the first one gives 0. The same object is
  // changed and added again below, which works only if the list stores a copy.
  EXPECT_EQ(list.AddTail(paper), 0);
  paper.Name = "A3";
  EXPECT_EQ(list.AddTail(paper), 1);
  paper.Name = "changed after adding";
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0).Name, "A4");
  EXPECT_EQ(list.GetAt(1).Name, "A3");

  std::vector<std::string> names;
  for (const sPaper& p : list) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A4", "A3"}));

  list.SetAt(0, Paper("A5"));  // replacing keeps the place
  EXPECT_EQ(list.GetAt(0).Name, "A5");
  EXPECT_EQ(list.GetAt(1).Name, "A3");
  // GetAt on a list that is not const gives access to the stored record itself, so the change is
  // seen by the next call.
  list.GetAt(1).Description = "edited in place";
  EXPECT_EQ(list.GetAt(1).Description, "edited in place");

  const CPaperList copy = list;  // value semantics
  // Changes the original after the copy was taken; the copy has to keep "A5", so the two lists may
  // not share records.
  list.GetAt(0).Name = "other";
  EXPECT_EQ(copy.GetAt(0).Name, "A5");
}

TEST(ConfigModel, GetAtOutsideTheListThrows) {
  CHeaderList list;
  list.AddTail(Header("LOGO"));
  EXPECT_THROW(list.GetAt(-1), std::out_of_range);
  // With one record, index 1 equals the count and is already outside. SetAt has the same limit: it
  // replaces a record and does not append one.
  EXPECT_THROW(list.GetAt(1), std::out_of_range);
  EXPECT_THROW(list.SetAt(1, Header("X")), std::out_of_range);
}

TEST(ConfigModel, ContainsAETitleComparesExactly) {
  CPrinterList printers;
  printers.AddTail(Printer("LASER"));
  // The trailing blank is part of the title, so only a search with that blank finds it.
  printers.AddTail(Printer("COLOR "));
  EXPECT_TRUE(printers.ContainsAETitle("LASER"));
  EXPECT_FALSE(printers.ContainsAETitle("laser"));
  EXPECT_FALSE(printers.ContainsAETitle("LASER "));
  EXPECT_FALSE(printers.ContainsAETitle("COLOR"));
  EXPECT_TRUE(printers.ContainsAETitle("COLOR "));
  // An empty list contains nothing, not even the empty title.
  EXPECT_FALSE(CPrinterList().ContainsAETitle(""));
}

TEST(ConfigModel, RemoveByIndex) {
  CPrinterList printers;
  printers.AddTail(Printer("ONE"));
  printers.AddTail(Printer("TWO"));
  printers.AddTail(Printer("THREE"));
  // Unlike GetAt, removing at a position outside the list does not throw; it returns false and
  // leaves the list as it was.
  EXPECT_FALSE(printers.RemoveByIndex(-1));
  EXPECT_FALSE(printers.RemoveByIndex(3));
  EXPECT_EQ(printers.GetCount(), 3);
  EXPECT_TRUE(printers.RemoveByIndex(1));  // the gap closes
  ASSERT_EQ(printers.GetCount(), 2);
  EXPECT_EQ(printers.GetAt(0).PrinterAETitle, "ONE");
  EXPECT_EQ(printers.GetAt(1).PrinterAETitle, "THREE");
  // THREE has moved up to index 1. Removing from the back empties the list, after which index 0 is
  // outside as well.
  EXPECT_TRUE(printers.RemoveByIndex(1));
  EXPECT_TRUE(printers.RemoveByIndex(0));
  EXPECT_FALSE(printers.RemoveByIndex(0));
}

TEST(ConfigModel, PaperNameOperationsActOnTheFirstMatch) {
  CPaperList list;
  list.AddTail(Paper("A3", "a3"));
  list.AddTail(Paper("A4", "first"));
  list.AddTail(Paper("A4", "second"));
  list.AddTail(Paper("a4", "lower"));
  // Index 2 has the same name, but the search stops at the first match; "a4" is a different name
  // because case counts.
  EXPECT_EQ(list.FindByName("A4"), 1);
  EXPECT_EQ(list.FindByName("a4"), 3);
  EXPECT_EQ(list.FindByName("A4 "), -1);
  EXPECT_EQ(list.FindByName("B5"), -1);
  EXPECT_TRUE(list.ContainsName("A4"));
  EXPECT_FALSE(list.ContainsName(" A4"));
  EXPECT_TRUE(list.RemoveByName("A4"));
  ASSERT_EQ(list.GetCount(), 3);
  // Only the first of the two records is gone, so the name now leads to the other one. FindByName
  // would give -1 if both had been removed, and GetAt throws on that.
  EXPECT_EQ(list.GetAt(list.FindByName("A4")).Description, "second");
  EXPECT_FALSE(list.RemoveByName("B5"));
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(ConfigModel, HeaderNameOperationsActOnTheFirstMatch) {
  CHeaderList list;
  list.AddTail(Header("LOGO", "first.bmp"));
  list.AddTail(Header("LOGO", "second.bmp"));
  list.AddTail(Header("Logo", "mixed.bmp"));
  EXPECT_EQ(list.FindByName("LOGO"), 0);
  EXPECT_EQ(list.FindByName("Logo"), 2);
  EXPECT_EQ(list.FindByName("logo"), -1);
  EXPECT_TRUE(list.ContainsName("Logo"));
  EXPECT_FALSE(list.ContainsName("logo"));
  EXPECT_TRUE(list.RemoveByName("LOGO"));
  ASSERT_EQ(list.GetCount(), 2);
  // The second LOGO has moved to index 0, which shows that one call removes one record.
  EXPECT_EQ(list.GetAt(0).IncludeFile, "second.bmp");
  EXPECT_FALSE(list.RemoveByName("logo"));
}

}  // namespace
