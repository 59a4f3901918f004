// Benchmark of kelvaroctl's check and set on large configuration files, run in this process as
// the program runs them:
//   BM_Check/N  kelvaroctl -c FILE check        (read, the five checks, every warning)
//   BM_Set/N    kelvaroctl -c FILE set Port=..   (read, the change, the difference shown, write)
// for N = 10,000, 40,000 and 50,000 printer entries (and a paper size and a header bitmap for
// every tenth). Both must grow linearly with N: the time for 40,000 at most 5 times the time
// for 10,000 (bench/report shows the ratio).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_models.h"
#include "kelvaro/cli/kelvaroctl.h"
#include "kelvaro/config/configuration.h"

namespace {

// n printers, every seventh sharing its AE title with the one before (warnings to find), and a
// tenth as many paper sizes and header bitmaps.
sConfiguration MakeModel(int n) {
  sConfiguration c;
  for (int i = 1; i <= n; ++i) {
    sPrinter p = BenchPrinter(i);
    if (i % 7 == 0) p.PrinterAETitle = BenchPrinter(i - 1).PrinterAETitle;
    c.Printers.AddTail(p);
    if (i % 10 == 0) {
      c.PaperSizes.AddTail(BenchPaper(i));
      c.Headers.AddTail(BenchHeader(i));
    }
  }
  c.Layout.PageSize = c.PaperSizes.IsEmpty() ? "" : c.PaperSizes.GetAt(0).Name;
  return c;
}

// A folder of its own for the files of this run.
const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string path = std::string(base && *base ? base : "/tmp") + "/kv-kelvaroctl-bench-XXXXXX";
    if (::mkdtemp(path.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    return path;
  }();
  return folder;
}

// The file of n printers, written once per run.
const std::string& WrittenFile(int n) {
  return WrittenModelFile(
      n, [](int size) { return Folder() + "/printers-" + std::to_string(size) + ".cfg"; }, MakeModel);
}

int Run(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int status = kelvaro::cli::RunKelvaroctl(args, o, e);
  out = o.str();
  err = e.str();
  return status;
}

void BM_Check(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = WrittenFile(n);
  std::string out, err;
  for (auto _ : state) {
    const int status = Run({"-c", path, "check"}, out, err);
    if (status != 0) state.SkipWithError(("check failed: " + err).c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["output_lines"] = static_cast<double>(std::count(out.begin(), out.end(), '\n'));
  state.SetComplexityN(n);
}

void BM_Set(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& path = WrittenFile(n);
  std::string out, err;
  static std::map<int, int> written;  // the port each file has now, over repeated runs too
  int& port = written.emplace(n, 104).first->second;
  for (auto _ : state) {
    port = port == 105 ? 106 : 105;  // a change every time
    const int status = Run({"-c", path, "set", "Port=" + std::to_string(port)}, out, err);
    if (status != 0) state.SkipWithError(("set failed: " + err).c_str());
    state.PauseTiming();
    // The older file's backup, so that no backups pile up between the runs.
    const std::string backup = path.substr(0, path.rfind('.')) + ".bak";
    std::remove(backup.c_str());
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

BENCHMARK(BM_Check)->Arg(10000)->Arg(40000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Set)->Arg(10000)->Arg(40000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  return 0;
}
