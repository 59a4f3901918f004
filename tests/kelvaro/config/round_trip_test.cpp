// Round trips: what the writer writes, the reader reads back.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "test_support.h"

namespace {

using kelvaro::config::ConfigFileText;
using kelvaro::config::ReadConfigText;
using kvtest::Describe;
using kvtest::TempDir;

// What a model gives after a write and a read into a fresh model: the count and the fixed
// manufacturer replace the model's own values.
sConfiguration AfterRoundTrip(sConfiguration c) {
  // The parameter is a copy, so the caller's model keeps its own values. A model with three
  // printers is expected back with Printer equal to 3, whatever it held before.
  c.Printer = c.Printers.GetCount();
  c.Manufacturer = "Quorvane";
  return c;
}

// Works through real files: the model is written to a.cfg, read, and written again to b.cfg.
// Comparing the models finds values lost on the way, comparing the bytes finds text that a second
// save would change.
TEST(ConfigRoundTrip, SeveralThroughFiles) {
  TempDir dir;
  const sConfiguration original = kvtest::SeveralModel();
  std::string report;
  ASSERT_TRUE(original.WriteConfigFile(dir / "a.cfg", report)) << report;
  sConfiguration read;
  std::string message;
  ASSERT_TRUE(read.ReadConfigFile(dir / "a.cfg", message)) << message;
  EXPECT_EQ(Describe(read), Describe(AfterRoundTrip(original)));
  ASSERT_TRUE(read.WriteConfigFile(dir / "b.cfg", report)) << report;
  EXPECT_EQ(kvtest::ReadFile(dir / "b.cfg"), kvtest::ReadFile(dir / "a.cfg"));
}

// The text is handed over in memory, so this covers the text functions without any file access.
TEST(ConfigRoundTrip, Defaults) {
  sConfiguration read;
  ReadConfigText(read, ConfigFileText(sConfiguration()));
  EXPECT_EQ(Describe(read), Describe(AfterRoundTrip(sConfiguration())));
}

// The written text is not compared with the hand-edited file, only with the text of the next save.
// One read and one save may therefore change the form of the file, but a further round must not.
TEST(ConfigRoundTrip, HandEditedFileIsStableAfterOneSave) {
  sConfiguration first;
  std::string message;
  ASSERT_TRUE(first.ReadConfigFile(kvtest::DataPath("hand_edited.cfg"), message));
  const std::string written = ConfigFileText(first);
  sConfiguration second;
  ReadConfigText(second, written);
  EXPECT_EQ(Describe(second), Describe(AfterRoundTrip(first)));
  EXPECT_EQ(ConfigFileText(second), written);
}

// Each value here breaks one of the limits that RandomModels keeps, and the expectations pin down
// what comes back instead. A change to the format that keeps such a value must change this test
// too.
TEST(ConfigRoundTrip, DocumentedLosses) {
  sConfiguration c;
  c.Text = "  padded  ";
  c.Label = "tab\there";
  // Comes back as 1.24 and not 1.23: the value is rounded to two decimals, not cut.
  c.Layout.TrimWidth = 1.239;
  // Priority 9 and Orientation -1 lie outside the ranges used by RandomModels (0 to 2 and 0 to 1).
  // They come back as 1 and 0, not as the nearest allowed value in the case of Priority.
  c.Priority = 9;
  c.Layout.Orientation = -1;
  sPaper paper;
  paper.Name = "Same";
  paper.SizeX = 1;
  c.PaperSizes.AddTail(paper);
  paper.SizeX = 2;
  c.PaperSizes.AddTail(paper);
  // The name is expected to end at the first "]", which leaves "cut".
  paper.Name = "cut]here";
  c.PaperSizes.AddTail(paper);
  sHeader header;
  header.Name = "[raised";
  c.Headers.AddTail(header);

  sConfiguration read;
  ReadConfigText(read, ConfigFileText(c));
  EXPECT_EQ(read.Text, "padded");
  EXPECT_EQ(read.Label, "tabhere");
  EXPECT_DOUBLE_EQ(read.Layout.TrimWidth, 1.24);
  EXPECT_EQ(read.Priority, 1);
  EXPECT_EQ(read.Layout.Orientation, 0);
  // Three papers went in and two come out, because the two named "Same" share one entry. The
  // assertion stops the test before GetAt(1) could reach past a shorter list.
  ASSERT_EQ(read.PaperSizes.GetCount(), 2);
  EXPECT_EQ(read.PaperSizes.GetAt(0).Name, "Same");
  EXPECT_EQ(read.PaperSizes.GetAt(0).SizeX, 2);  // the second section went into the first entry
  EXPECT_EQ(read.PaperSizes.GetAt(1).Name, "cut");
  // "[[raised]" is a level-2 heading: the header section is lost, and its IncludeFile with it.
  EXPECT_EQ(read.Headers.GetCount(), 0);
}

// Random models within the limits the reader documents: texts without leading or trailing
// blanks, tabs, CR or LF; unique names without "]" that do not begin with "["; reals with two
// decimals; enumerations in range.
class RandomModels {
 public:
  // A fixed seed repeats the same models on each run with the same standard library. Another
  // library may draw other ones, as the standard does not fix the algorithm of
  // uniform_int_distribution.
  explicit RandomModels(unsigned seed) : random_(seed) {}

