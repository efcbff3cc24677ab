/*
 * Keeps the machine's time as a count of chip clock ticks. In virtual mode the count moves only by
 * a fixed step per port access and by waits. In real mode it is read from a steady clock measured
 * from wallStart_. Switching modes keeps the count continuous, so time never jumps back.
 */
#include "sim/SimClock.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace qv::sim {

SimClock::SimClock(double ticksPerSecond, double accessSeconds, bool virtualTime,
                   double startTimeOfDay)
    : ticksPerSecond_(ticksPerSecond),
      accessTicks_(std::max<std::int64_t>(0, std::llround(accessSeconds * ticksPerSecond))),
      virtual_(virtualTime),
      startTimeOfDay_(startTimeOfDay),
      wallStart_(std::chrono::steady_clock::now()) {
  // A negative start takes the wall clock's time of day once, here, so later readings advance with
  // machine time.
  if (startTimeOfDay_ < 0) startTimeOfDay_ = SystemClock().secondsSinceMidnight();
}

std::int64_t SimClock::wallTicks() const {
  const auto elapsed = std::chrono::steady_clock::now() - wallStart_;
  return static_cast<std::int64_t>(std::chrono::duration<double>(elapsed).count() *
                                   ticksPerSecond_);
}

std::int64_t SimClock::toTicks(double seconds) const {
  return seconds > 0 ? std::llround(seconds * ticksPerSecond_) : 0;
}

void SimClock::waitUntil(std::int64_t tick) {
  if (virtual_) {
    // Never moves back: waiting for a tick already past leaves the count as it is.
    if (tick > ticks_) ticks_ = tick;
    return;
  }
  const std::int64_t now = wallTicks();
  if (tick > now)
    std::this_thread::sleep_for(std::chrono::duration<double>((tick - now) / ticksPerSecond_));
}

void SimClock::setVirtual(bool on) {
  if (on == virtual_) return;
  // The time goes on from where it stands.
  if (on) {
    ticks_ = wallTicks();
  } else {
    // Moves the wall start back by the virtual seconds so far, so wallTicks() resumes at ticks_.
    wallStart_ = std::chrono::steady_clock::now() -
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(seconds(ticks_)));
  }
  virtual_ = on;
}

double SimClock::secondsSinceMidnight() {
  // Wraps at one day: a start of 86390 s plus 20 s reads 10.
  return std::fmod(startTimeOfDay_ + monotonicSeconds(), 86400.0);
}

void SimClock::pause(double seconds) {
  waitUntil(ticks() + toTicks(seconds));
}

}  // namespace qv::sim
