/*
 * Wall time is the start offset plus the virtual seconds, wrapped at 86400. Each pause is logged,
 * then advances the clock.
 */
#include "VirtualClock.h"

#include <cmath>

namespace qv::test {

double VirtualClock::secondsSinceMidnight() {
  return std::fmod(midnightOffset_ + now_, 86400.0);
}

void VirtualClock::pause(double seconds) {
  pauses.push_back(seconds);
  advance(seconds);
}

}  // namespace qv::test
