// The one atomic replace every saved file goes through, and the lock of one writer at a time, on
// a real file system: owner, group and mode kept (a user and group the test makes), symbolic and
// hard links kept, a new file's rights from the umask, a write in place that fails put back, and
// a second writer that finds the first one's lock and its process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "platform/replace_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_user.h"

namespace {

namespace fs = std::filesystem;
using kvtest::TempDir;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::string Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

platform::sReplaceRequest WithBackup(const std::string& path, const std::string& bytes) {
  platform::sReplaceRequest request;
  request.Path = path;
  request.Bytes = bytes;
  const std::string base = path.substr(0, path.rfind('.'));
  request.BackupName = [base](long long n) { return n <= 1 ? base + ".bak" : base + ".bk" + std::to_string(n); };
  return request;
}

// Runs the replace in a child process with the given umask, so that this program's stays.
platform::sReplaceResult ReplaceWithUmask(const platform::sReplaceRequest& request, mode_t mask) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::umask(mask);
    const platform::sReplaceResult result = platform::ReplaceFile(request);
    const int answer[2] = {result.Ok ? 1 : 0, result.Error};
    (void)!::write(fds[1], answer, sizeof answer);
    ::_exit(0);
  }
  ::close(fds[1]);
  int answer[2] = {0, -1};
  EXPECT_EQ(::read(fds[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  platform::sReplaceResult result;
  result.Ok = answer[0] == 1;
  result.Error = answer[1];
  return result;
}

// The owner, group and mode of the older file survive a save by root under any umask, and so
// does the backup's: a configuration the server's user may read stays readable by it, and no
// save makes it readable by anyone else.
TEST(ReplaceFile, KeepsOwnerGroupAndModeUnderAnyUmask) {
  kvtest::TestUser server;
  if (!server.Made()) GTEST_SKIP() << server.Why();
  for (const mode_t mask : {mode_t{077}, mode_t{022}, mode_t{0}}) {
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0664}}) {
      SCOPED_TRACE("umask " + std::to_string(mask) + ", mode " + std::to_string(mode));
      TempDir dir;
      const std::string path = dir / "config.cfg";
      kvtest::WriteFile(path, "older");
      ASSERT_EQ(::chown(path.c_str(), server.Uid(), server.Gid()), 0);
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);

      const platform::sReplaceResult result = ReplaceWithUmask(WithBackup(path, "newer"), mask);
      ASSERT_TRUE(result.Ok) << result.Error;
      for (const std::string& file : {path, dir / "config.bak"}) {
        const struct stat info = StatOf(file);
        EXPECT_EQ(info.st_uid, server.Uid()) << file;
        EXPECT_EQ(info.st_gid, server.Gid()) << file;
        EXPECT_EQ(info.st_mode & 07777, mode) << file;
      }
      EXPECT_EQ(kvtest::ReadFile(path), "newer");
      EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "older");
    }
  }
}

// A new file gets what the folder gives any new file: 0666 less the umask.
TEST(ReplaceFile, ANewFileTakesTheUmask) {
  for (const mode_t mask : {mode_t{077}, mode_t{022}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    platform::sReplaceRequest request;
    request.Path = dir / "new.grd";
    request.Bytes = "curve";
    ASSERT_TRUE(ReplaceWithUmask(request, mask).Ok);
    EXPECT_EQ(StatOf(request.Path).st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(Names(dir.path()), "new.grd");
  }
}

// A symbolic link stays one, relative or absolute and through a chain: the file it leads to gets
// the new bytes, and the backup beside the name the user gave is a regular file with the older
// bytes (not a link that would follow the live file).
TEST(ReplaceFile, ASymbolicLinkStaysALinkAndItsFileIsReplaced) {
  struct Case {
    const char* what;
    const char* link;     // what config.cfg points to
    const char* second;   // a link in between ("" none)
  };
  for (const Case c : {Case{"relative", "real/config.cfg", ""}, Case{"absolute", nullptr, ""},
                       Case{"a chain of two", "middle.cfg", "real/config.cfg"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "real");
    kvtest::WriteFile(dir / "real/config.cfg", "older");
    if (*c.second) fs::create_symlink(c.second, dir / "middle.cfg");
    fs::create_symlink(c.link ? std::string(c.link) : dir / "real/config.cfg", dir / "config.cfg");

    const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(dir / "config.cfg", "newer"));

    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_TRUE(fs::is_symlink(dir / "config.cfg"));
    EXPECT_EQ(kvtest::ReadFile(dir / "real/config.cfg"), "newer");
    EXPECT_EQ(result.Backup, dir / "config.bak");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "config.bak")));
    EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "older");
    EXPECT_EQ(Names(dir / "real"), "config.cfg") << "no temporary file is left beside the real file";
  }
}

