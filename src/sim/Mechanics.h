#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "sim/MachineSettings.h"

namespace qv::sim {

// One motor with its slide, encoder and home switch. The real position
// follows the chip's desired position with a first-order lag while the drive
// is on, and coasts to rest when it goes off; the slide stalls at the travel
// limits and at an obstacle, where the encoder stops and the chip's following
// error grows.
class Mechanics {
 public:
  Mechanics(const AxisSettings& settings, double lagSamples);

  bool present() const { return settings_.countsPerInch != 0; }
  // Absolute real position in counts, and in the axis's inches.
  double counts() const { return counts_; }
  double inches() const { return present() ? counts_ / settings_.countsPerInch : 0.0; }
  std::int64_t encoder() const { return encoder_; }

  // One sample: the drive pulls towards `desired` (absolute counts) when on.
  void step(bool drive, double desired);
  // A step would change nothing.
  bool settled(bool drive, double desired) const {
    if (!present()) return true;
    return speed_ == 0 && (!drive || target(desired) == counts_);
  }

  // 1 = closed: on the working side of the switch.
  bool homeSwitchClosed() const;

  void setObstacle(std::optional<double> axisInches);

 private:
  double clampMove(double from, double to) const;
  double target(double desired) const;

  AxisSettings settings_;
  double gain_;
  double counts_ = 0;
  double speed_ = 0;  // counts moved in the last sample
  std::int64_t encoder_ = 0;
  double low_ = 0, high_ = 0;       // travel limits in counts
  std::optional<double> obstacle_;  // counts
  bool obstacleAbove_ = true;  // the wall stands above the slide
};

}  // namespace qv::sim
