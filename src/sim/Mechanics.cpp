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
    const double o = *obstacle_;
    // The obstacle blocks the way from either side.
    if (from <= o && to > o) to = o;
    if (from >= o && to < o) to = o;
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
  if (!drive || !present()) return;
  counts_ = target(desired);
  encoder_ = std::llround(counts_);
}

bool Mechanics::homeSwitchClosed() const {
  if (!present()) return false;
  const double p = inches();
  return settings_.homeOpensBelow ? p >= settings_.homeSwitch : p <= settings_.homeSwitch;
}

void Mechanics::setObstacle(std::optional<double> axisInches) {
  if (axisInches && present())
    obstacle_ = *axisInches * settings_.countsPerInch;
  else
    obstacle_.reset();
}

}  // namespace qv::sim
