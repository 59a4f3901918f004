// lumetra-calibrate's commands for calibrating from a flatbed scan:
//
//   --make-target TARGET.png [--steps N] [--dpi D] [--size A4|LETTER|8INX10IN]
//       writes the target (8-bit gray PNG) and its layout file TARGET.json beside it;
//   --print-target CONFIG --printer AETITLE [--steps N] [--dpi D] [--size ...]
//       sends the target through the print server as the DICOM test print of a printer entry;
//   --scan SCAN --layout TARGET.json --tablet TABLET.txt --write-measurements M.txt [-o FILE]
//       reads the densities from the scan and writes the measurement file; with -o the
//       calibration then runs on it as on any measurement file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

class ScanArguments {
 public:
  // Carries out --make-target or --scan when the command line holds one.
  ScanArguments(int argc, char** argv);

  // True when the command line was handled here; main then ends with status.
  bool done = false;
  int status = 0;
  // What main goes on with: the command line as given, or, after --scan with -o, the
  // measurement file just written and the calibration options.
  int argc = 0;
  char** argv = nullptr;

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// Carries out --print-target when the command line holds it: the program's exit status (0 the
// target was printed, 1 not, 2 a usage error). Nothing (and nothing printed) when it does not.
std::optional<int> RunPrintTargetOption(int argc, char** argv);

// The lines of the usage text for the scan commands.
void PrintScanUsage(std::FILE* to);

}  // namespace lumetra
