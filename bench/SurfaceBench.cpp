// Frames of the surface view of the 4000 x 4000 benchmark grid in a view of
// 1280 x 800 under whatever OpenGL the display offers (on a virtual X display:
// Mesa's llvmpipe): a frame while the view moves (decimated) and a frame at
// full detail once it stops (a vertex a pixel where the samples are denser
// than the pixels, its height worked out from every sample of its block): a
// still frame after a turn, which uses the block heights again, and one after
// a zoom, which works them out. The time is the view's own drawing, glFinish
// included, not the read-back of the picture that makes it draw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>
#include <QWheelEvent>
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

// The view of the benchmark grid, 1280 x 800 whatever the buttons and legend
// take, its heights uploaded.
struct BenchView {
  qv::AppFlags flags;
  qv::ScanState scan;
  qv::SurfaceWindow window;
  qv::SurfaceView& view;

  BenchView() : flags(havedata()), window({benchGrid(), flags, scan}, nullptr), view(*window.view()) {
    window.show();
    const QSize extra = window.size() - window.view()->size();
    window.resize(QSize(1280, 800) + extra);
    QApplication::processEvents();
    view.grabFramebuffer();  // the heights go up with the first frame
  }
  static qv::AppFlags havedata() {
    qv::AppFlags f;
    f.havedata = true;
    return f;
  }
  void report(benchmark::State& state, double cpu) {
    state.counters["step"] = view.lastStep();
    state.counters["width"] = view.width();
    state.counters["height"] = view.height();
    // Read-back of the picture included; the frame alone is the time column.
    state.counters["process_cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
    state.SetLabel(view.renderer().toStdString());
  }
};

// The same view drawn again: moving (decimated), or still after a turn or a
// pan (the block heights of the last still frame serve again).
void BM_SurfaceFrame(benchmark::State& state) {
  BenchView b;
  b.view.setBusy(state.range(0) != 0);
  b.view.grabFramebuffer();
  double cpu = 0;
  for (auto _ : state) {
    const double before = processSeconds();
    b.view.grabFramebuffer();
    cpu += processSeconds() - before;
    state.SetIterationTime(b.view.lastFrameMs() / 1000);
  }
  b.report(state, cpu);
}
BENCHMARK(BM_SurfaceFrame)
    ->ArgName("moving")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

// The still frame after a notch of the wheel, in and out by turns: every
// frame works out its block heights afresh (the worst still frame).
void BM_SurfaceStillAfterZoom(benchmark::State& state) {
  BenchView b;
  const QPointF middle(b.view.width() / 2.0, b.view.height() / 2.0);
  int notch = 120;
  double cpu = 0;
  for (auto _ : state) {
    QWheelEvent wheel(middle, b.view.mapToGlobal(middle), {}, {0, notch}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&b.view, &wheel);
    notch = -notch;
    while (b.view.moving()) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    const double before = processSeconds();
    b.view.grabFramebuffer();
    cpu += processSeconds() - before;
    state.SetIterationTime(b.view.lastFrameMs() / 1000);
  }
  b.report(state, cpu);
}
BENCHMARK(BM_SurfaceStillAfterZoom)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
