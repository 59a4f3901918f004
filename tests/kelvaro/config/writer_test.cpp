// The file writer, its reports and the backup naming.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"
#include "test_support.h"

namespace {

using kvtest::DataPath;
using kvtest::Exists;
using kvtest::ReadFile;
using kvtest::TempDir;

// The report of a save that found nothing at the path. The tests compare whole reports, so a
// change of wording in the writer must be repeated in these helpers.
std::string Saved(const std::string& path) { return "Configuration saved to file '" + path + "'."; }
// The report of a save that changed nothing.
std::string NotSaved(const std::string& cause) { return "File could not be opened: " + cause + "\nNothing was changed."; }
// The report of a save that first moved an existing file to a backup. Unlike the other two reports
// it ends with a line feed.
std::string Renamed(const std::string& path, const std::string& backup) {
  return "An old configuration file was found and renamed.\nNew configuration:\t" + path +
         "\nOld configuration:\t" + backup + "\n";
}

// The entry line of a key in a written text, without its CR LF.
std::string EntryLine(const std::string& text, const std::string& key) {
  // The leading CR LF anchors the key at a line start and the trailing " = " ends it, so "Printer"
  // does not match "PrinterName = ". A key that occurs in several sections yields its first entry
  // only.
  const std::string start = "\r\n" + key + " = ";
  const auto at = text.find(start);
  // A marker instead of an empty string, so that a failed comparison shows that the key was
  // absent, not its value empty.
  if (at == std::string::npos) return "<missing>";
  // Skips the two bytes of the leading CR LF and stops before the next one. For "\r\nPort =
  // -5\r\n" found at 0, the line starts at 2, the next CR LF is at 11, and 11 - 0 - 2 = 9
  // characters remain.
  return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
}

// Compares the whole file with a stored one, so any change to a default, a key, the order or the
// spacing needs defaults.cfg changed too.
TEST(ConfigWriter, DefaultsAreWrittenByteForByte) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  // Filled beforehand to show that the report is replaced, not appended to.
  std::string report = "previous";
  ASSERT_TRUE(sConfiguration().WriteConfigFile(path, report));
  EXPECT_EQ(report, Saved(path));
  EXPECT_EQ(ReadFile(path), ReadFile(DataPath("defaults.cfg")));
}

TEST(ConfigWriter, SeveralEntriesAreWrittenByteForByte) {
  TempDir dir;
  const std::string path = dir / "several.cfg";
  std::string report;
  ASSERT_TRUE(kvtest::SeveralModel().WriteConfigFile(path, report));
  EXPECT_EQ(report, Saved(path));
  EXPECT_EQ(ReadFile(path), ReadFile(DataPath("several.cfg")));
}

TEST(ConfigWriter, DefaultsEdgeCases) {
  const std::string text = kelvaro::config::ConfigFileText(sConfiguration());
  EXPECT_EQ(EntryLine(text, "Printer"), "Printer = 0");
  // Without printers there is no printer section at all, while the empty lists checked next still
  // keep their headings.
  EXPECT_EQ(text.find("[Printer-"), std::string::npos);
  EXPECT_NE(text.find("[[PAGE SIZE]]\r\n\r\n[[[HEADER]]]\r\n\r\n[[STANDARD]]\r\n\r\n[[[LAYOUTS]]]"),
            std::string::npos);
  EXPECT_EQ(EntryLine(text, "TrimWidth"), "TrimWidth = 5.00");
  EXPECT_EQ(EntryLine(text, "ImageDistance"), "ImageDistance = 14.17");
  EXPECT_EQ(EntryLine(text, "Priority"), "Priority = MED");
  EXPECT_EQ(EntryLine(text, "MediumType"), "MediumType = PAPER");
  EXPECT_EQ(EntryLine(text, "Destination"), "Destination = MAGAZINE");
  EXPECT_EQ(EntryLine(text, "Orientation"), "Orientation = PORTRAIT");
  EXPECT_EQ(EntryLine(text, "BorderDensity"), "BorderDensity = WHITE");
  // An empty value keeps the blank after the equals sign, and the last line has its CR LF too.
  const std::string tail = "\r\nPageSize = \r\n";
  // The sizes are unsigned: for a shorter text the subtraction below would wrap and substr would
  // throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Every line ends with CR LF: no bare LF and no bare CR.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
    if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
  }
}

