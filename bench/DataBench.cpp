// Speed of the scan data file and the exports on a 4000 x 4000 grid.
//   data_bench [--write-grid FILE] [benchmark options]
// --write-grid writes the benchmark's grid as a scan data file and exits, so
// that compare_peers.py can hand the same grid to other programs.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchGrid.h"
#include "data/GridExport.h"
#include "data/PngHeightMapExport.h"
#include "data/ScanFileReader.h"
#include "data/ScanFileWriter.h"
#include "platform/ConsoleOperator.h"
#include "text/NumberText.h"

namespace {

std::filesystem::path benchFolder() {
  // Memory-backed where there is one, so that the disk does not set the pace.
  const std::filesystem::path shm = "/dev/shm";
  const auto base = std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
  const auto dir = base / ("quorvane-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

bool writeGrid(const std::filesystem::path& file) {
  const qv::HeightGrid& g = benchGrid();
  qv::ScanFileWriter w;
  if (!w.open(file, {g.gridysize, g.gridxsize, g.gridyres, g.gridxres, g.gridrows, g.columns()})) {
    std::fprintf(stderr, "%s\n", w.error().c_str());
    return false;
  }
  for (int i = 0; i < g.gridrows; ++i) {
    for (int j = 0; j < g.columns(); ++j) w.value(g.at(j, i));
    if (!w.endRow()) break;
  }
  if (!w.close()) {
    std::fprintf(stderr, "%s\n", w.error().c_str());
    return false;
  }
  return true;
}

// Writes `bytes` bytes to `file` in 1 MB blocks (the page cache's pace);
// false when that fails.
bool plainWrite(const std::filesystem::path& file, std::uintmax_t bytes) {
  static const std::string block(1 << 20, 'q');
  std::FILE* f = std::fopen(file.c_str(), "wb");
  for (std::uintmax_t left = bytes; left > 0 && f;) {
    const size_t n = static_cast<size_t>(std::min<std::uintmax_t>(left, block.size()));
    if (std::fwrite(block.data(), 1, n, f) != n) break;
    left -= n;
  }
  return f && std::fclose(f) == 0;
}

// Each export beside a plain write of as many bytes to the same folder, made
// after it in the same iteration: `of_plain_write` is the export's speed as a
// share of the plain write's.
void BM_Export(benchmark::State& state, const char* name) {
  const qv::HeightGrid& grid = benchGrid();
  const auto dir = benchFolder();
  const auto file = dir / name;
  const auto format = *qv::exportFormatFor(name);
  std::string error;
  std::uintmax_t bytes = 0;
  double exportSeconds = 0, plainSeconds = 0;
  using Steady = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Steady::now();
    if (!qv::exportGrid(grid, format, file, {}, error)) state.SkipWithError(error.c_str());
    exportSeconds += std::chrono::duration<double>(Steady::now() - start).count();
    // The solid takes gigabytes: never hold two of them in memory.
    state.PauseTiming();
    bytes = std::filesystem::file_size(file);
    std::filesystem::remove(file);
    const auto plainStart = Steady::now();
    if (!plainWrite(file, bytes)) state.SkipWithError("plain write failed");
    plainSeconds += std::chrono::duration<double>(Steady::now() - plainStart).count();
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["of_plain_write"] = exportSeconds > 0 ? plainSeconds / exportSeconds : 0.0;
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_Export, table, "grid.doc")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, dxf, "grid.dxf")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, raw, "grid.raw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, stl, "grid.stl")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, bitmap, "grid.bmp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, binary_stl, "grid.stlb")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ply, "grid.ply")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, png, "grid.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, obj, "grid.obj")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, geotiff, "grid.tif")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, x3p, "grid.x3p")->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG export beside libdeflate (level 1) compressing the same filtered
// rows alone, both in each iteration: `of_libdeflate` is the export's time
// over libdeflate's (1.3 or less is the aim), `cpu_of_libdeflate` the same
// for the processor time of all threads.
void BM_PngBesideLibdeflate(benchmark::State& state) {
  const qv::HeightGrid& grid = benchGrid();
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const size_t rowBytes = 1 + 2 * static_cast<size_t>(cols);
  std::vector<unsigned char> filtered(rowBytes * static_cast<size_t>(rows));
  qv::filterPngRows(grid, 0, rows, filtered.data());
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
  std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(compressor, filtered.size()));
  const auto dir = benchFolder();
  const auto file = dir / "grid.png";
  std::string error;
  double exportSeconds = 0, deflateSeconds = 0, exportCpu = 0, deflateCpu = 0;
  size_t packedBytes = 0;
  using Steady = std::chrono::steady_clock;
  // The processor time of the whole process (every thread): on a busy machine
  // the wall clock says as much about the neighbours as about the export.
  const auto cpuSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  for (auto _ : state) {
    const double cpuStart = cpuSeconds();
    const auto start = Steady::now();
    if (!qv::exportGrid(grid, qv::ExportFormat::PngHeightMap, file, {}, error))
      state.SkipWithError(error.c_str());
    const auto middle = Steady::now();
    const double cpuMiddle = cpuSeconds();
    packedBytes = libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(),
                                           packed.data(), packed.size());
    const auto end = Steady::now();
    const double cpuEnd = cpuSeconds();
    benchmark::DoNotOptimize(packedBytes);
    exportSeconds += std::chrono::duration<double>(middle - start).count();
    deflateSeconds += std::chrono::duration<double>(end - middle).count();
    exportCpu += cpuMiddle - cpuStart;
    deflateCpu += cpuEnd - cpuMiddle;
    state.PauseTiming();
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["export_ms"] = 1e3 * exportSeconds / n;
  state.counters["libdeflate_ms"] = 1e3 * deflateSeconds / n;
  state.counters["libdeflate_MB"] = static_cast<double>(packedBytes) / 1e6;
  state.counters["of_libdeflate"] = deflateSeconds > 0 ? exportSeconds / deflateSeconds : 0.0;
  state.counters["cpu_of_libdeflate"] = deflateCpu > 0 ? exportCpu / deflateCpu : 0.0;
  libdeflate_free_compressor(compressor);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PngBesideLibdeflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the binary exports are measured against: a plain write of as many
