// Speed of the simulated machine: one port access, and a whole default raster
// (scan.cfg defaults: 0.3 x 0.3 in at 0.01 in, 700 Hz, 30 lines and the
// warm-up line) driven the way the program drives it, in virtual time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "Lm628Host.h"
#include "platform/Clock.h"
#include "probe/ProbeLibrary.h"
#include "servo/LoadedCardLibrary.h"
#include "sim/Machine.h"

namespace {

using qv::test::Lm628Host;

qv::sim::MachineSettings virtualSettings() {
  qv::sim::MachineSettings s;
  s.time = qv::sim::TimeMode::Virtual;
  return s;
}

void BM_PortAccessIdle(benchmark::State& state) {
  qv::sim::Machine m(virtualSettings());
  for (auto _ : state) benchmark::DoNotOptimize(m.card().inportpci(0));
}
BENCHMARK(BM_PortAccessIdle);

// Polling while an axis runs: the chips step a sample every 341 accesses.
void BM_PortAccessMoving(benchmark::State& state) {
  qv::sim::Machine m(virtualSettings());
  Lm628Host host(m.card());
  host.initAxis(1);
  host.enable();
  host.loadVelocity(1, 1000, 65536, true);
  host.start(1);
  for (auto _ : state) benchmark::DoNotOptimize(m.card().inportpci(2));
}
BENCHMARK(BM_PortAccessMoving);

// Through the built varnekpnp.dll as the program loads it.
void BM_PortAccessLoadedLibrary(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "quorvane-sim-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* f : {"varnekpnp.dll", "libquorvane_sim.so"})
    fs::copy_file(fs::path(QUORVANE_APP_DIR) / f, folder / f);
  {
    qv::LoadedCardLibrary card(folder);
    card.requestVirtualTime();
    if (card.setupPCISERVO() != 0) {
      state.SkipWithError(card.geterrstr().c_str());
    } else {
      for (auto _ : state) benchmark::DoNotOptimize(card.inportpci(0));
    }
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_PortAccessLoadedLibrary);

class Raster {
 public:
  explicit Raster(qv::sim::Machine& m) : m_(m), host_(m.card()), probe_(m.probe(true)) {}

  void run() {
    for (int axis = 0; axis < 3; ++axis) host_.initAxis(axis);
    host_.enable();
    probe_.FifoInit(1);
    // Planning of the default scan: 420 in/min at 700 Hz, run-up d.
    const double xres = 0.01, yres = 0.01, xsize = 0.3, ysize = 0.3, accel = 20;
    const double vs = 60 * xres * 700 / 60, f = 700;
    const double d = 1.2 * vs * vs / (2 * accel);
    const double ta = std::sqrt(2 * d / accel);
    const double T = 2 * ta + xsize / vs;
    const int samples = static_cast<int>(std::nearbyint(f * T));
    const int rows = static_cast<int>(ysize / yres);
    const double x0 = -d, length = xsize + 2 * d;
    const std::int32_t period = static_cast<std::int32_t>(std::nearbyint(1e6 / f));
    std::vector<qv::MeasurementRecord> records(samples);
    for (int i = -1; i < rows; ++i) {
      const double y = -i * yres;
      rapid(0, y, true);
      rapid(1, x0, true);
      probe_.FifoBeginReadMeasurements(samples, 0, 0, period, 0, 0);
      move(1, accel, vs, x0 + length, true);
      rapid(0, y, false);
      rapid(1, x0, false);
      probe_.FifoGetMeasurements(records.data(), samples);
      waitmotion(0);
      waitmotion(1);
    }
    rapid(1, 0, true);
    rapid(0, 0, true);
    probe_.FifoTerminate();
  }

 private:
  void rapid(int axis, double position, bool wait) { move(axis, 20, 650 / 60.0, position, wait); }
  void move(int axis, double acc, double vel, double position, bool wait) {
    host_.loadPosition(axis, Lm628Host::acceleration(acc, 20320), Lm628Host::velocity(vel, 20320),
                       static_cast<std::int32_t>(std::nearbyint(position * 20320)));
    host_.start(axis);
    if (wait) waitmotion(axis);
  }
  // Fault checks of the three axes and the own axis's status, each pass.
  void waitmotion(int axis) {
    for (;;) {
      for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(host_.status(i) & 0xB2);
      if (host_.status(axis) & 0x04) return;
    }
  }

  qv::sim::Machine& m_;
  Lm628Host host_;
  qv::ProbeLibrary& probe_;
};

void BM_DefaultRaster(benchmark::State& state) {
  double machineSeconds = 0;
  for (auto _ : state) {
    qv::sim::Machine m(virtualSettings());
    Raster(m).run();
    machineSeconds += m.now();
  }
  state.counters["machine_s"] =
      benchmark::Counter(machineSeconds, benchmark::Counter::kAvgIterations);
  // Machine seconds per real second: how much faster than the real machine.
  state.counters["speedup"] = benchmark::Counter(machineSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DefaultRaster)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
