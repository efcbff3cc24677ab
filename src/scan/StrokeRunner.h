#pragma once

#include "scan/ScanContext.h"
#include "scan/ScanPlan.h"

namespace qv {

// What a measured stroke leaves behind besides its samples.
struct StrokeTimes {
  bool fault = false;         // a refused start or a servo fault: the samples are not usable
  bool measuring = true;      // the probe took the burst; when not, nothing moved
  double burstToStroke = 0;   // from the burst's start to the stroke's, by the program's clock
};

// The moves of a scan along its two axes: rapid moves, and strokes of scan
// axis 1 at scan speed with a burst of samples running.
class StrokeRunner {
 public:
  explicit StrokeRunner(const ScanContext& context) : c_(context) {}

  // A rapid move that waits for its end; true when a servo fault was handled.
  bool rapidTo(int axis, double position);
  bool startRapid(int axis, double position);
  // Starts the plan's burst, then the stroke of scan axis 1 to `to`, and
  // waits for its end with the priority raised; a probe that does not take
  // the burst leaves the axis where it is. `timed`: read the clock around
  // the burst's and the stroke's starts.
  StrokeTimes stroke(const ScanArea& area, const ScanPlan& plan, double to, bool timed);

 private:
  ScanContext c_;
};

}  // namespace qv
