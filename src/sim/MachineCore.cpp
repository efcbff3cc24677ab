#include "sim/MachineCore.h"

#include <algorithm>
#include <cmath>

namespace qv::sim {

namespace {

Lm628Chip::Timing chipTiming(const MachineSettings& s) {
  const double ticksPerUs = s.clockMHz;
  return {std::llround(s.busyMicroseconds * ticksPerUs),
          std::llround(s.resetMicroseconds * ticksPerUs), static_cast<std::uint8_t>(s.resetStatus),
          s.clockMHz * 1e6};
}

}  // namespace

MachineCore::MachineCore(const MachineSettings& settings)
    : settings_(settings),
      clock_(settings.clockMHz * 1e6, settings.portAccessMicroseconds * 1e-6,
             settings.time != TimeMode::Real, settings.startTimeOfDay),
      mechanics_{Mechanics(settings.axes[0], settings.servoLagSamples),
                 Mechanics(settings.axes[1], settings.servoLagSamples),
                 Mechanics(settings.axes[2], settings.servoLagSamples),
                 Mechanics(settings.axes[3], settings.servoLagSamples)},
      chips_{Lm628Chip(0, chipTiming(settings), settings.indexCounts, &misuse_),
             Lm628Chip(1, chipTiming(settings), settings.indexCounts, &misuse_),
             Lm628Chip(2, chipTiming(settings), settings.indexCounts, &misuse_),
             Lm628Chip(3, chipTiming(settings), settings.indexCounts, &misuse_)},
      surface_(settings.surface),
      probe_(settings.probe, surface_) {
  for (int n = 0; n < 4; ++n) {
    chips_[n].encoderMoved(mechanics_[n].encoder());
    chips_[n].powerUp(0);  // the counters start at 0 wherever the slides stand
  }
  const auto& f = settings.faults;
  power_ = !f.powerOff;
  emergencyStop_ = f.emergencyStop;
  probeAnswering_ = !f.probeSilent;
  if (f.stuckBusyAxis >= 0) chips_[f.stuckBusyAxis].setStuckBusy(true);
  if (f.obstacleAxis >= 0) mechanics_[f.obstacleAxis].setObstacle(f.obstaclePosition);
}

int MachineCore::read(int port, std::int64_t now) {
  const int offset = port - settings_.cardAddress;
  if (!power_ || offset < 0 || offset > 15) return settings_.deadPortValue;
  if (offset < 8) {
    Lm628Chip& c = chips_[offset >> 1];
    return (offset & 1) ? c.readData(now) : c.readStatus(now);
  }
  if (offset == 12) {
    int bits = 0;
    for (int n = 0; n < 4; ++n)
      if (mechanics_[n].homeSwitchClosed()) bits |= 1 << n;
    return bits;
  }
  if (offset == 14) return enabled() ? 0 : 1;
  return 0;
}

void MachineCore::write(int port, int value, std::int64_t now) {
  const int offset = port - settings_.cardAddress;
  if (!power_ || offset < 0 || offset > 15) return;
  const auto byte = static_cast<std::uint8_t>(value);
  if (offset < 8) {
    Lm628Chip& c = chips_[offset >> 1];
    if (offset & 1)
      c.writeData(now, byte);
    else
      c.writeCommand(now, byte);
  } else if (offset == 14) {
    output_ = byte;
  }
}

WorldPoint MachineCore::world() const {
  return {mechanics_[1].inches(), -mechanics_[0].inches(), mechanics_[2].inches()};
}

bool MachineCore::quiescent() const {
  if (probe_.burstPending()) return false;
  if (!power_) return true;
  for (int n = 0; n < 4; ++n) {
    if (!chips_[n].quiescent()) return false;
    if (!mechanics_[n].settled(drives(n), chips_[n].desiredAbsolute())) return false;
  }
  return true;
}

void MachineCore::catchUp(std::int64_t now) {
  while (nextTick_ <= now) {
    if (quiescent()) {
      // Nothing would change: jump over the idle samples at once.
      nextTick_ += ((now - nextTick_) / sampleTicks_ + 1) * sampleTicks_;
      return;
    }
    stepSample(nextTick_);
    nextTick_ += sampleTicks_;
  }
}

void MachineCore::stepSample(std::int64_t tick) {
  const WorldPoint before = world();
  for (int n = 0; n < 4; ++n) {
    if (power_) chips_[n].sample(tick);
    mechanics_[n].step(drives(n), chips_[n].desiredAbsolute());
    chips_[n].encoderMoved(mechanics_[n].encoder());
  }
  if (!probe_.burstPending() || probe_.nextSampleTick() > tick) return;
  // Samples between two ticks see the motion in between as a straight line.
  const WorldPoint after = world();
  const std::int64_t from = tick - sampleTicks_;
  while (probe_.burstPending() && probe_.nextSampleTick() <= tick) {
    const std::int64_t at = probe_.nextSampleTick();
    const double f = std::clamp(static_cast<double>(at - from) / sampleTicks_, 0.0, 1.0);
    const WorldPoint p{before.x + (after.x - before.x) * f, before.y + (after.y - before.y) * f,
                       before.z + (after.z - before.z) * f};
    probe_.capture(p, clock_.seconds(at));
  }
}

void MachineCore::completeBurst() {
  if (!probe_.burstPending()) return;
  // The first tick at or after the last sample: the motion up to it is known then.
  const std::int64_t last = probe_.lastSampleTick();
  const std::int64_t tick = (last + sampleTicks_ - 1) / sampleTicks_ * sampleTicks_;
  clock_.waitUntil(tick);
  update();
}

void MachineCore::setPower(bool on) {
  update();
  if (on && !power_) {
    const std::int64_t now = clock_.ticks();
    for (int n = 0; n < 4; ++n) chips_[n].powerUp(now);
  }
  power_ = on;
}

void MachineCore::setStuckBusy(int axis, bool stuck) {
  update();
  chips_[axis].setStuckBusy(stuck);
}

}  // namespace qv::sim
