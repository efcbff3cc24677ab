// A full redraw of the 4000 x 4000 benchmark grid into the preview window's picture, in an
// offscreen window of 1920 x 1080: the time of a pass, and the longest time
// the pass keeps events waiting (the gap between two event runs). Beside it
// its peer: a plain loop over the same grid doing the same projection and
// pixel rule into a picture of the same size, row by row as the redraw goes
// and, the fastest order, down the columns as the heights lie in memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "BenchGrid.h"
#include "platform/AppFlags.h"
#include "platform/EventPump.h"
#include "preview/Preview.h"
#include "preview/ViewState.h"
#include "scan/ScanState.h"

namespace {

using Clock = std::chrono::steady_clock;

// This thread's processor time, seconds: unlike the wall clock, not
// stretched by other programs on a shared machine.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Qt's events, with the longest stretch between two runs, in wall time and
// in this thread's processor time.
class TimedEvents final : public qv::EventPump {
 public:
  void runPending() override {
    const auto now = Clock::now();
    const double cpu = threadSeconds();
    longest = std::max(longest, std::chrono::duration<double>(now - last_).count());
    longestCpu = std::max(longestCpu, cpu - lastCpu_);
    QCoreApplication::processEvents();
    last_ = Clock::now();
    lastCpu_ = threadSeconds();
  }
  void begin() {
    last_ = Clock::now();
    lastCpu_ = threadSeconds();
  }
  double longest = 0;
  double longestCpu = 0;

 private:
  Clock::time_point last_;
  double lastCpu_ = 0;
};

void BM_FullRedraw(benchmark::State& state) {
  QMainWindow main;
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(1920, 1080);
  main.show();
  const qv::HeightGrid& grid = benchGrid();
  qv::ViewState view;
  qv::ScanState scan;
  qv::AppFlags flags;
  flags.havedata = true;
  TimedEvents events;
  qv::Preview preview({grid, view, scan, flags, events}, area);
  preview.show();
  preview.requestrefit();
  preview.redraw().tick();  // the fit, and a first pass
  events.longest = 0;
  events.longestCpu = 0;
  for (auto _ : state) {
    events.begin();
    preview.requestredraw();
    preview.redraw().tick();  // what the 200 ms delay runs
  }
  state.counters["longest_gap_ms"] = events.longest * 1000;
  state.counters["longest_gap_cpu_ms"] = events.longestCpu * 1000;
  state.counters["points"] = benchmark::Counter(static_cast<double>(grid.z.size()),
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The view and picture size a full redraw of the benchmark grid uses: those of
// the preview after its fit in the same window.
struct PeerSetup {
  qv::ViewState view;
  QSize size;
};
const PeerSetup& peerSetup() {
  static const PeerSetup setup = [] {
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1920, 1080);
    main.show();
    PeerSetup s;
    qv::ScanState scan;
    qv::AppFlags flags;
    flags.havedata = true;
    TimedEvents events;
    qv::Preview preview({benchGrid(), s.view, scan, flags, events}, area);
    preview.show();
    preview.requestrefit();
    preview.redraw().tick();
    s.size = preview.image().size();
    return s;
  }();
  return setup;
}

// The plain loop: the projection and the pixel rule (nearest pixel, halves to
// even) written out, one pixel set per drawn sample.
template <bool kDownColumns>
void BM_PlainLoop(benchmark::State& state) {
  const qv::HeightGrid& grid = benchGrid();
  const PeerSetup& setup = peerSetup();
  const qv::ViewState& view = setup.view;
  QImage image(setup.size, QImage::Format_RGB32);
  const double st = std::sin(view.viewturn), ct = std::cos(view.viewturn);
  const double sp = std::sin(view.viewtilt), cp = std::cos(view.viewtilt);
  const double kx = image.width() / static_cast<double>(view.width);
  const double ky = image.height() / static_cast<double>(view.height);
  const long w = image.width(), h = image.height();
  const int rows = grid.gridrows, columns = grid.columns();
  auto plot = [&](QRgb* pixels, qsizetype stride, int j, int i) {
    const float z = grid.at(j, i);
    if (z > qv::kInvalidHeight) return;
    const double x = j * grid.gridxres, y = i * grid.gridyres;
    const double sx = x * ct - y * st, sy = -sp * (x * st + y * ct) - z * cp;
    const long px = std::lrint((sx - view.left) * kx), py = std::lrint((sy - view.top) * ky);
    if (px >= 0 && py >= 0 && px < w && py < h) pixels[py * stride + px] = qRgb(255, 255, 0);
  };
  for (auto _ : state) {
    image.fill(Qt::black);
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    if (kDownColumns) {
      for (int j = 0; j < columns; ++j)
        for (int i = 0; i < rows; ++i) plot(pixels, stride, j, i);
    } else {
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) plot(pixels, stride, j, i);
    }
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_PlainLoop<false>)
    ->Name("BM_PlainLoopByRows")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_PlainLoop<true>)
    ->Name("BM_PlainLoopDownColumns")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
