#pragma once

#include <string>

namespace qv {

// How a scan places and orders its samples beyond the usual raster. All off
// by default: the scan is then the one the program has always made.
struct ScanOptions {
  // Each column's height is taken where its samples really were (the stroke's
  // profile, the burst's timing and the latency) instead of where the plan
  // expects them.
  bool truePositions = false;
  // Every second stroke runs back from the high end instead of returning at
  // rapid speed; its samples are placed as with truePositions.
  bool serpentine = false;
  // The probe's and the servo's lag behind the program's clock.
  double latencyMs = 0;
  // The scan information's time estimate from the machine's own moves (each
  // stroke, return and line step with its acceleration, the warm-up stroke
  // and the moves to and from the corner) instead of the long-standing
  // formula, which counts every line twice and the return without its ramps.
  bool machineEstimate = false;

  bool placesSamples() const { return truePositions || serpentine; }
};

// The switch texts of control.cfg: "yes", "true", "on" or "1" (any case) turn
// an option on; anything else, or no line, leaves it off.
bool switchedOn(const std::string& text);

}  // namespace qv
