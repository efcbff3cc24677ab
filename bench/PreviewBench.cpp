// A full redraw of a 4000 x 4000 grid into the preview window's picture, in an
// offscreen window of 1920 x 1080: the time of a pass, and the longest time
// the pass keeps events waiting (the gap between two event runs).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "data/HeightGrid.h"
#include "platform/EventPump.h"
#include "preview/Preview.h"
#include "preview/ViewState.h"
#include "scan/ScanState.h"
#include "shell/AppFlags.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSide = 4000;

// Qt's events, with the longest stretch between two runs.
class TimedEvents final : public qv::EventPump {
 public:
  void runPending() override {
    const auto now = Clock::now();
    if (running) longest = std::max(longest, std::chrono::duration<double>(now - last_).count());
    QCoreApplication::processEvents();
    last_ = Clock::now();
  }
  void begin() {
    running = true;
    last_ = Clock::now();
  }
  bool running = false;
  double longest = 0;

 private:
  Clock::time_point last_;
};

// A relief: heights within half an inch, one sample in a thousand without a reading.
qv::HeightGrid reliefGrid() {
  qv::HeightGrid g;
  g.gridrows = kSide;
  g.gridsamples = kSide;
  g.gridyres = 0.005;
  g.gridxres = 0.01;
  g.gridysize = kSide * g.gridyres;
  g.gridxsize = kSide * g.gridxres;
  g.allocate();
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      float z = static_cast<float>(0.3 * std::sin(j / 170.0) * std::cos(i / 230.0));
      if ((i * 7919 + j * 104729) % 1000 == 0) z += 10000;
      g.at(j, i) = z;
    }
  return g;
}

void BM_FullRedraw(benchmark::State& state) {
  QMainWindow main;
  auto* area = new QMdiArea;
  main.setCentralWidget(area);
  main.resize(1920, 1080);
  main.show();
  const qv::HeightGrid grid = reliefGrid();
  qv::ViewState view;
  qv::ScanState scan;
  qv::AppFlags flags;
  flags.havedata = true;
  TimedEvents events;
  qv::Preview preview({grid, view, scan, flags, events}, area);
  preview.show();
  preview.requestrefit();
  preview.redraw().tick();  // the fit, and a first pass
  double longest = 0;
  for (auto _ : state) {
    events.begin();
    preview.requestredraw();
    preview.redraw().tick();  // what the 200 ms delay runs
    longest = std::max(longest, events.longest);
  }
  state.counters["longest_gap_ms"] = longest * 1000;
  state.counters["points"] = benchmark::Counter(static_cast<double>(kSide) * kSide,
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
