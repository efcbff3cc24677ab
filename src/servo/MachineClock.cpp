/*
 * Turns the library's machine time into time of day through an offset fixed at construction,
 * wrapped into one day.
 */
#include "servo/MachineClock.h"

#include <cmath>

namespace qv {

MachineClock::MachineClock(NowFn now, PauseFn pause) : now_(now), pause_(pause) {
  midnightOffset_ = SystemClock().secondsSinceMidnight() - now_();
}

double MachineClock::secondsSinceMidnight() {
  const double t = std::fmod(midnightOffset_ + now_(), 86400.0);
  return t < 0 ? t + 86400.0 : t;
}

}  // namespace qv
