#pragma once

#include "platform/Clock.h"

namespace qv {

// The time of the machine behind a card library that keeps its own (the
// simulated machine): the program's pauses and timeouts then run in it.
class MachineClock final : public Clock {
 public:
  using NowFn = double (*)();
  using PauseFn = void (*)(double);
  MachineClock(NowFn now, PauseFn pause);

  double secondsSinceMidnight() override;
  double monotonicSeconds() override { return now_(); }
  void pause(double seconds) override { pause_(seconds); }

 private:
  NowFn now_;
  PauseFn pause_;
  double midnightOffset_;  // time of day at the machine's time 0
};

}  // namespace qv
