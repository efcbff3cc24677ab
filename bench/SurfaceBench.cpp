// Frames of the surface view of the 4000 x 4000 benchmark grid in a view of
// 1280 x 800 under whatever OpenGL the display offers (on a virtual X display:
// Mesa's llvmpipe): a frame while the view moves (decimated) and a frame at
// full detail once it stops (a vertex a pixel where the samples are denser
// than the pixels, its height worked out from every sample of its block, that
// work included in every still frame). The time is the view's own drawing,
// glFinish included, not the read-back of the picture that makes it draw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <ctime>

#include "BenchGrid.h"
#include "scan/ScanState.h"
#include "platform/AppFlags.h"
#include "surface/SurfaceView.h"
#include "surface/SurfaceWindow.h"

namespace {

// The processor time of the whole process (the renderer's threads included),
// seconds: what a frame costs whatever else the shared machine runs.
double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SurfaceFrame(benchmark::State& state) {
  const bool moving = state.range(0) != 0;
  const qv::HeightGrid& grid = benchGrid();
  qv::AppFlags flags;
  flags.havedata = true;
  qv::ScanState scan;
  qv::SurfaceWindow window({grid, flags, scan}, nullptr);
  window.show();
  // The view itself 1280 x 800, whatever the buttons and legend take.
  const QSize extra = window.size() - window.view()->size();
  window.resize(QSize(1280, 800) + extra);
  QApplication::processEvents();
  qv::SurfaceView& view = *window.view();
  view.setBusy(moving);
  view.grabFramebuffer();  // the heights go up with the first frame
  double cpu = 0;
  for (auto _ : state) {
    const double before = processSeconds();
    view.grabFramebuffer();
    cpu += processSeconds() - before;
    state.SetIterationTime(view.lastFrameMs() / 1000);
  }
  state.counters["step"] = view.lastStep();
  state.counters["width"] = view.width();
  state.counters["height"] = view.height();
  // Read-back of the picture included; the frame alone is the time column.
  state.counters["process_cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
  state.SetLabel(view.renderer().toStdString());
}
BENCHMARK(BM_SurfaceFrame)
    ->ArgName("moving")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
