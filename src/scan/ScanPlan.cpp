#include "scan/ScanPlan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "config/ScanSettings.h"
#include "scan/StrokeProfile.h"
#include "text/NumberText.h"

namespace qv {

namespace {

constexpr float kLowestScanHz = 1;

std::string refused(const char* setting, const std::string& rule) {
  return std::string("The scan cannot start: the setting \"") + setting + "\" must " + rule + ".";
}

}  // namespace

ScanArea scanAreaOf(const ScanSettings& s) {
  return {s.ySize, s.xSize, s.yResolution, s.xResolution, s.scanAccel};
}

std::optional<std::string> refuseScan(const ScanArea& area, const ScanSettings& s) {
  struct Positive {
    const char* name;
    float value;
  };
  const Positive positive[] = {{"X Resolution", area.xResolution}, {"Y Resolution", area.yResolution},
                               {"scan accel", area.scanAccel},     {"Scan hz(max)", s.scanHzMax},
                               {"Rapid speed", s.rapidSpeed}};
  for (const auto& p : positive)
    if (!(p.value > 0)) return refused(p.name, "be greater than 0");
  // Below a sample a second the strokes crawl: the chip's speed rounds to
  // nothing and the scan would end in a servo fault hours later.
  if (!(s.scanHzMax >= kLowestScanHz)) return refused("Scan hz(max)", "be at least 1");
  // A size below one step has no column or no row to measure (an empty or
  // unreadable value reads as 0).
  const struct {
    const char* size;
    const char* step;
    float value, resolution;
  } sizes[] = {{"X Size", "X Resolution", area.xSize, area.xResolution},
               {"Y Size", "Y Resolution", area.ySize, area.yResolution}};
  for (const auto& z : sizes) {
    if (z.value < 0) return refused(z.size, "not be negative");
    if (!(z.value >= z.resolution))
      return refused(z.size, std::string("be at least one \"") + z.step +
                                 "\" step, or there is nothing to scan");
  }
  // A scan axis without a motor would measure every column at one spot.
  const struct {
    const char* key;
    std::int16_t motor;
  } axes[] = {{"Scan Axis 1", s.scanaxis1}, {"Scan Axis 2", s.scanaxis2}};
  for (const auto& a : axes) {
    const std::string scale = "M" + std::to_string(a.motor + 1) + " Scale";
    if (s.motorScale(a.motor) == 0)
      return "The scan cannot start: the setting \"" + scale + "\" is 0 (no motor), but \"" +
             a.key + "\" moves that motor, so the scan would measure one spot.";
  }
  return std::nullopt;
}

std::optional<std::string> refuseGrid(const ScanPlan& p, std::uint64_t memoryBytes) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(p.rows < 0 ? 0 : p.rows) *
                              static_cast<std::uint64_t>(p.cols < 0 ? 0 : p.cols) * sizeof(float);
  const bool fits = p.rows >= 0 && p.cols >= 0 &&
                    bytes <= std::numeric_limits<std::size_t>::max() / 2 &&
                    (memoryBytes == 0 || bytes <= memoryBytes / 2);
  if (fits) return std::nullopt;
  return "The scan cannot start: the settings \"Y Resolution\" and \"X Resolution\" make a grid "
         "of " + std::to_string(p.rows) + " rows of " + std::to_string(p.cols) +
         " heights, more than the memory holds.";
}

namespace {
// A count that does not fit in a Long saturates, so that the grid check
// refuses it instead of the conversion going wrong.
std::int32_t saturatingLong(double x) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (!(x < kMax)) return std::numeric_limits<std::int32_t>::max();
  if (x < -kMax) return -std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(x);
}
}  // namespace

std::int32_t scanRows(float ySize, float yResolution) {
  return saturatingLong(std::floor(static_cast<double>(ySize) / static_cast<double>(yResolution)));
}

