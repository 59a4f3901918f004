// The records of a printer's quality tests and how they are judged: an acceptance test when the
// printer is set up (its densities become the baseline, and it must conform to the grayscale
// standard), constancy tests afterwards (the tracked densities against the baseline, within the
// tolerances of film and print quality control, and the conformance again). No Qt, no SQLite.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/conformance.h"

namespace lumetra::qa {

enum class eKind { Acceptance, Constancy };

// "acceptance", "constancy".
const char* KindName(eKind kind);
// false for any other text.
bool ParseKind(const std::string& text, eKind& kind);

// The densities that stand for a typical step of each kind, by which the tracked steps are
// chosen from the baseline: the mid-density step is the one nearest kMidDensity, the two steps of
// the density difference those nearest kHighDensity and kLowDensity (not below it).
constexpr double kMidDensity = 1.20;
constexpr double kHighDensity = 2.20;
constexpr double kLowDensity = 0.45;

// A printer's tolerances for its constancy tests. The tracked steps are the baseline's when not
// set: the lightest step (the lowest density), the mid-density step and the two steps of the
// density difference.
struct Tolerances {
  double light = 0.05;       // the lightest step's density: +- this of the baseline
  double mid = 0.15;         // the mid-density step
  double difference = 0.15;  // the density difference between the high and the low step
  double conformance = kDefaultConformanceTolerance;  // relative, see JudgeConformance
  std::optional<int> lightLevel;
  std::optional<int> midLevel;
  std::optional<int> highLevel;
  std::optional<int> lowLevel;
};

// False, with error naming it, when a tolerance is not a number above 0 (densities at most
// kMaxDensity) or a level lies outside 0..255.
bool CheckTolerances(const Tolerances& t, std::string& error);

// One tracked quantity of a constancy test against the baseline.
struct StepCheck {
  std::string name;         // "light", "mid", "difference"
  int level = 0;            // the step (for the difference: the high-density step)
  int lowLevel = -1;        // the difference's low-density step; -1 otherwise
  double value = 0.0;       // density (or density difference) measured now
  double baseline = 0.0;    // the same in the baseline
  double deviation = 0.0;   // value - baseline
  double tolerance = 0.0;
  bool within = false;      // |deviation| <= tolerance
};

// The conformance to the grayscale standard, as kept with a record.
struct ConformanceSummary {
  bool judged = false;      // false: error says why
  std::string error;
  bool conforms = false;
  double tolerance = 0.0;
  size_t intervals = 0;
  size_t outside = 0;
  int worstFrom = 0;
  int worstTo = 0;
  double worstRelative = 0.0;
  double meanJndPerStep = 0.0;
};

struct Verdicts {
  bool passed = false;
  ConformanceSummary conformance;
  std::vector<StepCheck> checks;      // constancy tests: light, mid, difference
  std::optional<int64_t> baselineId;  // constancy tests: the acceptance record judged against
};

// A record as stored.
struct Record {
  int64_t id = 0;
  std::string printer;
  eKind kind = eKind::Acceptance;
  std::string measuredAt;  // UTC, "YYYY-MM-DDTHH:MM:SSZ"
  std::string recordedAt;  // UTC, when it was stored
  double illumination = kDefaultIllumination;
  double ambient = kDefaultAmbient;
  std::string note;
  std::string source;      // the measurement file it came from
  std::vector<MeasuredStep> steps;  // as measured, in file order
  bool passed = false;
  std::optional<Verdicts> verdicts;  // none for records kept by an older schema
};

// The steps tracked for a baseline: the tolerances' levels where set, else chosen from its
// densities (see Tolerances). False, with error, when a set level is not in the baseline.
struct TrackedSteps {
  int light = 0;
  int mid = 0;
  int high = 0;
  int low = 0;
};
bool ChooseTrackedSteps(const std::vector<MeasuredStep>& baseline, const Tolerances& t, TrackedSteps& steps,
                        std::string& error);

// Judges a measurement. An acceptance test passes when it conforms; a constancy test when it
// conforms and every tracked quantity is within its tolerance of the baseline (a record of
// kind Acceptance). False, with error, when the measurement cannot be judged: bad densities, a
// tracked step not measured, no baseline for a constancy test.
bool Judge(eKind kind, const std::vector<MeasuredStep>& steps, double illumination, double ambient,
           const Tolerances& tolerances, const Record* baseline, Verdicts& verdicts, std::string& error);

// The verdicts as JSON (what the database keeps) and back; false for JSON that is not theirs.
nlohmann::json VerdictsJson(const Verdicts& v);
bool VerdictsFromJson(const nlohmann::json& j, Verdicts& v);

// A record as JSON, for list --json and show --json: id, printer, kind, measured_at, recorded_at,
// illumination, ambient, note, source, passed, verdicts (null for older records), and with
// densities the steps as [{"p": P, "density": D}, ...].
nlohmann::json RecordJson(const Record& r, bool withDensities);

// The verdict in words: "pass" or "FAIL: light +0.071 (tolerance 0.05), not conforming (...)".
std::string VerdictText(const Record& r);

// The tracked quantities of one record for the report's plot: the lightest step's density, the
// mid-density step's and the density difference, each with the baseline it is judged against
// and its tolerance. A constancy test gives what it was judged on; an acceptance test that
// passed is a baseline of its own (deviation 0); a record kept by an older schema is judged again
// against the acceptance test that passed before it. known is false where there is nothing to
// judge against.
struct TrackedValue {
  bool known = false;
  double value = 0.0;
  double baseline = 0.0;
  double tolerance = 0.0;
};
struct TrackedPoint {
  const Record* record = nullptr;
  TrackedValue light;
  TrackedValue mid;
  TrackedValue difference;
};
// records oldest first, as Database::Records gives them.
std::vector<TrackedPoint> TrackedSeries(const std::vector<Record>& records, const Tolerances& tolerances);

// Whether text is an AE title a record can be kept under: 1 to 16 characters of printable
// ASCII other than the backslash, after leading and trailing spaces are dropped (which
// DICOM ignores). False, with error, otherwise.
bool CheckPrinterName(const std::string& text, std::string& trimmed, std::string& error);

}  // namespace lumetra::qa
