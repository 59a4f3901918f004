// lumetra-calibrate: writing the calibrated curve, to a file or into a printer entry.
#include "lumetra/calibration/install_command.h"

#include <cmath>
#include <cstdio>

#include "lumetra/calibration/calibration_record.h"
#include "lumetra/calibration/replace_file.h"
#include "lumetra/curve/graduation_file.h"
#include "lumetra/install/printer_install.h"
#include "kelvaro/server/save_guard.h"
#include "platform/command_line.h"
#include "platform/number_text.h"
#include "platform/path.h"

namespace lumetra {

// Takes the curve-writing options out of the command line, then writes the finished curve by one
// of two routes. The constructor sorts the words into its own option values and a reduced argc and
// argv for main, and leaves any usage complaint in error, which has to be looked at before Write
// is called. Write builds one graduation text for both routes. Without --install it replaces the
// output file; with it, it locks the configuration, plans the change, prints the review and
// carries the plan out, stopping after the review on a dry run.
const char* const kInstallUsage =
    "   or: lumetra-calibrate MEASUREMENTS --install CONFIG --printer AETITLE [-o FILE] [--dry-run]\n"
    "       [calibration options]\n"
    "  --install CONFIG    put the curve to use for a printer of the print server: the graduation\n"
    "                      file beside CONFIG (AETITLE-gray.grd, or -o FILE) and the entry's\n"
    "                      UseGrayGraduation and GrayGraduationFile set, with the review of the\n"
    "                      changed lines and a backup of CONFIG\n"
    "  --printer AETITLE   the printer entry (with --install or --print-target)\n"
    "  --dry-run           with --install: print the review, write nothing\n"
    "  --wait SECONDS      with --install: wait this long for another save of CONFIG to end\n"
    "                      (default 10)\n"
    "  --note TEXT         kept with the curve, in comment lines after its key points\n"
    "  --measured TIME     when the densities were measured (YYYY-MM-DD[ HH:MM]; default: the\n"
    "                      measurement file's time)\n";

namespace {

constexpr const char* kProgram = "lumetra-calibrate";
constexpr int kDone = 0;
constexpr int kFailed = 1;

}  // namespace

InstallArguments::InstallArguments(int argc_, char** argv_) {
  words_.push_back(argc_ > 0 ? argv_[0] : kProgram);
  bool printerGiven = false;
  for (int i = 1; i < argc_; ++i) {
    std::string arg = argv_[i];
    std::string value;
    const bool inline_ = platform::SplitLongOption(arg, value);
    std::string* target = nullptr;
    if (arg == "--install") target = &config_;
    if (arg == "--printer") target = &printer_;
    if (arg == "--note") target = &note_;
    if (arg == "--measured") target = &measured_;
    if (arg == "--wait") target = &wait_;
    // With an attached value, as in --dry-run=x, the word is not taken here and stays in the
    // command line for main.
    if (arg == "--dry-run" && !inline_) {
      dryRun_ = true;
      continue;
    }
    if (!target) {
      // The original word is passed on, not arg, which SplitLongOption may have cut at the value.
      words_.push_back(argv_[i]);
      continue;
    }
    if (!inline_) {
      if (i + 1 >= argc_) {
        if (error.empty()) error = arg + " needs a value";
        continue;
      }
      value = argv_[++i];
    }
    // Remembered apart from the text, so that an empty name still counts as given in the checks
    // below.
    if (arg == "--printer") printerGiven = true;
    if (arg == "--install") install = true;
    *target = value;
  }
  // Skipped when a value was missing: for "--dry-run --install", install is still false and the
  // --dry-run check would hide the real mistake. Among these checks a later failure overwrites an
  // earlier one.
  if (error.empty()) {
    if (install && config_.empty()) error = "--install needs the configuration file";
    if (install && (!printerGiven || printer_.find_first_not_of(' ') == std::string::npos)) {
      error = "--install needs --printer AETITLE";
    }
    if (!install && printerGiven) error = "--printer goes with --install CONFIG";
    if (!install && dryRun_) error = "--dry-run goes with --install CONFIG";
    if (!install && !wait_.empty()) error = "--wait goes with --install CONFIG";
    double seconds = 0.0;
    if (!wait_.empty() && (!platform::ParseRealText(wait_, seconds) || seconds < 0.0 || seconds > 3600.0)) {
      error = "--wait \"" + wait_ + "\": a number of seconds from 0 to 3600";
    }
    // Rounded up, so a tiny positive wait does not become zero: 0.0004 s gives 1 ms. The largest,
    // 3600 s, gives 3600000, well inside int.
    waitMs_ = wait_.empty() ? kelvaro::kDefaultSaveWaitMs : static_cast<int>(std::ceil(seconds * 1000.0));
    std::string utc;
    if (!measured_.empty() && !ParseTime(measured_, utc)) {
      error = "--measured: \"" + measured_ + "\" is no time of the form YYYY-MM-DD[ HH:MM]";
    }
  }
  // Pointers are taken only once words_ is complete, because a growing vector moves its strings.
  // They point into this object, so argv is usable only while it lives. The closing null is not
  // counted in argc.
  for (std::string& w : words_) pointers_.push_back(w.data());
  pointers_.push_back(nullptr);
  argc = static_cast<int>(words_.size());
  argv = pointers_.data();
}

int InstallArguments::Write(const CalibrationResult& result, const CalibrationInput& input,
                            const std::string& measurements, const std::string& output,
                            const std::function<void()>& printReport) const {
  CalibrationProvenance provenance;
  provenance.calibratedAt = LocalMinuteNow();
  std::string utc;
  provenance.measuredAt = !measured_.empty() && ParseTime(measured_, utc) ? LocalTime(utc) : FileModifiedMinute(measurements);
  provenance.measurements = measurements;
  provenance.note = note_;
  const std::string text = FormatGraduationText(MakeCalibratedCurve(result)) +
                           ProvenanceLines(result, input.illumination, input.ambient, provenance);

  if (!install) {
    std::string error;
    if (!ReplaceFileContent(output, text, error)) {
      std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
      return kFailed;
    }
    printReport();
    std::printf("Wrote %s\n", output.c_str());
    return kDone;
  }

  // The configuration is read, changed and written as one step: under the lock of its saves from
  // before it is read (a file that is not there is told as the reader tells it, and gets no lock).
  kelvaro::CSaveLock lock;
  // A dry run writes nothing and so takes no lock. Otherwise the lock is held until Write returns,
  // which covers both planning and installing.
  if (!dryRun_ && platform::IsFileOrLink(config_) && !lock.Acquire(config_, waitMs_)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, lock.Problem().c_str());
    return kFailed;
  }
  InstallPlan plan;
  std::string error;
  std::vector<std::string> paths;
  // Left empty without -o, so the plan uses its own file name beside the configuration.
  if (!output.empty()) paths = {output};
  if (!PlanInstall(config_, printer_, {InstallCurve{0, text}}, plan, error, paths)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return kFailed;
  }
  // Printed only once the plan has succeeded, so a refused plan gives just its error.
  printReport();
  std::printf("\n");
  for (const std::string& line : plan.review) std::printf("%s\n", line.c_str());
  if (dryRun_) {
    std::printf("Nothing was written (--dry-run).\n");
    return kDone;
  }
  // Pushes the review out before the installation starts, so that it comes ahead of any errors on
  // stderr, which is not buffered with stdout.
  std::fflush(stdout);
  std::vector<std::string> report;
  const bool ok = CarryOutInstall(plan, report, &lock, waitMs_);
  if (ok) {
    std::printf("\n");
    for (const std::string& line : report) std::printf("%s\n", line.c_str());
    return kDone;
  }
  for (const std::string& line : report) std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
  return kFailed;
}

}  // namespace lumetra