// A number outside an enumeration is written as a fixed fallback name. For Destination the
// fallback is PROCESSOR, although the default configuration writes MAGAZINE, so fallback and
// default must not be merged.
TEST(ConfigWriter, EnumerationsOutOfRangeAndNumbers) {
  sConfiguration c;
  c.Priority = 7;
  c.MediumType = 3;
  c.Destination = -1;
  c.Layout.Orientation = 2;
  c.Port = -5;
  // The smallest int, written as a subtraction because 2147483648 itself does not fit an int.
  c.Copies = -2147483647 - 1;
  c.Layout.TrimWidth = 2.005;  // binary 2.00499999...: rounds down as "%.2f" does
  // Unlike 2.005 this value is exact in binary and so a true tie. It goes to the even digit,
  // giving -0.12 and not -0.13.
  c.Layout.ImageDistance = -0.125;
  std::string text = kelvaro::config::ConfigFileText(c);
  EXPECT_EQ(EntryLine(text, "Priority"), "Priority = MED");
  EXPECT_EQ(EntryLine(text, "MediumType"), "MediumType = PAPER");
  EXPECT_EQ(EntryLine(text, "Destination"), "Destination = PROCESSOR");
  EXPECT_EQ(EntryLine(text, "Orientation"), "Orientation = PORTRAIT");
  EXPECT_EQ(EntryLine(text, "Port"), "Port = -5");
  EXPECT_EQ(EntryLine(text, "Copies"), "Copies = -2147483648");
  EXPECT_EQ(EntryLine(text, "TrimWidth"), "TrimWidth = 2.00");
  EXPECT_EQ(EntryLine(text, "ImageDistance"), "ImageDistance = -0.12");

  // The valid values that the defaults do not cover, plus Destination 0. The same object is used
  // again, so the numbers set above still hold.
  c.Priority = 0;
  c.Destination = 0;
  c.MediumType = 1;
  c.Layout.Orientation = 1;
  text = kelvaro::config::ConfigFileText(c);
  EXPECT_EQ(EntryLine(text, "Priority"), "Priority = LOW");
  EXPECT_EQ(EntryLine(text, "Destination"), "Destination = MAGAZINE");
  EXPECT_EQ(EntryLine(text, "MediumType"), "MediumType = FILM");
  EXPECT_EQ(EntryLine(text, "Orientation"), "Orientation = LANDSCAPE");
}

TEST(ConfigWriter, RealsIgnoreTheProcessLocale) {
  // Qt sets LC_NUMERIC from the environment; the file must keep its point.
  const char* locales[] = {"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8", "C.UTF-8"};
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  const std::string old = std::setlocale(LC_NUMERIC, nullptr);
  bool switched = false;
  for (const char* name : locales) {
    // A null result means that the locale is not installed and nothing was changed, so the next
    // name is tried.
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      switched = true;
      break;
    }
  }
  const std::string text = kelvaro::config::ConfigFileText(sConfiguration());
  // The locale belongs to the whole process. It is restored before the check so that neither the
  // check nor later tests run under the foreign one.
  std::setlocale(LC_NUMERIC, old.c_str());
  EXPECT_EQ(EntryLine(text, "ImageDistance"), "ImageDistance = 14.17");
  if (!switched) GTEST_SKIP() << "no other locale installed; checked in the C locale only";
}

