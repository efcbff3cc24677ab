/*
 * Simulates the motion card behind the port map in MachineCore.h. Reads and writes at the card's
 * sixteen ports go to four chips, a home-switch byte and an output register, and every access
 * first brings the chips, slides and probe burst up to the access's tick. Time advances in whole
 * samples of sampleTicks_ through catchUp, which jumps straight over samples once quiescent
 * reports that nothing would change. skipIdlePasses lets a steady polling loop move ahead,
 * stepping samples with an undo copy so it stops before the first sample that would change what
 * the status and switch ports read. Each fault setter brings the parts up to date first and marks
 * the host as changed, so no skip spans the switch.
 */
#include "sim/MachineCore.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qv::sim {

namespace {

// Converts the microsecond timings to chip clock ticks, at clockMHz ticks per microsecond: at 8
// MHz a busy time of 1.5 us rounds to 12 ticks. The clock rate itself is passed on in hertz.
Lm628Chip::Timing chipTiming(const MachineSettings& s) {
  const double ticksPerUs = s.clockMHz;
  return {std::llround(s.busyMicroseconds * ticksPerUs),
          std::llround(s.resetMicroseconds * ticksPerUs), static_cast<std::uint8_t>(s.resetStatus),
          s.clockMHz * 1e6};
}

}  // namespace

// All four chips share the one misuse_ list and the same timing. savedMechanics_ and savedChips_
// start as copies, and skipIdlePasses overwrites each saved axis before any undo reads it.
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
      savedMechanics_(mechanics_),
      savedChips_(chips_),
      surface_(settings.surface),
      probe_(settings.probe, surface_) {
  for (int n = 0; n < 4; ++n) {
    chips_[n].encoderMoved(mechanics_[n].encoder());
    chips_[n].powerUp(0);  // the counters start at 0 wherever the slides stand
  }
  const auto& f = settings.faults;
  power_ = !f.powerOff;
  emergencyStop_ = f.emergencyStop;
  probeSilent_ = f.probeSilent;
  burstsBeforeLoss_ = f.probeLostAfter;
  // Fault axes of -1 mean none. Settings from fromText keep them within -1 to 3, so the index is
  // in range.
  if (f.stuckBusyAxis >= 0) chips_[f.stuckBusyAxis].setStuckBusy(true);
  if (f.obstacleAxis >= 0) mechanics_[f.obstacleAxis].setObstacle(f.obstaclePosition);
}

// Offsets 0 to 7 map to chip offset / 2, with even offsets for status and odd ones for data:
// offset 5 reads the data of chip 2. A port off the card, or any port while power is off, reads
// deadPortValue. Offsets 8 to 15 other than 12 and 14 read 0.
int MachineCore::read(int port, std::int64_t now) {
  const int offset = port - settings_.cardAddress;
  if (!power_ || offset < 0 || offset > 15) return settings_.deadPortValue;
  if (offset < 8) {
    Lm628Chip& c = chips_[offset >> 1];
    if (!(offset & 1)) return c.readStatus(now);
    // Only a data read counts as host activity for skipIdlePasses. Status reads are what a steady
    // polling pass may do.
    hostChanged_ = true;
    return c.readData(now);
  }
  if (offset == 12) {
    int bits = 0;
    for (int n = 0; n < 4; ++n)
      if (mechanics_[n].homeSwitchClosed()) bits |= 1 << n;
    return bits;
  }
  // Reads 1 unless output bit 0x04 is set and no emergency stop is active.
  if (offset == 14) return enabled() ? 0 : 1;
  return 0;
}

