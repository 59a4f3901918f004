// Conformance of measured densities to the grayscale standard.
#include "lumetra/calibration/conformance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace lumetra {

namespace {

// Judges how evenly measured densities step in JND, and puts the result into words, a table or
// JSON. JudgeConformance averages the steps per level, turns the means into luminances and JND
// indices, then compares levels with a straight line and intervals with their mean. Fail takes the
// result as filled so far, so a refusal still carries the conditions and warnings gathered before
// it. The three output functions test ok first, because a refused result may have no levels or
// intervals to index.
ConformanceResult Fail(ConformanceResult result, std::string error) {
  result.ok = false;
  result.error = std::move(error);
  return result;
}

std::string Format(const char* format, double a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a);
  return buffer;
}

std::string Percent(double fraction) { return Format("%+.1f %%", fraction * 100.0); }
std::string Tolerance(double fraction) { return "\u00B1" + Format("%g %%", fraction * 100.0); }

std::string Interval(const ConformanceInterval& i) {
  return "P-value " + std::to_string(i.from) + " to " + std::to_string(i.to);
}

// Joins as in a sentence: 8, 16 and 25 give "8, 16 and 25".
std::string LevelList(const std::vector<int>& levels) {
  std::string out;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i > 0) out += i + 1 == levels.size() ? " and " : ", ";
    out += std::to_string(levels[i]);
  }
  return out;
}

}  // namespace

// Order and repeats do not matter here. One missing P-value is enough for the empty list, which
// JudgeConformance takes as every measured level; extra measured levels do not prevent the
// standard set.
std::vector<int> DefaultConformanceLevels(const std::vector<MeasuredStep>& steps) {
  std::set<int> measured;
  for (const MeasuredStep& s : steps) measured.insert(s.level);
  for (int level : kConformanceLevels) {
    if (!measured.count(level)) return {};
  }
  return std::vector<int>(kConformanceLevels.begin(), kConformanceLevels.end());
}

