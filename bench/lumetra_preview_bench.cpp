// The preview's speed, side by side in one run:
//   - Memcpy: copying the 1 MiB of one 512 x 512 pattern at 32 bits (the floor);
//   - Map/<slot>: mapping the same bytes through a curve, per curve slot, on the path the
//     preview takes (the fastest this processor runs, or the one KV_MAP_PATH names: scalar,
//     avx2, avx512vbmi), and MapPath/<path>/<slot> on each path this processor runs (the
//     others are listed as not run); MapVsMemcpy reports the ratio of the path in use to
//     memcpy, measured in the same loop, and its name as path=NAME;
//   - DragStep: one mouse move of a drag, offscreen: the move (recompute), the paint of the
//     editor into its off-screen image and onto the window, the hand-off, the mapping of
//     the 262,144 preview pixels and the drawing of the preview; and its parts;
//   - DragStepFilePattern: the same with the pattern's pixels loaded from a 24-bit bitmap file;
//   - LoadLargePattern/8192: the peak memory of loading an 8192 x 8192 pattern file at 24 bits.
// "allocs" counts operator new calls per iteration (the mapping must allocate nothing). For
// DragStep, after the first move of the drag: "allocs" all of them, "qt_allocs" those of Qt's
// own repaint machinery (the same repaints of two plain widgets) and "own_allocs" the rest,
// which must be 0.
//
//   build-dir/bench/lumetra_preview_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "lumetra/app/preview_map.h"
#include "lumetra/app/sample_box.h"
#include "lumetra/app/test_patterns.h"
#include "lumetra/curve/curve.h"
#include "lumetra/curve/curve_ctrl.h"
#include "lumetra/res/resources.h"
#include "tests/support/repaint_floor.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr size_t kPixels = 512 * 512;
constexpr size_t kBytes = kPixels * 4;

// The colour pattern at 32 bits per pixel, as it arrives in the preview.
struct Pattern32 {
  std::vector<uint8_t> source;
  std::vector<uint8_t> target;
  lumetra::OutputLut lut{};
  Pattern32() : source(kBytes), target(kBytes) {
    const std::unique_ptr<lumetra::DibBlock> dib = lumetra::MakeColorTestPattern();
    for (size_t i = 0; i < kPixels; ++i) {
      std::memcpy(&source[4 * i], dib->Bits() + 3 * i, 3);
      source[4 * i + 3] = 0;
    }
    target = source;
    CCurve curve;  // an S-shaped curve
    curve.AddKeyPoint({64, 215});
    curve.AddKeyPoint({192, 40});
    curve.Recompute();
    lumetra::MakeOutputLut(curve.Table, lut);
  }
};

Pattern32& Data() {
  static Pattern32 data;
  return data;
}

