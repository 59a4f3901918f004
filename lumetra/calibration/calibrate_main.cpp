// lumetra-calibrate: computes the gray curve that calibrates a printer to the grayscale
// standard from a measurement file, writes it as a graduation file and prints a report.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/conformance_command.h"
#include "lumetra/calibration/install_command.h"
#include "lumetra/calibration/measurement_file.h"
#include "lumetra/calibration/replace_file.h"
#include "lumetra/calibration/scan_command.h"
#include "lumetra/curve/graduation_file.h"
#include "platform/command_line.h"
#include "platform/file_io.h"

namespace {

// Runs one calibration from the command line. The arguments pass through the conformance,
// print-target, install and scan handlers in turn; the first two and the scan can end the run with
// a status of their own, and install and scan hand on the argument list that the option loop then
// reads. After the loop the measurement file is loaded, the command line's numbers are laid over
// the file's, and the calibration result goes to the install object, which writes it. Run keeps
// g_workingOn up to date so that main can name a file when memory runs out.
constexpr const char* kProgram = "lumetra-calibrate";
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

void Usage(std::FILE* to) {
  std::fprintf(to,
               "Usage: %s MEASUREMENTS -o FILE [--illumination L0] [--ambient La] [--dmin D] [--dmax D]\n"
               "Computes the gray curve that spaces the printer's gray levels evenly in JND of the\n"
               "grayscale standard from measured optical densities, writes it to FILE as a\n"
               "graduation file (table and key points) and prints a report.\n"
               "  MEASUREMENTS        file with \"max 255\", optional \"lum\", \"amb\", \"ord\" (order of a\n"
               "                      polynomial smoothing; 0: interpolated), and\n"
               "                      pairs of level and optical density (0 to 5)\n"
               "  -o FILE             graduation file to write (replaced only on success)\n"
               "  --illumination L0   light-box luminance in cd/m2 (file's \"lum\", else %g)\n"
               "  --ambient La        reflected ambient luminance in cd/m2 (file's \"amb\", else %g)\n"
               "  --dmin D, --dmax D  lightest and darkest density wanted (default: measured)\n"
               "  -h, --help          print this help and exit\n"
               "  --version           print the version and exit\n",
               kProgram, lumetra::kDefaultIllumination, lumetra::kDefaultAmbient);
  lumetra::PrintScanUsage(to);
  std::fputs(lumetra::kInstallUsage, to);
  std::fprintf(to, "\n%s", lumetra::kConformanceUsage);
}

// Prints the message ahead of the full usage on stderr and hands back the exit status, so that a
// caller can return the call itself.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  Usage(stderr);
  return kExitUsage;
}

// The whole text must be a number: "2000" passes, while "2000cd" fails because strtod stops at the
// "c". strtod also reads "inf" and "nan", which the finite check refuses. On failure value keeps
// what it held.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a leftover ERANGE
  // would refuse a good number.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The file being read or written, for the message when memory runs out.
std::string g_workingOn;

