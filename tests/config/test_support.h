// Helpers shared by the configuration tests.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// A fixture file under tests/config/data.
std::string DataPath(const std::string& name);
std::string HelperPath();

// Every field of the model, one per line, with the texts' bytes escaped: for comparisons whose
// failure shows exactly which fields differ.
std::string Describe(const sConfiguration& config);

// Lines joined with the given line end, each line ended by it.
std::string Lines(const std::vector<std::string>& lines, const std::string& eol = "\n");

// The model of the "several.cfg" fixture: three printers, two paper sizes, two header bitmaps and
// no default left in place.
sConfiguration SeveralModel();

struct ProcessResult {
  bool started = false;
  int exitCode = -1;  // -1 when killed by a signal
  std::string output;  // standard output
};
// Runs argv (no shell), waits, returns its standard output and exit code.
ProcessResult Run(const std::vector<std::string>& argv);

}  // namespace kvtest
