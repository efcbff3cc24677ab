#pragma once

namespace qv {

// The motion of one stroke as the chip runs it: from rest to rest over
// `length`, accelerating and braking at `accel` and cruising at `speed` (a
// triangle when the stroke is too short to reach it). Distances from the
// stroke's start, times from the moment it starts.
class StrokeProfile {
 public:
  StrokeProfile(double accel, double speed, double length);

  // Distance covered `t` seconds after the start: 0 before it, the length after the end.
  double position(double t) const;
  double duration() const { return 2 * ramp_ + cruise_; }
  double topSpeed() const { return top_; }

 private:
  double accel_;
  double length_;
  double top_;     // the speed reached
  double ramp_;    // time of each ramp
  double cruise_;  // time at top speed
};

}  // namespace qv
