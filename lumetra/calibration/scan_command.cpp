// lumetra-calibrate --make-target, --print-target and --scan.
#include "lumetra/calibration/scan_command.h"

#include <optional>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/replace_file.h"
#include "lumetra/calibration/scan_reader.h"
#include "lumetra/calibration/scan_target.h"
#include "lumetra/install/target_print.h"
#include "lumetra/scanio/scan_image_io.h"
#include "platform/number_text.h"

namespace lumetra {

namespace {

// Parses the command lines for making, printing and scanning a calibration target, calls the
// functions that do the work and turns their outcome into messages and exit statuses.
// Options::Parse collects the words first; the commands then look values up with Find and convert
// them, so a malformed line ends before a file is read or written. A scan goes from layout, tablet
// and picture through ReadScan to a measurement file. With an output option, ScanArguments
// afterwards builds a new argument list out of its own strings for main to go on with.
constexpr const char* kProgram = "lumetra-calibrate";
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

// Returns the exit status after printing, so that a caller can end with "return Usage(...)".
int Usage(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
  return kExitUsage;
}

// For a command line that was understood but could not be carried out, hence status 1 and no hint
// at --help.
int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return kExitBadInput;
}

// Options of the form "--name value" or "--name=value".
struct Options {
  // Names are stored without "=value"; Parse lets each name in once, so the first match in Find is
  // the one match.
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> order;  // the options in the order given, with their values
  std::string error;

  // Stops at the first bad word with error set. The options before it are then already in values,
  // so a caller must not go on after false.
  bool Parse(int argc, char** argv, const std::vector<std::string>& withValue, const std::vector<std::string>& flags) {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      std::string value;
      bool inline_ = false;
      if (arg.rfind("--", 0) == 0) {
        // Words starting with "--" are split at their first "=": "--layout=a=b.json" gives
        // "--layout" and "a=b.json", while "-o=x" stays whole and is refused as unknown.
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
          value = arg.substr(eq + 1);
          arg = arg.substr(0, eq);
          inline_ = true;
        }
      }
      bool known = false;
      for (const std::string& name : withValue) {
        if (arg != name) continue;
        known = true;
        // An inline value counts even when it is empty, so "--size=" does not swallow the next
        // word. Otherwise the next word is the value, and ++i keeps the loop from reading it again
        // as an option.
        if (!inline_) {
          if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
          }
          value = argv[++i];
        }
        // Must come before the pair is added, or the option would find itself and be refused as a
        // repeat.
        if (Find(arg) != nullptr) {
          error = arg + " is given twice";
          return false;
        }
        values.emplace_back(arg, value);
      }
      for (const std::string& name : flags) {
        if (arg == name) known = true;
      }
      if (!known) {
        // A lone "-" has size 1 and is therefore reported as an unexpected argument.
        error = arg.size() > 1 && arg[0] == '-' ? "unknown option " + arg : "unexpected argument \"" + arg + "\"";
        return false;
      }
    }
    return true;
  }
  // The pointer leads into values and is valid until another option is added there; nullptr means
  // the option was not given.
  const std::string* Find(const std::string& name) const {
    for (const auto& [k, v] : values) {
      if (k == name) return &v;
    }
    return nullptr;
  }
};

// --steps, --dpi and --size of the target into options; false with o.error.
bool ReadTargetOptions(Options& o, TargetOptions& options) {
  // Each pair carries a pointer into options, so the parsed number lands in its field; an option
  // that is absent leaves the default there.
  for (auto [name, value] : {std::pair<const char*, int*>{"--steps", &options.steps}, {"--dpi", &options.dpi}}) {
    if (const std::string* text = o.Find(name)) {
      if (!platform::ParseIntText(*text, *value)) {
        o.error = std::string(name) + ": \"" + *text + "\" is no whole number";
        return false;
      }
    }
  }
  if (const std::string* size = o.Find("--size")) options.paper = *size;
  return true;
}

// A layout that cannot be made stems from the options given and ends as a usage error (2); files
// that cannot be written end with status 1.
int MakeTarget(int argc, char** argv) {
  Options o;
  if (!o.Parse(argc, argv, {"--make-target", "--steps", "--dpi", "--size"}, {})) return Usage(o.error);
  const std::string picture = *o.Find("--make-target");
  if (picture.empty()) return Usage("--make-target needs a file name");
  TargetOptions options;
  if (!ReadTargetOptions(o, options)) return Usage(o.error);
  TargetLayout layout;
  std::string error;
  if (!MakeTargetLayout(options, layout, error)) return Usage(error);
  std::string json;
  if (!SaveTargetFiles(picture, layout, TargetDateToday(), json, error)) return Fail(error);
  std::printf("Wrote %s (%d x %d pixels, %d dpi, %s, %zu steps) and its layout %s\n", picture.c_str(), layout.width,
              layout.height, layout.dpi, layout.paper.c_str(), layout.patches.size(), json.c_str());
  std::printf("Print it at full size without a tone curve, lay a reflection step tablet in its slot (step 1 at\n"
              "the marked end), scan both together and read the scan with --scan.\n");
  // Buffered text may fail to reach its destination as late as this flush; the exit status then
  // tells the caller.
  return std::fflush(stdout) == 0 ? 0 : kExitBadInput;
}

