// One writer at a time: an exclusive lock (flock) on a lock file beside the file that is saved.
// Readers take no lock: the file they read is always whole (see replace_file.h).
#pragma once

#include <string>

namespace platform {

// The lock file of the file at path: ".<name>.lock" in the folder of the file a symbolic link at
// path leads to (so that every name of one file shares one lock). "/srv/print/config.cfg" ->
// "/srv/print/.config.cfg.lock".
std::string LockFilePathFor(const std::string& path);

// An exclusive lock on a file's saves. Move-only; released when destroyed. The lock file is made
// when missing (with the owner, group and read rights of the file it guards, so that whoever may
// read that file can take the lock) and never removed: removing it could let two writers lock two
// different files of the same name.
class FileLock {
 public:
  enum class Result {
    Locked,  // held until Release or destruction
    Busy,    // another process held it for the whole wait: HolderPid() says which
    Failed,  // the lock file could not be made or opened: Error() says why
  };

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Locks the saves of the file at path, waiting up to waitMs (0: not at all) while another
  // process holds the lock.
  Result Acquire(const std::string& path, int waitMs);
  void Release();

  bool Held() const { return fd_ >= 0; }
  const std::string& LockPath() const { return lockPath_; }
  // After Busy: the process that held the lock when the wait ended (0 when it cannot be told).
  int HolderPid() const { return holder_; }
  // After Failed: the errno of the failure.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int holder_ = 0;
  int error_ = 0;
  std::string lockPath_;
};

// The process holding a lock (flock) on the file open as fd, as /proc/locks tells it; 0 when none
// is found.
int LockHolderOf(int fd);

}  // namespace platform