// hostChanged_ is set before the range check, so even a write off the card or while unpowered
// prevents the next idle skip. Only the low byte of value reaches a chip or the register.
void MachineCore::write(int port, int value, std::int64_t now) {
  hostChanged_ = true;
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

// World x follows axis 1, world y is axis 0 negated, and z is axis 2. Axis 3 has no place in the
// world point.
WorldPoint MachineCore::world() const {
  return {mechanics_[1].inches(), -mechanics_[0].inches(), mechanics_[2].inches()};
}

// A pending probe burst keeps time stepping so its samples get captured. With power off nothing
// else counts. Otherwise every chip must report quiescent, and every mechanism must be settled for
// its drive state and desired position.
bool MachineCore::quiescent() const {
  if (probe_.burstPending()) return false;
  if (!power_) return true;
  for (int n = 0; n < 4; ++n) {
    if (!chips_[n].quiescent()) return false;
    if (!mechanics_[n].settled(drives(n), chips_[n].desiredAbsolute())) return false;
  }
  return true;
}

// Steps each sample at or before now, in order. An example of the jump, with sampleTicks_ 2048,
// nextTick_ 4096 and now 9000: (9000 - 4096) / 2048 = 2, so nextTick_ becomes 4096 + 3 * 2048 =
// 10240, the first sample after now.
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

// The world point from before the step lets captureBurst interpolate. Recording a change in
// steadyPorts keeps skipIdlePasses from treating a pass across it as steady.
void MachineCore::stepSample(std::int64_t tick) {
  const WorldPoint before = world();
  const std::uint64_t ports = steadyPorts();
  stepMotion(tick);
  if (steadyPorts() != ports) portsChangedAt_ = tick;
  captureBurst(tick, before);
}

// Chips run only with power on, but each slide still steps, with drives() false while unpowered.
// The encoder is fed back to its chip after every step.
void MachineCore::stepMotion(std::int64_t tick) {
  for (int n = 0; n < 4; ++n) {
    if (power_) chips_[n].sample(tick);
    mechanics_[n].step(drives(n), chips_[n].desiredAbsolute());
    chips_[n].encoderMoved(mechanics_[n].encoder());
  }
}

// Treats before as the world point one sample earlier, at tick - sampleTicks_. With sampleTicks_
// 2048 and tick 8192, a probe sample at 7168 gives f = (7168 - 6144) / 2048 = 0.5, the midpoint. A
// sample earlier than from clamps to f = 0.
void MachineCore::captureBurst(std::int64_t tick, const WorldPoint& before) {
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

// Packs each axis's 8-bit status, read as at the end of time, plus its home-switch bit: 9 bits per
// axis and 36 in all. A change in any of them gives a different value.
std::uint64_t MachineCore::steadyPorts() const {
  std::uint64_t v = 0;
  for (int n = 0; n < 4; ++n) {
    v = v << 8 | chips_[n].readStatus(INT64_MAX);
    v = v << 1 | (mechanics_[n].homeSwitchClosed() ? 1u : 0u);
  }
  return v;
}

// A pass is measured between successive calls, as the ticks since the last call's passEnd_. It is
// steady only if all of these hold: no write or data read occurred, it lasted as long as the
// previous pass and less than a sample, no port changed since that pass ended, and every chip was
// steady from then.
std::int64_t MachineCore::skipIdlePasses(double maxSeconds) {
  if (!clock_.isVirtual()) return 0;
  const std::int64_t now = clock_.ticks();
  // Rounded down: no skipped pass may reach the caller's own next deadline,
  // nor the fault watch's next look (a fault switched there must meet the
  // machine as it stands then, not after the skip).
  const std::int64_t maxTicks = std::min(clock_.toTicks(maxSeconds), nextLook_ - now) - 1;
  update();
  const std::int64_t pass = now - passEnd_;
  bool steady = !hostChanged_ && pass == passTicks_ && pass > 0 && pass < sampleTicks_ &&
                portsChangedAt_ <= passEnd_;
  for (const Lm628Chip& c : chips_) steady = steady && c.steadyFrom() <= passEnd_;
  // The pass just measured becomes the reference for the next call, whether or not it was steady.
  hostChanged_ = false;
  passTicks_ = pass;
  passEnd_ = now;
  // For example, maxTicks 1000 and a 300-tick pass give most = 3 passes, ending 900 ticks on.
  const std::int64_t most = steady ? maxTicks / pass : 0;
  if (most <= 0) return 0;
  // Step the samples the skipped passes would see, up to the first one that
  // changes what the ports read; that one is undone and left for the passes
  // that will read across it.
  const std::int64_t end = now + most * pass;
  std::int64_t change = INT64_MAX;
  const std::uint64_t ports = steadyPorts();
  // Stops once everything is quiescent, since later samples change nothing and catchUp jumps over
  // them.
  while (nextTick_ <= end && !quiescent()) {
    const WorldPoint before = world();
    // Only an axis that moves or settles has anything to undo.
    bool saved[4];
    for (int n = 0; n < 4; ++n) {
      saved[n] =
          !chips_[n].quiescent() || !mechanics_[n].settled(drives(n), chips_[n].desiredAbsolute());
      if (!saved[n]) continue;
      savedChips_[n] = chips_[n];
      savedMechanics_[n] = mechanics_[n];
    }
    stepMotion(nextTick_);
    // Restoring the saved axes returns the machine to its state before this sample. nextTick_
    // stays at that sample, so a later access steps it again.
    if (steadyPorts() != ports) {
      for (int n = 0; n < 4; ++n) {
        if (!saved[n]) continue;
        chips_[n] = savedChips_[n];
        mechanics_[n] = savedMechanics_[n];
      }
      change = nextTick_;
      break;
    }
    captureBurst(nextTick_, before);
    nextTick_ += sampleTicks_;
  }
  // Every pass skipped reads before the change.
  const std::int64_t passes = change == INT64_MAX ? most : (change - 1 - now) / pass;
  if (passes <= 0) return 0;
  passEnd_ = now + passes * pass;
  clock_.waitUntil(passEnd_);
  update();
  return passes;
}

// Rounds the last sample tick up to a multiple of sampleTicks_, so 5000 with 2048 gives 6144.
// Sample ticks are those multiples, because nextTick_ starts at one and grows by it, so that
// sample's captureBurst takes the last probe sample.
void MachineCore::completeBurst() {
  if (!probe_.burstPending()) return;
  // The first tick at or after the last sample: the motion up to it is known then.
  const std::int64_t last = probe_.lastSampleTick();
  const std::int64_t tick = (last + sampleTicks_ - 1) / sampleTicks_ * sampleTicks_;
  clock_.waitUntil(tick);
  update();
}

// The interval is at least one tick. A non-empty look falls due at the next access; an empty one
// disables the watch with nextLook_ at INT64_MAX.
void MachineCore::setWatch(std::function<void()> look, double everySeconds) {
  look_ = std::move(look);
  lookTicks_ = std::max<std::int64_t>(1, clock_.toTicks(everySeconds));
  nextLook_ = look_ ? clock_.ticks() : INT64_MAX;
}

// The next look is set before look_ runs, so a port access made inside look_ does not run it
// again.
void MachineCore::lookAt(std::int64_t now) {
  nextLook_ = now + lookTicks_;
  look_();
}

// update runs first, so samples before the switch see the old power state. Chips power up at the
// current tick only on an off-to-on change.
void MachineCore::setPower(bool on) {
  update();
  hostChanged_ = true;
  if (on && !power_) {
    const std::int64_t now = clock_.ticks();
    for (int n = 0; n < 4; ++n) chips_[n].powerUp(now);
  }
  power_ = on;
}

// As with each fault setter, update runs first, so the change applies from now and not over
// samples the host has not yet reached.
void MachineCore::setStuckBusy(int axis, bool stuck) {
  update();
  hostChanged_ = true;
  chips_[axis].setStuckBusy(stuck);
}

void MachineCore::setObstacle(int axis, std::optional<double> axisInches) {
  update();
  hostChanged_ = true;
  mechanics_[axis].setObstacle(axisInches);
}

}  // namespace qv::sim