  // All values come from one generator, so a draw added or moved here changes the values after it
  // and the later models. Printer and Manufacturer are not drawn, since AfterRoundTrip replaces
  // them anyway.
  sConfiguration Next() {
    sConfiguration c;
    c.SuppressPrinting = Bool();
    c.DeleteJobFile = Bool();
    c.Asynchronous = Bool();
    std::set<std::string> used;
    // The count is drawn once, in the loop's initializer. Zero is possible, so empty lists are
    // tested as well.
    for (int i = Int(0, 5); i > 0; --i) {
      sPrinter p;
      p.Description = Text();
      p.PrinterAETitle = Text();
      p.PrinterAddress = Text();
      p.PrinterQueue = Text();
      p.UseGrayGraduation = Bool();
      p.UseColorGraduation = Bool();
      p.UseRedGraduation = Bool();
      p.UseGreenGraduation = Bool();
      p.UseBlueGraduation = Bool();
      p.GrayGraduationFile = Text();
      p.ColorGraduationFile = Text();
      p.RedGraduationFile = Text();
      p.GreenGraduationFile = Text();
      p.BlueGraduationFile = Text();
      c.Printers.AddTail(p);
    }
    for (int i = Int(0, 5); i > 0; --i) {
      sPaper p;
      p.Name = Name(used);
      p.Description = Text();
      p.PaperLabel = Text();
      p.HeaderName = Text();
      p.SizeX = AnyInt();
      p.SizeY = AnyInt();
      p.SkipX = AnyInt();
      p.SkipY = AnyInt();
      p.OffsetX = AnyInt();
      p.OffsetY = AnyInt();
      c.PaperSizes.AddTail(p);
    }
    // Names must be unique only within their own list; a paper and a header may share one.
    used.clear();
    for (int i = Int(0, 5); i > 0; --i) {
      sHeader h;
      h.Name = Name(used);
      h.IncludeFile = Text();
      c.Headers.AddTail(h);
    }
    c.PrinterName = Text();
    c.UseCMYK = Bool();
    c.SupportsColorImage = Bool();
    c.BasicGrayscaleMetaSOPClass = Bool();
    c.BasicColorMetaSOPClass = Bool();
    c.Annotation = Bool();
    c.PrintJob = Bool();
    c.LenientMode = Bool();
    c.IgnoreMagnificationType = Bool();
    c.IgnoreConfigurationInformation = Bool();
    c.IgnoreAnnotationFormat = Bool();
    c.SkipImagePixel = Bool();
    c.Copies = AnyInt();
    c.Priority = Int(0, 2);
    c.MediumType = Int(0, 1);
    c.Destination = Int(0, 1);
    c.Label = Text();
    c.Port = AnyInt();
    c.ServerAETitle = Text();
    c.CheckAETitles = Bool();
    c.IncludeLabel = Bool();
    c.LabelSize = AnyInt();
    c.PositionX = AnyInt();
    c.PositionY = AnyInt();
    c.Text = Text();
    c.Layout.Description = Text();
    // Draws whole hundredths from -1000.00 to 1000.00: 12345 gives 123.45. The divisor must be a
    // floating-point number, as integer division would drop the decimals.
    c.Layout.TrimWidth = Int(-100000, 100000) / 100.0;
    c.Layout.ImageDistance = Int(-100000, 100000) / 100.0;
    c.Layout.Orientation = Int(0, 1);
    c.Layout.PageSize = Text();
    c.Layout.Trim = Bool();
    c.Layout.BorderDensity = Text();
    c.Layout.EmptyImageDensity = Text();
    return c;
  }

 private:
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int AnyInt() {
    return std::uniform_int_distribution<int>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())(random_);
  }
  bool Bool() { return Int(0, 1) == 1; }
  char Byte() {
    for (;;) {
      // Zero bytes and bytes above 127 are kept, so the texts need not be valid UTF-8 and may hold
      // "=", "[" or "]".
      const char c = static_cast<char>(Int(0, 255));
      if (c != '\t' && c != '\r' && c != '\n') return c;
    }
  }
  // Blanks are cut after drawing, so a text may be shorter than the drawn length, or empty.
  std::string Text() {
    std::string text;
    for (int n = Int(0, 12); n > 0; --n) text += Byte();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::string Name(std::set<std::string>& used) {
    for (;;) {
      std::string name = Text();
      // The "]" must go before the test for "[": "][a" becomes "[a", which is then refused. An
      // empty name passes, but only once per set.
      name.erase(std::remove(name.begin(), name.end(), ']'), name.end());
      if (!name.empty() && name.front() == '[') continue;
      if (used.insert(name).second) return name;
    }
  }
  std::mt19937 random_;
};

// The generator lives outside the loop, so each round gets the next model. The index in the
// message tells which one failed.
TEST(ConfigRoundTrip, RandomModels) {
  RandomModels models(20240611);
  for (int i = 0; i < 300; ++i) {
    const sConfiguration original = models.Next();
    const std::string text = ConfigFileText(original);
    sConfiguration read;
    ReadConfigText(read, text);
    ASSERT_EQ(Describe(read), Describe(AfterRoundTrip(original))) << "model " << i;
    ASSERT_EQ(ConfigFileText(read), text) << "model " << i;
  }
}

}  // namespace
