#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/path.h"

namespace platform {

namespace {

// Hands text to write (a function of the data, its size and how much went before) until all of it
// is taken, retrying after interruptions.
template <class Write>
bool WriteEvery(const std::string& text, Write write) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(text.data() + done, text.size() - done, done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const std::string& text) {
  return WriteEvery(text, [fd](const char* data, std::size_t size, std::size_t) { return ::write(fd, data, size); });
}

bool WriteAllAt(int fd, const std::string& text, long long at) {
  return WriteEvery(text, [fd, at](const char* data, std::size_t size, std::size_t done) {
    return ::pwrite(fd, data, size, static_cast<off_t>(at + static_cast<long long>(done)));
  });
}

namespace {

// Reads fd to its end into content and closes it; more than maxBytes is kTooLargeToRead.
bool ReadAllAndClose(int fd, std::string& content, int& error, std::size_t maxBytes = static_cast<std::size_t>(-1)) {
  // Read straight into the text, sized by the file's length (and grown when the file grows or
  // tells no length, as a pipe does).
  struct stat info;
  std::size_t capacity = 65536;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
      error = kTooLargeToRead;
      ::close(fd);
      return false;
    }
    capacity = static_cast<std::size_t>(info.st_size) + 1;  // the read that finds the end needs no more room
  }
  std::string data(capacity, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size > maxBytes) {
      error = kTooLargeToRead;
      ::close(fd);
      return false;
    }
    if (size == data.size()) data.resize(data.size() * 2);
    const ssize_t got = ::read(fd, &data[size], data.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  data.resize(size);
  content = std::move(data);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  return ReadAllAndClose(fd, content, error);
}

int OpenRegularFileForReading(const std::string& path, int& error) {
  // O_NONBLOCK: opening a pipe that has no writer returns at once instead of waiting for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : kNotARegularFile;
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string& content, int& error, std::size_t maxBytes) {
  const int fd = OpenRegularFileForReading(path, error);
  return fd >= 0 && ReadAllAndClose(fd, content, error, maxBytes);
}

int WriteSyncClose(int fd, const std::string& text) {
  int error = WriteAll(fd, text) ? 0 : errno;
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

namespace {

// renameat2's answers that say the call or its flag is not available here, as opposed to a
// refusal of this rename.
bool RenameNotSupportedHere(int error) {
  return error == ENOSYS || error == EINVAL || error == ENOTSUP || error == EPERM;
}

}  // namespace

int MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int renameError = errno;
  if (!RenameNotSupportedHere(renameError)) return renameError;
  // A second name for the file, then the first name removed: link() never replaces either.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return errno;
  if (::unlink(from.c_str()) != 0) {
    const int unlinkError = errno;
    ::unlink(to.c_str());  // back to one name; the file itself is untouched
    return unlinkError;
  }
  return 0;
}

int SyncFolderOf(const std::string& path) {
  std::string folder;
  std::string name;
  SplitPath(path, folder, name);
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? 0 : errno;
  int error = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != ENOTSUP && errno != EROFS) error = errno;
    break;
  }
  ::close(fd);
  return error;
}

void FailWritesBeyondTheFileSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
