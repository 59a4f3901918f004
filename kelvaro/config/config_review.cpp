// Configuration files read whole, and their stamps.
#include "kelvaro/config/config_review.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_io.h"

namespace kelvaro::config {

namespace {

// Hashes a file's bytes and joins that hash with the size and the modification time in one stamp.
// TakeFileStamp checks the path with stat, reads it through ReadWholeFile and hashes what was
// read, so size and hash describe the same bytes. The primes, the rotations and their order all
// shape the hash: change one, and stamps taken before and after no longer match for the same file.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

std::uint64_t RotateLeft(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// memcpy reads from any alignment, which a cast to a 64-bit pointer would not allow. The bytes
// keep the machine's own order.
std::uint64_t Read64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t Read32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One lane's step over eight bytes.
std::uint64_t Round(std::uint64_t lane, std::uint64_t word) { return RotateLeft(lane + word * kPrime2, 31) * kPrime1; }

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) { return (hash ^ Round(0, lane)) * kPrime1 + kPrime4; }

}  // namespace

std::uint64_t ContentHash(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* const end = p + bytes.size();
  std::uint64_t hash;
  if (bytes.size() >= 32) {
    // Four independent lanes of eight bytes, so that the multiplications overlap.
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    // Of 77 bytes this takes two blocks (64) and leaves 13: one word of eight, one of four and one
    // single byte for the steps below.
    for (; end - p >= 32; p += 32) {
      for (int k = 0; k < 4; ++k) lanes[k] = Round(lanes[k], Read64(p + 8 * k));
    }
    hash = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) + RotateLeft(lanes[2], 12) + RotateLeft(lanes[3], 18);
    for (std::uint64_t lane : lanes) hash = Merge(hash, lane);
  } else {
    hash = kPrime5;
  }
  hash += static_cast<std::uint64_t>(bytes.size());
  for (; end - p >= 8; p += 8) hash = RotateLeft(hash ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
  if (end - p >= 4) {
    hash = RotateLeft(hash ^ (static_cast<std::uint64_t>(Read32(p)) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
  }
  for (; p < end; ++p) hash = RotateLeft(hash ^ (*p * kPrime5), 11) * kPrime1;
  // Every bit of the input reaches every bit of the hash.
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  hash ^= hash >> 32;
  return hash;
}

std::int64_t ModifiedNsOf(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool ReadWholeFile(const std::string& path, std::string& content, int* error) {
  int cause = 0;
  if (platform::ReadRegularFile(path, content, cause, kMaxConfigFileBytes)) return true;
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
  // The time is from before the read. If a write lands in between, the older time stands beside
  // the newer content, and a later stamp shows the newer time.
  stamp.ModifiedNs = ModifiedNsOf(info);
  stamp.ContentHash = ContentHash(data);
  // Moved only after the hash is taken; on the early returns above the caller's string stays
  // untouched.
  if (content) *content = std::move(data);
  return stamp;
}

}  // namespace kelvaro::config