// Takes the same target options as MakeTarget, so that a layout file written later with equal
// values fits the printed sheet.
int PrintTarget(int argc, char** argv) {
  Options o;
  if (!o.Parse(argc, argv, {"--print-target", "--printer", "--steps", "--dpi", "--size"}, {})) return Usage(o.error);
  const std::string config = *o.Find("--print-target");
  if (config.empty()) return Usage("--print-target needs the configuration file of the print server");
  const std::string* printer = o.Find("--printer");
  // A title of spaces alone is refused like a missing one.
  if (printer == nullptr || printer->find_first_not_of(' ') == std::string::npos)
    return Usage("--print-target needs --printer AETITLE");
  TargetOptions options;
  if (!ReadTargetOptions(o, options)) return Usage(o.error);
  TargetPrintPlan plan;
  std::string error;
  if (!PlanTargetPrint(config, *printer, options, TargetDateToday(), plan, error)) return Fail(error);
  for (const std::string& line : plan.review) std::printf("%s\n", line.c_str());
  // Brings the plan's lines out before the print starts, so they are visible while RunTestPrint is
  // at work.
  std::fflush(stdout);
  const kelvaro::dicomprint::sTestPrintResult result = kelvaro::dicomprint::RunTestPrint(plan.request);
  for (const std::string& line : kelvaro::dicomprint::FormatTestPrintSteps(plan.request, result))
    std::printf("%s\n", line.c_str());
  std::printf("%s\n", kelvaro::dicomprint::TestPrintSummary(plan.request, result).c_str());
  const bool printed = result.Outcome == kelvaro::dicomprint::eTestPrintOutcome::Printed;
  if (printed) {
    std::printf("To read a scan of the print, write its layout with --make-target TARGET.png and the same --steps,\n"
                "--dpi and --size.\n");
  }
  // Status 0 needs both a print that came out and a report that could be written.
  return std::fflush(stdout) == 0 && printed ? 0 : kExitBadInput;
}

}  // namespace

// The words are looked at in order and the first match decides: with --help before --print-target
// nothing is done here and main answers.
std::optional<int> RunPrintTargetOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "--version") return std::nullopt;  // main answers those
    if (arg == "--print-target" || arg.rfind("--print-target=", 0) == 0) return PrintTarget(argc, argv);
  }
  return std::nullopt;
}

void PrintScanUsage(std::FILE* to) {
  std::fprintf(to,
               "   or: %s --make-target TARGET.png [--steps N] [--dpi D] [--size A4|LETTER|8INX10IN]\n"
               "   or: %s --print-target CONFIG --printer AETITLE [--steps N] [--dpi D] [--size SIZE]\n"
               "   or: %s --scan SCAN --layout TARGET.json --tablet TABLET.txt --write-measurements M.txt\n"
               "       [-o FILE [calibration options]]\n"
               "  --make-target PNG   write a calibration target to print (8-bit gray PNG, default 32 steps,\n"
               "                      300 dpi, A4) and its layout file beside it (PNG name, .json)\n"
               "  --print-target CONFIG  send the target through the print server of the configuration\n"
               "                      file CONFIG as the DICOM test print of its printer entry AETITLE\n"
               "                      (exit 0 when it was printed, 1 when not)\n"
               "  --scan SCAN         read densities from a flatbed scan (PNG or TIFF, 8 or 16 bits, gray\n"
               "                      or colour) of the printed target with a reflection step tablet in its\n"
               "                      slot; TABLET.txt holds the tablet's densities from step 1, one a line;\n"
               "                      the measurements are written to M.txt, and with -o calibrated at once\n",
               kProgram, kProgram, kProgram);
}

