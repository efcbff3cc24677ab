// A full redraw of the 4000 x 4000 benchmark grid into the preview window's picture, in an
// offscreen window of 1920 x 1080: the time of a pass, and the longest time
// the pass keeps events waiting (the gap between two event runs).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "BenchGrid.h"
#include "platform/EventPump.h"
#include "preview/Preview.h"
#include "preview/ViewState.h"
#include "scan/ScanState.h"
#include "shell/AppFlags.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