// bytes as the export of `name` holds, in 1 MB blocks, to the same folder.
void BM_PlainWrite(benchmark::State& state, const char* name) {
  const auto dir = benchFolder();
  const auto file = dir / name;
  std::string error;
  if (!qv::exportGrid(benchGrid(), *qv::exportFormatFor(name), file, {}, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::uintmax_t bytes = std::filesystem::file_size(file);
  std::filesystem::remove(file);
  for (auto _ : state) {
    if (!plainWrite(file, bytes)) state.SkipWithError("plain write failed");
    state.PauseTiming();
    std::filesystem::remove(file);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_PlainWrite, like_binary_stl, "grid.stlb")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PlainWrite, like_ply, "grid.ply")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// `sameGrid`: the program keeps one grid and reads into it again; otherwise
// every read starts with a grid that has no memory yet (the first Open Scan).
void BM_ReadDataFile(benchmark::State& state, bool sameGrid) {
  const auto dir = benchFolder();
  const auto file = dir / "grid.dat";
  if (!writeGrid(file)) {
    state.SkipWithError("cannot write the data file");
    return;
  }
  qv::ConsoleOperator op;
  qv::HeightGrid kept;
  for (auto _ : state) {
    qv::HeightGrid fresh;
    qv::HeightGrid& grid = sameGrid ? kept : fresh;
    if (!qv::readScanFile(file, grid, op)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(grid.z.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(file)));
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_ReadDataFile, fresh_grid, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadDataFile, same_grid, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The formatter alone, on heights of the grid's kind.
void BM_FormatNumber(benchmark::State& state, qv::NumberPattern p) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-0.5, 0.5);
  std::vector<double> xs(4096);
  for (double& x : xs) x = static_cast<float>(d(rng));
  char buf[64];
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::formatNumberTo(buf, xs[k++ & 4095], p));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_FormatNumber, up_to_4, qv::patterns::kUpTo4);
BENCHMARK_CAPTURE(BM_FormatNumber, up_to_12, qv::patterns::kUpTo12);
BENCHMARK_CAPTURE(BM_FormatNumber, fixed_4, qv::patterns::kFixed4);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-grid") == 0) return writeGrid(argv[2]) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