TEST(ConfigWriter, ManufacturerNeverReachesTheFile) {
  sConfiguration c;
  c.Manufacturer = "Somebody Else";
  // The Printer field is ignored too: the file gets the number of entries in Printers, which is 0
  // here.
  c.Printer = 42;
  const std::string text = kelvaro::config::ConfigFileText(c);
  EXPECT_EQ(EntryLine(text, "Manufacturer"), "Manufacturer = Quorvane");
  EXPECT_EQ(text.find("Somebody Else"), std::string::npos);
  EXPECT_EQ(EntryLine(text, "Printer"), "Printer = 0");
}

TEST(ConfigWriter, PrintersAreNumberedByTheirPosition) {
  sConfiguration c;
  for (int i = 1; i <= 5; ++i) {
    sPrinter p;
    p.PrinterAETitle = "P" + std::to_string(i);
    c.Printers.AddTail(p);
  }
  ASSERT_TRUE(c.Printers.RemoveByIndex(1));  // P2
  // Indexes count from 0 and close up after a removal. Once P2 is gone the list is P1, P3, P4, P5,
  // so index 2 is now P4.
  ASSERT_TRUE(c.Printers.RemoveByIndex(2));  // P4
  const std::string text = kelvaro::config::ConfigFileText(c);
  EXPECT_EQ(EntryLine(text, "Printer"), "Printer = 3");
  // The section numbers follow the current positions without gaps: P3 moves to 2 and P5 to 3.
  EXPECT_NE(text.find("[Printer-1]\r\nDescription = \r\nPrinterAETitle = P1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Printer-2]\r\nDescription = \r\nPrinterAETitle = P3\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Printer-3]\r\nDescription = \r\nPrinterAETitle = P5\r\n"), std::string::npos);
  EXPECT_EQ(text.find("[Printer-4]"), std::string::npos);
}

TEST(ConfigWriter, TextsAreWrittenUnchanged) {
  sConfiguration c;
  // Covers what a writer might trim, escape or convert: outer blanks, a tab, bytes above 0x7F and
  // the characters = and ; of the file syntax.
  c.Text = "  tab\there, bytes \x80\x9F\xFF and = and ; ";
  // The length 10 is given because a plain literal would end at the NUL: 3 + 1 + 6 characters.
  c.PrinterName = std::string("nul\0inside", 10);
  const std::string text = kelvaro::config::ConfigFileText(c);
  EXPECT_NE(text.find("\r\nText = " + c.Text + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nPrinterName = " + c.PrinterName + "\r\n"), std::string::npos);
}

// --- backup naming ---

TEST(ConfigBackup, ThreeSavesLeaveTheFileAndTwoBackups) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  sConfiguration c;
  std::string report;
  c.PrinterName = "first";
  ASSERT_TRUE(c.WriteConfigFile(path, report));
  EXPECT_EQ(report, Saved(path));
  c.PrinterName = "second";
  ASSERT_TRUE(c.WriteConfigFile(path, report));
  EXPECT_EQ(report, Renamed(path, dir / "config.bak"));
  c.PrinterName = "third";
  ASSERT_TRUE(c.WriteConfigFile(path, report));
  // The numbering goes from .bak straight to .bk2. Existing backups are not shifted, so .bak keeps
  // the oldest content and the highest number the latest.
  EXPECT_EQ(report, Renamed(path, dir / "config.bk2"));
  EXPECT_NE(ReadFile(path).find("PrinterName = third\r\n"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "config.bak").find("PrinterName = first\r\n"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "config.bk2").find("PrinterName = second\r\n"), std::string::npos);
  EXPECT_FALSE(Exists(dir / "config.bk1"));
  EXPECT_FALSE(Exists(dir / "config.bk3"));
}

TEST(ConfigBackup, NextFreeSuffix) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.cfg", "old");
  kvtest::WriteFile(dir / "config.bak", "bak");
  kvtest::WriteFile(dir / "config.bk2", "bk2");
  // A success must overwrite this value; the failure test below expects it to survive.
  std::string backup = "unchanged";
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / "config.cfg", backup));
  EXPECT_EQ(backup, dir / "config.bk3");
  EXPECT_EQ(ReadFile(dir / "config.bk3"), "old");
  EXPECT_FALSE(Exists(dir / "config.cfg"));
  EXPECT_EQ(ReadFile(dir / "config.bak"), "bak");

  // With only .bk2 present, .bak is free again.
  TempDir other;
  kvtest::WriteFile(other / "config.cfg", "old");
  kvtest::WriteFile(other / "config.bk2", "bk2");
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(other / "config.cfg", backup));
  EXPECT_EQ(backup, other / "config.bak");
}

