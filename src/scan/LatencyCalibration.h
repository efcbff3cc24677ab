#pragma once

#include <optional>
#include <string>
#include <vector>

#include "probe/ProbeRecords.h"
#include "scan/ScanContext.h"
#include "scan/ScanPlan.h"
#include "scan/StrokeRunner.h"

namespace qv {

// One stroke of a calibration: its samples and when they were taken.
struct TimedStroke {
  std::vector<MeasurementRecord> samples;
  double burstToStroke = 0;
  bool back = false;
};

inline constexpr const char* kCalibrationCancelled =
    "The calibration was cancelled; the machine is back where it stood.";

struct CalibrationResult {
  std::optional<std::string> refusal;  // why no latency was found
  double latencyMs = 0;
  double residual = 0;  // forward and back strokes' height difference at that latency, inches RMS
  int pairs = 0;
};

// Finds the probe's and the servo's lag behind the program's clock: the same
// stroke is run forward and back over an edge or a slope, and the lag is the
// one that makes the two directions' heights agree (a wrong lag shifts them
// apart by twice its distance).
class LatencyCalibration {
 public:
  // The strokes forward and back that a calibration runs unless told.
  static constexpr int kDefaultPairs = 8;

  explicit LatencyCalibration(const ScanContext& context);

  // Runs `pairs` forward and back strokes of the scan's X Size from where the
  // machine stands (as a scan's row: the stroke starts its run-up before
  // it), returns there and works the lag out. Moves nothing when refused
  // before the strokes. After each stroke the status strip shows the share
  // done and events run; `abortscan` set by then stops the strokes (the
  // machine still returns), which is refused as cancelled.
  CalibrationResult run(const ScanArea& area, int pairs);

  // The lag (seconds, from 0 up to `longest`) that makes the strokes agree
  // best, and their RMS difference there (inches). nullopt when fewer than
  // half of the points are measured in both directions.
  static std::optional<std::pair<double, double>> bestLatency(const ScanArea& area,
                                                              const ScanPlan& plan,
                                                              const std::vector<TimedStroke>& strokes,
                                                              double longest);

 private:
  ScanContext c_;
  StrokeRunner moves_;
};

}  // namespace qv
