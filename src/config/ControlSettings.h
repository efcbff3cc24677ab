#pragma once

#include <cstdint>
#include <filesystem>

#include "config/ScanOptions.h"

namespace qv {

class Operator;
struct AxisTable;

struct ControlSettings {
  std::int16_t controllerAddress = 0;  // 0: open the card by plug-and-play
  float jogDefaultStepSize = 0.1f;
  bool jogContinuousDefault = false;
  double maxSpeed = 0;
  double minSpeed = 0;
  // Read quietly: files without these lines scan as they always have.
  ScanOptions scanOptions;
  // New Scan offers to home first, so that an interrupted scan can be resumed.
  bool resumableNewScan = false;
};

// The quiet lines of control.cfg (a missing line is an option left off).
inline constexpr const char* kTruePositionsKey = "TRUE SAMPLE POSITIONS";
inline constexpr const char* kSerpentineKey = "SERPENTINE SCAN";
inline constexpr const char* kLatencyKey = "PROBE LATENCY MS";
inline constexpr const char* kResumableNewScanKey = "RESUMABLE NEW SCAN";

// Whether a latency in milliseconds can be used: never negative nor as long
// as a second.
inline bool latencyInRange(double ms) { return ms >= 0 && ms < 1000; }

// The start-up's first reading: recreates missing files, applies the motor
// scales to the axis table, reads the controller address, control.cfg and the
// gains texts.
void loadcontrolsettings(const std::filesystem::path& appFolder, Operator& op, AxisTable& axes,
                         ControlSettings& control);

}  // namespace qv
