// File stamps, the listing of backups and their restore.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kelvaro/config/config_backup.h"
#include "kelvaro/config/config_review.h"
#include "kelvaro/config/configuration.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using kelvaro::config::ListBackups;
using kelvaro::config::RestoreBackup;
using kelvaro::config::sBackupFile;
using kelvaro::config::sFileStamp;
using kelvaro::config::TakeFileStamp;
using kvtest::TempDir;


// Sets the modification time of path to seconds since 1970.
void SetTime(const std::string& path, long seconds) {
  // The first entry is the access time and the second the modification time, both with zero
  // nanoseconds, so a test can put an earlier time back exactly.
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  // A failed ASSERT leaves only this helper: the calling test records the failure and runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Keeps the order it is given, so a comparison with the result also checks the order in which
// ListBackups returns its entries.
std::vector<std::string> Names(const std::vector<sBackupFile>& backups) {
  std::vector<std::string> names;
  for (const sBackupFile& b : backups) names.push_back(std::filesystem::path(b.Path).filename().string());
  return names;
}

// Takes in every entry, dot files and folders too, so a comparison with the exact list also fails
// on a temporary file left behind. Sorted because directory_iterator promises no order.
std::vector<std::string> FolderContent(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileStamp, NoticesContentTimeAndSize) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(path, "Port = 104\r\n");
  SetTime(path, 1700000000);
  std::string content;
  const sFileStamp loaded = TakeFileStamp(path, &content);
  EXPECT_TRUE(loaded.Exists);
  EXPECT_EQ(content, "Port = 104\r\n");
  // Ten characters of "Port = 104" and the two of the line end.
  EXPECT_EQ(loaded.Size, 12u);
  EXPECT_EQ(TakeFileStamp(path), loaded) << "untouched file";

  // Same size and the old time put back: only the content tells.
  kvtest::WriteFile(path, "Port = 105\r\n");
  SetTime(path, 1700000000);
  EXPECT_NE(TakeFileStamp(path), loaded);

  // Same content, only touched.
  kvtest::WriteFile(path, "Port = 104\r\n");
  SetTime(path, 1700000001);
  EXPECT_NE(TakeFileStamp(path), loaded);
  // Content, size and modification time are as at the start, so the stamps must be equal again
  // although the file was rewritten twice. A stamp that took in the inode's change time would fail
  // here.
  SetTime(path, 1700000000);
  EXPECT_EQ(TakeFileStamp(path), loaded);

  ASSERT_EQ(::unlink(path.c_str()), 0);
  // A missing file still gives a stamp, one with Exists false that differs from the stamp of the
  // loaded file.
  EXPECT_FALSE(TakeFileStamp(path).Exists);
  EXPECT_NE(TakeFileStamp(path), loaded);
}

// The content's hash changes with any one byte at any place (the eight-byte words, the four-byte
// and the single bytes at the end alike) and with the length, whatever the bytes are.
TEST(FileStamp, EveryByteCountsInTheHash) {
  using kelvaro::config::ContentHash;
  // 37 is odd, so i * 37 + 11 takes a different value modulo 256 for each of the 200 places: 11,
  // 48, 85 and so on. The swaps at the end therefore really change the text.
  std::string text;
  for (int i = 0; i < 200; ++i) text += static_cast<char>(i * 37 + 11);
  std::set<std::uint64_t> seen;
  // The sizes lie on and around 4, 8, 32 and 64, where a hash that works in blocks passes from one
  // step to the next. With size 0 the loop over the bytes does not run.
  for (std::size_t size : {0u, 1u, 3u, 4u, 7u, 8u, 31u, 32u, 33u, 63u, 64u, 100u, 200u}) {
    const std::string base = text.substr(0, size);
    const std::uint64_t hash = ContentHash(base);
    // Hashes a separate copy, so the result may depend on the bytes but not on where they lie in
    // memory.
    EXPECT_EQ(ContentHash(std::string(base)), hash) << size;
    EXPECT_TRUE(seen.insert(hash).second) << "another length, another hash: " << size;
    // A hash that only filled up the last word with zeros would not see this added zero byte.
    EXPECT_NE(ContentHash(base + '\0'), hash) << size;
    for (std::size_t at = 0; at < size; ++at) {
      // The lowest bit, the highest bit and all eight bits. None of the masks is zero, so the byte
      // always changes.
      for (unsigned char flip : {0x01, 0x80, 0xFF}) {
        std::string changed = base;
        changed[at] = static_cast<char>(changed[at] ^ flip);
        EXPECT_NE(ContentHash(changed), hash) << size << " at " << at;
      }
    }
  }
  // Two bytes swapped, in one word and across words.
  std::string swapped = text;
  std::swap(swapped[0], swapped[1]);
  EXPECT_NE(ContentHash(swapped), ContentHash(text));
  swapped = text;
  // Places 3 and 40 lie in the eight-byte words 0 and 5. A hash that joined its words without
  // regard to their order could miss such a swap.
  std::swap(swapped[3], swapped[40]);
  EXPECT_NE(ContentHash(swapped), ContentHash(text));
}

