// Grayscale calibration from measured densities.
#include "lumetra/calibration/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "lumetra/calibration/monotone_cubic.h"
#include "lumetra/calibration/monotone_fit.h"

namespace lumetra {

namespace {

// Turns measured densities into the 256-entry table that spaces the printer's gray levels evenly
// in JND. Calibrate averages repeated levels, fits a response that falls in density, builds the
// target luminances and looks each one up in the response; the deviations come last because they
// read the finished table. Density falls as the level rises, so luminance rises with it, and the
// lookup depends on that order. CalibrationResult gathers everything on the way, and the functions
// after Calibrate turn it into a curve or a report.
constexpr int kLast = kCurveTableSize - 1;

// snprintf cuts the text at 63 characters, so a huge requested density such as 1e300 gives a
// shortened message and not an overrun.
std::string Number(double value, int decimals = 3) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Knots of the response after averaging repeated levels: level, mean density, weight.
struct Knot {
  double level = 0.0;
  double density = 0.0;
  // The number of readings behind the mean, at least 1, so a level measured three times pulls
  // three times as hard in either fit.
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
    // first and last are indices into knots, kept to recognise the blocks that hold the two ends.
    size_t first = 0;
    size_t last = 0;
    double Mean() const { return sum / weight; }
  };
  std::vector<Block> blocks;
  for (size_t i = 0; i < knots.size(); ++i) {
    const Knot& k = knots[i];
    blocks.push_back(Block{k.density * k.weight, k.level * k.weight, k.weight, i, i});
    // Merging raises the mean of the earlier block, which may then exceed the one before it, hence
    // a loop and not a single test. With equal weights, 1.5, 1.0, 2.4 first merges 1.0 and 2.4
    // into 1.7, then 1.5 with that into 1.633. Equal means are not merged and stay separate knots.
    while (blocks.size() >= 2 && blocks[blocks.size() - 2].Mean() < blocks.back().Mean()) {
      // A copy, because pop_back destroys the block before its sums are added to the one below.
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
    // Levels 100 and 110 with weights 1 and 3 give (100 + 330) / 4 = 107.5, so a knot's level need
    // not be whole.
    double level = b.levelSum / b.weight;
    // Pooling levels 0 and 10 would otherwise put the first knot at 5 and leave the levels below
    // it outside the knots, though they were within the measured range.
    if (b.first == 0) level = knots.front().level;
    if (b.last + 1 == knots.size()) level = knots.back().level;
    out.push_back(Knot{level, b.Mean(), b.weight});
  }
  return out;
}

// Works on a copy of the result as it stands, so warnings gathered before the failure still reach
// the caller.
CalibrationResult Fail(CalibrationResult result, std::string error) {
  result.ok = false;
  result.error = std::move(error);
  return result;
}

}  // namespace

// The finite check is needed beside the comparison because infinity is greater than 0. No ambient
// light at all is accepted, while an illumination of 0 is not. error is set only on failure.
bool CheckViewingConditions(double illumination, double ambient, std::string& error) {
  if (!std::isfinite(illumination) || !(illumination > 0.0)) {
    error = "the illumination L0 must be a positive number of cd/m2";
    return false;
  }
  if (!std::isfinite(ambient) || ambient < 0.0) {
    error = "the ambient light La must be a number of cd/m2, 0 or more";
    return false;
  }
  return true;
}

// Sorts the readings into one bin per level, so the steps may come in any order while means comes
// out by rising level, each level once. All steps are checked before any output is touched: on
// failure means and warnings stay as they were. No steps at all succeeds with empty means, and
// Calibrate then refuses for want of two levels.
bool MeanDensities(const std::vector<MeasuredStep>& steps, std::vector<MeanDensity>& means,
                   std::vector<std::string>& warnings, std::string& error) {
  struct Repeats {
    double sum = 0.0;
    int count = 0;
    double lowest = 0.0;
    double highest = 0.0;
  };
  std::array<Repeats, kCurveTableSize> byLevel{};
  for (const MeasuredStep& s : steps) {
    if (s.level < 0 || s.level > kLast) {
      error = "level " + std::to_string(s.level) + " lies outside 0..255";
      return false;
    }
    if (!std::isfinite(s.density) || s.density < 0.0) {
      error = "the density of level " + std::to_string(s.level) + " must be a number, 0 or more";
      return false;
    }
    if (s.density > kMaxDensity) {
      error = "the density " + Number(s.density) + " of level " + std::to_string(s.level) +
              " is more than film or paper reaches (at most " + Number(kMaxDensity, 0) + ")";
      return false;
    }
    Repeats& r = byLevel[static_cast<size_t>(s.level)];
    // The first reading sets both bounds; compared with the initial 0.0, lowest would never leave
    // 0.
    r.lowest = r.count == 0 ? s.density : std::min(r.lowest, s.density);
    r.highest = r.count == 0 ? s.density : std::max(r.highest, s.density);
    r.sum += s.density;
    r.count += 1;
  }
  std::vector<MeanDensity> out;
  for (int level = 0; level <= kLast; ++level) {
    const Repeats& r = byLevel[static_cast<size_t>(level)];
    if (r.count == 0) continue;
    // Readings of 1.20 and 1.30 at level 50 become one mean of 1.25 with count 2, and the warning
    // names the range 1.200 to 1.300.
    out.push_back(MeanDensity{level, r.sum / r.count, r.count});
    if (r.count > 1) {
      std::string warning = "level " + std::to_string(level) + " was measured " + std::to_string(r.count) +
                            " times: the mean density " + Number(out.back().density) + " is used";
      if (r.lowest != r.highest) warning += " (measured " + Number(r.lowest) + " to " + Number(r.highest) + ")";
      warnings.push_back(std::move(warning));
    }
  }
  means = std::move(out);
  return true;
}

// Calibrate calls this before it converts luminances to JND indices, which the standard defines
// between these two ends only.
bool LuminancesInRange(double lowest, double highest, std::string& error) {
  if (lowest < GsdfLuminance(kGsdfMinJnd) || highest > GsdfLuminance(kGsdfMaxJnd)) {
    error = "the luminances " + Number(lowest, 4) + " to " + Number(highest, 2) +
            " cd/m2 leave the standard's range of 0.05 to 3993.4 cd/m2";
    return false;
  }
  return true;
}

CalibrationResult Calibrate(const CalibrationInput& input) {
  CalibrationResult result;
  const double l0 = input.illumination;
  const double la = input.ambient;
  {
    std::string error;
    if (!CheckViewingConditions(l0, la, error)) return Fail(result, error);
  }
  // An unset density passes. Whether a set one can be reached is settled later, once the response
  // is known.
  for (const std::optional<double>& d : {input.dmin, input.dmax}) {
    if (d && (!std::isfinite(*d) || *d < 0.0)) {
      return Fail(result, "a requested density must be a number, 0 or more");
    }
  }

  std::vector<MeanDensity> means;
  std::string error;
  if (!MeanDensities(input.steps, means, result.warnings, error)) return Fail(result, error);
  std::vector<Knot> knots;
  knots.reserve(means.size());
  for (const MeanDensity& m : means) {
    knots.push_back(Knot{static_cast<double>(m.level), m.density, static_cast<double>(m.count)});
  }
  if (knots.size() < 2) {
    return Fail(result, "at least two different levels must be measured");
  }
  result.lowLevel = static_cast<int>(knots.front().level);
  result.highLevel = static_cast<int>(knots.back().level);

  // Level 0 prints darkest: the density must fall with the level. Rises between neighbours
  // are measurement noise; they are pooled away so that the response cannot fold back.
  if (knots.front().density <= knots.back().density) {
    // Equal ends are refused too: a flat response has no range to spread the levels over.
    return Fail(result, "the density does not fall from level " + std::to_string(result.lowLevel) + " (" +
                            Number(knots.front().density) + ") to level " + std::to_string(result.highLevel) +
                            " (" + Number(knots.back().density) + "): level 0 must print darkest");
  }
  // Only warns; the knots keep their measured means, which the deviations at the end are computed
  // from. The smoothing itself happens in whichever fit follows.
  for (size_t k = 0; k + 1 < knots.size(); ++k) {
    if (knots[k + 1].density > knots[k].density) {
      result.warnings.push_back("the density rises from " + Number(knots[k].density) + " at level " +
                                std::to_string(static_cast<int>(knots[k].level)) + " to " +
                                Number(knots[k + 1].density) + " at level " +
                                std::to_string(static_cast<int>(knots[k + 1].level)) +
                                ": taken as measurement noise and smoothed");
    }
  }
  // The response: the pooled densities interpolated monotonically, or the falling polynomial of
  // the order asked for.
  std::function<double(double)> response;
  if (input.order < 0) return Fail(result, "the order of the smoothing must be 0 or more");
  if (input.order > 0) {
    // n levels determine a polynomial of order n - 1 at most, so 4 levels bring "ord 6" down to 3
    // or less. At least two knots are certain here, so the level count never lowers the order
    // below 1.
    const int order = std::min({input.order, kMaxSmoothingOrder, static_cast<int>(knots.size()) - 1});
    if (order < input.order) {
      result.warnings.push_back("\"ord " + std::to_string(input.order) + "\" is more than " +
                                std::to_string(knots.size()) + " measured levels allow" +
                                (order == kMaxSmoothingOrder ? " or smoothing needs" : std::string()) +
                                ": order " + std::to_string(order) + " is used");
    }
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> w;
    for (const Knot& k : knots) {
      x.push_back(k.level);
      y.push_back(k.density);
      w.push_back(k.weight);
    }
    const FallingPolynomial fit = FitFallingPolynomial(x, y, w, order);
    if (!fit.ok) return Fail(result, "no polynomial of order " + std::to_string(order) + " fits the densities");
    result.smoothingOrder = order;
    result.smoothingConstrained = fit.constrained;
    if (fit.constrained) {
      result.warnings.push_back("the least-squares polynomial of order " + std::to_string(order) +
                                " rises between the measured levels: the closest one that keeps falling is used");
    }
    // These knots lie on the fitted curve at the measured levels, so the density limits taken from
    // them below are fitted values, not readings.
    for (const Knot& k : knots) result.responseKnots.push_back({k.level, fit(k.level)});
    response = fit;
  } else {
    const std::vector<Knot> smoothed = PoolNonIncreasing(knots);
    std::vector<double> x;
    std::vector<double> y;
    for (const Knot& k : smoothed) {
      x.push_back(k.level);
      y.push_back(k.density);
      result.responseKnots.push_back({k.level, k.density});
    }
    // With fewer than two knots response stays empty, and calling an empty std::function throws.
    // The check that follows returns before that can happen.
    if (smoothed.size() >= 2) response = MonotoneCubic(x, y);
  }
  // Written as a negated "greater than" so that a NaN from the fit is refused as well.
  if (result.responseKnots.size() < 2 ||
      !(result.responseKnots.front().second > result.responseKnots.back().second)) {
    return Fail(result, "the smoothed densities do not fall from level " + std::to_string(result.lowLevel) +
                            " to level " + std::to_string(result.highLevel) + ": level 0 must print darkest");
  }
  // Ends of the smoothed response, which may differ from the raw readings. The wanted densities
  // are clipped against these because the table is looked up in that same response.
  result.measuredDmax = result.responseKnots.front().second;
  result.measuredDmin = result.responseKnots.back().second;
  if (result.lowLevel > 0 || result.highLevel < kLast) {
    result.warnings.push_back("the measured levels run from " + std::to_string(result.lowLevel) + " to " +
                              std::to_string(result.highLevel) + " only: outputs are held to that range");
  }

  // Densities of the target, held to what the printer reaches.
  result.dmax = result.measuredDmax;
  result.dmin = result.measuredDmin;
  // Clipped on the dark side only. With a response from 3.10 to 0.20, a wanted Dmax of 3.5 becomes
  // 3.10 with a warning, while 0.1 is kept here and fails below, since Dmin 0.20 is not under it.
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
  // Equal densities would leave no JND range, and every input level would get the same target.
  if (!(result.dmin < result.dmax)) {
    return Fail(result, "Dmin " + Number(result.dmin) + " must be below Dmax " + Number(result.dmax));
  }

  // Luminances, checked against the standard's range (raw measurements included, as they
  // are reported in JND too).
  result.minLuminance = HardcopyLuminance(result.dmax, l0, la);
  // The lightest density gives the highest luminance, so Dmin and Dmax swap roles between density
  // and luminance.
  result.maxLuminance = HardcopyLuminance(result.dmin, l0, la);
  // Scans every knot, because with noisy readings the extremes need not sit at the first and last
  // level.
  double rawMin = knots.front().density;
  double rawMax = rawMin;
  for (const Knot& k : knots) {
    rawMin = std::min(rawMin, k.density);
    rawMax = std::max(rawMax, k.density);
  }
  // A narrowed Dmin or Dmax shrinks the target but not the readings, and these are converted to
  // JND too, so the wider of both ranges is checked.
  const double lowest = std::min(result.minLuminance, HardcopyLuminance(rawMax, l0, la));
  const double highest = std::max(result.maxLuminance, HardcopyLuminance(rawMin, l0, la));
  if (!LuminancesInRange(lowest, highest, error)) return Fail(result, error);
  result.minJnd = GsdfJndIndex(result.minLuminance);
  result.maxJnd = GsdfJndIndex(result.maxLuminance);

  // Target: input levels evenly spaced in JND.
  for (int i = 0; i <= kLast; ++i) {
    // From JND 100 to 610 each input step is worth 510 / 255 = 2 JND, so level 128 aims at 356.
    // The product is a double before the division, so no fraction is lost.
    const double j = result.minJnd + (result.maxJnd - result.minJnd) * i / kLast;
    result.targetJnd[i] = j;
    result.targetLuminance[i] = GsdfLuminance(j);
    // Where the JND range is narrow, rounding could make the target fall back by an ulp, and
    // the table, which follows it, would fall there.
    if (i > 0) result.targetLuminance[i] = std::max(result.targetLuminance[i], result.targetLuminance[i - 1]);
  }

  // Response per output level.
  for (int o = 0; o <= kLast; ++o) {
    // Evaluated for all 256 levels, also outside the measured ones, but the lookup below stays
    // within lowLevel to highLevel.
    result.responseDensity[o] = response(static_cast<double>(o));
    // Rounding must not make the response fold back by an ulp.
    if (o > 0) result.responseDensity[o] = std::min(result.responseDensity[o], result.responseDensity[o - 1]);
    result.responseLuminance[o] = HardcopyLuminance(result.responseDensity[o], l0, la);
    // The binary search below needs luminances that never fall, so the guard is repeated after the
    // conversion.
    if (o > 0) result.responseLuminance[o] = std::max(result.responseLuminance[o], result.responseLuminance[o - 1]);
  }

  // Table: nearest predicted luminance among the measured output range, the lower on a tie.
  const auto first = result.responseLuminance.begin() + result.lowLevel;
  // One past highLevel, as the end of a half-open range. The range is never empty, since lowLevel
  // lies below highLevel.
  const auto last = result.responseLuminance.begin() + result.highLevel + 1;
  for (int i = 0; i <= kLast; ++i) {
    const double t = result.targetLuminance[i];
    // Finds the first luminance not below the target; the nearest is either that one or its
    // predecessor. Between 10.0 and 12.0 a target of 11.0 is a tie and takes 10.0, while 11.5
    // takes 12.0. A target above every luminance gives last, which is tested first so that it is
    // not dereferenced, and steps back to highLevel.
    auto it = std::lower_bound(first, last, t);
    if (it == last || (it != first && std::fabs(*(it - 1) - t) <= std::fabs(*it - t))) --it;
    // On a plateau of equal luminances take its lowest level.
    while (it != first && *(it - 1) == *it) --it;
    // Counted from the start of the whole array and not from first, so the entry is the output
    // level itself. As neither the targets nor the response ever fall, the table does not either.
    result.table[i] = static_cast<int>(it - result.responseLuminance.begin());
  }
  result.keyPoints = FitKeyPoints(result.table, 1);

  // The predicted deviation at every input level.
  double sumAfter = 0.0;
  for (int i = 0; i <= kLast; ++i) {
    // What the table cannot correct, because outputs are whole levels within the measured range. A
    // positive value means brighter than the target.
    result.afterJnd[i] = GsdfJndIndex(result.responseLuminance[result.table[i]]) - result.targetJnd[i];
    sumAfter += std::fabs(result.afterJnd[i]);
    // The strict comparison keeps the lowest level when several share the largest deviation.
    if (std::fabs(result.afterJnd[i]) > result.maxAfter) {
      result.maxAfter = std::fabs(result.afterJnd[i]);
      result.maxAfterLevel = i;
    }
  }
  result.meanAfter = sumAfter / kCurveTableSize;

  // Deviations and residuals per measured level.
  double sumBefore = 0.0;
  double sumSquares = 0.0;
  // Goes over the measured means and not the pooled knots, so each measured level gets its line in
  // the report, smoothed or not.
  for (const Knot& k : knots) {
    StepDeviation d;
    // The cast is exact: these knots were made from whole levels, unlike the pooled ones.
    d.level = static_cast<int>(k.level);
    d.density = k.density;
    d.luminance = HardcopyLuminance(k.density, l0, la);
    d.targetJnd = result.targetJnd[d.level];
    d.jnd = GsdfJndIndex(d.luminance);
    // Compares the level printed without a curve to the target of the same input level: a measured
    // JND of 310 against a target of 300 gives +10, too bright.
    d.before = d.jnd - d.targetJnd;
    d.output = result.table[d.level];
    d.predictedLuminance = result.responseLuminance[d.output];
    d.after = result.afterJnd[d.level];
    d.fitted = result.responseDensity[d.level];
    // Computed for the interpolated response too, though the report prints residuals only for a
    // polynomial.
    d.residual = d.density - d.fitted;
    result.maxBefore = std::max(result.maxBefore, std::fabs(d.before));
    result.maxResidual = std::max(result.maxResidual, std::fabs(d.residual));
    // Absolute values, so that +3 and -3 average to 3 and do not cancel out.
    sumBefore += std::fabs(d.before);
    sumSquares += d.residual * d.residual;
    result.steps.push_back(d);
  }
  result.meanBefore = sumBefore / result.steps.size();
  result.rmsResidual = std::sqrt(sumSquares / result.steps.size());
  // Set only here, once all fields are filled; the two curve functions below test it before they
  // use the key points.
  result.ok = true;
  return result;
}

// Leaves the curve as it was when the calibration failed or gave fewer than two key points.
// Otherwise the curve works out its own contents again from the new key points.
void ApplyCalibrationKeyPoints(const CalibrationResult& result, CCurve& curve) {
  if (!result.ok || result.keyPoints.size() < 2) return;
  curve.KeyPoints = result.keyPoints;
  curve.Recompute();
}

// Unlike ApplyCalibrationKeyPoints it fills the table entry by entry and does not call Recompute,
// so the curve carries the calibrated outputs themselves. A failed result gives a default curve.
CCurve MakeCalibratedCurve(const CalibrationResult& result) {
  CCurve curve;
  if (!result.ok || result.keyPoints.size() < 2) return curve;
  curve.KeyPoints = result.keyPoints;
  // The curve stores 255 minus the output: output 0 becomes 255 and output 200 becomes 55.
  for (int i = 0; i <= kLast; ++i) curve.Table[static_cast<size_t>(i)] = CurvePoint{i, kLast - result.table[i]};
  return curve;
}

// Formats one line at a time into a shared buffer, so each must be appended to out before the next
// snprintf overwrites it.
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
  // Decides the extra columns in both the header and the rows, which must agree for the table to
  // line up.
  const bool smoothed = r.smoothingOrder > 0;
  if (smoothed) {
    std::snprintf(line, sizeof line,
                  "Response:  least-squares polynomial of order %d%s; residuals max %.4f, RMS %.4f (density)\n",
                  r.smoothingOrder, r.smoothingConstrained ? ", held falling" : "", r.maxResidual, r.rmsResidual);
    out += line;
  }
  out += "Deviation from the standard in JND, per measured level:\n";
  out += "  level  density  luminance  target JND   before  output    after";
  out += smoothed ? "   fitted  residual\n" : "\n";
  for (const StepDeviation& d : r.steps) {
    std::snprintf(line, sizeof line, "  %5d  %7.3f  %9.3f  %10.2f  %+7.2f  %6d  %+7.2f", d.level, d.density,
                  d.luminance, d.targetJnd, d.before, d.output, d.after);
    out += line;
    if (smoothed) {
      std::snprintf(line, sizeof line, "  %7.3f  %+8.4f", d.fitted, d.residual);
      out += line;
    }
    out += "\n";
  }
  std::snprintf(line, sizeof line, "Before calibration: max %.2f JND, mean %.2f JND\n", r.maxBefore, r.meanBefore);
  out += line;
  std::snprintf(line, sizeof line,
                "After calibration (predicted): max %.2f JND, mean %.2f JND over all 256 levels (largest at level %d)\n",
                r.maxAfter, r.meanAfter, r.maxAfterLevel);
  out += line;
  out += "Key points: " + std::to_string(r.keyPoints.size()) + "\n";
  return out;
}

}  // namespace lumetra
