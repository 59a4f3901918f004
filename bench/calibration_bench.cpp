// Grayscale calibration from 256 measured levels, in microseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "lumetra/calibration/calibration.h"
#include "lumetra/calibration/key_points.h"

namespace {

// A film-like printer measured at every level: density from 3.1 down to 0.12 along a
// bent curve, optionally with measurement noise that makes neighbours rise.
lumetra::CalibrationInput EveryLevel(bool noisy) {
  lumetra::CalibrationInput input;
  // The fixed seed gives the same noise on every run, so timings and the warning count can be
  // compared.
  std::mt19937 rng(15);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  for (int v = 0; v < 256; ++v) {
    // Level 0 gives 0.12 + 2.98 = 3.10, level 128 about 0.97 and level 255 gives 0.12.
    double d = 0.12 + 2.98 * std::pow(1.0 - v / 255.0, 1.8);
    // The last step of the curve falls by only about 0.0001, so noise of up to 0.01 easily makes
    // neighbours rise there.
    if (noisy) d += noise(rng);
    input.steps.push_back(lumetra::MeasuredStep{v, d});
  }
  return input;
}

void BM_Calibrate256Levels(benchmark::State& state) {
  const lumetra::CalibrationInput input = EveryLevel(false);
  for (auto _ : state) {
    lumetra::CalibrationResult r = lumetra::Calibrate(input);
    benchmark::DoNotOptimize(r.table.data());
  }
}
BENCHMARK(BM_Calibrate256Levels)->Unit(benchmark::kMicrosecond);

void BM_Calibrate256NoisyLevels(benchmark::State& state) {
  const lumetra::CalibrationInput input = EveryLevel(true);
  for (auto _ : state) {
    lumetra::CalibrationResult r = lumetra::Calibrate(input);
    benchmark::DoNotOptimize(r.table.data());
  }
  // Counted by one extra call after the timed loop, so it costs no measured time.
  state.counters["warnings"] = static_cast<double>(lumetra::Calibrate(input).warnings.size());
}
BENCHMARK(BM_Calibrate256NoisyLevels)->Unit(benchmark::kMicrosecond);

void BM_FitKeyPoints(benchmark::State& state) {
  // Calibrated once beforehand, so the loop times the fitting alone.
  const lumetra::CalibrationResult r = lumetra::Calibrate(EveryLevel(false));
  for (auto _ : state) {
    std::vector<CurvePoint> points = lumetra::FitKeyPoints(r.table);
    benchmark::DoNotOptimize(points.data());
  }
  // Taken from the points Calibrate stored in r, not from those fitted in the loop.
  state.counters["key_points"] = static_cast<double>(r.keyPoints.size());
}
BENCHMARK(BM_FitKeyPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
