#include "sim/Mechanics.h"

#include <algorithm>

namespace qv::sim {

Mechanics::Mechanics(const AxisSettings& settings, double lagSamples)
    : settings_(settings), gain_(1.0 / std::max(1.0, lagSamples)) {
  if (!present()) return;
  const double a = settings.minTravel * settings.countsPerInch;
  const double b = settings.maxTravel * settings.countsPerInch;
  low_ = std::min(a, b);
  high_ = std::max(a, b);
  counts_ = std::clamp(settings.start * settings.countsPerInch, low_, high_);
  encoder_ = std::llround(counts_);
}

double Mechanics::clampMove(double from, double to) const {
  to = std::clamp(to, low_, high_);
  if (obstacle_) {
    // The obstacle is a wall on one side of the slide: it stops the slide
    // going through, never coming away from it.
    const double o = *obstacle_;
    if (obstacleAbove_ && from <= o && to > o) to = o;
    if (!obstacleAbove_ && from >= o && to < o) to = o;
  }
  return to;
}

double Mechanics::target(double desired) const {
  double next = counts_ + (desired - counts_) * gain_;
  // Closer than a thousandth of a count: there.
  if (std::abs(desired - next) < 1e-3) next = desired;
  return clampMove(counts_, next);
}

void Mechanics::step(bool drive, double desired) {
  if (!present()) return;
  const double before = counts_;
  if (drive) {
    counts_ = target(desired);
  } else if (speed_ != 0) {
    // Without drive the slide runs on and friction brings it to rest.
    constexpr double kCoast = 0.9;  // speed kept from one sample to the next
    const double next = speed_ * kCoast;
    counts_ = std::abs(next) < 1e-3 ? counts_ : clampMove(counts_, counts_ + next);
  }
  speed_ = counts_ - before;
  encoder_ = std::llround(counts_);
}

bool Mechanics::homeSwitchClosed() const {
  if (!present()) return false;
  const double p = inches();
  return settings_.homeOpensBelow ? p >= settings_.homeSwitch : p <= settings_.homeSwitch;
}

void Mechanics::setObstacle(std::optional<double> axisInches) {
  if (axisInches && present()) {
    obstacle_ = *axisInches * settings_.countsPerInch;
    obstacleAbove_ = *obstacle_ >= counts_;
  } else {
    obstacle_.reset();
  }
}

}  // namespace qv::sim