TEST(ConfigBackup, AnyEntryBlocksACandidate) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.cfg", "old");
  ASSERT_EQ(::mkdir((dir / "config.bak").c_str(), 0755), 0);                     // a directory
  // A check that follows links would call this name free, so the entry itself has to be looked at.
  ASSERT_EQ(::symlink("/nonexistent/target", (dir / "config.bk2").c_str()), 0);  // a dangling link
  std::string backup;
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / "config.cfg", backup));
  EXPECT_EQ(backup, dir / "config.bk3");
}

TEST(ConfigBackup, NamesWithSeveralDotsOrNone) {
  TempDir dir;
  // Needed further down for a file without an extension inside a directory whose name has a dot.
  ASSERT_EQ(::mkdir((dir / "my.dir").c_str(), 0755), 0);
  std::string backup;
  kvtest::WriteFile(dir / "a.b.cfg", "x");
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / "a.b.cfg", backup));
  EXPECT_EQ(backup, dir / "a.b.bak");
  kvtest::WriteFile(dir / "my.dir/config", "x");  // a dot in a directory name does not count
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / "my.dir/config", backup));
  EXPECT_EQ(backup, dir / "my.dir/config.bak");
  kvtest::WriteFile(dir / ".cfg", "x");  // the whole name is the extension
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / ".cfg", backup));
  EXPECT_EQ(backup, dir / ".bak");
}

TEST(ConfigBackup, OtherExtensionsCompeteForTheSameNames) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.cfg", "cfg");
  kvtest::WriteFile(dir / "config.txt", "txt");
  std::string backup;
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / "config.cfg", backup));
  EXPECT_EQ(backup, dir / "config.bak");
  ASSERT_TRUE(sConfiguration::RenameOldConfigFile(dir / "config.txt", backup));
  EXPECT_EQ(backup, dir / "config.bk2");
}

// Changes the working directory for one scope and returns on every way out, including a failed
// ASSERT. Declare it after the TempDir: it is then destroyed first, and the process has left the
// directory before the TempDir goes.
class CurrentDirectory {
 public:
  // With a null buffer getcwd allocates the result, which this object owns until the destructor
  // frees it. ADD_FAILURE is used because the fatal ASSERT macros contain a return and cannot be
  // used in a constructor or destructor.
  explicit CurrentDirectory(const std::string& path) : old_(getcwd(nullptr, 0)) {
    if (::chdir(path.c_str()) != 0) ADD_FAILURE() << "chdir " << path;
  }
  ~CurrentDirectory() {
    if (::chdir(old_) != 0) ADD_FAILURE() << "chdir back";
    free(old_);
  }

 private:
  char* old_;
};

TEST(ConfigBackup, APathWithoutDirectoryUsesTheCurrentDirectory) {
  TempDir dir;
  CurrentDirectory here(dir.path());
  std::string report;
  ASSERT_TRUE(sConfiguration().WriteConfigFile("config.cfg", report));
  // A successful report repeats the path as it was given; only the failure reports give it in
  // full.
  EXPECT_EQ(report, Saved("config.cfg"));
  ASSERT_TRUE(sConfiguration().WriteConfigFile("config.cfg", report));
  EXPECT_EQ(report, Renamed("config.cfg", "config.bak"));
  EXPECT_TRUE(Exists(dir / "config.bak"));
  EXPECT_TRUE(Exists(dir / "config.cfg"));
}

