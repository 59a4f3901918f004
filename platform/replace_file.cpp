#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace platform {

namespace {

constexpr int kMaxLinks = 40;

std::string FolderPart(const std::string& path) {
  std::string folder, name;
  SplitPath(path, folder, name);
  return folder;
}

std::string NamePart(const std::string& path) {
  std::string folder, name;
  SplitPath(path, folder, name);
  return name;
}

// The folder as a path of its own ("." for the current one), for messages and flushes.
std::string FolderShown(const std::string& path) {
  std::string folder = FolderPart(path);
  if (folder.empty()) return ".";
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// This process's umask, read without changing it (the kernel tells it since 4.7).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "Umask:") == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

int FsyncOrFine(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP ? 0 : errno;
  }
  return 0;
}

// A new, empty file ".<name>.XXXXXX" in folder (which ends with '/' or is empty); -1 with errno.
int MakeTemporary(const std::string& folder, const std::string& name, std::string& temporary) {
  temporary = folder + "." + name + ".XXXXXX";
  return ::mkostemp(temporary.data(), O_CLOEXEC);
}

// True when the file at path is a mount of its own (a file bind-mounted there, as into a
// container): a rename cannot replace it, only a write into the file itself.
bool IsMountedFile(const std::string& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0) return false;
  return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// A new, empty file in folder (which ends with '/' or is empty) that has no name yet (O_TMPFILE),
// so that a process ended before the file is complete leaves nothing behind. -1 with errno
// EOPNOTSUPP where the file system has no such files.
int MakeUnnamedFile(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EISDIR || errno == EINVAL || errno == ENOTSUP)) errno = EOPNOTSUPP;
  return fd;
}