// The steps build on each other: conditions and densities are checked first, then the levels are
// chosen, then luminances become JND indices, and only then can the line and the intervals be
// worked out. The conditions are copied before the first check because ConformanceJson gives the
// tolerance for a refused result too.
ConformanceResult JudgeConformance(const ConformanceInput& input) {
  ConformanceResult result;
  result.illumination = input.illumination;
  result.ambient = input.ambient;
  result.tolerance = input.tolerance;
  std::string error;
  if (!CheckViewingConditions(input.illumination, input.ambient, error)) return Fail(result, error);
  // The finite test is needed as well, since infinity is above 0 and would let every interval
  // pass.
  if (!std::isfinite(input.tolerance) || !(input.tolerance > 0.0)) {
    return Fail(result, "the tolerance must be a number above 0");
  }
  std::vector<MeanDensity> means;
  if (!MeanDensities(input.steps, means, result.warnings, error)) return Fail(result, error);

  // The levels judged: those listed (each must be measured), or every measured one.
  std::map<int, MeanDensity> byLevel;
  for (const MeanDensity& m : means) byLevel[m.level] = m;
  std::vector<MeanDensity> judged;
  if (input.levels.empty()) {
    judged = means;
  } else {
    // The set sorts the list and merges duplicates, so judged comes out ascending whatever order
    // was asked for. The line and the intervals below depend on that order.
    const std::set<int> wanted(input.levels.begin(), input.levels.end());
    std::vector<int> missing;
    for (int level : wanted) {
      auto it = byLevel.find(level);
      if (it == byLevel.end()) {
        missing.push_back(level);
      } else {
        judged.push_back(it->second);
      }
    }
    if (!missing.empty()) {
      return Fail(result, std::string(missing.size() == 1 ? "level " : "levels ") + LevelList(missing) +
                              (missing.size() == 1 ? " is" : " are") + " not measured");
    }
    std::vector<int> left;
    for (const MeanDensity& m : means) {
      if (!wanted.count(m.level)) left.push_back(m.level);
    }
    if (!left.empty()) {
      result.warnings.push_back(std::string(left.size() == 1 ? "level " : "levels ") + LevelList(left) +
                                (left.size() == 1 ? " is" : " are") + " measured but not judged");
    }
  }
  // With a single level, the line would divide by a level distance of 0 and there would be no
  // interval to average.
  if (judged.size() < 2) return Fail(result, "at least two different levels must be judged");

  // All levels are searched, not just the two ends, because the densities need not fall steadily
  // from level to level.
  double lowest = HUGE_VAL;
  double highest = 0.0;
  for (const MeanDensity& m : judged) {
    ConformanceLevel l;
    l.level = m.level;
    l.density = m.density;
    l.luminance = HardcopyLuminance(m.density, input.illumination, input.ambient);
    lowest = std::min(lowest, l.luminance);
    highest = std::max(highest, l.luminance);
    result.levels.push_back(l);
  }
  // Must come before the conversion on the next line, so that only luminances within the
  // standard's range are turned into JND indices.
  if (!LuminancesInRange(lowest, highest, error)) return Fail(result, error);
  for (ConformanceLevel& l : result.levels) l.jnd = GsdfJndIndex(l.luminance);

  const ConformanceLevel& first = result.levels.front();
  const ConformanceLevel& last = result.levels.back();
  // Only the two ends are compared. A fall between inner levels passes here and shows up later as
  // an interval with a negative JND per step.
  if (!(last.jnd > first.jnd)) {
    return Fail(result, "the luminance does not rise from level " + std::to_string(first.level) + " (density " +
                            Format("%.3f", first.density) + ") to level " + std::to_string(last.level) +
                            " (density " + Format("%.3f", last.density) + "): level 0 must print darkest");
  }
  for (ConformanceLevel& l : result.levels) {
    // With 100 JND at level 0 and 600 at level 255, level 51 has a line value of 100 + 500 * 51 /
    // 255 = 200; a measured 210 then deviates by +10. The JND difference is a double and is
    // multiplied first, so no integer division cuts the fraction off.
    l.lineJnd = first.jnd + (last.jnd - first.jnd) * (l.level - first.level) / (last.level - first.level);
    l.deviation = l.jnd - l.lineJnd;
    // Compares sizes but keeps the sign. On a tie the lower level stays.
    if (std::fabs(l.deviation) > std::fabs(result.maxLineDeviation)) {
      result.maxLineDeviation = l.deviation;
      result.maxLineDeviationLevel = l.level;
    }
  }

  double sum = 0.0;
  for (size_t k = 0; k + 1 < result.levels.size(); ++k) {
    const ConformanceLevel& a = result.levels[k];
    const ConformanceLevel& b = result.levels[k + 1];
    ConformanceInterval i;
    i.from = a.level;
    i.to = b.level;
    // Divided by the distance because the standard's bars are 8 or 9 levels apart: 16 JND over 8
    // levels and 18 JND over 9 both give 2.0.
    i.jndPerStep = (b.jnd - a.jnd) / (b.level - a.level);
    sum += i.jndPerStep;
    result.intervals.push_back(i);
  }
  // Each interval counts once, however wide it is: 2.0 over 10 levels and 3.0 over 100 average to
  // 2.5. Judging needs a second loop, as the mean is known only now.
  result.meanJndPerStep = sum / static_cast<double>(result.intervals.size());
  for (size_t k = 0; k < result.intervals.size(); ++k) {
    ConformanceInterval& i = result.intervals[k];
    // At a mean of 2.0, an interval with 2.5 JND per step gives +0.25 and is outside a tolerance
    // of 0.20, while 1.7 gives -0.15 and is within.
    i.relative = i.jndPerStep / result.meanJndPerStep - 1.0;
    i.within = std::fabs(i.relative) <= input.tolerance;
    if (!i.within) ++result.outside;
    // worst starts at 0, whose relative value is set by the first pass, so the comparison never
    // reads an interval not yet worked out. The first of equals is kept.
    if (std::fabs(i.relative) > std::fabs(result.intervals[result.worst].relative)) result.worst = k;
  }
  result.conforms = result.outside == 0;
  result.ok = true;
  return result;
}

