// Wall time of the default scan (0.3 x 0.3 at 0.01) on the simulated machine
// in virtual time, as `quorvane-cli scan` makes it in a fresh folder.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_DefaultScanVirtualTime(benchmark::State& st) {
  const fs::path app = fs::temp_directory_path() / "quorvane-scan-bench";
  fs::remove_all(app);
  fs::create_directories(app);
  for (const auto& e : fs::directory_iterator(QUORVANE_APP_DIR)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != "scan.cfg" && name != "control.cfg" && name != "sim.cfg")
      fs::copy_file(e.path(), app / name);
  }
  const std::string command = (app / "quorvane-cli").string() + " scan " +
                              (app / "bench.dat").string() + " --app-dir " + app.string() +
                              " </dev/null >/dev/null 2>&1";
  for (auto _ : st) {
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      st.SkipWithError("quorvane-cli scan failed");
      break;
    }
  }
  fs::remove_all(app);
}
BENCHMARK(BM_DefaultScanVirtualTime)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
