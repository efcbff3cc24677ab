#pragma once

namespace qv {

class Clock {
 public:
  virtual ~Clock() = default;
  // The system timer: seconds since midnight, wrapping at 86400.
  virtual double secondsSinceMidnight() = 0;
  // Seconds from an arbitrary start; never goes back.
  virtual double monotonicSeconds() = 0;
  // A plain timed wait: no events run while it lasts.
  virtual void pause(double seconds) = 0;
};

// The wall clock of this computer.
class SystemClock final : public Clock {
 public:
  double secondsSinceMidnight() override;
  double monotonicSeconds() override;
  void pause(double seconds) override;
};

}  // namespace qv