// A file with several hard links keeps them all: written in place, once its backup (a copy, as
// a second name would change with it) is on disk.
TEST(ReplaceFile, HardLinksAreKept) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.cfg", "older");
  ASSERT_EQ(::link((dir / "config.cfg").c_str(), (dir / "other-name.cfg").c_str()), 0);
  const ino_t inode = StatOf(dir / "config.cfg").st_ino;

  const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(dir / "config.cfg", "newer and longer"));

  ASSERT_TRUE(result.Ok) << result.Error;
  EXPECT_TRUE(result.InPlace);
  EXPECT_EQ(StatOf(dir / "config.cfg").st_ino, inode);
  EXPECT_EQ(StatOf(dir / "config.cfg").st_nlink, 2u);
  EXPECT_EQ(kvtest::ReadFile(dir / "other-name.cfg"), "newer and longer");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "older");
  EXPECT_EQ(StatOf(dir / "config.bak").st_nlink, 1u) << "the backup is a copy of its own";
  EXPECT_EQ(Names(dir.path()), "config.bak config.cfg other-name.cfg");
}

// The access ACL of path ("" for none), as the file system stores it.
std::string AccessAclOf(const std::string& path) {
  char value[256];
  const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
  return size < 0 ? std::string() : std::string(value, static_cast<std::size_t>(size));
}

// An access ACL: the owner may read and write, user 65534 read, the group and others nothing.
std::string ReaderAcl() {
  std::string acl;
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // the version of the format
  const std::uint32_t entries[][3] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 4, 65534}, {0x04, 0, 0xFFFFFFFF},
                                      {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return acl;
}

// A configuration that the server's user may read through an ACL keeps it after a save, replaced
// by a rename or written in place; a backup that is a copy gets it too (without it, the mode's
// group bits, the ACL's mask, would let the file's group read it); and a new file made after the
// configuration (a graduation file beside it) gets it, so that the server may read that as well.
TEST(ReplaceFile, TheAccessAclIsKept) {
  enum class eWay { Rename, InPlace, NewAfterModel };
  for (const eWay way : {eWay::Rename, eWay::InPlace, eWay::NewAfterModel}) {
    SCOPED_TRACE(way == eWay::Rename ? "replaced by a rename" : way == eWay::InPlace ? "written in place" : "new");
    TempDir dir;
    const std::string model = dir / "config.cfg";
    kvtest::WriteFile(model, "older");
    const std::string acl = ReaderAcl();
    if (::setxattr(model.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
      GTEST_SKIP() << "this file system takes no ACL: " << std::strerror(errno);
    }
    ASSERT_EQ(StatOf(model).st_mode & 0777, 0640u);
    if (way == eWay::InPlace) {
      ASSERT_EQ(::link(model.c_str(), (dir / "other-name.cfg").c_str()), 0);
    }
    const std::string file = way == eWay::NewAfterModel ? dir / "gray.grd" : model;
    platform::sReplaceRequest request = WithBackup(file, "newer");
    if (way == eWay::NewAfterModel) request.ModelForNewFile = model;

    const platform::sReplaceResult result = platform::ReplaceFile(request);

    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.InPlace, way == eWay::InPlace);
    EXPECT_EQ(kvtest::ReadFile(file), "newer");
    EXPECT_EQ(AccessAclOf(file), acl);
    EXPECT_EQ(StatOf(file).st_mode & 0777, 0640u);
    if (way != eWay::NewAfterModel) {
      EXPECT_EQ(AccessAclOf(dir / "config.bak"), acl);
      EXPECT_EQ(StatOf(dir / "config.bak").st_mode & 0777, 0640u);
    }
  }
}

