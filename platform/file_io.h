// Small file operations that never lose data: writing all of a text, moving a file to a name
// without ever replacing what is there, and making a folder's names survive a power cut.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>

namespace platform {

// Writes all of text to fd (retrying after interruptions); false with errno set on failure.
bool WriteAll(int fd, const std::string& text);
// The same at the file offset at (pwrite: the descriptor's own offset stays).
bool WriteAllAt(int fd, const std::string& text, long long at);

// Reads the whole file at path. True with content set; false with errno's value in error when it
// could not be opened or read.
bool ReadWholeFile(const std::string& path, std::string& content, int& error);

// The errno values the readers below refuse with: a pipe, a device or a socket where a regular
// file must be, and a file larger than the reader takes (DetailedFileErrorDescription names them
// with NotAFileDescription and TooLargeToReadDescription).
constexpr int kNotARegularFile = ESPIPE;
constexpr int kTooLargeToRead = EOVERFLOW;

// Opens path for reading when it is a regular file (or a link to one): the descriptor, or -1 with
// error set (EISDIR for a folder, kNotARegularFile for a pipe, a device or a socket). Never waits:
// a pipe without a writer is refused at once, not waited on.
int OpenRegularFileForReading(const std::string& path, int& error);

// ReadWholeFile of a regular file only: a pipe such as /dev/stdin, or a device such as /dev/zero,
// is refused as OpenRegularFileForReading refuses it, before anything is read. A file of more
// than maxBytes is refused with kTooLargeToRead, before it is read when its size tells so.
bool ReadRegularFile(const std::string& path, std::string& content, int& error,
                     std::size_t maxBytes = static_cast<std::size_t>(-1));

// Writes all of text to fd, makes sure the data have reached the disk (a full disk may only show
// then; a file system that cannot sync counts as synced) and closes fd, also after a failure.
// 0 on success, otherwise the errno of the first failure.
int WriteSyncClose(int fd, const std::string& text);

// Moves the file at from to the name to without ever replacing a file there. 0 on success,
// otherwise the errno (EEXIST when to exists). Where the no-replace rename is not available
// (an old kernel, a file system without it, a sandbox's system-call filter), the file gets a
// second name with link() and the first one is removed.
int MoveWithoutReplacing(const std::string& from, const std::string& to);

// Flushes the folder that holds path (fsync of the folder itself), so that a rename, a link or
// a new file there survives a power cut: a file's own fsync makes its data durable, not its
// name. Call it after the last change of names and before reporting success. 0 on success,
// otherwise the errno. A folder that cannot be flushed here counts as done: one that may be
// written but not read (EACCES on opening it) and a file system without fsync for folders
// (EINVAL, ENOTSUP; EROFS).
int SyncFolderOf(const std::string& path);

// Makes a write beyond this process's file size limit (ulimit -f) fail with EFBIG, so that the
// save that meets it removes its temporary file and says why, instead of the process being ended
// by SIGXFSZ half way. Every program that writes files calls it first thing.
void FailWritesBeyondTheFileSizeLimit();

}  // namespace platform
