// Benchmark of the configuration file writer and reader.
//
// For N = 1,000 ... 10,000 entries each of printers, paper sizes and header bitmaps:
//   BM_WriteConfigFile  the whole WriteConfigFile (text, write, fsync, close)
//   BM_ConfigFileText   the writer's text alone
//   BM_ReadConfigFile   ReadConfigFile into a fresh model
//   BM_GetlineLoop      the floor: std::getline over the same file, counting lines
// Both must grow linearly with N (the complexity lines show it); at the end the ratio of reading
// to the getline loop is printed per N (the goal: 2 or below at every N).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench/bench_models.h"
#include "kelvaro/config/config_text.h"
#include "kelvaro/config/configuration.h"

namespace {

sConfiguration MakeModel(int n) {
  sConfiguration c;
  for (int i = 1; i <= n; ++i) {
    c.Printers.AddTail(BenchPrinter(i));
    c.PaperSizes.AddTail(BenchPaper(i));
    c.Headers.AddTail(BenchHeader(i));
  }
  return c;
}

std::string TempPath(const char* tag, int n) {
  const char* base = std::getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/kv-config-bench-" + std::to_string(::getpid()) + "-" +
         tag + "-" + std::to_string(n) + ".cfg";
}

// One written file per N, shared by the reading benchmarks.
const std::string& WrittenFile(int n) {
  return WrittenModelFile(n, [](int size) { return TempPath("read", size); }, MakeModel);
}

void BM_WriteConfigFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const sConfiguration c = MakeModel(n);
  const std::string path = TempPath("write", n);
  std::string report;
  for (auto _ : state) {
    std::remove(path.c_str());  // no older file: no backup piles up
    if (!c.WriteConfigFile(path, report)) state.SkipWithError(report.c_str());
  }
  std::remove(path.c_str());
  state.SetComplexityN(n);
}

void BM_ConfigFileText(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const sConfiguration c = MakeModel(n);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = kelvaro::config::ConfigFileText(c);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetComplexityN(n);
}

void BM_ReadConfigFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = WrittenFile(n);
  for (auto _ : state) {
    sConfiguration c;
    std::string message;
    if (!c.ReadConfigFile(path, message)) state.SkipWithError(message.c_str());
    if (c.Printers.GetCount() != n || c.PaperSizes.GetCount() != n || c.Headers.GetCount() != n) {
      state.SkipWithError("the file did not read back");
    }
    benchmark::DoNotOptimize(c);
  }
  state.SetComplexityN(n);
}

void BM_GetlineLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = WrittenFile(n);
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetComplexityN(n);
}

BENCHMARK(BM_WriteConfigFile)->RangeMultiplier(2)->Range(1250, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ConfigFileText)->RangeMultiplier(2)->Range(1250, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadConfigFile)->RangeMultiplier(2)->Range(1250, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_GetlineLoop)->RangeMultiplier(2)->Range(1250, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Keeps the console output and remembers each run's time, for the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.run_name.function_name;
      const std::string arg = run.run_name.args;
      times_[name][std::stol(arg.substr(arg.find_last_of('/') + 1))] = run.GetAdjustedCPUTime();  // CPU time: steadier on a busy machine
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto read = times_.find("BM_ReadConfigFile");
    const auto floor = times_.find("BM_GetlineLoop");
    if (read == times_.end() || floor == times_.end()) return;
    std::printf("\nReading against the plain getline loop over the same file:\n");
    for (const auto& [arg, readTime] : read->second) {
      const auto f = floor->second.find(arg);
      if (f == floor->second.end() || f->second <= 0) continue;
      std::printf("  N = %-6ld ReadConfigFile %8.2f ms CPU   getline loop %8.2f ms CPU   ratio %.2f\n", arg,
                  readTime, f->second, readTime / f->second);
    }
  }

 private:
  std::map<std::string, std::map<long, double>> times_;  // by function name, then N
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  for (const std::string& file : WrittenModelFiles()) std::remove(file.c_str());
  return 0;
}
