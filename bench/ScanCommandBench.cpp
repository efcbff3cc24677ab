// Speed of the simulated machine in virtual time, whole: `quorvane-cli scan`
// in a fresh application folder in memory (/dev/shm where there is one, so
// that the data file's per-row sync does not set the pace), for the default
// scan (0.3 x 0.3 in at 0.01) and for a 2 x 2 in scan at 0.002 (1 M points).
// `speedup` is machine seconds per wall second.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path memoryFolder(const char* name) {
  const fs::path shm = "/dev/shm";
  const fs::path base = fs::exists(shm) ? shm : fs::temp_directory_path();
  return base / (std::string(name) + "-" + std::to_string(getpid()));
}

// The scan's machine time from the command's "Machine time: N seconds" line;
// a negative value when the command failed.
double runScan(const std::string& command) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "Machine time: %lf", &seconds) == 1) continue;
  const int status = pclose(p);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_ScanVirtualTime(benchmark::State& st, double size, double resolution) {
  const fs::path app = memoryFolder("quorvane-scan-bench");
  fs::remove_all(app);
  fs::create_directories(app);
  for (const auto& e : fs::directory_iterator(QUORVANE_APP_DIR)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != "scan.cfg" && name != "control.cfg" && name != "sim.cfg")
      fs::copy_file(e.path(), app / name);
  }
  const std::string cli = (app / "quorvane-cli").string();
  if (size > 0) {
    // The defaults the program writes, with the area and the resolution changed.
    if (std::system((cli + " settings --app-dir " + app.string() + " </dev/null >/dev/null 2>&1")
                        .c_str()) != 0) {
      st.SkipWithError("quorvane-cli settings failed");
      return;
    }
    std::ifstream in(app / "scan.cfg");
    std::string text, line;
    while (std::getline(in, line)) {
      const auto key = line.substr(0, line.find(" ="));
      if (key == "x Size" || key == "y Size") line = key + " = " + std::to_string(size);
      if (key == "x Resolution" || key == "y Resolution")
        line = key + " = " + std::to_string(resolution);
      text += line + "\n";
    }
    in.close();
    std::ofstream(app / "scan.cfg") << text;
  }
  const std::string command = cli + " scan " + (app / "bench.dat").string() + " --app-dir " +
                              app.string() + " </dev/null 2>/dev/null";
  double machineSeconds = 0, wallSeconds = 0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    const double s = runScan(command);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < 0) {
      st.SkipWithError("quorvane-cli scan failed");
      break;
    }
    machineSeconds += s;
  }
  st.counters["machine_s"] = benchmark::Counter(machineSeconds, benchmark::Counter::kAvgIterations);
  st.counters["speedup"] = wallSeconds > 0 ? machineSeconds / wallSeconds : 0.0;
  fs::remove_all(app);
}
BENCHMARK_CAPTURE(BM_ScanVirtualTime, default_scan, 0.0, 0.0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ScanVirtualTime, two_inch_at_0_002, 2.0, 0.002)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
