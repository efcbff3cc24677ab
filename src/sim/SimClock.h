#pragma once

#include <chrono>
#include <cstdint>

#include "platform/Clock.h"

namespace qv::sim {

// The machine's time in chip clock ticks. In virtual time it moves only by
// port accesses and pauses; in real time it is the wall clock since the
// machine was made.
class SimClock final : public Clock {
 public:
  SimClock(double ticksPerSecond, double accessSeconds, bool virtualTime, double startTimeOfDay);

  // The time of one port access (virtual time: after moving it on).
  std::int64_t access() {
    if (virtual_) return ticks_ += accessTicks_;
    return wallTicks();
  }
  std::int64_t ticks() const { return virtual_ ? ticks_ : wallTicks(); }
  // Waits (real time) or moves on (virtual time) until `tick`.
  void waitUntil(std::int64_t tick);
  void setVirtual(bool on);
  bool isVirtual() const { return virtual_; }
  double seconds(std::int64_t tick) const { return static_cast<double>(tick) / ticksPerSecond_; }
  std::int64_t toTicks(double seconds) const;

  double secondsSinceMidnight() override;
  double monotonicSeconds() override { return seconds(ticks()); }
  void pause(double seconds) override;

 private:
  std::int64_t wallTicks() const;

  double ticksPerSecond_;
  std::int64_t accessTicks_;
  bool virtual_;
  double startTimeOfDay_;
  std::int64_t ticks_ = 0;
  std::chrono::steady_clock::time_point wallStart_;
};

}  // namespace qv::sim