// Starts with main's own argc and argv, so when neither command is present main goes on with the
// line unchanged.
ScanArguments::ScanArguments(int argc_, char** argv_) : argc(argc_), argv(argv_) {
  bool makeTarget = false, scan = false;
  for (int i = 1; i < argc_; ++i) {
    const std::string arg = argv_[i];
    if (arg == "-h" || arg == "--help" || arg == "--version") return;  // main answers those
    if (arg == "--make-target" || arg.rfind("--make-target=", 0) == 0) makeTarget = true;
    if (arg == "--scan" || arg.rfind("--scan=", 0) == 0) scan = true;
  }
  if (!makeTarget && !scan) return;
  // Set before the work begins, so that every early return below ends the program with the status
  // just stored.
  done = true;
  if (makeTarget && scan) {
    status = Usage("--make-target and --scan are two commands: give one");
    return;
  }
  if (makeTarget) {
    status = MakeTarget(argc_, argv_);
    return;
  }

  Options o;
  // This list serves twice: Parse accepts these options, and the end of the constructor passes
  // them on to the calibration. An option added here is thereby forwarded too.
  const std::vector<std::string> calibration = {"-o", "--output", "--illumination", "--ambient", "--dmin", "--dmax"};
  std::vector<std::string> withValue = {"--scan", "--layout", "--tablet", "--write-measurements"};
  withValue.insert(withValue.end(), calibration.begin(), calibration.end());
  if (!o.Parse(argc_, argv_, withValue, {})) {
    status = Usage(o.error);
    return;
  }
  for (const char* needed : {"--layout", "--tablet", "--write-measurements"}) {
    if (o.Find(needed) == nullptr || o.Find(needed)->empty()) {
      status = Usage(std::string("--scan needs ") + needed + (std::string(needed) == "--write-measurements" ? " M.txt" : " FILE"));
      return;
    }
  }
  // Converted before the scan is read, so a mistyped number is reported at once. The values go
  // into the measurement file; the calibration gets the options' original text again.
  double illumination = kDefaultIllumination, ambient = kDefaultAmbient;
  for (auto [name, value] : {std::pair<const char*, double*>{"--illumination", &illumination}, {"--ambient", &ambient}}) {
    if (const std::string* text = o.Find(name)) {
      if (!platform::ParseRealText(*text, *value)) {
        status = Usage(std::string(name) + ": \"" + *text + "\" is no number");
        return;
      }
    }
  }
  const std::string scanPath = *o.Find("--scan"), measurements = *o.Find("--write-measurements");
  TargetLayout layout;
  std::vector<double> tablet;
  GrayImage image;
  std::string error;
  // The chain stops at the first file that fails, so error belongs to that file and is not
  // overwritten by a later one.
  if (!LoadLayoutFile(*o.Find("--layout"), layout, error) || !LoadTabletFile(*o.Find("--tablet"), tablet, error) ||
      !LoadScanImage(scanPath, image, error)) {
    status = Fail(error);
    return;
  }
  const ScanReading reading = ReadScan(image, layout, tablet);
  if (!reading.ok) {
    status = Fail(scanPath + ": the scan is refused: " + reading.error);
    return;
  }
  // Warnings go to stderr and so stay out of a report redirected from stdout.
  for (const std::string& w : reading.warnings) std::fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());
  const MeasurementFile file = ScanMeasurements(reading, illumination, ambient);
  // Written before the report and before any calibration, since the calibration reads its levels
  // back from this file.
  if (!ReplaceFileContent(measurements, FormatScanMeasurementText(reading, file), error)) {
    status = Fail(error);
    return;
  }
  std::printf("Scan: %s (%d x %d pixels, %d bits, %s)\n", scanPath.c_str(), image.width, image.height, image.bits,
              image.color ? "colour" : "gray");
  std::fputs(FormatScanReport(reading).c_str(), stdout);
  std::printf("Wrote %s (%zu levels)\n", measurements.c_str(), file.steps.size());
  std::fflush(stdout);

  // Here the option's presence alone counts; its value is used by main, which gets it through
  // words_.
  const std::string* output = o.Find("-o") ? o.Find("-o") : o.Find("--output");
  if (output == nullptr) {
    status = std::ferror(stdout) ? kExitBadInput : 0;
    return;
  }
  // Calibrate on the file just written, as from any measurement file.
  done = false;
  // For "-o out" this becomes the program name, the measurement file, "-o" and "out", as if typed
  // by hand.
  words_ = {argv_[0], measurements};
  for (const std::string& name : calibration) {
    if (const std::string* v = o.Find(name)) {
      words_.push_back(name);
      words_.push_back(*v);
    }
  }
  // Pointers are taken once words_ is complete: a later push_back could move the strings and leave
  // them dangling. They lead into this object, which must therefore outlive main's use of argv.
  for (std::string& w : words_) pointers_.push_back(w.data());
  pointers_.push_back(nullptr);
  // Counts the words without the closing null pointer, as main's own argc does.
  argc = static_cast<int>(words_.size());
  argv = pointers_.data();
}

}  // namespace lumetra