TEST(Backups, ListsTheWritersNamesInNumberOrder) {
  TempDir dir;
  // Only three of these names count as backups of config.cfg. Left out are bk02 (leading zero),
  // bk1 (number 1 is config.bak), bkx and bk (no number), and the names with another stem or
  // without the dot. Each file holds its own name, which gives it a known size.
  for (const char* name : {"config.cfg", "config.bk10", "config.bak", "config.bk2", "config.bk02", "config.bk1",
                           "config.bkx", "config.bk", "other.bak", "config.cfg.bak", "configbak"}) {
    kvtest::WriteFile(dir / name, name);
  }
  // The name would fit as number 3, but a folder is not a backup.
  std::filesystem::create_directory(dir / "config.bk3");
  SetTime(dir / "config.bak", 1700000000);

  const auto backups = ListBackups(dir / "config.cfg");
  // Sorted as text, config.bk10 would come before config.bk2.
  EXPECT_EQ(Names(backups), (std::vector<std::string>{"config.bak", "config.bk2", "config.bk10"}));
  // Must be an ASSERT, because the lines below index into the list.
  ASSERT_EQ(backups.size(), 3u);
  EXPECT_EQ(backups[0].Number, 1);
  EXPECT_EQ(backups[2].Number, 10);
  EXPECT_EQ(backups[0].ModifiedNs, 1700000000LL * 1000000000);
  EXPECT_EQ(backups[1].Size, std::string("config.bk2").size());
  EXPECT_EQ(backups[0].Path, dir / "config.bak");

  // A file without extension and a file in the current folder (a path without '/').
  EXPECT_TRUE(ListBackups(dir / "nothing.cfg").empty());
  // The current folder belongs to the whole process, so it is put back before the temporary folder
  // goes and other tests run.
  const std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // Without an extension the whole name is the stem, so the same three backups are found as for
  // config.cfg.
  EXPECT_EQ(Names(ListBackups("config")), (std::vector<std::string>{"config.bak", "config.bk2", "config.bk10"}));
  // A path without a folder gives backup paths without one, not "./config.bak".
  EXPECT_EQ(ListBackups("config.cfg")[0].Path, "config.bak");
  std::filesystem::current_path(previous);
}

TEST(Backups, RestoreKeepsTheCurrentFileAsTheNextBackup) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(path, "current");
  kvtest::WriteFile(dir / "config.bak", "first");
  kvtest::WriteFile(dir / "config.bk2", "second");
  ::chmod(path.c_str(), 0640);

  std::string report, kept;
  ASSERT_TRUE(RestoreBackup(path, dir / "config.bak", report, &kept)) << report;
  EXPECT_EQ(kvtest::ReadFile(path), "first");
  // config.bak counts as 1 and config.bk2 as 2, so the next free number is 3.
  EXPECT_EQ(kept, dir / "config.bk3");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bk3"), "current");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "first") << "the backup itself stays";
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bk2"), "second");
  EXPECT_EQ(report, "The backup '" + (dir / "config.bak") + "' was restored to '" + path +
                        "'.\nThe previous file was kept as '" + (dir / "config.bk3") + "'.");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the restored file keeps the rights of the one it replaces";
  EXPECT_EQ(FolderContent(dir.path()),
            (std::vector<std::string>{"config.bak", "config.bk2", "config.bk3", "config.cfg"}));

  // Restoring again, now the newest backup: the file restored before becomes config.bk4.
  ASSERT_TRUE(RestoreBackup(path, dir / "config.bk3", report, &kept)) << report;
  // The backup being restored was itself number 3, so the file it replaces goes to number 4.
  EXPECT_EQ(kvtest::ReadFile(path), "current");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bk4"), "first");
}

TEST(Backups, RestoreWithoutACurrentFile) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(dir / "config.bk2", "second");
  // Starts as "x" so that the check for an empty text shows that RestoreBackup clears it when
  // there was no file to keep.
  std::string report, kept = "x";
  ASSERT_TRUE(RestoreBackup(path, dir / "config.bk2", report, &kept)) << report;
  EXPECT_EQ(kvtest::ReadFile(path), "second");
  EXPECT_EQ(kept, "");
  // The sentence about the previous file is missing, since none was kept.
  EXPECT_EQ(report, "The backup '" + (dir / "config.bk2") + "' was restored to '" + path + "'.");
}

TEST(Backups, VanishedBackupRestoresNothingAndLosesNothing) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(path, "current");
  kvtest::WriteFile(dir / "config.bak", "first");
  // Listed before the file is removed, as a caller would hold a list that has gone out of date.
  const auto listed = ListBackups(path);
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(::unlink(listed[0].Path.c_str()), 0);  // someone else removed it meanwhile

  std::string report, kept = "x";
  EXPECT_FALSE(RestoreBackup(path, listed[0].Path, report, &kept));
  EXPECT_EQ(report, "The backup '" + listed[0].Path + "' no longer exists. Nothing was restored; '" + path +
                        "' was not changed.");
  EXPECT_EQ(kept, "");
  EXPECT_EQ(kvtest::ReadFile(path), "current");
  // No config.bak appears either: the current file is not put aside for a restore that cannot
  // happen.
  EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"config.cfg"}));
}

// The target's folder is gone: the backup is read, nothing can be written, nothing changes.
TEST(Backups, RestoreThatCannotWriteChangesNothing) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.bak", "first");
  std::string report;
  // Leaves out the last argument: the name of the kept file is optional.
  EXPECT_FALSE(RestoreBackup(dir / "gone/config.cfg", dir / "config.bak", report));
  EXPECT_EQ(report, "File could not be opened: " + (dir / "gone/config.cfg") + " was not found.\nNothing was restored.");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "first");
  EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"config.bak"}));
}

TEST(Backups, TheFileItselfIsNoBackup) {
  TempDir dir;
  const std::string path = dir / "config.cfg";
  kvtest::WriteFile(path, "current");
  std::string report;
  // Source and target are the same path. The restore has to refuse without first making a backup
  // of the file; the wording of the report is not checked.
  EXPECT_FALSE(RestoreBackup(path, path, report));
  EXPECT_EQ(kvtest::ReadFile(path), "current");
  EXPECT_EQ(FolderContent(dir.path()), (std::vector<std::string>{"config.cfg"}));
}

}  // namespace
