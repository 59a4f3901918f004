// Writing a file so that an existing one is replaced only once the new content is
// complete. No Qt here.
#pragma once

#include <string>

namespace lumetra {

// Writes bytes to a new temporary file in the directory of path, flushes it to disk, renames it
// over path and flushes the folder, so that a power cut leaves either the old or the complete
// new file. An existing file at path keeps its content until the rename and gives its
// permission bits to the new file; a new file gets 0666 less the umask. On failure the
// temporary file is removed, path is untouched and error names the file and the cause; only
// when the folder cannot be flushed after the rename is path the new file already, and error
// says so.
bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string& error);

// Reads the whole file at path into bytes. On failure error is "PATH: cannot be opened: cause"
// or "PATH: cannot be read".
bool ReadFileContent(const std::string& path, std::string& bytes, std::string& error);

// Reads the file at path and hands its text to parse(text, message), which returns whether it
// read well; on failure error is "PATH: message" (or the reading's error).
template <class Parse>
bool LoadTextFile(const std::string& path, std::string& error, Parse parse) {
  std::string text;
  std::string message;
  if (!ReadFileContent(path, text, error)) return false;
  if (parse(text, message)) return true;
  error = path + ": " + message;
  return false;
}

}  // namespace lumetra
