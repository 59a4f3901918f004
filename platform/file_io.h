// Small file operations that never lose data: writing all of a text, and moving a file to a name
// without ever replacing what is there.
#pragma once

#include <string>

namespace platform {

// Writes all of text to fd (retrying after interruptions); false with errno set on failure.
bool WriteAll(int fd, const std::string& text);

// Writes all of text to fd, makes sure the data have reached the disk (a full disk may only show
// then; a file system that cannot sync counts as synced) and closes fd, also after a failure.
// 0 on success, otherwise the errno of the first failure.
int WriteSyncClose(int fd, const std::string& text);

// Moves the file at from to the name to without ever replacing a file there. 0 on success,
// otherwise the errno (EEXIST when to exists). Where the no-replace rename is not available
// (an old kernel, a file system without it, a sandbox's system-call filter), the file gets a
// second name with link() and the first one is removed.
int MoveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace platform
