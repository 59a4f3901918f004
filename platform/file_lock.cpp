#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/path.h"
#include "platform/replace_file.h"

namespace platform {

std::string LockFilePathFor(const std::string& path) {
  std::string target;
  if (!FollowLinks(path, target)) target = path;
  std::string folder, name;
  SplitPath(target, folder, name);
  return folder + "." + name + ".lock";
}

int LockHolderOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; a waiter's line has "->" after the number.
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    long pid = 0;
    if (!(fields >> number >> kind)) continue;
    if (kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> device)) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (inode == static_cast<unsigned long long>(info.st_ino) && major == major(info.st_dev) &&
        minor == minor(info.st_dev) && pid > 0) {
      return static_cast<int>(pid);
    }
  }
  return 0;
}

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), holder_(other.holder_), error_(other.error_), lockPath_(std::move(other.lockPath_)) {
  other.fd_ = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    holder_ = other.holder_;
    error_ = other.error_;
    lockPath_ = std::move(other.lockPath_);
    other.fd_ = -1;
  }
  return *this;
}

namespace {

// Opens the lock file, making it when it is missing. -1 with errno set on failure.
int OpenLockFile(const std::string& lockPath, const std::string& guarded) {
  // Never through a symbolic link: a link planted under the lock file's name must not make this
  // program create or open a file elsewhere.
  const int flags = O_CLOEXEC | O_NOFOLLOW;
  std::string target;
  struct stat file {};
  const bool guardedExists = FollowLinks(guarded, target) && ::stat(target.c_str(), &file) == 0 && S_ISREG(file.st_mode);
  const mode_t mode = guardedExists ? (file.st_mode & 0666) : 0666;
  int fd = ::open(lockPath.c_str(), flags | O_RDWR | O_CREAT | O_EXCL, mode);
  if (fd >= 0) {
    if (guardedExists) {
      // The owner, group and read rights of the file it guards, whatever this program's umask
      // (only root can give another owner; the lock file holds nothing, so that is all).
      if (::fchown(fd, file.st_uid, file.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), file.st_gid);
      ::fchmod(fd, mode);
    }
    return fd;
  }
  if (errno != EEXIST) return -1;
  fd = ::open(lockPath.c_str(), flags | O_RDWR);
  // flock needs no right to write: a lock file made by another user serves when it may be read.
  if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), flags | O_RDONLY);
  return fd;
}

// True when fd is still the file under lockPath (nobody removed or replaced it in between).
bool StillTheLockFile(int fd, const std::string& lockPath) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

FileLock::Result FileLock::Acquire(const std::string& path, int waitMs) {
  Release();
  holder_ = 0;
  error_ = 0;
  lockPath_ = LockFilePathFor(path);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
  int fd = -1;
  for (;;) {
    if (fd < 0 && (fd = OpenLockFile(lockPath_, path)) < 0) {
      error_ = errno;
      return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (StillTheLockFile(fd, lockPath_)) {
        fd_ = fd;
        return Result::Locked;
      }
      ::close(fd);  // the name now stands for another file: lock that one
      fd = -1;
      continue;
    }
    const int error = errno;
    if (error != EWOULDBLOCK && error != EINTR) {
      ::close(fd);
      error_ = error;
      return Result::Failed;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      holder_ = LockHolderOf(fd);
      ::close(fd);
      return Result::Busy;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
  fd_ = -1;
}

}  // namespace platform