ScanPlan planScan(const ScanArea& a, const ScanSettings& s, bool serpentine,
                  bool machineEstimate) {
  ScanPlan p;
  const double xres = a.xResolution;
  const double vr = 60 * xres * s.scanHzMax;
  if (vr > s.scanSpeedMax) {
    p.v = s.scanSpeedMax;
    p.f = (p.v / 60) / xres;
    if (p.f < 200) {
      p.vs = p.v / 60;
      p.tooSlow = true;
      return p;
    }
  } else {
    p.v = vr;
    p.f = s.scanHzMax;
  }
  p.power = static_cast<std::int16_t>(roundhalfup(s.powerLevel));
  p.vs = p.v / 60;
  p.tb = a.xSize / p.vs;
  p.d = 1.2 * p.vs * p.vs / (2 * static_cast<double>(a.scanAccel));
  p.ta = std::pow(2 * p.d / a.scanAccel, 0.5);
  p.T = 2 * p.ta + p.tb;
  p.gridsamples = saturatingLong(std::nearbyint(p.f * p.T));
  p.gridskip = saturatingLong(std::floor(p.f * p.ta));
  p.period = static_cast<std::int32_t>(roundhalfeven(1000000 / p.f));
  p.rows = scanRows(a.ySize, a.yResolution);
  p.cols = saturatingLong(static_cast<double>(p.gridsamples) - 2.0 * p.gridskip);
  const double lines = static_cast<double>(a.ySize) / a.yResolution;
  // Each line: the stroke, then axis 1's return at rapid speed.
  const double returnMove = serpentine ? 0 : 60 * (a.xSize + 3 * p.d) / s.rapidSpeed;
  p.est = machineEstimate ? machineTime(a, s, p, serpentine) : 2 * lines * (p.T + returnMove);
  return p;
}

namespace {
// A move from rest to rest, as the chip runs it.
double moveTime(double accel, double speed, double length) {
  return length > 0 ? StrokeProfile(accel, speed, length).duration() : 0;
}
}  // namespace

double machineTime(const ScanArea& a, const ScanSettings& s, const ScanPlan& p, bool serpentine) {
  const double rapid = s.rapidSpeed / 60.0, accel = s.rapidAccel;
  const double stroke = p.strokeLength(a);
  const int strokes = (p.rows > 0 ? p.rows : 0) + 1;  // the warm-up stroke first
  const double line = moveTime(a.scanAccel, p.vs, stroke) + moveTime(accel, rapid, a.yResolution) +
                      (serpentine ? 0 : moveTime(accel, rapid, stroke));
  // The last stroke of a serpentine scan with an odd count of strokes ends
  // at the far end; every other scan ends at the run-up's start.
  const double lastEnd = serpentine && strokes % 2 == 1 ? stroke - p.d : p.d;
  const double lastRow = strokes > 1 ? (strokes - 2) * static_cast<double>(a.yResolution) : 0;
  return strokes * line + moveTime(accel, rapid, p.d) + moveTime(accel, rapid, lastEnd) +
         moveTime(accel, rapid, lastRow);
}

ScanPlan resumedFrom(ScanPlan plan, int firstRow) {
  if (plan.rows > 0)
    plan.est *= static_cast<double>(plan.rows - std::clamp(firstRow, 0, plan.rows)) / plan.rows;
  return plan;
}

std::string estimateText(double est) {
  if (est < 180) return std::to_string(static_cast<std::int64_t>(std::floor(est))) + " seconds";
  return std::to_string(roundhalfeven(est) / 60) + " minutes";
}

std::string scanInfoText(const ScanPlan& p) {
  const std::string crlf = "\r\n";
  return "Scan Info:" + crlf + crlf + "Estimated Time: " + estimateText(p.est) + "\t" + crlf +
         "Sample rate: " + formatNumber(p.f, patterns::kThreeDotOne) + " Hz" + crlf +
         "Scan Speed: " + formatNumber(p.v / 60, patterns::kFixed1) + " in/sec" + crlf;
}

}  // namespace qv
