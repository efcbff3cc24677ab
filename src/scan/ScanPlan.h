#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct ScanSettings;

// What a scan is asked to cover: runscan's arguments, in the settings' single
// precision.
struct ScanArea {
  float ySize = 0;
  float xSize = 0;
  float yResolution = 0;
  float xResolution = 0;
  float scanAccel = 0;
};

// The area the settings' sizes and resolutions describe.
ScanArea scanAreaOf(const ScanSettings& settings);

// The numbers that drive the raster, worked out from the area and the settings.
struct ScanPlan {
  double v = 0;   // scan speed, units per minute
  double f = 0;   // sample rate, Hz
  double vs = 0;  // scan speed, units per second
  // The speed limit gives fewer than 200 samples a second: the scan is not made
  // and nothing below is worked out.
  bool tooSlow = false;
  double d = 0;   // run-up: the stroke starts d before the area and ends d after it
  double ta = 0;  // time allowed for each ramp
  double tb = 0;  // time of the stroke's body
  double T = 0;   // stroke time
  std::int32_t gridsamples = 0;  // samples asked for per stroke
  std::int32_t gridskip = 0;     // samples dropped at each end of the stroke
  std::int32_t period = 0;       // sample period, microseconds
  std::int16_t power = 0;        // laser power level
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  double est = 0;  // time estimate, seconds

  double strokeLength(const ScanArea& a) const { return a.xSize + 2 * d; }
};

// Settings that would divide by zero, take a root of a negative number or make
// a grid of negative size. The message names the setting; nothing when the
// settings can be scanned.
std::optional<std::string> refuseScan(const ScanArea& area, const ScanSettings& settings);

// A grid whose heights would take more than half of `memoryBytes` (0: not
// known) or more than the address space: allocating it would end the program.
// The message names the resolutions; nothing when the grid can be made.
std::optional<std::string> refuseGrid(const ScanPlan& plan, std::uint64_t memoryBytes);

// Requires settings that refuseScan accepts. `serpentine`: every second
// stroke runs back, so the estimate has no return moves. `machineEstimate`:
// the estimate is machineTime's instead of the long-standing formula's.
ScanPlan planScan(const ScanArea& area, const ScanSettings& settings, bool serpentine = false,
                  bool machineEstimate = false);

// The seconds the plan's raster takes on the machine: every stroke (the
// warm-up stroke included) with its ramps at "scan accel", the return move
// (none when serpentine) and the line step at "Rapid speed" and "Rapid
// accel", the move to the first stroke's start and the moves back to the
// corner.
double machineTime(const ScanArea& area, const ScanSettings& settings, const ScanPlan& plan,
                   bool serpentine);

// A resumed scan's plan: its estimate is for the rows from `firstRow` on,
// the share of the whole that is still to scan.
ScanPlan resumedFrom(ScanPlan plan, int firstRow);

// Rows of a scan: the integer part of the quotient of the single-precision
// settings, divided in double precision.
std::int32_t scanRows(float ySize, float yResolution);

// "179 seconds" under 180 s, else whole minutes ("3 minutes").
std::string estimateText(double est);

// The text of the box the operator confirms the scan with.
std::string scanInfoText(const ScanPlan& plan);

}  // namespace qv
