// Whole-file reads and writes for tests, and the path of a test's own fixture files.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kvtest {

// The bytes of a file as they are on disk; throws when the file cannot be opened, so that a
// missing file never passes for an empty one.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the file's contents with bytes; throws when that fails, so that a test never goes
// on with a fixture that is not there.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

#ifdef KV_TEST_DATA_DIR
// A fixture file from the data folder next to the test's sources (KV_TEST_DATA_DIR, set by the
// test's CMakeLists).
inline std::string DataPath(const std::string& name) { return std::string(KV_TEST_DATA_DIR) + "/" + name; }
#endif

}  // namespace kvtest
