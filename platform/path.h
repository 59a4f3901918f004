// Path helpers. The directory separator is '/'; paths are byte strings (UTF-8 on Linux).
#pragma once

#include <string>

namespace platform {

// Splits path at its last '/': directory keeps the '/', name is the rest. Without a '/' the
// directory is empty and the whole path is the name.
void SplitPath(const std::string& path, std::string& directory, std::string& name);

// The name without its extension: everything before the last '.', or the whole name when it has
// no '.'. Pass a file name, not a path (a '.' in a directory must not count).
std::string RemoveExtension(const std::string& name);

// Existence test: true when a directory entry of any kind exists at path (a dangling symbolic
// link counts as existing; it is not followed).
bool PathExists(const std::string& path);

// True when path names an existing directory (symbolic links followed).
bool IsDirectory(const std::string& path);

// True when path names a regular file or a symbolic link (not followed): what can be an older
// configuration file to move out of the way. Directories, devices, pipes and sockets are not.
bool IsFileOrLink(const std::string& path);

// The full path: a relative path is put after the current directory; "." and ".." components
// are resolved lexically (symbolic links are not). An empty path stays empty.
std::string FullPath(const std::string& path);

}  // namespace platform
