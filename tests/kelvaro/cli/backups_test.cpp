// kelvaroctl backups and restore: the backups the writer left, and a restore by the window's rule
// (the current file becomes a backup first).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kelvaro/config/config_backup.h"
#include "tests/kelvaro/cli/cli_fixture.h"

namespace {

using kvtest::Ctl;
using kvtest::CtlRun;
using kvtest::WithLine;

// Checks how backups are listed and how one of them is brought back. Backups are made the real
// way, by running set, so their contents are known from the fixture and the value set. A restore
// is then checked by its review, its messages and the bytes of the files involved.
class Backups : public kvtest::CtlTest {
 protected:
  // Gives a file's time in the form the listing uses, so the expected text follows the files just
  // made. Seconds are widened to 64 bits before they become nanoseconds: 2 s and 5 ns give
  // 2000000005.
  std::string Modified(const std::string& name) {
    struct stat info {};
    EXPECT_EQ(::stat(Path(name).c_str(), &info), 0) << name;
    return kelvaro::config::FormatFileTime(static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                                           info.st_mtim.tv_nsec);
  }
};

TEST_F(Backups, ListsTheBackupsInTheirOrder) {
  CtlRun run = Ctl({"backups"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "There are no backups of 'config.cfg'.\n");

  ASSERT_EQ(Ctl({"set", "Copies=2"}).status, 0);
  ASSERT_EQ(Ctl({"set", "Copies=3"}).status, 0);
  // One size serves both backups: they differ in a single digit, Copies = 1 against Copies = 2.
  const std::size_t size = Original().size();
  run = Ctl({"backups"});
  EXPECT_EQ(run.status, 0);
  // Numbering order, with config.bak first; in the JSON form it has number 1 and config.bk2 number
  // 2.
  EXPECT_EQ(run.out, "config.bak  " + Modified("config.bak") + "  " + std::to_string(size) + " bytes\n" +
                         "config.bk2  " + Modified("config.bk2") + "  " + std::to_string(size) + " bytes\n");
  run = Ctl({"backups", "--json"});
  EXPECT_EQ(run.out, "{\"file\":\"config.cfg\",\"backups\":[{\"path\":\"config.bak\",\"number\":1,\"modified\":\"" +
                         Modified("config.bak") + "\",\"size\":" + std::to_string(size) +
                         "},{\"path\":\"config.bk2\",\"number\":2,\"modified\":\"" + Modified("config.bk2") +
                         "\",\"size\":" + std::to_string(size) + "}]}\n");

  // Another folder's file: its backups are named with the folder.
  run = Ctl({"--config", dir_.path() + "/config.cfg", "backups"});
  EXPECT_EQ(run.out.rfind(dir_.path() + "/config.bak  ", 0), 0u) << run.out;
}

TEST_F(Backups, RestoreShowsTheChangeAndKeepsTheCurrentFileAsABackup) {
  ASSERT_EQ(Ctl({"set", "Copies=2"}).status, 0);
  const std::string changed = WithLine(Original(), "Copies = 1", "Copies = 2");

  // The minus line is the current file, the plus line the backup: the review shows what the
  // restore would do, not what the earlier save did.
  CtlRun run = Ctl({"restore", "config.bak", "--dry-run"});
  EXPECT_EQ(run.status, 3) << "would change";
  EXPECT_EQ(run.out,
            "1 line removed, 1 line added.\n\n[[[DICOM]]] [[SESSION]] [General]\n  - 89: Copies = 2\n  + 89: Copies = 1\n");
  EXPECT_EQ(Bytes("config.cfg"), changed);
  EXPECT_FALSE(Exists("config.bk2"));

  // A full path is accepted as well, while the messages use the short name.
  run = Ctl({"restore", Path("config.bak")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "1 line removed, 1 line added.\n\n[[[DICOM]]] [[SESSION]] [General]\n  - 89: Copies = 2\n  + 89: Copies = 1\n"
            "\n"
            "The backup 'config.bak' was restored to 'config.cfg'.\n"
            "The previous file was kept as 'config.bk2'.\n");
  EXPECT_EQ(Bytes("config.cfg"), Original());
  // The restored backup is copied and not moved, so it stays in the chain.
  EXPECT_EQ(Bytes("config.bak"), Original());
  EXPECT_EQ(Bytes("config.bk2"), changed);
}

TEST_F(Backups, RestoreWithoutACurrentFileAndOfSomethingElse) {
  ASSERT_EQ(Ctl({"set", "Copies=2"}).status, 0);
  // With no current file there is nothing to compare or to keep, yet the restore must still work.
  std::filesystem::remove(Path("config.cfg"));
  CtlRun run = Ctl({"restore", "config.bak"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("There is no file 'config.cfg' now.\n\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nThe backup 'config.bak' was restored to 'config.cfg'.\n"), std::string::npos) << run.out;
  EXPECT_EQ(Bytes("config.cfg"), Original());

  // The configuration file itself, a backup number that does not exist and a foreign name are
  // refused alike.
  for (const char* wanted : {"config.cfg", "config.bk7", "other.bak"}) {
    run = Ctl({"restore", wanted});
    EXPECT_EQ(run.status, 2) << wanted;
    EXPECT_EQ(run.err, "kelvaroctl: '" + std::string(wanted) +
                           "' is not one of the backups of 'config.cfg' (kelvaroctl backups lists them)\n");
  }
  EXPECT_EQ(Bytes("config.cfg"), Original());
}

}  // namespace