void Memcpy(benchmark::State& state) {
  Pattern32& d = Data();
  for (auto _ : state) {
    std::memcpy(d.target.data(), d.source.data(), kBytes);
    benchmark::DoNotOptimize(d.target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(Memcpy);

void Map(benchmark::State& state) {
  Pattern32& d = Data();
  const int slot = static_cast<int>(state.range(0));
  long allocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load(std::memory_order_relaxed);
    lumetra::MapPreviewPixels(slot, d.lut, d.source.data(), d.target.data(), kBytes, 32);
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(d.target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
  state.counters["allocs"] = static_cast<double>(allocations);  // in all iterations together
  state.SetLabel(std::string("path=") + lumetra::detail::MapPathName(lumetra::detail::SelectedMapPath()));
}
BENCHMARK(Map)->DenseRange(0, 4);

// One path, whichever the preview takes; registered in main for the paths this processor runs.
void MapOnPath(benchmark::State& state, lumetra::detail::MapPath path) {
  Pattern32& d = Data();
  const int slot = static_cast<int>(state.range(0));
  for (auto _ : state) {
    lumetra::detail::MapPreviewPixelsWith(path, slot, d.lut, d.source.data(), d.target.data(), kBytes, 32);
    benchmark::DoNotOptimize(d.target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

// memcpy and the mapping (curve slot 1, the most work) timed alternately in one loop;
// the counters give both times in microseconds and their ratio.
void MapVsMemcpy(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Pattern32& d = Data();
  std::vector<uint8_t> copy(kBytes);
  double copyTotal = 0, mapTotal = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(copy.data(), d.source.data(), kBytes);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    lumetra::MapPreviewPixels(1, d.lut, d.source.data(), d.target.data(), kBytes, 32);
    benchmark::DoNotOptimize(d.target.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    copyTotal += std::chrono::duration<double, std::micro>(t1 - t0).count();
    mapTotal += std::chrono::duration<double, std::micro>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["memcpy_us"] = copyTotal / n;
  state.counters["map_us"] = mapTotal / n;
  state.counters["ratio"] = mapTotal / copyTotal;
  state.SetLabel(std::string("path=") + lumetra::detail::MapPathName(lumetra::detail::SelectedMapPath()));
}
BENCHMARK(MapVsMemcpy)->UseManualTime();

// The colour pattern as a 24-bit bitmap file of its own (the built-in pattern's pixels), written
// once per run when a benchmark asks for it.
bool g_patternFileWritten = false;
const std::string& PatternFile() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/kv-preview-bench-" +
                       std::to_string(::getpid()) + ".bmp";
    g_patternFileWritten = true;
    const std::vector<uint8_t> bytes = lumetra::MakeColorTestPattern()->ToBmpFile();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
      std::perror(name.c_str());
      std::exit(1);
    }
    return name;
  }();
  return path;
}

// The main dialog's arrangement: editor at (38, 11), 513 x 513; the preview to its right, with
// the built-in colour pattern or the same pixels from a file.
struct Window {
  QWidget dialog;
  CCurveCtrl* editor = nullptr;
  CSampleBox* preview = nullptr;
  explicit Window(bool fromFile = false) {
    dialog.resize(1090, 540);
    editor = new CCurveCtrl();
    editor->Create(QRect(38, 11, 513, 513), &dialog);
    preview = new CSampleBox(&dialog);
    preview->Resources = &lumetra::Resources();
    preview->setGeometry(560, 11, 512, 512);
    editor->ActiveCurve = 1;
    if (fromFile) {
      if (!preview->LoadPatternFile(PatternFile())) {
        std::fprintf(stderr, "%s: not loaded\n", PatternFile().c_str());
        std::exit(1);
      }
    } else {
      preview->LoadPatternResource(lumetra::kColorPatternResource);
    }
    // The hand-off; the benchmark paints the preview itself right after the editor.
    QObject::connect(editor, &CCurveCtrl::CurvePainted, preview, &CSampleBox::SetCurveTable);
    CCurve& curve = *editor->Curves[1];
    curve.AddKeyPoint({64, 215});
    curve.AddKeyPoint({128, 128});
    curve.AddKeyPoint({192, 40});
    curve.Recompute();
    dialog.show();
    QApplication::processEvents();
    editor->repaint();
  }
};

void DragStepOn(benchmark::State& state, bool fromFile) {
  const long qtAllocations = kvtest::QtAllocationsPerDragStep([] { return g_allocations.load(); }, 10);
  Window w(fromFile);
  w.editor->OnLButtonDown(QPoint(256, 256));  // on the key point (128, 128)
  const auto step = [&w](int y) {
    w.editor->OnMouseMove(QPoint(256, y));  // move, recompute, invalidate
    w.editor->repaint();                    // paint (off-screen image, copy), hand-off
    w.preview->repaint();                   // map 262,144 pixels and draw
  };
  step(99);  // the first move of the drag changes the cursor
  int i = 0;
  const long before = g_allocations.load();
  for (auto _ : state) step(100 + (i++ % 300));
  const double allocations =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["allocs"] = allocations;
  state.counters["qt_allocs"] = static_cast<double>(qtAllocations);
  state.counters["own_allocs"] = allocations - static_cast<double>(qtAllocations);
  w.editor->OnLButtonUp(QPoint(256, 256));
  QApplication::processEvents();
}
void DragStep(benchmark::State& state) { DragStepOn(state, false); }
BENCHMARK(DragStep)->Unit(benchmark::kMicrosecond);

// The same with the pattern loaded from a 24-bit bitmap file: the goal is the drag step of the
// built-in pattern (at most 1.1 times it).
void DragStepFilePattern(benchmark::State& state) { DragStepOn(state, true); }
BENCHMARK(DragStepFilePattern)->Unit(benchmark::kMicrosecond);

// A pattern file of side x side pixels at 24 bits, written once per run when asked for.
std::vector<std::string> g_largeFiles;
const std::string& LargePatternFile(int side) {
  static std::map<int, std::string> files;
  auto found = files.find(side);
  if (found != files.end()) return found->second;
  const char* base = std::getenv("TMPDIR");
  const std::string name = std::string(base && *base ? base : "/tmp") + "/kv-preview-bench-" +
                           std::to_string(::getpid()) + "-" + std::to_string(side) + ".bmp";
  std::unique_ptr<lumetra::DibBlock> dib = lumetra::DibBlock::Create(side, side, 24);
  for (int y = 0; y < side; ++y) {
    uint8_t* row = dib->RowFromTop(y);
    for (int x = 0; x < side; ++x) {
      row[3 * x] = static_cast<uint8_t>(x);
      row[3 * x + 1] = static_cast<uint8_t>(y);
      row[3 * x + 2] = static_cast<uint8_t>(x ^ y);
    }
  }
  const std::vector<uint8_t> bytes = dib->ToBmpFile();
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::perror(name.c_str());
    std::exit(1);
  }
  g_largeFiles.push_back(name);
  return files.emplace(side, name).first->second;
}

// A value of /proc/self/status in kB ("VmHWM:", "VmRSS:"), or -1.
long StatusKb(const char* key) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long value = -1;
  const std::size_t length = std::strlen(key);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, key, length) == 0) value = std::atol(line + length);
  }
  std::fclose(status);
  return value;
}

