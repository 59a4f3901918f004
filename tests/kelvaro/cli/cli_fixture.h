// kelvaroctl's commands run in the test's own process, in a scratch folder holding a fixture
// configuration file (data/server.cfg: two printers, two paper sizes, a header bitmap, a text
// with a Windows-1252 letter; written by Kelvaro's writer).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro/cli/kelvaroctl.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

// What one command line gave.
struct CtlRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline CtlRun Ctl(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CtlRun run;
  run.status = kelvaro::cli::RunKelvaroctl(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

inline std::string Fixture(const std::string& name) { return ReadFile(DataPath(name)); }

// text with its one line `from` (without line end) replaced by `to`; the test fails when `from`
// is not exactly one line of it.
inline std::string WithLine(const std::string& text, const std::string& from, const std::string& to) {
  const std::string line = "\r\n" + from + "\r\n";
  const std::size_t at = text.find(line);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(line, at + 1), std::string::npos) << from << " is not one line only";
  if (at == std::string::npos) return text;
  return text.substr(0, at) + "\r\n" + to + "\r\n" + text.substr(at + line.size());
}

// A scratch folder that is the current one, with data/server.cfg as config.cfg.
class CtlTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(Path("config.cfg"), Original()); }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::string Bytes(const std::string& name) const { return ReadFile(Path(name)); }
  static std::string Original() { return Fixture("server.cfg"); }

  // The command wrote nothing: the file is as it was, and no backup was made.
  void ExpectNothingWritten() {
    EXPECT_EQ(Bytes("config.cfg"), Original());
    EXPECT_FALSE(Exists("config.bak"));
  }

  TempCurrentDir dir_{"kv-ctl-"};
};

}  // namespace kvtest