int Run(int argc, char** argv) {
  // --conformance judges a measurement instead of calibrating.
  if (const std::optional<int> status = lumetra::RunConformanceOption(argc, argv)) return *status;
  // --print-target sends the target through the print server.
  if (const std::optional<int> status = lumetra::RunPrintTargetOption(argc, argv)) return *status;
  // The option loop below knows none of these options and would refuse them as unknown, so it must
  // read the arguments as install hands them back.
  lumetra::InstallArguments install(argc, argv);  // --install, --printer, --note, --measured, --dry-run
  if (!install.error.empty()) return UsageError(install.error);
  argc = install.argc;
  argv = install.argv;
  // Works on the list install has left, so the order of the two matters.
  lumetra::ScanArguments scan(argc, argv);  // --make-target, --scan
  if (scan.done) return scan.status;
  argc = scan.argc;
  argv = scan.argv;

  std::string measurements;
  std::string output;
  std::optional<double> illumination;
  std::optional<double> ambient;
  std::optional<double> dmin;
  std::optional<double> dmax;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(platform::VersionText(kProgram).c_str(), stdout);
      return 0;
    }
    std::string value;
    bool hasValue = false;
    // "--dmax=3.1" becomes the option "--dmax" with the value "3.1". Only double-dash options are
    // split: a file name holding "=" stays whole, and "-o=x" ends as an unknown option.
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    // Takes the text after "=", or else consumes the next argument by moving i on, so it may run
    // once per option. The next argument is taken even when it starts with a dash: "--dmin -1"
    // yields -1, which Calibrate then refuses.
    auto takeValue = [&](std::string& out) {
      if (hasValue) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    // Stays null when the argument is none of the four numeric options. An option given twice
    // keeps its last value.
    std::optional<double>* number = nullptr;
    if (arg == "-o" || arg == "--output") {
      if (!takeValue(output) || output.empty()) return UsageError(arg + " needs a file name");
      continue;
    }
    if (arg == "--illumination") number = &illumination;
    if (arg == "--ambient") number = &ambient;
    if (arg == "--dmin") number = &dmin;
    if (arg == "--dmax") number = &dmax;
    if (number != nullptr) {
      std::string text;
      double v = 0.0;
      if (!takeValue(text)) return UsageError(arg + " needs a value");
      if (!ParseNumber(text, v)) return UsageError(arg + ": \"" + text + "\" is no number");
      *number = v;
      continue;
    }
    // A lone "-" passes this test and is taken as the name of the measurement file.
    if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown option " + arg);
    if (!measurements.empty()) return UsageError("more than one measurement file given");
    measurements = arg;
  }
  if (measurements.empty()) return UsageError("no measurement file given");
  // With --install the output file is optional, so output may be empty from here on.
  if (output.empty() && !install.install) return UsageError("no output file given (-o FILE)");
  g_workingOn = measurements;

  lumetra::MeasurementFile file;
  std::string error;
  if (!lumetra::LoadMeasurementFile(measurements, file, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kExitBadInput;
  }
  lumetra::CalibrationInput input = lumetra::MeasurementInput(file);
  // The command line wins over the file for both lights. The wanted densities come from the
  // command line alone and stay unset when not given, which Calibrate reads as "use the measured
  // ones".
  if (illumination) input.illumination = *illumination;
  if (ambient) input.ambient = *ambient;
  input.dmin = dmin;
  input.dmax = dmax;

  const lumetra::CalibrationResult result = lumetra::Calibrate(input);
  if (!result.ok) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, measurements.c_str(), result.error.c_str());
    return kExitBadInput;
  }

  // Warnings go to stderr, so that a redirected stdout holds just the report.
  for (const std::string& w : result.warnings) std::fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());

  g_workingOn = output.empty() ? measurements : output;
  // The report is handed over as a callback, so Write settles whether and when it is printed.
  const int status = install.Write(result, input, measurements, output, [&] {
    std::printf("Measurements: %s (%zu levels from %d to %d)\n", measurements.c_str(), result.steps.size(),
                result.lowLevel, result.highLevel);
    std::printf("Light box L0 %g cd/m2, ambient La %g cd/m2\n", input.illumination, input.ambient);
    std::fputs(lumetra::FormatCalibrationReport(result).c_str(), stdout);
  });
  // Output may sit in the buffer until now; a failed flush, on a full disk for example, turns even
  // a successful write into exit status 1.
  return std::fflush(stdout) == 0 ? status : kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  platform::FailWritesBeyondTheFileSizeLimit();
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A file too large for the memory this run may have: bad input, told in one line.
    if (g_workingOn.empty()) {
      // No name is set until the option loop has ended, so this covers the argument handling and
      // the modes that return before it.
      std::fprintf(stderr, "%s: not enough memory; nothing was written\n", kProgram);
    } else {
      std::fprintf(stderr, "%s: %s: not enough memory to work on it; nothing was written\n", kProgram,
                   g_workingOn.c_str());
    }
    return kExitBadInput;
  }
}
