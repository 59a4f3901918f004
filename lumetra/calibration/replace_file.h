// Writing a file so that an existing one is replaced only once the new content is
// complete. No Qt here.
#pragma once

#include <cstddef>
#include <string>

namespace lumetra {

// Replaces the file at path with bytes through platform::ReplaceFile (replace_file.h there): a
// temporary file in its folder, flushed, given the older file's owner, group and mode (a new file:
// 0666 less the umask), renamed over path, then the folder flushed; a symbolic link at path stays
// and its file is replaced. On failure path is as it was, no temporary file is left and error names
// the file and the cause; only when the folder cannot be flushed after the rename is path the new
// file already, and error says so. A new file takes the owner, group and mode of modelForNewFile
// when one is given (a graduation file beside the server's configuration: those of the
// configuration, so that the server may read it).
bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string& error,
                        const std::string& modelForNewFile = std::string());

// The largest text file read (measurements, tablet sheets, layouts): a few kilobytes is usual.
constexpr std::size_t kMaxTextFileBytes = std::size_t{64} << 20;

// Reads the whole file at path into bytes. On failure error is "PATH: " and ReadFailureText of the
// cause. A folder, a pipe or a device is refused before anything is read (a pipe is not waited on).
bool ReadFileContent(const std::string& path, std::string& bytes, std::string& error);

// Why a file could not be read, from errno's value: "is a folder, not a file", "is no file (a
// device, a pipe or a socket)", "is too large to be read (more than 64 MB)" or
// "cannot be opened: " and the system's text.
std::string ReadFailureText(int cause);

// Reads the file at path and hands its text, without a UTF-8 byte order mark at its start, to
// parse(text, message), which returns whether it read well; on failure error is "PATH: message" (or the reading's error).
template <class Parse>
bool LoadTextFile(const std::string& path, std::string& error, Parse parse) {
  std::string text;
  std::string message;
  if (!ReadFileContent(path, text, error)) return false;
  // A UTF-8 byte order mark, as Windows editors put before a text saved as "UTF-8", is no part of it.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (parse(text, message)) return true;
  error = path + ": " + message;
  return false;
}

}  // namespace lumetra
