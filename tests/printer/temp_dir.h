// Test helper: a fresh temporary directory that becomes the current directory for
// the life of the object; the previous current directory is restored and the
// directory removed afterwards.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace printer_test {

class TempCurrentDirectory {
 public:
  // nameStem may contain any characters but '/'.
  explicit TempCurrentDirectory(const std::string& nameStem = "kv-printer-") {
    std::string pattern = (std::filesystem::temp_directory_path() / (nameStem + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    previous_ = std::filesystem::current_path().string();
    if (!path_.empty() && chdir(path_.c_str()) != 0) path_.clear();
  }
  ~TempCurrentDirectory() {
    if (chdir(previous_.c_str()) != 0) {
      // Nothing better to do in a destructor; the next test would notice.
    }
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempCurrentDirectory(const TempCurrentDirectory&) = delete;
  TempCurrentDirectory& operator=(const TempCurrentDirectory&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  const std::string& previous() const { return previous_; }

 private:
  std::string path_;
  std::string previous_;
};

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace printer_test