// A save ended between the backup's name and the rename leaves the file sharing its inode with
// that backup. The next save replaces it by a rename and takes that name as its backup, which so
// keeps the older bytes; a name a user gave the file too keeps it written in place, every name
// changing with it.
TEST(ReplaceFile, ABackupLeftAsASecondNameKeepsTheOlderBytes) {
  const struct {
    const char* what;
    std::vector<std::string> links;  // second names of config.cfg before the save
    bool inPlace;
    std::string backup;  // the backup the save names
    std::string names;   // the folder afterwards
  } cases[] = {
      {"one backup left", {"config.bk3"}, false, "config.bk3", "config.bk3 config.cfg"},
      {"two backups left", {"config.bak", "config.bk2"}, false, "config.bak", "config.bak config.bk2 config.cfg"},
      {"a backup and a user's name", {"config.bk2", "other-name.cfg"}, true, "config.bak",
       "config.bak config.bk2 config.cfg other-name.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    kvtest::WriteFile(dir / "config.cfg", "older");
    for (const std::string& link : c.links) ASSERT_EQ(::link((dir / "config.cfg").c_str(), (dir / link).c_str()), 0);

    const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(dir / "config.cfg", "newer"));

    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.InPlace, c.inPlace);
    EXPECT_EQ(result.Backup, dir / c.backup);
    EXPECT_EQ(kvtest::ReadFile(dir / "config.cfg"), "newer");
    EXPECT_EQ(kvtest::ReadFile(dir / c.backup), "older");
    EXPECT_EQ(Names(dir.path()), c.names);
    for (const std::string& link : c.links) {
      EXPECT_EQ(kvtest::ReadFile(dir / link), c.inPlace ? "newer" : "older") << link;
    }
    if (!c.inPlace) {
      EXPECT_EQ(StatOf(dir / "config.cfg").st_nlink, 1u) << "the file has one name again";
    }
  }
}