// Loading a large pattern file (the preview's LoadPatternFile), with the process's peak memory
// started anew before each load: "peak_mb" is the most memory a load took beyond what the process
// held before, "decoded_mb" the size of the decoded picture (32 bits per pixel), "peak_per_decoded"
// their ratio (the goal: near 1).
void LoadLargePattern(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::string& path = LargePatternFile(side);
  double peakMb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* clear = std::fopen("/proc/self/clear_refs", "w");  // "5": the peak is what is held now
    const bool cleared = clear && std::fputs("5", clear) >= 0;
    if (clear) std::fclose(clear);
    const long before = StatusKb("VmRSS:");
    state.ResumeTiming();
    CSampleBox box;
    const bool loaded = box.LoadPatternFile(path);
    state.PauseTiming();
    const long peak = StatusKb("VmHWM:");
    state.ResumeTiming();
    if (!loaded || !cleared || before < 0 || peak < 0) {
      state.SkipWithError("the pattern was not loaded, or the peak memory cannot be read");
      break;
    }
    peakMb = std::max(peakMb, static_cast<double>(peak - before) / 1024.0);
  }
  const double decodedMb = static_cast<double>(side) * side * 4 / (1024.0 * 1024.0);
  state.counters["peak_mb"] = peakMb;
  state.counters["decoded_mb"] = decodedMb;
  state.counters["peak_per_decoded"] = peakMb / decodedMb;
}
BENCHMARK(LoadLargePattern)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(3);

void DragStepEditorPaintOnly(benchmark::State& state) {
  Window w;
  for (auto _ : state) w.editor->RenderOffscreen();
}
BENCHMARK(DragStepEditorPaintOnly)->Unit(benchmark::kMicrosecond);

// The preview's paint without the window system: the mapping (ApplyCurve, which must not
// allocate) and CDIB::Draw into an image.
void DragStepPreviewPaintOnly(benchmark::State& state) {
  Window w;
  QImage target(512, 512, QImage::Format_RGB32);
  long mapAllocations = 0;
  for (auto _ : state) {
    const long before = g_allocations.load(std::memory_order_relaxed);
    w.preview->ApplyCurve();
    mapAllocations += g_allocations.load(std::memory_order_relaxed) - before;
    QPainter painter(&target);
    w.preview->Pattern.Draw(painter);
  }
  state.counters["map_allocs"] = static_cast<double>(mapAllocations);  // in all iterations together
}
BENCHMARK(DragStepPreviewPaintOnly)->Unit(benchmark::kMicrosecond);

void DragStepPreviewDrawOnly(benchmark::State& state) {
  Window w;
  w.preview->ApplyCurve();
  QImage target(512, 512, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&target);
    w.preview->Pattern.Draw(painter);
  }
}
BENCHMARK(DragStepPreviewDrawOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (lumetra::detail::MapPath path : lumetra::detail::kMapPaths) {
    const std::string name = std::string("MapPath/") + lumetra::detail::MapPathName(path);
    if (lumetra::detail::CanRunMapPath(path)) {
      benchmark::RegisterBenchmark(name.c_str(), MapOnPath, path)->DenseRange(0, 4);
    } else {
      std::fprintf(stderr, "%s: not run, this processor cannot run it\n", name.c_str());
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_patternFileWritten) std::remove(PatternFile().c_str());
  for (const std::string& file : g_largeFiles) std::remove(file.c_str());
  return 0;
}
