// Helpers shared by the configuration tests.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

bool Exists(const std::string& path);

// The path of config_test_helper (its modes are listed in config_test_helper.cpp).
std::string HelperPath();

// Every field of the model that a key of the file names (config_schema.h), the settings one per
// line and each record of the lists on a line of its own, with the texts' bytes escaped and the
// reals in all their digits: for comparisons whose failure shows exactly which fields differ.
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
