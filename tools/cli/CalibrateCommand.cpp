// quorvane-cli calibrate: measures the probe's and the servo's lag behind the
// program's clock, for the "PROBE LATENCY MS" setting. The probe must stand
// over an edge or a slope: the same stroke runs forward and back across the
// scan's X Size from where the machine stands, and the lag is the one that
// makes both directions agree.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "platform/ConsoleOperator.h"
#include "platform/EventPump.h"
#include "platform/StatusStrip.h"
#include "preview/PreviewCanvas.h"
#include "scan/LatencyCalibration.h"
#include "shell/Session.h"
#include "shell/StartupProgress.h"
#include "text/NumberText.h"

namespace qv::cli {

namespace {
constexpr char kUsage[] = "usage: quorvane-cli calibrate [--app-dir DIR] [--pairs N]\n";
constexpr int kMostPairs = 100;
}  // namespace

int calibrateCommand(const Invocation& inv) {
  int pairs = LatencyCalibration::kDefaultPairs;
  for (size_t k = 0; k < inv.args.size(); ++k) {
    const std::string& s = inv.args[k];
    std::string count;
    if (s == "--pairs" && k + 1 < inv.args.size())
      count = inv.args[++k];
    else if (s.rfind("--pairs=", 0) == 0)
      count = s.substr(8);
    else {
      std::fprintf(stderr, "quorvane-cli calibrate: unexpected argument \"%s\"\n%s", s.c_str(),
                   kUsage);
      return 2;
    }
    const double n = completeNumber(count).value_or(0);
    if (!(n >= 1 && n <= kMostPairs) || n != static_cast<int>(n)) {
      std::fprintf(stderr, "quorvane-cli calibrate: --pairs takes a whole number from 1 to %d\n",
                   kMostPairs);
      return 2;
    }
    pairs = static_cast<int>(n);
  }

  ConsoleOperator op;
  NoEvents events;
  NoStartupProgress progress;
  Session session(inv.appFolder, op, events, progress, {.virtualTime = true});
  if (const std::string note = session.priorityNote(); !note.empty())
    std::fprintf(stderr, "%s\n", note.c_str());
  session.startProbe();
  if (!session.startController()) {
    std::fprintf(stderr, "quorvane-cli calibrate: the servo controller is not ready; nothing moved\n");
    session.shutdown();
    return 1;
  }
  const ScanArea area = scanAreaOf(session.settings);
  std::fprintf(stderr,
               "Calibrating: %d strokes forward and back over X Size %s from where the machine "
               "stands...\n",
               pairs, formatNumber(area.xSize, patterns::kFixed4).c_str());
  NoStatusStrip status;
  NoPreview canvas;
  const CalibrationResult r = LatencyCalibration(session.scanContext(status, canvas)).run(area, pairs);
  session.shutdown();
  if (r.refusal) {
    std::fprintf(stderr, "%s\n", r.refusal->c_str());
    return 1;
  }
  const std::string latency = formatNumber(r.latencyMs, patterns::kFixed3);
  std::printf("Latency: %s ms (forward and back strokes differ by %.5f in RMS there, %d pairs)\n",
              latency.c_str(), r.residual, r.pairs);
  std::printf("To place samples with it, write this line in control.cfg: PROBE LATENCY MS = %s\n",
              latency.c_str());
  return 0;
}

}  // namespace qv::cli