TEST(ConfigBackup, FailedRenameLeavesTheBackupPathUnchanged) {
  TempDir dir;
  std::string backup = "unchanged";
  EXPECT_FALSE(sConfiguration::RenameOldConfigFile(dir / "missing.cfg", backup));
  EXPECT_EQ(backup, "unchanged");
  EXPECT_FALSE(Exists(dir / "missing.bak"));
}

// --- failure reports that need no privileges ---

TEST(ConfigWriterFailure, MissingDirectory) {
  TempDir dir;
  const std::string path = dir / "missing/config.cfg";
  std::string report = "previous";
  EXPECT_FALSE(sConfiguration().WriteConfigFile(path, report));
  EXPECT_EQ(report, NotSaved(path + " was not found."));
}

TEST(ConfigWriterFailure, ADirectoryAsThePathIsNeitherRenamedNorReplaced) {
  TempDir dir;
  const std::string path = dir / "folder.cfg";
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  std::string report;
  EXPECT_FALSE(sConfiguration().WriteConfigFile(path, report));
  EXPECT_EQ(report, NotSaved(path + " is a folder, not a file."));
  // A rename would succeed on a directory as well, so the kind of entry must be checked before the
  // backup step.
  EXPECT_FALSE(Exists(dir / "folder.bak"));
}

// A path that runs through a regular file gets its own cause, distinct from that of a missing
// directory.
TEST(ConfigWriterFailure, AFileAsADirectory) {
  TempDir dir;
  kvtest::WriteFile(dir / "plain", "x");
  const std::string path = dir / "plain/config.cfg";
  std::string report;
  EXPECT_FALSE(sConfiguration().WriteConfigFile(path, report));
  EXPECT_EQ(report, NotSaved(path + " contains an invalid path."));
}

TEST(ConfigWriterFailure, ARelativePathIsReportedInFull) {
  TempDir dir;
  CurrentDirectory here(dir.path());
  std::string report;
  // The "." and the "missing/.." pair disappear from the reported path although no such directory
  // exists, so they are resolved from the text alone.
  EXPECT_FALSE(sConfiguration().WriteConfigFile("missing/./../missing/config.cfg", report));
  EXPECT_EQ(report, NotSaved(dir.path() + "/missing/config.cfg was not found."));
}

TEST(ConfigWriterFailure, TheDescriptionIsCutAt254Characters) {
  TempDir dir;
  // Each name stays below the usual limit of 255 bytes, so the cause is still the missing
  // directory. The path alone exceeds 254 characters, so the cut falls inside it and " was not
  // found." is lost.
  const std::string path = dir / std::string(200, 'd') + "/" + std::string(200, 'f') + ".cfg";
  std::string report;
  EXPECT_FALSE(sConfiguration().WriteConfigFile(path, report));
  const std::string prefix = "File could not be opened: ";
  const std::string after = "\nNothing was changed.";
  // The limit applies to the cause only; the fixed text around it stays whole: 26 + 254 + 21 = 301
  // characters.
  ASSERT_EQ(report.size(), prefix.size() + 254 + after.size());
  EXPECT_EQ(report, prefix + (path + " was not found.").substr(0, 254) + after);
}

TEST(ConfigWriterFailure, ADeviceIsNoFileToReplace) {
  // Not every system has this device, which can be opened but fails each write as if the disk were
  // full.
  if (!Exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  std::string report;
  EXPECT_FALSE(sConfiguration().WriteConfigFile("/dev/full", report));
  EXPECT_EQ(report, NotSaved("/dev/full is no file (a device, a pipe or a socket)."));
  EXPECT_TRUE(Exists("/dev/full"));  // a device is never renamed away
}

}  // namespace
