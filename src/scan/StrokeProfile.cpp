#include "scan/StrokeProfile.h"

#include <algorithm>
#include <cmath>

namespace qv {

StrokeProfile::StrokeProfile(double accel, double speed, double length)
    : accel_(accel), length_(std::max(length, 0.0)) {
  // Too short to reach the speed: the stroke brakes from the middle.
  top_ = std::min(speed, std::sqrt(accel_ * length_));
  ramp_ = top_ > 0 ? top_ / accel_ : 0;
  cruise_ = top_ > 0 ? (length_ - top_ * ramp_) / top_ : 0;
}

double StrokeProfile::position(double t) const {
  if (t <= 0) return 0;
  if (t < ramp_) return accel_ * t * t / 2;
  if (t < ramp_ + cruise_) return top_ * ramp_ / 2 + top_ * (t - ramp_);
  const double left = duration() - t;
  if (left > 0) return length_ - accel_ * left * left / 2;
  return length_;
}

}  // namespace qv