// Names the unnamed file fd ".<name>.XXXXXX" in folder (temporary receives the name): by its
// descriptor, or through /proc where naming a descriptor needs a right this process lacks. 0 or
// the errno of the failure.
int NameUnnamedFile(int fd, const std::string& folder, const std::string& name, std::string& temporary) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string byProc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return errno ? errno : EIO;
    std::string candidate = folder + "." + name + ".";
    for (const unsigned char byte : random) candidate += kLetters[byte % 62];
    if (::linkat(fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0 ||
        (errno != EEXIST && ::linkat(AT_FDCWD, byProc.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
      temporary = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives fd the owner, group and mode of the older file. 0, or the errno of the refusal (EPERM:
// this user may not give that owner or group).
int TakeOwnerAndMode(int fd, const struct stat& older) {
  struct stat mine {};
  if (::fstat(fd, &mine) != 0) return errno;
  if ((mine.st_uid != older.st_uid || mine.st_gid != older.st_gid) && ::fchown(fd, older.st_uid, older.st_gid) != 0) {
    return errno;
  }
  return ::fchmod(fd, older.st_mode & 07777) == 0 ? 0 : errno;
}

// Gives fd the access ACL of the file at from (the users and groups named beyond its owner, group
// and others), so that a save takes nobody's rights away and gives nobody more. 0 (also when from
// has none, or its file system knows no ACLs), or the errno of the failure.
int TakeAccessAcl(int fd, const std::string& from) {
  static const char kAccessAcl[] = "system.posix_acl_access";
  for (;;) {
    const ssize_t size = ::getxattr(from.c_str(), kAccessAcl, nullptr, 0);
    if (size < 0) return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP ? 0 : errno;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::getxattr(from.c_str(), kAccessAcl, value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;  // changed in between: read it again
    if (got < 0) return errno == ENODATA ? 0 : errno;
    value.resize(static_cast<std::size_t>(got));
    return ::fsetxattr(fd, kAccessAcl, value.data(), value.size(), 0) == 0 ? 0 : errno;
  }
}

// The older file's owner, group, mode and access ACL on fd (TakeOwnerAndMode, TakeAccessAcl).
int TakeRightsOf(int fd, const struct stat& older, const std::string& olderPath) {
  const int error = TakeOwnerAndMode(fd, older);
  return error != 0 ? error : TakeAccessAcl(fd, olderPath);
}

// link() answers that say this file system (or its protection of other users' files) allows no
// second name here, as opposed to a refusal of the folder.
bool NoHardLinkHere(int error) {
  return error == EXDEV || error == EPERM || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
         error == ENOSYS;
}

// A name this save made that goes again unless the save keeps it: a temporary file, a backup.
class MadeName {
 public:
  ~MadeName() { Drop(); }
  void Set(const std::string& path) { path_ = path; }
  void Keep() { path_.clear(); }
  void Drop() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct sBackupStep {
  int Error = 0;
  std::string FailedPath;
};

// A copy of older's bytes under the first free backup name.
sBackupStep CopyBackup(const sReplaceRequest& request, const std::string& olderBytes, const struct stat& older,
                       const std::string& olderPath, std::string& backup) {
  sBackupStep step;
  const std::string first = request.BackupName(1);
  std::string name;
  const int fd = MakeTemporary(FolderPart(first), NamePart(first), name);
  if (fd < 0) {
    step.Error = errno;
    step.FailedPath = first;
    return step;
  }
  MadeName temporary;
  temporary.Set(name);
  // Never readable by more than the older file: when its owner or ACL cannot be given, only its
  // owner's rights stay (the copy is then this user's; with an ACL the mode's group bits are the
  // ACL's mask, more than its group may have).
  if (TakeRightsOf(fd, older, olderPath) != 0) ::fchmod(fd, older.st_mode & 0700);
  if (const int error = WriteSyncClose(fd, olderBytes)) {
    step.Error = error;
    step.FailedPath = first;
    return step;
  }
  for (long long number = 1;; ++number) {
    const std::string candidate = request.BackupName(number);
    const int error = MoveWithoutReplacing(temporary.Path(), candidate);
    if (error == 0) {
      temporary.Keep();
      backup = candidate;
      return step;
    }
    if (error != EEXIST) {
      step.Error = error;
      step.FailedPath = candidate;
      return step;
    }
  }
}

// The older file under the first free backup name: a second name of the file itself where the
// file system allows it and the file keeps its one name (it is replaced by a rename, so the
// backup keeps the older bytes), otherwise a copy.
sBackupStep MakeBackup(const sReplaceRequest& request, const std::string& target, const struct stat& older,
                       bool copy, const std::string& olderBytes, std::string& backup) {
  if (!copy) {
    for (long long number = 1;; ++number) {
      const std::string candidate = request.BackupName(number);
      if (::linkat(AT_FDCWD, target.c_str(), AT_FDCWD, candidate.c_str(), 0) == 0) {
        backup = candidate;
        return sBackupStep();
      }
      const int error = errno;
      if (error == EEXIST) continue;
      if (NoHardLinkHere(error)) break;
      sBackupStep step;
      step.Error = error;
      step.FailedPath = candidate;
      return step;
    }
  }
  return CopyBackup(request, olderBytes, older, target, backup);
}

// The backup names that are second names of the file (older), when they are all of its other
// names: a save that was ended (killed, a power cut) after it gave the older file its backup name
// and before the new file took the file's name leaves the file sharing its inode with that
// backup. Such a file has one name of its own and is replaced by a rename, which leaves the backup
// with the older bytes; written in place, every later save would change that backup too. Empty
// when the file has other names (hard links a user made) or there is no backup name at all.
std::vector<std::string> LeftBackupLinks(const sReplaceRequest& request, const struct stat& older) {
  std::vector<std::string> links;
  if (!request.BackupName) return links;
  const std::string first = request.BackupName(1);
  const std::string folder = FolderPart(first);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return links;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The number a backup name carries at its end (none: the first backup name).
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    long long number = 1;
    if (digits < name.size()) {
      if (name.size() - digits > 18) continue;
      number = std::strtoll(name.c_str() + digits, nullptr, 10);
    }
    const std::string path = folder + name;
    if (request.BackupName(number) != path) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == older.st_dev &&
        info.st_ino == older.st_ino) {
      links.push_back(path);
    }
  }
  ::closedir(dir);
  if (links.size() + 1 != static_cast<std::size_t>(older.st_nlink)) links.clear();
  return links;
}

// Writes bytes over the content of the file at target, keeping its inode (and so every hard link,
// its owner and mode). Room for the new content is asked for first; a write that fails later puts
// the older bytes back. changed tells whether the file differs from olderBytes afterwards.
int WriteInPlace(const std::string& target, const std::string& bytes, const std::string& olderBytes, bool& changed) {
  changed = false;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  if (bytes.size() > olderBytes.size() &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      (errno == ENOSPC || errno == EDQUOT)) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  int error = 0;
  if (!WriteAllAt(fd, bytes, 0) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0) error = FsyncOrFine(fd);
  if (error != 0) {
    const bool restored = WriteAllAt(fd, olderBytes, 0) && ::ftruncate(fd, static_cast<off_t>(olderBytes.size())) == 0 &&
                          FsyncOrFine(fd) == 0;
    changed = !restored;
  } else {
    changed = true;
  }
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

}  // namespace

bool FollowLinks(const std::string& path, std::string& target) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      target = current;  // no link (or nothing) here: the file is this name
      return true;
    }
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t size = ::readlink(current.c_str(), buffer.data(), buffer.size());
    if (size < 0) return false;
    if (static_cast<std::size_t>(size) >= buffer.size()) continue;  // grew meanwhile: read it again
    const std::string link(buffer.data(), static_cast<std::size_t>(size));
    if (link.empty()) {
      errno = ENOENT;
      return false;
    }
    current = link[0] == '/' ? link : FolderPart(current) + link;
  }
  errno = ELOOP;
  return false;
}

namespace {

sReplaceResult Replace(const sReplaceRequest& request) {
  sReplaceResult result;
  const std::string& path = request.Path;
  auto fail = [&result](int error, eReplaceStep step, const std::string& where) {
    result.Error = error;
    result.FailedStep = step;
    result.FailedPath = where;
    return result;
  };
  if (path.empty()) return fail(ENOENT, eReplaceStep::File, path);
  if (path.back() == '/') return fail(EISDIR, eReplaceStep::File, path);
  if (!FollowLinks(path, result.Target)) return fail(errno, eReplaceStep::File, path);
  const std::string& target = result.Target;

  struct stat older {};
  if (::lstat(target.c_str(), &older) != 0) {
    // Not there, or its folder is none: the file is to be made (and making it tells what is wrong).
    if (errno != ENOENT && errno != ENOTDIR) return fail(errno, eReplaceStep::File, path);
    result.Created = true;
  } else if (!S_ISREG(older.st_mode)) {
    // A folder, a device, a pipe or a socket is no file to replace.
    result.NotAFile = true;
    return fail(S_ISDIR(older.st_mode) ? EISDIR : EINVAL, eReplaceStep::File, path);
  }

  // Several hard links are kept only by writing into the file itself, unless its other names are
  // backups an ended save left: then the first of them is this save's backup.
  // A file mounted there is written in place too.
  const bool mounted = !result.Created && IsMountedFile(target);
  bool inPlace = !result.Created && (older.st_nlink > 1 || mounted);
  std::string leftBackup;
  if (inPlace && !mounted) {
    const std::vector<std::string> links = LeftBackupLinks(request, older);
    if (!links.empty()) {
      inPlace = false;
      leftBackup = *std::min_element(links.begin(), links.end());
    }
  }
  // The new content, complete on disk before anything else changes: in a file without a name
  // (kept open until it takes the file's name, so that a process ended meanwhile leaves nothing
  // behind) where the file system has them, otherwise under a temporary name.
  MadeName temporary;
  int unnamed = -1;
  struct CloseUnnamed {
    int& fd;
    ~CloseUnnamed() {
      if (fd >= 0) ::close(fd);
    }
  } closeUnnamed{unnamed};
  int rights = 0;
  // 0, or the errno of the failure (step: where); rights set when the rights could not be given.
  const auto writeNewFile = [&](bool withoutName, eReplaceStep& step) {
    std::string name;
    const int fd = withoutName ? MakeUnnamedFile(FolderPart(target))
                               : MakeTemporary(FolderPart(target), NamePart(target), name);
    if (fd < 0) {
      step = eReplaceStep::Folder;
      return errno;
    }
    temporary.Set(name);
    struct stat model {};
    if (!result.Created) {
      rights = TakeRightsOf(fd, older, target);
    } else if (!request.ModelForNewFile.empty() && ::stat(request.ModelForNewFile.c_str(), &model) == 0 &&
               S_ISREG(model.st_mode)) {
      // Only rights this user may give: a group that is not ours leaves the group's rights out.
      if (TakeRightsOf(fd, model, request.ModelForNewFile) != 0 && ::fchmod(fd, model.st_mode & 0700) != 0) {
        rights = errno;
      }
    } else if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
      rights = errno;
    }
    step = eReplaceStep::File;
    if (rights != 0) {
      ::close(fd);
      temporary.Drop();
      return rights;
    }
    if (!withoutName) return WriteSyncClose(fd, request.Bytes);
    unnamed = fd;
    return WriteAll(fd, request.Bytes) ? FsyncOrFine(fd) : errno;
  };
  if (!inPlace) {
    eReplaceStep step = eReplaceStep::None;
    int error = writeNewFile(true, step);
    if (error == EOPNOTSUPP && step == eReplaceStep::Folder) error = writeNewFile(false, step);
    if (rights != 0) {
      // A file of another owner that this user may write: written in place, so that it stays theirs.
      if (rights != EPERM || result.Created) return fail(rights, eReplaceStep::File, path);
      inPlace = true;
    } else if (error != 0) {
      return fail(error, step, step == eReplaceStep::Folder ? target : path);
    }
  }

  // The older bytes: for a copy as the backup, or to put back when a write in place fails.
  std::string olderBytes;
  if (!result.Created && (inPlace || (request.BackupName && leftBackup.empty()))) {
    int error = 0;
    if (!ReadWholeFile(target, olderBytes, error)) return fail(error, eReplaceStep::File, path);
  }

  // The backup, complete on disk (data and name) before the file changes. A file written in place
  // changes under every one of its names: its backup must be a copy.
  MadeName backup;
  if (!result.Created && request.BackupName && leftBackup.empty()) {
    std::string made;
    const sBackupStep step = MakeBackup(request, target, older, inPlace, olderBytes, made);
    if (step.Error != 0) return fail(step.Error, eReplaceStep::Backup, step.FailedPath);
    backup.Set(made);
    if (const int error = SyncFolderOf(made)) return fail(error, eReplaceStep::Backup, FolderShown(made));
  }

  if (inPlace) {
    result.InPlace = true;
    bool changed = false;
    const int error = WriteInPlace(target, request.Bytes, olderBytes, changed);
    result.Changed = changed;
    // Damaged after all: the backup is the older file now.
    if (changed) {
      result.Backup = backup.Path();
      backup.Keep();
    }
    if (error != 0) return fail(error, eReplaceStep::File, path);
    result.Ok = true;
    return result;
  }

  if (unnamed >= 0) {
    // The new file takes a temporary name only now, just before the rename; where it cannot be
    // named (no right to name a descriptor and no /proc), it is written again under a name.
    // (Its descriptor is closed after the rename: its data are on disk already.)
    std::string name;
    const int naming = NameUnnamedFile(unnamed, FolderPart(target), NamePart(target), name);
    if (naming == 0) temporary.Set(name);
    if (naming != 0) {
      ::close(unnamed);
      unnamed = -1;
      eReplaceStep step = eReplaceStep::None;
      if (const int error = writeNewFile(false, step)) {
        return fail(error, step, step == eReplaceStep::Folder ? target : path);
      }
    }
  }
  if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return fail(errno, eReplaceStep::File, path);
  temporary.Keep();
  if (unnamed >= 0) {
    ::close(unnamed);
    unnamed = -1;
  }
  result.Changed = true;
  result.Backup = leftBackup.empty() ? backup.Path() : leftBackup;
  backup.Keep();
  if (const int error = SyncFolderOf(target)) return fail(error, eReplaceStep::Folder, FolderShown(target));
  result.Ok = true;
  return result;
}

}  // namespace

sReplaceResult ReplaceFile(const sReplaceRequest& request) {
  try {
    return Replace(request);
  } catch (const std::bad_alloc&) {
    // What this save made is gone again (MadeName); the file is as it was.
    sReplaceResult result;
    result.Error = ENOMEM;
    result.FailedStep = eReplaceStep::File;
    result.FailedPath = request.Path;
    return result;
  }
}

std::string ReplaceFailureDescription(const sReplaceResult& result, const std::string& path) {
  const int error = result.Error;
  const std::string full = FullPath(path);
  if (error == EISDIR && result.FailedStep == eReplaceStep::File) return full + " is a folder, not a file.";
  if (result.NotAFile) return NotAFileDescription(path);
  if (error == EROFS) return full + " is on a read-only file system.";
  if (error == ENOMEM) return "Not enough memory to write " + full + ".";
  if (error == EFBIG) return FileSizeLimitDescription(path);
  const bool inFolder = result.FailedStep == eReplaceStep::Folder || result.FailedStep == eReplaceStep::Backup;
  struct statvfs space {};
  if (error == ENOSPC && inFolder && ::statvfs(FolderShown(result.FailedPath).c_str(), &space) == 0 &&
      space.f_files > 0 && space.f_ffree == 0) {
    // Room for data, but none for another file: a save needs one for the new file.
    return "The file system of the folder " + FullPath(FolderShown(result.FailedPath)) +
           " has room for no more files (no free inodes, df -i), and a save of " + full + " makes one there.";
  }
  if ((error == EACCES && inFolder) ||
      (error == EPERM && result.FailedStep == eReplaceStep::Folder)) {
    return "The folder " + FullPath(FolderShown(result.FailedPath)) +
           " may not be written to (a save makes the new file and the backup of " + full + " there).";
  }
  if (result.FailedStep == eReplaceStep::Backup) {
    return "The backup of " + full + " could not be made: " + FileErrorDescriptionFromErrno(error, result.FailedPath);
  }
  return FileErrorDescriptionFromErrno(error, path);
}

}  // namespace platform
