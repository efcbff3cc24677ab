/*
 * Measures the combined probe and servo lag from a calibration run. run refuses early when the
 * probe or the scan plan is unsuitable, then runs alternating forward and back strokes from a
 * run-up before the machine's position, keeps each stroke's samples, returns to where it stood and
 * ends the probe burst. It refuses a flat surface, then bestLatency resamples every stroke at
 * candidate lags onto a grid four times finer than the columns, compares each forward stroke with
 * the back stroke after it, and picks the lag with the least mean squared difference, refined by a
 * parabola. The residual is reported in inches.
 */
#include "scan/LatencyCalibration.h"

#include <algorithm>
#include <cmath>

#include "config/ScanSettings.h"
#include "platform/AppFlags.h"
#include "platform/EventPump.h"
#include "platform/StatusStrip.h"
#include "probe/Probe.h"
#include "scan/SamplePlacement.h"
#include "servo/Servo.h"

namespace qv {

namespace {

// Points compared per column: finer than the columns, so that a lag of a
// fraction of a column still changes what is compared.
constexpr int kPointsPerColumn = 4;
// The search: every 10 microseconds, then a parabola through the best three.
constexpr double kSearchStep = 10e-6;
// Heights along the stroke must vary by this much (millimetres) for the
// directions to be told apart.
constexpr double kLeastRelief = 0.05;

// With 11 columns this is 4 * 10 + 1 = 41 points, so the first and last points fall on the end
// columns.
int comparedPoints(const ScanPlan& plan) { return kPointsPerColumn * (plan.cols - 1) + 1; }

std::vector<MeasurementRecord> placed(const ScanArea& area, const ScanPlan& plan,
                                      const TimedStroke& s, double latency) {
  // plan.period is in microseconds and BurstTiming takes seconds, hence the 1e-6.
  const BurstTiming timing{s.burstToStroke, plan.period * 1e-6, latency};
  const int n = comparedPoints(plan);
  std::vector<MeasurementRecord> out(static_cast<size_t>(n));
  // The spacing is a quarter of the X resolution, matching kPointsPerColumn.
  strokePlacement(area, plan, timing, s.back, area.xResolution / kPointsPerColumn)
      .place(s.samples.data(), static_cast<int>(s.samples.size()), out.data(), n);
  return out;
}

// Sum of squared differences (mm^2) of each forward stroke with the back
// stroke after it, and how many points both measured.
std::pair<double, int> difference(const ScanArea& area, const ScanPlan& plan,
                                  const std::vector<TimedStroke>& strokes, double latency) {
  double sum = 0;
  int count = 0;
  // Stroke k (forward, even) is paired with k + 1 (back); a lone last stroke is left out, and
  // writing k + 1 < size avoids unsigned underflow on an empty list.
  for (size_t k = 0; k + 1 < strokes.size(); k += 2) {
    const auto f = placed(area, plan, strokes[k], latency);
    const auto b = placed(area, plan, strokes[k + 1], latency);
    for (size_t j = 0; j < f.size(); ++j) {
      // Points that either direction failed to measure are skipped, so count is the number
      // measured in both.
      if (f[j].status != 0 || b[j].status != 0) continue;
      const double d = static_cast<double>(f[j].distance) - b[j].distance;
      sum += d * d;
      ++count;
    }
  }
  return {sum, count};
}

}  // namespace

LatencyCalibration::LatencyCalibration(const ScanContext& context)
    : c_(context), moves_(context) {}

std::optional<std::pair<double, double>> LatencyCalibration::bestLatency(
    const ScanArea& area, const ScanPlan& plan, const std::vector<TimedStroke>& strokes,
    double longest) {
  // Candidates run in 10 microsecond steps from 0: a longest of 0.02 s gives about 2000 of them.
  const int steps = static_cast<int>(std::floor(longest / kSearchStep));
  // Half the compared points over all pairs: 41 points and 8 pairs need 164.
  const int wanted = comparedPoints(plan) * static_cast<int>(strokes.size() / 2) / 2;
  // INFINITY marks lags never scored, so the parabola step below sees them as not finite and skips
  // the refinement.
  std::vector<double> sums(static_cast<size_t>(steps) + 1, INFINITY);
  int best = -1;
  for (int n = 0; n <= steps; ++n) {
    const auto [sum, count] = difference(area, plan, strokes, n * kSearchStep);
    // count == 0 is checked on its own because `wanted` can be 0, and the mean below must not
    // divide by zero.
    if (count == 0 || count < wanted) continue;
    sums[static_cast<size_t>(n)] = sum / count;
    if (best < 0 || sums[static_cast<size_t>(n)] < sums[static_cast<size_t>(best)]) best = n;
  }
  if (best < 0) return std::nullopt;
  double latency = best * kSearchStep;
  // The vertex of the parabola through the best sum and its two neighbours: with a = 5, b = 3, c =
  // 4, curve is 3 and the offset (5 - 4) / 6 ≈ 0.17 steps, about 1.7 microseconds.
  if (best > 0 && best < steps && std::isfinite(sums[static_cast<size_t>(best) - 1]) &&
      std::isfinite(sums[static_cast<size_t>(best) + 1])) {
    const double a = sums[static_cast<size_t>(best) - 1], b = sums[static_cast<size_t>(best)],
                 c = sums[static_cast<size_t>(best) + 1];
    const double curve = a - 2 * b + c;
    // A positive curve is needed for a minimum; the clamp keeps the refined lag within half a step
    // of the best candidate.
    if (curve > 0) latency += kSearchStep * std::clamp((a - c) / (2 * curve), -0.5, 0.5);
  }
  // The residual is recomputed at the refined lag; max(count, 1) avoids a zero division, and 25.4
  // turns millimetres into inches.
  const auto [sum, count] = difference(area, plan, strokes, latency);
  return std::pair{latency, std::sqrt(sum / std::max(count, 1)) / 25.4};
}

CalibrationResult LatencyCalibration::run(const ScanArea& area, int pairs) {
  CalibrationResult result;
  const ScanSettings& s = c_.settings;
  // Every refusal before the strokes returns without moving the machine.
  if (!c_.probe.probeok) {
    result.refusal = "The probe is not ready: the calibration needs its samples.";
    return result;
  }
  if (auto why = refuseScan(area, s)) {
    result.refusal = *why;
    return result;
  }
  const ScanPlan plan = planScan(area, s);
  if (plan.tooSlow || plan.cols < 2) {
    result.refusal = plan.tooSlow
                         ? "The max scanning speed is too slow for the calibration's stroke."
                         : "The setting \"X Size\" gives fewer than two columns to compare.";
    return result;
  }
  Motion& motion = c_.servo.motion;
  const int axis1 = s.scanaxis1;
  // The run-up starts plan.d before the current position, and the stroke covers strokeLength from
  // there.
  const double here = motion.getposition(axis1);
  const double x0 = here - plan.d;
  const double xEnd = x0 + plan.strokeLength(area);
  c_.probe.FifoSetPower(2, plan.power);

  std::vector<TimedStroke> strokes;
  AppFlags& flags = c_.flags;
  // Cleared so that an earlier stop request does not end this calibration.
  flags.abortscan = false;
  bool faulted = moves_.rapidTo(axis1, x0);
  bool lost = false;
  // Even passes run forward to xEnd and odd passes back to x0; the loop also ends on a servo
  // fault, a silent probe or a stop.
  for (int p = 0; p < 2 * pairs && !faulted && !lost && !flags.abortscan; ++p) {
    TimedStroke stroke;
    stroke.back = p % 2 == 1;
    const StrokeTimes times = moves_.stroke(area, plan, stroke.back ? x0 : xEnd, true);
    faulted = times.fault;
    stroke.burstToStroke = times.burstToStroke;
    // The buffer is sized to plan.gridsamples before FifoGetMeasurements writes that many records
    // into it.
    stroke.samples.assign(static_cast<size_t>(plan.gridsamples), MeasurementRecord{});
    lost = !times.measuring ||
           c_.probe.FifoGetMeasurements(stroke.samples.data(), plan.gridsamples) == 0;
    strokes.push_back(std::move(stroke));
    c_.status.showprogress(static_cast<float>(p + 1) / static_cast<float>(2 * pairs));
    // Events are pumped here, after each stroke, and this is where a stop request can set
    // abortscan.
    c_.events.runPending();
  }
  // The machine returns to where it stood unless a fault came with the servo's abort flag set.
  if (!faulted || !c_.servo.state.abortflag) moves_.rapidTo(axis1, here);
  // The probe's burst is ended in every case, a fault included.
  c_.probe.FifoTerminate();
  if (faulted) {
    result.refusal = "A servo fault stopped the calibration.";
    return result;
  }
  // Counted as cancelled only when strokes were cut short; a stop after the last stroke leaves the
  // run complete.
  const bool cancelled = flags.abortscan && static_cast<int>(strokes.size()) < 2 * pairs;
  flags.abortscan = false;
  if (lost) {
    result.refusal = "The probe stopped answering during the calibration's strokes.";
    return result;
  }
  if (cancelled) {
    result.refusal = kCalibrationCancelled;
    return result;
  }
  result.pairs = pairs;

  // The directions can only be told apart where the heights change along X.
  const auto first = placed(area, plan, strokes.front(), 0);
  float low = INFINITY, high = -INFINITY;
  for (const MeasurementRecord& r : first)
    if (r.status == 0) {
      low = std::min(low, r.distance);
      high = std::max(high, r.distance);
    }
  // With no valid sample low stays infinite and high minus infinite, and the negated test also
  // refuses a NaN difference.
  if (!(high - low >= kLeastRelief)) {
    result.refusal =
        "The surface under the stroke is flat or out of the lens range: place the probe over an "
        "edge or a slope and calibrate again.";
    return result;
  }
  // Longer than any lag a probe and a servo have: a quarter of the ramp.
  const auto best = bestLatency(area, plan, strokes, std::min(0.02, plan.ta / 4));
  if (!best) {
    result.refusal =
        "Too few samples were valid in both directions: bring the surface within the lens range "
        "and calibrate again.";
    return result;
  }
  // bestLatency works in seconds; the result is in milliseconds.
  result.latencyMs = best->first * 1e3;
  result.residual = best->second;
  return result;
}

}  // namespace qv
