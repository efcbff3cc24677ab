/*
 * Implements Clock with the system's wall and steady clocks and a sleeping pause.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qv {

double SystemClock::secondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // Sub-second part of the current time, added to the local hour, minute and second. For example,
  // 13:05:07.25 gives 47107.25.
  const double fraction =
      duration<double>(now.time_since_epoch()).count() - static_cast<double>(t);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

double SystemClock::monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::pause(double seconds) {
  // A zero or negative wait returns at once.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace qv
