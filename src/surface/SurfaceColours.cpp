/*
 * Maps a normalised height to a colour by linear interpolation between 17 viridis stops.
 * heightRamp samples that map into the kRampSize table that the surface view and the legend bar
 * use.
 */
#include "surface/SurfaceColours.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// Viridis at every 1/16 of its range; between them the colours are linear
// (the largest step from the published 256-entry table is under 1 %).
constexpr std::array<std::array<double, 3>, 17> kStops = {{
    {0.267004, 0.004874, 0.329415}, {0.282327, 0.094955, 0.417331}, {0.278826, 0.175490, 0.483397},
    {0.258965, 0.251537, 0.524736}, {0.229739, 0.322361, 0.545706}, {0.199430, 0.387607, 0.554642},
    {0.172719, 0.448791, 0.557885}, {0.149039, 0.508051, 0.557250}, {0.127568, 0.566949, 0.550556},
    {0.120638, 0.625828, 0.533488}, {0.157851, 0.683765, 0.501686}, {0.246070, 0.738910, 0.452024},
    {0.369214, 0.788888, 0.382914}, {0.515992, 0.831158, 0.294279}, {0.678489, 0.863742, 0.189503},
    {0.845561, 0.887322, 0.099702}, {0.993248, 0.906157, 0.143936},
}};

}  // namespace

Rgb heightColour(double t) {
  if (!(t > 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  const double at = t * (kStops.size() - 1);
  // t = 1 gives at = 16, which would read past the last pair. Capping k at 15 leaves f = 1 and
  // gives exactly the last stop. t = 0.5 gives k 8, f 0, which is stop 8.
  const size_t k = std::min(static_cast<size_t>(at), kStops.size() - 2);
  const double f = at - static_cast<double>(k);
  auto channel = [&](int c) {
    const double v = kStops[k][c] + (kStops[k + 1][c] - kStops[k][c]) * f;
    return static_cast<std::uint8_t>(std::lround(v * 255));
  };
  return {channel(0), channel(1), channel(2)};
}

std::array<Rgb, kRampSize> heightRamp() {
  std::array<Rgb, kRampSize> ramp;
  // Entry i takes t = i / 255, so the first and last entries are exactly the ends of the scale.
  for (int i = 0; i < kRampSize; ++i) ramp[i] = heightColour(i / double(kRampSize - 1));
  return ramp;
}

}  // namespace qv
