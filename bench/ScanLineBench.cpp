// Per-line processing of the scan (heights into the grid, the data file and
// the preview) against the time the machine gives it: the return move of
// scan axis 1 at rapid speed, which runs while the line is processed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <random>
#include <vector>

#include "config/ScanSettings.h"
#include "data/HeightGrid.h"
#include "data/ScanFileWriter.h"
#include "preview/PreviewCanvas.h"
#include "preview/Projection.h"
#include "scan/LineStore.h"
#include "scan/ScanPlan.h"
#include "scan/ScanState.h"

namespace {

// A window of 1920 x 1080 pixels as the preview's drawing surface.
class PixelCanvas final : public qv::PreviewCanvas {
 public:
  explicit PixelCanvas(const qv::ViewState& view) : view_(view), pixels_(1920 * 1080) {}
  void clear() override { std::fill(pixels_.begin(), pixels_.end(), 0); }
  void plot(double sx, double sy) override {
    const int px = static_cast<int>((sx - view_.left) / view_.width * 1920);
    const int py = static_cast<int>((sy - view_.top) / view_.height * 1080);
    if (px >= 0 && px < 1920 && py >= 0 && py < 1080) pixels_[static_cast<size_t>(py) * 1920 + px] = 1;
  }

 private:
  const qv::ViewState& view_;
  std::vector<unsigned char> pixels_;
};

// Time of a trapezoidal (or triangular) move over `distance`.
double moveSeconds(double distance, double speed, double accel) {
  if (distance >= speed * speed / accel) return distance / speed + speed / accel;
  return 2 * std::sqrt(distance / accel);
}

void BM_LineProcessing(benchmark::State& st) {
  const int span = static_cast<int>(st.range(0));
  qv::ScanSettings s = qv::defaultScanSettings();
  // X Size in columns: 30 is the default scan (31 columns).
  s.xSize = static_cast<float>(span * s.xResolution);
  const qv::ScanArea area = qv::scanAreaOf(s);
  const qv::ScanPlan plan = qv::planScan(area, s);

  qv::HeightGrid grid;
  grid.gridrows = 1;
  grid.gridsamples = plan.gridsamples;
  grid.gridskip = plan.gridskip;
  grid.gridxres = s.xResolution;
  grid.gridyres = s.yResolution;
  grid.allocate();
  qv::ViewState view;
  view.width = 1920;
  view.height = 1080;
  qv::fitpreview(view, s.ySize, s.xSize);
  PixelCanvas canvas(view);
  qv::ScanState state;

  std::mt19937 random(7);
  std::normal_distribution<float> noise(60.0f, 0.5f);
  std::vector<qv::MeasurementRecord> records(static_cast<size_t>(plan.gridsamples));
  for (size_t k = 0; k < records.size(); ++k) {
    records[k].distance = noise(random);
    records[k].status = k % 97 == 0 ? 3 : 0;
  }

  // The data file goes where the benchmark runs: a disk, as a scan's would.
  const std::filesystem::path file = std::filesystem::current_path() / "bench-line.dat";
  qv::ScanFileWriter out;
  double processing = 0;
  for (auto _ : st) {
    st.PauseTiming();
    out.open(file, {area.ySize, area.xSize, area.yResolution, area.xResolution, 1, grid.columns()});
    grid.zmin = 5000;
    grid.zmax = -5000;
    st.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        qv::LineStore(grid, out, view, canvas, state, 2.36).store(0, records.data() + grid.gridskip));
    processing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  out.close();
  std::filesystem::remove(file);

  const double returnSeconds =
      moveSeconds(plan.strokeLength(area), s.rapidSpeed / 60.0, s.rapidAccel);
  st.counters["samples"] = plan.gridsamples;
  st.counters["columns"] = grid.columns();
  st.counters["return_move_s"] = returnSeconds;
  // The mean processing time of a line as a percentage of the return move.
  st.counters["pct_of_return"] =
      100 * processing / static_cast<double>(st.iterations()) / returnSeconds;
}
// The default scan, and a stroke of 10,000 samples.
BENCHMARK(BM_LineProcessing)->Arg(30)->Arg(9463)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
