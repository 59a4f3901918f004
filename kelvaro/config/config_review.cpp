// Configuration files read whole, and their stamps.
#include "kelvaro/config/config_review.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_io.h"

namespace kelvaro::config {

namespace {

std::uint64_t Fnv1a(const char* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::int64_t ModifiedNsOf(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool ReadWholeFile(const std::string& path, std::string& content, int* error) {
  int cause = 0;
  if (platform::ReadWholeFile(path, content, cause)) return true;
  if (error) *error = cause;
  return false;
}

sFileStamp TakeFileStamp(const std::string& path, std::string* content) {
  sFileStamp stamp;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  std::string data;
  if (!ReadWholeFile(path, data)) return stamp;
  stamp.Exists = true;
  stamp.Size = static_cast<std::uint64_t>(data.size());
  stamp.ModifiedNs = ModifiedNsOf(info);
  stamp.ContentHash = Fnv1a(data.data(), data.size());
  if (content) *content = std::move(data);
  return stamp;
}

}  // namespace kelvaro::config
