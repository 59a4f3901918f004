// Grayscale calibration from measured densities.
#include "lumetra/calibration/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "lumetra/calibration/monotone_cubic.h"

namespace lumetra {

namespace {

constexpr int kLast = kCurveTableSize - 1;

std::string Number(double value, int decimals = 3) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Knots of the response after averaging repeated levels: level, mean density, weight.
struct Knot {
  double level = 0.0;
  double density = 0.0;
  double weight = 0.0;
};

// Weighted least-squares fit by a non-increasing sequence (pool adjacent violators): every
// run of knots whose density rises is merged into one block holding their weighted mean.
// Each block gives one knot of the response, at the weighted mean of its levels, or at the
// lowest (highest) measured level for the block that holds it, so that the response keeps
// falling through the pooled run instead of standing still on it.
std::vector<Knot> PoolNonIncreasing(const std::vector<Knot>& knots) {
  struct Block {
    double sum = 0.0;          // weighted densities
    double levelSum = 0.0;     // weighted levels
    double weight = 0.0;
    size_t first = 0;
    size_t last = 0;
    double Mean() const { return sum / weight; }
  };
  std::vector<Block> blocks;
  for (size_t i = 0; i < knots.size(); ++i) {
    const Knot& k = knots[i];
    blocks.push_back(Block{k.density * k.weight, k.level * k.weight, k.weight, i, i});
    while (blocks.size() >= 2 && blocks[blocks.size() - 2].Mean() < blocks.back().Mean()) {
      const Block last = blocks.back();
      blocks.pop_back();
      blocks.back().sum += last.sum;
      blocks.back().levelSum += last.levelSum;
      blocks.back().weight += last.weight;
      blocks.back().last = last.last;
    }
  }
  std::vector<Knot> out;
  for (const Block& b : blocks) {
    double level = b.levelSum / b.weight;
    if (b.first == 0) level = knots.front().level;
    if (b.last + 1 == knots.size()) level = knots.back().level;
    out.push_back(Knot{level, b.Mean(), b.weight});
  }
  return out;
}

CalibrationResult Fail(CalibrationResult result, std::string error) {
  result.ok = false;
  result.error = std::move(error);
  return result;
}

}  // namespace

CalibrationResult Calibrate(const CalibrationInput& input) {
  CalibrationResult result;
  const double l0 = input.illumination;
  const double la = input.ambient;
  if (!std::isfinite(l0) || !(l0 > 0.0)) {
    return Fail(result, "the illumination L0 must be a positive number of cd/m2");
  }
  if (!std::isfinite(la) || la < 0.0) {
    return Fail(result, "the ambient light La must be a number of cd/m2, 0 or more");
  }
  for (const std::optional<double>& d : {input.dmin, input.dmax}) {
    if (d && (!std::isfinite(*d) || *d < 0.0)) {
      return Fail(result, "a requested density must be a number, 0 or more");
    }
  }

  // Average repeated levels.
  struct Repeats {
    double sum = 0.0;
    int count = 0;
    double lowest = 0.0;
    double highest = 0.0;
  };
  std::array<Repeats, kCurveTableSize> byLevel{};
  for (const MeasuredStep& s : input.steps) {
    if (s.level < 0 || s.level > kLast) {
      return Fail(result, "level " + std::to_string(s.level) + " lies outside 0..255");
    }
    if (!std::isfinite(s.density) || s.density < 0.0) {
      return Fail(result, "the density of level " + std::to_string(s.level) + " must be a number, 0 or more");
    }
    if (s.density > kMaxDensity) {
      return Fail(result, "the density " + Number(s.density) + " of level " + std::to_string(s.level) +
                              " is more than film or paper reaches (at most " + Number(kMaxDensity, 0) + ")");
    }
    Repeats& r = byLevel[static_cast<size_t>(s.level)];
    r.lowest = r.count == 0 ? s.density : std::min(r.lowest, s.density);
    r.highest = r.count == 0 ? s.density : std::max(r.highest, s.density);
    r.sum += s.density;
    r.count += 1;
  }
  std::vector<Knot> knots;
  knots.reserve(kCurveTableSize);
  for (int level = 0; level <= kLast; ++level) {
    const Repeats& r = byLevel[static_cast<size_t>(level)];
    if (r.count == 0) continue;
    knots.push_back(Knot{static_cast<double>(level), r.sum / r.count, static_cast<double>(r.count)});
    if (r.count > 1) {
      std::string warning = "level " + std::to_string(level) + " was measured " + std::to_string(r.count) +
                            " times: the mean density " + Number(knots.back().density) + " is used";
      if (r.lowest != r.highest) warning += " (measured " + Number(r.lowest) + " to " + Number(r.highest) + ")";
      result.warnings.push_back(std::move(warning));
    }
  }
  if (knots.size() < 2) {
    return Fail(result, "at least two different levels must be measured");
  }
  result.lowLevel = static_cast<int>(knots.front().level);
  result.highLevel = static_cast<int>(knots.back().level);

  // Level 0 prints darkest: the density must fall with the level. Rises between neighbours
  // are measurement noise; they are pooled away so that the response cannot fold back.
  if (knots.front().density <= knots.back().density) {
    return Fail(result, "the density does not fall from level " + std::to_string(result.lowLevel) + " (" +
                            Number(knots.front().density) + ") to level " + std::to_string(result.highLevel) +
                            " (" + Number(knots.back().density) + "): level 0 must print darkest");
  }
  for (size_t k = 0; k + 1 < knots.size(); ++k) {
    if (knots[k + 1].density > knots[k].density) {
      result.warnings.push_back("the density rises from " + Number(knots[k].density) + " at level " +
                                std::to_string(static_cast<int>(knots[k].level)) + " to " +
                                Number(knots[k + 1].density) + " at level " +
                                std::to_string(static_cast<int>(knots[k + 1].level)) +
                                ": taken as measurement noise and smoothed");
    }
  }
  const std::vector<Knot> smoothed = PoolNonIncreasing(knots);
  if (smoothed.size() < 2) {
    return Fail(result, "the smoothed densities do not fall from level " + std::to_string(result.lowLevel) +
                            " to level " + std::to_string(result.highLevel) + ": level 0 must print darkest");
  }
  result.measuredDmax = smoothed.front().density;
  result.measuredDmin = smoothed.back().density;
  for (const Knot& k : smoothed) result.responseKnots.push_back({k.level, k.density});
  if (result.lowLevel > 0 || result.highLevel < kLast) {
    result.warnings.push_back("the measured levels run from " + std::to_string(result.lowLevel) + " to " +
                              std::to_string(result.highLevel) + " only: outputs are held to that range");
  }

  // Densities of the target, held to what the printer reaches.
  result.dmax = result.measuredDmax;
  result.dmin = result.measuredDmin;
  if (input.dmax) {
    result.dmax = *input.dmax;
    if (result.dmax > result.measuredDmax) {
      result.warnings.push_back("Dmax " + Number(*input.dmax) + " is beyond what the printer reaches: " +
                                Number(result.measuredDmax) + " is used");
      result.dmax = result.measuredDmax;
    }
  }
  if (input.dmin) {
    result.dmin = *input.dmin;
    if (result.dmin < result.measuredDmin) {
      result.warnings.push_back("Dmin " + Number(*input.dmin) + " is beyond what the printer reaches: " +
                                Number(result.measuredDmin) + " is used");
      result.dmin = result.measuredDmin;
    }
  }
  if (!(result.dmin < result.dmax)) {
    return Fail(result, "Dmin " + Number(result.dmin) + " must be below Dmax " + Number(result.dmax));
  }

  // Luminances, checked against the standard's range (raw measurements included, as they
  // are reported in JND too).
  result.minLuminance = HardcopyLuminance(result.dmax, l0, la);
  result.maxLuminance = HardcopyLuminance(result.dmin, l0, la);
  double rawMin = knots.front().density;
  double rawMax = rawMin;
  for (const Knot& k : knots) {
    rawMin = std::min(rawMin, k.density);
    rawMax = std::max(rawMax, k.density);
  }
  const double lowest = std::min(result.minLuminance, HardcopyLuminance(rawMax, l0, la));
  const double highest = std::max(result.maxLuminance, HardcopyLuminance(rawMin, l0, la));
  if (lowest < GsdfLuminance(kGsdfMinJnd) || highest > GsdfLuminance(kGsdfMaxJnd)) {
    return Fail(result, "the luminances " + Number(lowest, 4) + " to " + Number(highest, 2) +
                            " cd/m2 leave the standard's range of 0.05 to 3993.4 cd/m2");
  }
  result.minJnd = GsdfJndIndex(result.minLuminance);
  result.maxJnd = GsdfJndIndex(result.maxLuminance);

  // Target: input levels evenly spaced in JND.
  for (int i = 0; i <= kLast; ++i) {
    const double j = result.minJnd + (result.maxJnd - result.minJnd) * i / kLast;
    result.targetJnd[i] = j;
    result.targetLuminance[i] = GsdfLuminance(j);
    // Where the JND range is narrow, rounding could make the target fall back by an ulp, and
    // the table, which follows it, would fall there.
    if (i > 0) result.targetLuminance[i] = std::max(result.targetLuminance[i], result.targetLuminance[i - 1]);
  }

  // Response per output level.
  std::vector<double> x;
  std::vector<double> y;
  for (const Knot& k : smoothed) {
    x.push_back(k.level);
    y.push_back(k.density);
  }
  const MonotoneCubic response(x, y);
  for (int o = 0; o <= kLast; ++o) {
    result.responseDensity[o] = response(static_cast<double>(o));
    // Rounding must not make the response fold back by an ulp.
    if (o > 0) result.responseDensity[o] = std::min(result.responseDensity[o], result.responseDensity[o - 1]);
    result.responseLuminance[o] = HardcopyLuminance(result.responseDensity[o], l0, la);
    if (o > 0) result.responseLuminance[o] = std::max(result.responseLuminance[o], result.responseLuminance[o - 1]);
  }

  // Table: nearest predicted luminance among the measured output range, the lower on a tie.
  const auto first = result.responseLuminance.begin() + result.lowLevel;
  const auto last = result.responseLuminance.begin() + result.highLevel + 1;
  for (int i = 0; i <= kLast; ++i) {
    const double t = result.targetLuminance[i];
    auto it = std::lower_bound(first, last, t);
    if (it == last || (it != first && std::fabs(*(it - 1) - t) <= std::fabs(*it - t))) --it;
    // On a plateau of equal luminances take its lowest level.
    while (it != first && *(it - 1) == *it) --it;
    result.table[i] = static_cast<int>(it - result.responseLuminance.begin());
  }
  result.keyPoints = FitKeyPoints(result.table, 1);

  // Deviations per measured level.
  double sumBefore = 0.0;
  double sumAfter = 0.0;
  for (const Knot& k : knots) {
    StepDeviation d;
    d.level = static_cast<int>(k.level);
    d.density = k.density;
    d.luminance = HardcopyLuminance(k.density, l0, la);
    d.targetJnd = result.targetJnd[d.level];
    d.jnd = GsdfJndIndex(d.luminance);
    d.before = d.jnd - d.targetJnd;
    d.output = result.table[d.level];
    d.predictedLuminance = result.responseLuminance[d.output];
    d.after = GsdfJndIndex(d.predictedLuminance) - d.targetJnd;
    result.maxBefore = std::max(result.maxBefore, std::fabs(d.before));
    result.maxAfter = std::max(result.maxAfter, std::fabs(d.after));
    sumBefore += std::fabs(d.before);
    sumAfter += std::fabs(d.after);
    result.steps.push_back(d);
  }
  result.meanBefore = sumBefore / result.steps.size();
  result.meanAfter = sumAfter / result.steps.size();
  result.ok = true;
  return result;
}

void ApplyCalibrationKeyPoints(const CalibrationResult& result, CCurve& curve) {
  if (!result.ok || result.keyPoints.size() < 2) return;
  curve.KeyPoints = result.keyPoints;
  curve.Recompute();
}

CCurve MakeCalibratedCurve(const CalibrationResult& result) {
  CCurve curve;
  if (!result.ok || result.keyPoints.size() < 2) return curve;
  curve.KeyPoints = result.keyPoints;
  for (int i = 0; i <= kLast; ++i) curve.Table[static_cast<size_t>(i)] = CurvePoint{i, kLast - result.table[i]};
  return curve;
}

std::string FormatCalibrationReport(const CalibrationResult& r) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "Density:   Dmax %.3f to Dmin %.3f (measured %.3f to %.3f)\n", r.dmax, r.dmin,
                r.measuredDmax, r.measuredDmin);
  out += line;
  std::snprintf(line, sizeof line, "Luminance: %.3f to %.3f cd/m2\n", r.minLuminance, r.maxLuminance);
  out += line;
  std::snprintf(line, sizeof line, "JND index: %.2f to %.2f (%.2f JND over 255 input steps)\n", r.minJnd, r.maxJnd,
                r.maxJnd - r.minJnd);
  out += line;
  out += "Deviation from the standard in JND, per measured level:\n";
  out += "  level  density  luminance  target JND   before  output    after\n";
  for (const StepDeviation& d : r.steps) {
    std::snprintf(line, sizeof line, "  %5d  %7.3f  %9.3f  %10.2f  %+7.2f  %6d  %+7.2f\n", d.level, d.density,
                  d.luminance, d.targetJnd, d.before, d.output, d.after);
    out += line;
  }
  std::snprintf(line, sizeof line, "Before calibration: max %.2f JND, mean %.2f JND\n", r.maxBefore, r.meanBefore);
  out += line;
  std::snprintf(line, sizeof line, "After calibration (predicted): max %.2f JND, mean %.2f JND\n", r.maxAfter,
                r.meanAfter);
  out += line;
  out += "Key points: " + std::to_string(r.keyPoints.size()) + "\n";
  return out;
}

}  // namespace lumetra
