// Writing a file so that an existing one is replaced only once the new content is
// complete. No Qt here.
#pragma once

#include <string>

namespace lumetra {

// Writes bytes to a new temporary file in the directory of path, then renames it over
// path. An existing file at path keeps its content until the rename and gives its
// permission bits to the new file; a new file gets 0666 less the umask. On failure the
// temporary file is removed, path is untouched and error names the file and the cause.
bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace lumetra
