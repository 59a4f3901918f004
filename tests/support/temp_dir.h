// Temporary folders for tests.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kvtest {

// A fresh folder under the system's temp folder ($TMPDIR or /tmp), removed with everything in
// it when destroyed. Rights a test took away inside it are given back first, so that the
// removal cannot fail on them. The stem may hold any characters but '/'.
class TempDir {
 public:
  explicit TempDir(const std::string& stem = "kv-test-") {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A TempDir that is the current directory while it lives; the previous current directory is
// restored before the folder is removed.
class TempCurrentDir : public TempDir {
 public:
  explicit TempCurrentDir(const std::string& stem = "kv-test-")
      : TempDir(stem), previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path());
  }
  ~TempCurrentDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

  const std::string& previous() const { return previous_; }

 private:
  std::string previous_;
};

}  // namespace kvtest
