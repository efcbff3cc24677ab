#pragma once

#include <cstdint>

namespace qv {

class Lm628Bus;
struct AxisTable;

// Tells a wait that there is nothing left to wait for: the axis shows neither
// the end of its motion nor any change of status or commanded position for
// kStallSeconds. A moving trajectory always changes the commanded position,
// so a long move is never cut short; a dead card (status stuck at 0) is
// caught. The commanded position is read at most once a second, and only
// after the wait has lasted a second, so short waits add no port traffic.
class StallWatch {
 public:
  static constexpr double kStallSeconds = 5.0;

  StallWatch(Lm628Bus& bus, const AxisTable& axes, int n);
  // `status` is the axis's latest status byte, `elapsed` the wait's time.
  bool stalled(std::uint8_t status, double elapsed);
  // The wait's time of the next look at the commanded position.
  double nextCheck() const { return nextCheck_; }

 private:
  Lm628Bus& bus_;
  const AxisTable& axes_;
  int n_;
  double nextCheck_ = 1.0;
  double changedAt_ = 0;
  bool seen_ = false;
  std::uint8_t status_ = 0;
  std::int32_t position_ = 0;
};

}  // namespace qv
