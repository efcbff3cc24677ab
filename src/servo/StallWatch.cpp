#include "servo/StallWatch.h"

#include "servo/AxisTable.h"
#include "servo/Lm628Bus.h"

namespace qv {

StallWatch::StallWatch(Lm628Bus& bus, const AxisTable& axes, int n)
    : bus_(bus), axes_(axes), n_(n) {}

bool StallWatch::stalled(std::uint8_t status, double elapsed) {
  if (elapsed < nextCheck_) return false;
  nextCheck_ = elapsed + 1.0;
  // The busy bit comes and goes with our own reads; it says nothing here.
  const std::uint8_t s = status & 0xFE;
  const std::int32_t p = axes_.present(n_) ? bus_.read32(n_, 0x08) : 0;
  if (!seen_ || s != status_ || p != position_) {
    seen_ = true;
    status_ = s;
    position_ = p;
    changedAt_ = elapsed;
    return false;
  }
  return elapsed - changedAt_ >= kStallSeconds;
}

}  // namespace qv
