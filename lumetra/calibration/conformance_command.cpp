// lumetra-calibrate --conformance.
#include "lumetra/calibration/conformance_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lumetra/calibration/conformance.h"
#include "lumetra/calibration/measurement_file.h"
#include "platform/command_line.h"
#include "platform/number_text.h"

namespace lumetra {

// Carries out the conformance option of lumetra-calibrate, from the arguments to the exit status.
// RunConformanceOption reads the options, loads the measurement file, has JudgeConformance judge
// it and prints the result as text or JSON. Without --conformance it returns no value, which tells
// the caller that the arguments are not for it. Refuse and UsageError print to stderr and return
// the status for not judged, so a failing step can return their result directly.
const char* const kConformanceUsage =
    "Usage: lumetra-calibrate --conformance MEASUREMENTS [--json] [--tolerance PERCENT]\n"
    "                         [--levels standard|measured|LIST] [--illumination L0] [--ambient La]\n"
    "Judges measured densities against the grayscale standard: the JNDs per P-value step of\n"
    "each interval against their mean. Exit status 0: conforms, 1: does not, 2: not judged.\n"
    "  --conformance FILE  the measurement file to judge\n"
    "  --json              print the judgement as one line of JSON\n"
    "  --tolerance PERCENT every interval within +-PERCENT of the mean (default 20)\n"
    "  --levels WHICH      standard: the 32 P-values 0, 8, 16, 25, ... 247, 255 (default);\n"
    "                      measured: every level in the file; or a list such as 0,64,128,192,255\n";

namespace {

constexpr const char* kProgram = "lumetra-calibrate";
constexpr int kConforms = 0;
constexpr int kDoesNotConform = 1;
constexpr int kNotJudged = 2;

int Refuse(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return kNotJudged;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", kProgram, message.c_str(), kConformanceUsage);
  return kNotJudged;
}

// "standard", "measured" (an empty list) or whole numbers 0..255 separated by commas.
bool ParseLevels(const std::string& text, std::vector<int>& levels) {
  // The caller passes a list already filled with the standard levels. Cleared, it is what
  // "measured" needs: JudgeConformance takes an empty list as every measured level.
  levels.clear();
  if (text == "standard") {
    levels.assign(kConformanceLevels.begin(), kConformanceLevels.end());
    return true;
  }
  if (text == "measured") return true;
  size_t start = 0;
  // The "<=" also hands the text after a final comma to ParseIntText, even when it is empty. The
  // last item sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    int level = 0;
    if (!platform::ParseIntText(text.substr(start, comma - start), level) || level < 0 || level > 255) return false;
    levels.push_back(level);
    start = comma + 1;
  }
  // Counts entries, not distinct levels: "5,5" passes here, and JudgeConformance merges the two
  // and refuses.
  return levels.size() >= 2;
}

}  // namespace

// Goes through the arguments twice. The first pass only looks for --conformance, which may come
// after other options; no argument is refused before it is known that this mode was asked for.
std::optional<int> RunConformanceOption(int argc, char** argv) {
  bool asked = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--conformance" || arg.rfind("--conformance=", 0) == 0) asked = true;
  }
  if (!asked) return std::nullopt;

  std::string measurements;
  bool json = false;
  // In percent as typed; divided by 100 when handed on, so 20 becomes 0.20.
  double tolerancePercent = kDefaultConformanceTolerance * 100.0;
  std::vector<int> levels(kConformanceLevels.begin(), kConformanceLevels.end());
  std::optional<double> illumination;
  std::optional<double> ambient;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kConformanceUsage, stdout);
      return kConforms;
    }
    if (arg == "--json") {
      json = true;
      continue;
    }
    std::string value;
    const bool hasValue = platform::SplitLongOption(arg, value);
    if (arg != "--conformance" && arg != "--tolerance" && arg != "--levels" && arg != "--illumination" &&
        arg != "--ambient") {
      // The measurement file comes only as the value of --conformance, so any bare argument, a
      // lone "-" included, counts as one file too many.
      if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown option with --conformance: " + arg);
      return UsageError("more than one measurement file given (\"" + arg + "\")");
    }
    if (!hasValue) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      // Moves i on as well, so that the value is not read as an option in the next round.
      value = argv[++i];
    }
    if (arg == "--conformance") {
      // An empty name has to be refused here, because an empty measurements means "not given yet"
      // in the next check.
      if (value.empty()) return UsageError("--conformance needs a measurement file");
      if (!measurements.empty()) return UsageError("more than one measurement file given");
      measurements = value;
    } else if (arg == "--levels") {
      if (!ParseLevels(value, levels)) {
        return UsageError("--levels: \"" + value +
                          "\" is neither standard, measured nor a list of at least two levels 0 to 255");
      }
    } else {
      double v = 0.0;
      if (!platform::ParseRealText(value, v)) return UsageError(arg + ": \"" + value + "\" is no number");
      if (arg == "--tolerance") {
        // Written this way round, the test refuses a NaN too.
        if (!(v > 0.0)) return UsageError("--tolerance: the percentage must be above 0");
        tolerancePercent = v;
      } else {
        (arg == "--illumination" ? illumination : ambient) = v;
      }
    }
  }

  MeasurementFile file;
  std::string error;
  if (!LoadMeasurementFile(measurements, file, error)) return Refuse(error);
  ConformanceInput input;
  input.steps = file.steps;
  // The command line goes before the file, and the file before the default. The optionals keep
  // "not given" apart from a given 0, which is a valid ambient value.
  input.illumination = illumination.value_or(file.illumination.value_or(kDefaultIllumination));
  input.ambient = ambient.value_or(file.ambient.value_or(kDefaultAmbient));
  input.levels = levels;
  input.tolerance = tolerancePercent / 100.0;
  const ConformanceResult result = JudgeConformance(input);

  // Comes before the test of ok, so that a refused judgement still puts its JSON with the error on
  // stdout, besides the message on stderr. A file that fails to load ends earlier and gives no
  // JSON.
  if (json) {
    std::fputs((ConformanceJson(result).dump() + "\n").c_str(), stdout);
  }
  if (!result.ok) {
    std::string hint;
    // Depends on the wording of JudgeConformance's message; if that changes, the hint no longer
    // appears.
    if (result.error.find("not measured") != std::string::npos && levels.size() == kConformanceLevels.size()) {
      hint = " (the standard's 32 P-values are judged; --levels measured judges the levels the file has)";
    }
    return Refuse(measurements + ": " + result.error + hint);
  }
  // Warnings go to stderr, so that stdout holds nothing but the report or the JSON line.
  for (const std::string& w : result.warnings) std::fprintf(stderr, "%s: warning: %s\n", kProgram, w.c_str());
  if (!json) {
    std::printf("Measurements: %s\n", measurements.c_str());
    std::fputs(FormatConformanceReport(result).c_str(), stdout);
  }
  // Output is buffered, so a failed write, such as on a full disk, may show only here. The status
  // then says not judged instead of vouching for a report that did not get out.
  if (std::fflush(stdout) != 0) return kNotJudged;
  return result.conforms ? kConforms : kDoesNotConform;
}

}  // namespace lumetra