// A file bind-mounted over config.cfg (as into a container) cannot be replaced by a rename: it is
// written in place, the file mounted there gets the new bytes and the backup beside the mount
// point is a copy of the older ones. Runs in a child with a mount namespace of its own (root).
TEST(ReplaceFile, AFileMountedThereIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bind mount in a mount namespace of its own needs root";
  TempDir source, dir;
  kvtest::WriteFile(source / "config.cfg", "older, mounted");
  kvtest::WriteFile(dir / "config.cfg", "under the mount point");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    int answer[3] = {-1, 0, 0};
    if (::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount((source / "config.cfg").c_str(), (dir / "config.cfg").c_str(), nullptr, MS_BIND, nullptr) == 0) {
      const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(dir / "config.cfg", "newer"));
      answer[0] = result.Ok ? 1 : 0;
      answer[1] = result.Error;
      answer[2] = result.InPlace ? 1 : 0;
    }
    (void)!::write(fds[1], answer, sizeof answer);
    ::_exit(0);
  }
  ::close(fds[1]);
  int answer[3] = {-1, 0, 0};
  EXPECT_EQ(::read(fds[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  if (answer[0] < 0) GTEST_SKIP() << "no mount namespace or bind mount here";
  EXPECT_EQ(answer[0], 1) << std::strerror(answer[1]);
  EXPECT_EQ(answer[2], 1) << "written in place";
  EXPECT_EQ(kvtest::ReadFile(source / "config.cfg"), "newer");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "older, mounted");
  EXPECT_EQ(kvtest::ReadFile(dir / "config.cfg"), "under the mount point");
  EXPECT_EQ(Names(dir.path()), "config.bak config.cfg");
}

// A file of another owner that this user may write (root's, mode 0666, saved by user 65534): a new
// file would be this user's, so the file is written in place and stays root's; the backup is a
// copy of this user's that only its owner may read.
TEST(ReplaceFile, AFileOfAnotherOwnerStaysTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  kvtest::WriteFile(dir / "config.cfg", "older");
  ASSERT_EQ(::chmod((dir / "config.cfg").c_str(), 0666), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(dir / "config.cfg", "newer"));
    ::_exit(result.Ok && result.InPlace ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not become user 65534";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "written in place";
  const struct stat file = StatOf(dir / "config.cfg");
  EXPECT_EQ(file.st_uid, 0u);
  EXPECT_EQ(file.st_mode & 07777, 0666u);
  EXPECT_EQ(kvtest::ReadFile(dir / "config.cfg"), "newer");
  const struct stat backup = StatOf(dir / "config.bak");
  EXPECT_EQ(backup.st_uid, 65534u);
  EXPECT_EQ(backup.st_mode & 07777, 0600u) << "never readable by more than the older file";
  EXPECT_EQ(kvtest::ReadFile(dir / "config.bak"), "older");
}

// A write in place that fails half way (here: a file size limit) puts the older bytes back: both
// names keep them, and the backup made for the save goes again.
TEST(ReplaceFile, AFailedWriteInPlacePutsTheOlderBytesBack) {
  TempDir dir;
  const std::string older(1000, 'o');
  kvtest::WriteFile(dir / "config.cfg", older);
  ASSERT_EQ(::link((dir / "config.cfg").c_str(), (dir / "other-name.cfg").c_str()), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(dir / "config.cfg", std::string(9000, 'n')));
    ::_exit(!result.Ok && !result.Changed && result.Error == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure is reported, the file unchanged";
  EXPECT_EQ(kvtest::ReadFile(dir / "config.cfg"), older);
  EXPECT_EQ(kvtest::ReadFile(dir / "other-name.cfg"), older);
  EXPECT_EQ(Names(dir.path()), "config.cfg other-name.cfg");
}

// What the failures say, naming their real cause; nothing is left behind.
TEST(ReplaceFile, FailuresNameTheirCause) {
  TempDir dir;
  fs::create_directory(dir / "folder.cfg");
  kvtest::WriteFile(dir / "plain", "x");
  const struct {
    std::string path;
    std::string description;
  } cases[] = {
      {dir / "folder.cfg", dir / "folder.cfg is a folder, not a file."},
      {dir / "folder.cfg/", dir / "folder.cfg/ is a folder, not a file."},
      {"/dev/null", "/dev/null is no file (a device, a pipe or a socket)."},
      {dir / "missing/x.cfg", dir / "missing/x.cfg was not found."},
      {dir / "plain/x.cfg", dir / "plain/x.cfg contains an invalid path."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::sReplaceResult result = platform::ReplaceFile(WithBackup(c.path, "new"));
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Changed);
    EXPECT_EQ(platform::ReplaceFailureDescription(result, c.path), c.description);
  }
  EXPECT_EQ(Names(dir.path()), "folder.cfg plain");
}

// The lock: a second writer waits as long as it is told, then finds the process that holds the
// lock; once that one ends, the lock is free. The lock file is made beside the file a link leads
// to, so every name of one file shares one lock.
TEST(FileLock, ASecondWriterWaitsThenNamesTheHolder) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.cfg", "x");
  fs::create_symlink("config.cfg", dir / "link.cfg");
  EXPECT_EQ(platform::LockFilePathFor(dir / "link.cfg"), dir / ".config.cfg.lock");

  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    platform::FileLock lock;
    const char ok = lock.Acquire(dir / "config.cfg", 0) == platform::FileLock::Result::Locked ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);  // until the test says so (or ends)
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  platform::FileLock second;
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(dir / "link.cfg", 150), platform::FileLock::Result::Busy);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(150));
  EXPECT_EQ(second.HolderPid(), holder);
  EXPECT_FALSE(second.Held());

  ::close(release[1]);  // the holder ends, and with it its lock
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(second.Acquire(dir / "link.cfg", 2000), platform::FileLock::Result::Locked);
  EXPECT_TRUE(second.Held());
  EXPECT_EQ(Names(dir.path()), ".config.cfg.lock config.cfg link.cfg");
}

// A link planted under the lock file's name is never followed: the lock fails rather than make
// or open a file elsewhere.
TEST(FileLock, ALinkAsTheLockFileIsNotFollowed) {
  TempDir dir;
  kvtest::WriteFile(dir / "config.cfg", "x");
  fs::create_symlink(dir / "elsewhere", dir / ".config.cfg.lock");
  platform::FileLock lock;
  EXPECT_EQ(lock.Acquire(dir / "config.cfg", 0), platform::FileLock::Result::Failed);
  EXPECT_EQ(lock.Error(), ELOOP);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

}  // namespace
