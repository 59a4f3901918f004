// Judging acceptance and constancy tests.
#include "lumetra/qa/qa_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "lumetra/calibration/conformance.h"

namespace lumetra::qa {

namespace {

// Turns measured densities into pass or fail verdicts for a printer, converts verdicts to and from
// JSON and into words, and lines up a history of records for plotting. Judge is the core: it has
// the conformance code assess the measurement and, for a constancy test, compares three quantities
// at steps that ChooseTrackedSteps picks from the baseline. The functions share no mutable state;
// apart from error texts, output parameters are written only on success. TrackedSeries depends on
// records sorted oldest first and on the order in which Judge stores its checks.
std::string Format(const char* format, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// The mean density per measured level.
std::map<int, double> ByLevel(const std::vector<MeasuredStep>& steps) {
  // Sum and count are kept per level, so a level measured twice with 0.20 and 0.24 comes out as
  // 0.22. Nearest and ChooseTrackedSteps use the map's ascending order to settle ties.
  std::map<int, std::pair<double, int>> sums;
  for (const MeasuredStep& s : steps) {
    sums[s.level].first += s.density;
    sums[s.level].second += 1;
  }
  std::map<int, double> out;
  for (const auto& [level, sum] : sums) out[level] = sum.first / sum.second;
  return out;
}

// The level whose density is nearest d (the lower level on a tie); with atLeast, among those
// not below d when there are any.
int Nearest(const std::map<int, double>& densities, double d, bool atLeast = false) {
  int best = -1;
  for (const auto& [level, density] : densities) {
    // With d = 0.45, densities 0.44 and 0.60 give the step at 0.60, although 0.44 is nearer.
    if (atLeast && density < d) continue;
    if (best < 0 || std::fabs(density - d) < std::fabs(densities.at(best) - d)) best = level;
  }
  // When no step reaches d, the search runs again without the lower bound. That pass skips
  // nothing, so it ends as long as the map is not empty, which callers must ensure.
  return best >= 0 ? best : Nearest(densities, d, false);
}

const char* const kCheckNames[] = {"light", "mid", "difference"};

}  // namespace

const char* KindName(eKind kind) { return kind == eKind::Acceptance ? "acceptance" : "constancy"; }

// The match is exact, case included, and kind keeps its value when nothing matches.
bool ParseKind(const std::string& text, eKind& kind) {
  if (text == "acceptance") {
    kind = eKind::Acceptance;
  } else if (text == "constancy") {
    kind = eKind::Constancy;
  } else {
    return false;
  }
  return true;
}

bool CheckTolerances(const Tolerances& t, std::string& error) {
  const struct {
    double value;
    const char* what;
    double most;
  } values[] = {{t.light, "the tolerance of the lightest step", kMaxDensity},
                {t.mid, "the tolerance of the mid-density step", kMaxDensity},
                {t.difference, "the tolerance of the density difference", kMaxDensity},
                {t.conformance, "the conformance tolerance", 10.0}};
  for (const auto& v : values) {
    // isfinite turns away NaN and infinities; the limit itself is allowed. The conformance
    // tolerance is a fraction, so 0.1 means 10 %.
    if (!std::isfinite(v.value) || !(v.value > 0.0) || v.value > v.most) {
      error = std::string(v.what) + " must be a number above 0 and at most " + Format("%g", v.most) +
              (v.most == 10.0 ? " (1000 %)" : "");
      return false;
    }
  }
  for (const std::optional<int>& level : {t.lightLevel, t.midLevel, t.highLevel, t.lowLevel}) {
    if (level && (*level < 0 || *level > 255)) {
      error = "level " + std::to_string(*level) + " lies outside 0..255";
      return false;
    }
  }
  // This sees a clash only when both levels are set. When one is set and the other chosen by
  // density, ChooseTrackedSteps finds it after applying the overrides.
  if (t.highLevel && t.lowLevel && *t.highLevel == *t.lowLevel) {
    error = "the density difference needs two different steps";
    return false;
  }
  return true;
}

bool ChooseTrackedSteps(const std::vector<MeasuredStep>& baseline, const Tolerances& t, TrackedSteps& steps,
                        std::string& error) {
  const std::map<int, double> densities = ByLevel(baseline);
  // The density difference needs two steps, and begin() and Nearest below need a map that is not
  // empty.
  if (densities.size() < 2) {
    error = "the baseline holds fewer than two levels";
    return false;
  }
  TrackedSteps chosen;
  chosen.light = densities.begin()->first;
  for (const auto& [level, density] : densities) {
    if (density < densities.at(chosen.light)) chosen.light = level;
  }
  chosen.mid = Nearest(densities, kMidDensity);
  chosen.high = Nearest(densities, kHighDensity);
  chosen.low = Nearest(densities, kLowDensity, true);
  // With densities from 0.10 to 0.40, both searches land on the step at 0.40: it is nearest to
  // 2.20 and, as none reaches 0.45, nearest to that too.
  if (chosen.low == chosen.high) {
    // A printer whose whole range lies on one side: the darkest and the lightest step.
    chosen.high = densities.begin()->first;
    chosen.low = densities.rbegin()->first;
  }
  // level refers to the fields of chosen, so the loop writes a set level straight over the one
  // picked by density.
  const struct {
    const std::optional<int>& set;
    int& level;
    const char* what;
  } overrides[] = {{t.lightLevel, chosen.light, "lightest"},
                   {t.midLevel, chosen.mid, "mid-density"},
                   {t.highLevel, chosen.high, "high-density"},
                   {t.lowLevel, chosen.low, "low-density"}};
  for (const auto& o : overrides) {
    if (!o.set) continue;
    // Judge relies on this when it looks up the baseline's densities with at(), which throws for a
    // level that is not there.
    if (!densities.count(*o.set)) {
      error = "the " + std::string(o.what) + " step, level " + std::to_string(*o.set) + ", is not in the baseline";
      return false;
    }
    o.level = *o.set;
  }
  if (chosen.high == chosen.low) {
    error = "the density difference needs two different steps";
    return false;
  }
  steps = chosen;
  return true;
}

bool Judge(eKind kind, const std::vector<MeasuredStep>& steps, double illumination, double ambient,
           const Tolerances& tolerances, const Record* baseline, Verdicts& verdicts, std::string& error) {
  if (!CheckTolerances(tolerances, error)) return false;
  Verdicts v;
  ConformanceInput input;
  input.steps = steps;
  input.illumination = illumination;
  input.ambient = ambient;
  input.levels = DefaultConformanceLevels(steps);
  input.tolerance = tolerances.conformance;
  const ConformanceResult c = JudgeConformance(input);
  ConformanceSummary& s = v.conformance;
  s.tolerance = tolerances.conformance;
  // A failed conformance calculation does not end the judging by itself. MeanDensities is called
  // to refuse bad densities and to count the levels; if both are in order, judging goes on with
  // the reason kept in s.error, and the record cannot pass.
  if (!c.ok) {
    // Densities the calibration would refuse as well cannot be recorded; a printer that prints
    // level 0 lighter than 255 (or a range the standard has no JND for) is recorded as failing.
    std::vector<MeanDensity> means;
    std::vector<std::string> ignored;
    if (!MeanDensities(steps, means, ignored, error)) return false;
    if (means.size() < 2) {
      error = "at least two different levels must be measured";
      return false;
    }
    s.judged = false;
    s.error = c.error;
  } else {
    s.judged = true;
    s.conforms = c.conforms;
    s.intervals = c.intervals.size();
    s.outside = c.outside;
    // worst is an index into intervals, so it is used only for an ok result.
    s.worstFrom = c.intervals[c.worst].from;
    s.worstTo = c.intervals[c.worst].to;
    s.worstRelative = c.intervals[c.worst].relative;
    s.meanJndPerStep = c.meanJndPerStep;
  }
  // For an acceptance test this is final. The checks of a constancy test can turn it false but not
  // back to true.
  v.passed = s.judged && s.conforms;

  if (kind == eKind::Constancy) {
    if (!baseline) {
      error = "there is no acceptance test that passed to judge a constancy test against: record one first "
              "(--kind acceptance)";
      return false;
    }
    TrackedSteps tracked;
    if (!ChooseTrackedSteps(baseline->steps, tolerances, tracked, error)) return false;
    const std::map<int, double> now = ByLevel(steps);
    const std::map<int, double> then = ByLevel(baseline->steps);
    // ChooseTrackedSteps has made sure that the baseline holds these levels. This loop does the
    // same for the new measurement, so the at() calls below cannot throw.
    for (int level : {tracked.light, tracked.mid, tracked.high, tracked.low}) {
      if (!now.count(level)) {
        error = "level " + std::to_string(level) + ", a step tracked against the baseline, is not measured";
        return false;
      }
    }
    auto check = [&](const char* name, int level, int low, double value, double base, double tolerance) {
      StepCheck c;
      c.name = name;
      c.level = level;
      c.lowLevel = low;
      c.value = value;
      c.baseline = base;
      c.deviation = value - base;
      c.tolerance = tolerance;
      // The slack absorbs rounding: 1.35 - 1.20 comes out slightly above 0.15 in binary, yet must
      // count as within a tolerance of 0.15.
      c.within = std::fabs(c.deviation) <= tolerance + 1e-12;
      // A check is stored whether it is within or not, so that VerdictText can name all quantities
      // that failed, not just the first.
      v.checks.push_back(c);
      v.passed = v.passed && c.within;
    };
    check(kCheckNames[0], tracked.light, -1, now.at(tracked.light), then.at(tracked.light), tolerances.light);
    check(kCheckNames[1], tracked.mid, -1, now.at(tracked.mid), then.at(tracked.mid), tolerances.mid);
    // With 2.25 and 0.50 now against 2.20 and 0.48 in the baseline, the differences are 1.75 and
    // 1.72 and the deviation is +0.03.
    check(kCheckNames[2], tracked.high, tracked.low, now.at(tracked.high) - now.at(tracked.low),
          then.at(tracked.high) - then.at(tracked.low), tolerances.difference);
    v.baselineId = baseline->id;
  }
  verdicts = v;
  return true;
}

nlohmann::json VerdictsJson(const Verdicts& v) {
  nlohmann::json j;
  j["passed"] = v.passed;
  const ConformanceSummary& s = v.conformance;
  nlohmann::json c = {{"judged", s.judged}, {"tolerance", s.tolerance}};
  if (s.judged) {
    c["conforms"] = s.conforms;
    c["intervals"] = s.intervals;
    c["outside"] = s.outside;
    c["worst"] = {{"from", s.worstFrom}, {"to", s.worstTo}, {"relative_deviation", s.worstRelative}};
    c["mean_jnd_per_step"] = s.meanJndPerStep;
  } else {
    // conforms is written here as well because VerdictsFromJson reads it before it looks at
    // judged.
    c["conforms"] = false;
    c["error"] = s.error;
  }
  j["conformance"] = c;
  nlohmann::json checks = nlohmann::json::array();
  for (const StepCheck& k : v.checks) {
    nlohmann::json e = {{"name", k.name},           {"level", k.level},         {"value", k.value},
                        {"baseline", k.baseline},   {"deviation", k.deviation}, {"tolerance", k.tolerance},
                        {"within", k.within}};
    // Left out for light and mid, where lowLevel is -1; VerdictsFromJson puts the -1 back.
    if (k.lowLevel >= 0) e["low_level"] = k.lowLevel;
    checks.push_back(e);
  }
  j["checks"] = checks;
  j["baseline"] = v.baselineId ? nlohmann::json(*v.baselineId) : nlohmann::json(nullptr);
  return j;
}

bool VerdictsFromJson(const nlohmann::json& j, Verdicts& out) {
  try {
    // Filling a local copy keeps out unchanged when reading breaks off halfway. A missing key or a
    // wrong type throws a json::exception, which becomes false.
    Verdicts v;
    v.passed = j.at("passed").get<bool>();
    const nlohmann::json& c = j.at("conformance");
    ConformanceSummary& s = v.conformance;
    s.judged = c.at("judged").get<bool>();
    s.tolerance = c.at("tolerance").get<double>();
    s.conforms = c.at("conforms").get<bool>();
    if (s.judged) {
      s.intervals = c.at("intervals").get<size_t>();
      s.outside = c.at("outside").get<size_t>();
      s.worstFrom = c.at("worst").at("from").get<int>();
      s.worstTo = c.at("worst").at("to").get<int>();
      s.worstRelative = c.at("worst").at("relative_deviation").get<double>();
      s.meanJndPerStep = c.at("mean_jnd_per_step").get<double>();
    } else {
      s.error = c.at("error").get<std::string>();
    }
    for (const nlohmann::json& e : j.at("checks")) {
      StepCheck k;
      k.name = e.at("name").get<std::string>();
      k.level = e.at("level").get<int>();
      k.lowLevel = e.contains("low_level") ? e.at("low_level").get<int>() : -1;
      k.value = e.at("value").get<double>();
      k.baseline = e.at("baseline").get<double>();
      k.deviation = e.at("deviation").get<double>();
      k.tolerance = e.at("tolerance").get<double>();
      k.within = e.at("within").get<bool>();
      v.checks.push_back(k);
    }
    if (!j.at("baseline").is_null()) v.baselineId = j.at("baseline").get<int64_t>();
    out = v;
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

nlohmann::json RecordJson(const Record& r, bool withDensities) {
  nlohmann::json j = {{"id", r.id},
                      {"printer", r.printer},
                      {"kind", KindName(r.kind)},
                      {"measured_at", r.measuredAt},
                      {"recorded_at", r.recordedAt},
                      {"illumination", r.illumination},
                      {"ambient", r.ambient},
                      {"note", r.note},
                      {"source", r.source},
                      {"passed", r.passed}};
  j["verdicts"] = r.verdicts ? VerdictsJson(*r.verdicts) : nlohmann::json(nullptr);
  if (withDensities) {
    nlohmann::json steps = nlohmann::json::array();
    // Repeated readings of a level stay separate entries here, unlike the averages that Judge
    // compares.
    for (const MeasuredStep& s : r.steps) steps.push_back({{"p", s.level}, {"density", s.density}});
    j["densities"] = steps;
  }
  return j;
}

std::string VerdictText(const Record& r) {
  // Without verdicts the stored flag is all there is to report. Below this line the text follows
  // the verdicts and does not consult r.passed.
  if (!r.verdicts) return std::string(r.passed ? "pass" : "FAIL") + " (no details: kept by an older version)";
  const Verdicts& v = *r.verdicts;
  std::vector<std::string> failed;
  for (const StepCheck& k : v.checks) {
    if (!k.within) {
      failed.push_back(k.name + " " + Format("%+.3f", k.deviation) + " (tolerance " + Format("%g", k.tolerance) + ")");
    }
  }
  const ConformanceSummary& s = v.conformance;
  std::string conformance;
  if (!s.judged) {
    conformance = "not judged: " + s.error;
  } else {
    conformance = std::string(s.conforms ? "conforms" : "does not conform") + " (worst " + std::to_string(s.worstFrom) +
                  "-" + std::to_string(s.worstTo) + " " + Format("%+.1f %%", s.worstRelative * 100.0) + ")";
  }
  // Conformance comes after the steps that are out of tolerance. A conforming result is mentioned
  // only when nothing failed.
  if (!s.judged || !s.conforms) failed.push_back(conformance);
  if (failed.empty()) return "pass: " + conformance;
  std::string out = "FAIL: ";
  for (size_t i = 0; i < failed.size(); ++i) out += (i ? ", " : "") + failed[i];
  return out;
}

std::vector<TrackedPoint> TrackedSeries(const std::vector<Record>& records, const Tolerances& tolerances) {
  std::vector<TrackedPoint> out;
  const Record* baseline = nullptr;
  for (const Record& r : records) {
    TrackedPoint p;
    // The point refers to the caller's record, so records must outlive the returned series and
    // must not be reallocated meanwhile.
    p.record = &r;
    TrackedValue* values[] = {&p.light, &p.mid, &p.difference};
    // Set before the judging below, so an acceptance test that passed is compared with itself. One
    // that failed is compared with the baseline before it, if there is one.
    if (r.kind == eKind::Acceptance && r.passed) baseline = &r;
    // Stored checks keep the tolerances they were judged with. The size test guards the access by
    // index, which expects light, mid, difference.
    if (r.kind == eKind::Constancy && r.verdicts && r.verdicts->checks.size() == 3) {
      for (size_t i = 0; i < 3; ++i) {
        const StepCheck& c = r.verdicts->checks[i];
        *values[i] = TrackedValue{true, c.value, c.baseline, c.tolerance};
      }
    } else if (baseline) {
      // Judged again: an acceptance test against itself, an older constancy record against the
      // acceptance test before it.
      Verdicts v;
      std::string ignored;
      Tolerances t = tolerances;
      // This uses the tolerances passed in. If judging fails, for instance because a tracked step
      // was not measured, known stays false.
      if (Judge(eKind::Constancy, r.steps, r.illumination, r.ambient, t, baseline, v, ignored)) {
        for (size_t i = 0; i < 3; ++i) {
          const StepCheck& c = v.checks[i];
          *values[i] = TrackedValue{true, c.value, c.baseline, c.tolerance};
        }
      }
    }
    out.push_back(p);
  }
  return out;
}

bool CheckPrinterName(const std::string& text, std::string& trimmed, std::string& error) {
  // For "  CT1 " b is 2 and e is 4, giving three characters. Text of spaces alone gives npos,
  // which substr would reject with an exception, so it is handled first.
  const size_t b = text.find_first_not_of(' ');
  const size_t e = text.find_last_not_of(' ');
  const std::string t = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  if (t.empty()) {
    error = "the printer's AE title is empty";
    return false;
  }
  if (t.size() > 16) {
    error = "the AE title \"" + t + "\" is longer than 16 characters";
    return false;
  }
  // Spaces inside the name pass, but a tab does not. UTF-8 bytes of characters beyond ASCII are
  // 0x80 or above and fail the upper limit.
  for (unsigned char c : t) {
    if (c < 0x20 || c > 0x7E || c == '\\') {
      error = "an AE title holds printable ASCII characters other than the backslash only";
      return false;
    }
  }
  trimmed = t;
  return true;
}

}  // namespace lumetra::qa
