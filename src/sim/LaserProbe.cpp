/*
 * Simulates a laser distance probe over a Surface. A reading takes the head height minus the
 * surface height in inches and turns it into millimetres. It then adds the lens standoff and
 * Gaussian noise, and checks the result against the active lens's range. measure gives a single
 * reading. beginBurst sizes the buffers, and each capture after it fills the next slot with a
 * reading and the true values behind it. The noise is repeatable from the seed, either in the
 * order readings are taken or per spot.
 */
#include "sim/LaserProbe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "sim/Surface.h"

namespace qv::sim {

namespace {

// SplitMix64's step: a well-mixed 64-bit number from each state in turn.
std::uint64_t mixed(std::uint64_t& state) {
  // The state moves on with every call, so successive calls give different values.
  std::uint64_t z = state += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

LaserProbe::LaserProbe(const ProbeSettings& settings, const Surface& surface)
    : settings_(settings),
      surface_(surface),
      activeLens_(settings.activeLens),
      random_(settings.seed) {}

int LaserProbe::lensCount() const {
  int n = 0;
  // Gives the highest lens index, not the number of entries: lenses with indices 1 and 3 give 3.
  for (const auto& l : settings_.lenses) n = std::max(n, l.index);
  return n;
}

const LensSettings* LaserProbe::lens(int index) const {
  for (const auto& l : settings_.lenses)
    if (l.index == index) return &l;
  return nullptr;
}

bool LaserProbe::setActiveLens(int index) {
  // An unknown index leaves the active lens as it was.
  if (!lens(index)) return false;
  activeLens_ = index;
  return true;
}

void LaserProbe::setPower(int channel, int level) {
  // Any channel other than 1 or 2 is ignored.
  if (channel == 2) coarsePower_ = level;
  if (channel == 1) finePower_ = level;
}

double LaserProbe::noise(const WorldPoint& head) {
  // When noise is off, no random number is drawn, so the sequence does not move on.
  if (settings_.noiseMm <= 0) return 0;
  // By spot: the numbers come from the seed and the point's coordinates
  // (+ 0.0: -0 and 0 are one point), not from the sequence.
  std::uint64_t spot = settings_.seed;
  if (settings_.noiseBySpot) {
    // The x and then the y coordinate are folded into state derived from the seed. The same spot
    // therefore gives the same noise whatever the order of readings.
    spot = mixed(spot) ^ std::bit_cast<std::uint64_t>(head.x + 0.0);
    spot = mixed(spot) ^ std::bit_cast<std::uint64_t>(head.y + 0.0);
  }
  auto next = [&] { return settings_.noiseBySpot ? mixed(spot) : random_(); };
  // Box-Muller on our own uniform numbers: the same seed gives the same noise
  // whatever the standard library.
  auto uniform = [&] { return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53; };
  const double a = uniform(), b = uniform();
  return settings_.noiseMm * std::sqrt(-2.0 * std::log(a)) * std::cos(2 * std::numbers::pi * b);
}

MeasurementRecord LaserProbe::measure(const WorldPoint& head) {
  return reading(head, surface_.height(head.x, head.y), surface_.hole(head.x, head.y));
}

MeasurementRecord LaserProbe::reading(const WorldPoint& head, double surface, bool hole) {
  MeasurementRecord r{};
  // Example: head.z 1.0, surface 0.5 and standoff 50 give 0.5 × 25.4 + 50 = 62.7 mm before noise.
  // Noise is drawn even when the reading turns out to be no return.
  const double distance = (head.z - surface) * 25.4 + settings_.standoffMm + noise(head);
  const LensSettings* l = activeLens();
  if (coarsePower_ <= 0 || !l || hole) {
    r.status = kNoReturn;
    return r;
  }
  if (distance < l->minMm || distance > l->maxMm) {
    r.status = distance < l->minMm ? kTooNear : kTooFar;
    r.quality = 40;
    return r;
  }
  r.distance = static_cast<float>(distance);
  // Strongest in the middle of the range, weaker towards its ends and with
  // less laser power.
  const double mid = (l->minMm + l->maxMm) / 2, half = (l->maxMm - l->minMm) / 2;
  // Example: a lens of 40 to 80 mm gives a middle of 60 and a half range of 20. A distance of 70
  // then gives a shape of 0.75, and coarse power 5 gives a power factor of 0.5. The quality is
  // 1024 × 0.75 × 0.5 = 384.
  const double shape = half > 0 ? 1.0 - 0.5 * std::abs(distance - mid) / half : 1.0;
  const double power = std::clamp(coarsePower_ / 10.0, 0.1, 1.0);
  r.quality = static_cast<std::uint16_t>(std::lround(1024 * shape * power));
  return r;
}

void LaserProbe::beginBurst(int count, std::int64_t startTick, std::int64_t periodTicks) {
  records_.assign(static_cast<std::size_t>(count), MeasurementRecord{});
  truth_.assign(static_cast<std::size_t>(count), BurstTruth{});
  next_ = 0;
  start_ = startTick;
  // The period is at least one tick.
  period_ = std::max<std::int64_t>(1, periodTicks);
}

void LaserProbe::endBurst() {
  records_.clear();
  next_ = 0;
}

void LaserProbe::capture(const WorldPoint& head, double seconds) {
  const double surface = surface_.height(head.x, head.y);
  const bool hole = surface_.hole(head.x, head.y);
  // The caller may make at most `count` captures between beginBurst and endBurst. The reading uses
  // the same surface and hole that are stored as the truth.
  records_[next_] = reading(head, surface, hole);
  truth_[next_] = {seconds, head, surface, hole};
  ++next_;
}

}  // namespace qv::sim
