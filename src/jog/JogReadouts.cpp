/*
 * Turns the machine's state into the jog dialog's readout texts. load makes the configured lens
 * the probe's active one and copies its range into the probe's lensmin and lensmax. probeDisplay
 * reads that range on each tick for the readout and the marker, and the lens labels read it too,
 * so all of them use the range load last set. Each probeDisplay also keeps its readout as
 * lastReadout, the reading Zero Z takes.
 */
#include "jog/JogReadouts.h"

#include <cmath>
#include <cstdint>

#include "jog/JogContext.h"
#include "jog/ZeroReference.h"
#include "probe/Probe.h"
#include "scan/NewScanFlags.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"
#include "text/NumberText.h"

namespace qv {

namespace {

std::string lensEnd(float mm) {
  return formatNumber(inchesOf(mm), patterns::kFixed3) + " " + JogReadouts::kUnit + " (" +
         shortestNumber(mm) + " mm)";
}
}  // namespace

JogReadouts::JogReadouts(const JogContext& context) : c_(context) {}

void JogReadouts::load(int lensNumber) {
  LensRecord lens{};
  if (c_.probe.probeok) {
    // The conversion to 8 bits keeps only the low byte of the lens number: lens 257 would reach
    // the probe as lens 1.
    const auto n = static_cast<std::uint8_t>(lensNumber);
    c_.probe.FifoGetLens(n, lens);
    c_.probe.FifoSetActiveLensIndex(n);
  }
  // Whatever FifoGetLens gave: without a probe the record is empty.
  c_.probe.lensmin = lens.minDistance();
  c_.probe.lensmax = lens.maxDistance();
}

std::array<std::string, 4> JogReadouts::positionTexts() const {
  // The work position is the controller's position less that axis's zero offset: at 3.5 with zero
  // at 1.25 the box shows 2.2500.
  auto work = [this](int n) { return c_.servo.motion.getposition(n) - c_.axes.zeropos[n]; };
  // X is axis 1, Y is axis 0 shown reversed, Z is axis 2, A is axis 3.
  return {formatNumber(work(1), patterns::kFixed4), formatNumber(-work(0), patterns::kFixed4),
          formatNumber(work(2), patterns::kFixed4), formatNumber(work(3), patterns::kFixed4)};
}

ProbeDisplay JogReadouts::probeDisplay() {
  MeasurementRecord r{};
  const bool ok = c_.probe.probeok && c_.probe.FifoReadMeasurement(r) != 0;
  const float lo = c_.probe.lensmin;
  const float hi = c_.probe.lensmax;
  ProbeDisplay d;
  d.readout = probeReadout(ok, r, lo, hi);
  d.label = d.readout.valid ? d.readout.text + " " + kUnit : d.readout.text;
  // With a range of 10 to 30 mm and a distance of 20 mm the marker is 0.5. When lensmin equals
  // lensmax the division gives NaN or infinity, so the marker stays empty and the bar keeps its
  // last position.
  const double marker = (d.readout.distance - lo) / static_cast<double>(hi - lo);
  if (std::isfinite(marker)) d.marker = marker;
  // The quality counts up to 1024 and is shown as a truncated percentage: 584 gives 57.03, shown
  // as "57%".
  d.quality =
      "Signal quality: " + std::to_string(static_cast<int>(std::trunc(r.quality / 1024.0 * 100))) +
      "%";
  // The warning shows only while jogging for a new scan with Z not yet zeroed.
  d.warning = !c_.zero.zaxiszeroed && c_.newscan.newscanjog;
  lastReadout_ = d.readout;
  return d;
}

std::string JogReadouts::lensMinText() const {
  return lensEnd(c_.probe.lensmin);
}

std::string JogReadouts::lensMaxText() const {
  return lensEnd(c_.probe.lensmax);
}

}  // namespace qv
