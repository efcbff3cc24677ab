#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

class Operator;

// The values of scan.cfg, named after their keys.
struct ScanSettings {
  float powerLevel = 0;      // "Power Level"
  float scanSpeedMax = 0;    // "Scan speed(max)", units per minute
  float scanAccel = 0;       // "scan accel"
  float scanHzMax = 0;       // "Scan hz(max)"
  std::int16_t lensNumber = 0;  // "Lens Number"
  float m1Scale = 0, m2Scale = 0, m3Scale = 0, m4Scale = 0;
  float axisLayout = -1;     // motor 0 is Y, motor 1 is X
  float rapidSpeed = 0;      // "Rapid speed", units per minute
  float rapidAccel = 0;      // "Rapid accel"
  float jogSpeed = 0;        // "Jog speed"
  float xSize = 0, ySize = 0;
  float xResolution = 0, yResolution = 0;
  float homeSpeed = 0;       // "home speed"
  float homeAccel = 0;       // "home accel"
  float m1HomeBackoff = 0, m2HomeBackoff = 0, m3HomeBackoff = 0, m4HomeBackoff = 0;
  std::int16_t m1BacklashComp = 0, m2BacklashComp = 0;
  bool bothDirections = false;  // "Scan in both directions"
  std::int32_t scanport = 0;    // 0 detect, 1 ethernet, else a parallel port address

  // The motors of the scan's line (stroke) and step axes.
  std::int16_t scanaxis1 = 1;
  std::int16_t scanaxis2 = 0;

  float motorScale(int n) const {
    const float s[] = {m1Scale, m2Scale, m3Scale, m4Scale};
    return s[n];
  }
};

// "Quorvane v<major>.<minor>" and the scanner kind that `scanport` selects.
std::string mainCaption(std::int32_t scanport);

// Fills the settings from scan.cfg in the application folder; returns the main
// window's caption.
std::string loadscansettings(const std::filesystem::path& appFolder, Operator& op,
                             ScanSettings& settings);

// The values a freshly made scan.cfg holds (the ethernet scanner's).
ScanSettings defaultScanSettings();

// scan.cfg's "Scan Axis 1"/"Scan Axis 2" texts: "X" 1, "Y" 0, "Z" 2, "A" 3.
std::int16_t scanAxisMotor(const std::string& value, std::int16_t fallback);
// A value text read as a 16-bit integer setting: halves to the even
// neighbour, saturating at the type's range.
std::int16_t int16Setting(const std::string& value);
// scan.cfg's "scanport" rule.
std::int32_t parseScanport(const std::string& value);

}  // namespace qv
