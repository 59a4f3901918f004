// Configuration files as the review of a change sees them: read whole, and the stamp of a file
// (to notice that someone else changed it between the review and the save).
// No Qt: the standard library and POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace kelvaro::config {

// What a file looked like at one moment. Two stamps of one file differ when its size, its
// modification time or its content changed in between.
struct sFileStamp {
  bool Exists = false;
  std::uint64_t Size = 0;
  std::int64_t ModifiedNs = 0;  // modification time, nanoseconds since 1970
  std::uint64_t ContentHash = 0;

  bool operator==(const sFileStamp& other) const {
    return Exists == other.Exists && Size == other.Size && ModifiedNs == other.ModifiedNs &&
           ContentHash == other.ContentHash;
  }
  bool operator!=(const sFileStamp& other) const { return !(*this == other); }
};

// The hash of a file's content in its stamp: 64 bits, eight bytes at a time; any change of the
// bytes changes it but by a chance of about one in 2^64.
std::uint64_t ContentHash(std::string_view bytes);

// The largest configuration file read: a file of 50,000 printers has about 10 MB.
constexpr std::size_t kMaxConfigFileBytes = std::size_t{256} << 20;

// Reads the whole configuration (or backup) file at path. True with content set; false with
// errno's value in *error (when given) when it could not be opened or read, or is no regular file
// (EISDIR, platform::kNotARegularFile: a pipe or a device is refused at once, never waited on or
// read without end), or is larger than kMaxConfigFileBytes (EFBIG, refused before it is read).
bool ReadWholeFile(const std::string& path, std::string& content, int* error = nullptr);

// The stamp of the file at path now; a file that cannot be read gives a stamp with Exists false.
// content (when given) receives what was read.
sFileStamp TakeFileStamp(const std::string& path, std::string* content = nullptr);

// The modification time in a file's status, nanoseconds since 1970.
std::int64_t ModifiedNsOf(const struct stat& info);

}  // namespace kelvaro::config