std::string ConformanceVerdict(const ConformanceResult& r) {
  if (!r.ok) return "Not judged: " + r.error + ".";
  const ConformanceInterval& worst = r.intervals[r.worst];
  const std::string worstText = Interval(worst) + " (" + Percent(worst.relative) + ")";
  if (r.conforms) {
    return "Conforms: every interval is within " + Tolerance(r.tolerance) +
           " of the mean JNDs per P-value step; the largest deviation is " + worstText + ".";
  }
  return "Does not conform: " + std::to_string(r.outside) + " of " + std::to_string(r.intervals.size()) +
         " intervals are outside " + Tolerance(r.tolerance) + " of the mean JNDs per P-value step; the worst is " +
         worstText + ".";
}

// The column widths here must match those of the two heading lines. Warnings are not part of the
// text; RunConformanceOption prints them itself.
std::string FormatConformanceReport(const ConformanceResult& r) {
  if (!r.ok) return ConformanceVerdict(r) + "\n";
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "Light box L0 %g cd/m2, ambient La %g cd/m2\n", r.illumination, r.ambient);
  out += line;
  std::snprintf(line, sizeof line, "%zu levels from P-value %d to %d, %zu intervals\n", r.levels.size(),
                r.levels.front().level, r.levels.back().level, r.intervals.size());
  out += line;
  out += "  P-value  density  luminance  JND index  line JND  deviation\n";
  for (const ConformanceLevel& l : r.levels) {
    std::snprintf(line, sizeof line, "  %7d  %7.3f  %9.3f  %9.2f  %8.2f  %+9.2f\n", l.level, l.density, l.luminance,
                  l.jnd, l.lineJnd, l.deviation);
    out += line;
  }
  out += "JNDs per P-value step, per interval:\n";
  out += "     from     to  JND/step  from mean\n";
  for (const ConformanceInterval& i : r.intervals) {
    std::snprintf(line, sizeof line, "  %7d  %5d  %8.3f  %+8.1f %%%s\n", i.from, i.to, i.jndPerStep, i.relative * 100.0,
                  i.within ? "" : "  outside");
    out += line;
  }
  std::snprintf(line, sizeof line, "Mean: %.3f JND per P-value step\n", r.meanJndPerStep);
  out += line;
  std::snprintf(line, sizeof line, "Largest deviation from the line between the ends: %+.2f JND at P-value %d\n",
                r.maxLineDeviation, r.maxLineDeviationLevel);
  out += line;
  out += ConformanceVerdict(r) + "\n";
  return out;
}

nlohmann::json ConformanceJson(const ConformanceResult& r) {
  nlohmann::json j;
  // Present even for a refused result, where it is false and only tolerance and error join it. A
  // reader has to look for "error" to tell not judged from not conforming.
  j["conforms"] = r.ok && r.conforms;
  j["tolerance"] = r.tolerance;
  if (!r.ok) {
    j["error"] = r.error;
    return j;
  }
  j["illumination"] = r.illumination;
  j["ambient"] = r.ambient;
  j["mean_jnd_per_step"] = r.meanJndPerStep;
  nlohmann::json intervals = nlohmann::json::array();
  for (const ConformanceInterval& i : r.intervals) {
    intervals.push_back({{"from", i.from},
                         {"to", i.to},
                         {"jnd_per_step", i.jndPerStep},
                         {"relative_deviation", i.relative},
                         {"within", i.within}});
  }
  j["intervals"] = intervals;
  const ConformanceInterval& w = r.intervals[r.worst];
  // The index counts from 0 into the "intervals" array above.
  j["worst"] = {{"index", r.worst}, {"from", w.from}, {"to", w.to}, {"relative_deviation", w.relative}};
  j["outside"] = r.outside;
  nlohmann::json levels = nlohmann::json::array();
  for (const ConformanceLevel& l : r.levels) {
    levels.push_back({{"p", l.level},
                      {"density", l.density},
                      {"luminance", l.luminance},
                      {"jnd", l.jnd},
                      {"deviation", l.deviation}});
  }
  j["levels"] = levels;
  j["max_line_deviation"] = {{"p", r.maxLineDeviationLevel}, {"jnd", r.maxLineDeviation}};
  j["warnings"] = r.warnings;
  return j;
}

}  // namespace lumetra
