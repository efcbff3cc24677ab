/*
 * Builds a height profile by sampling the grid, through sampleAt, at evenly spaced points on the
 * straight segment between two points in the plane. Each point records its distance from `from`
 * and its height, or NaN where sampleAt finds no measurement.
 */
#include "surface/HeightProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "surface/SurfaceScene.h"

namespace qv {

double HeightProfile::length() const { return std::hypot(to.x - from.x, to.y - from.y); }

HeightProfile heightProfile(const HeightGrid& grid, const SurfaceScene& scene,
                            const SurfacePoint& from, const SurfacePoint& to) {
  HeightProfile p{from, to, {}, {}};
  const double length = p.length();
  const double cell = std::min(scene.xres, scene.yres);
  // About one point per cell plus the far end: a 0.5 in line over 0.01 in cells gives ceil(50) + 1
  // = 51 points. A cell of zero or less falls back to the two ends.
  const int points =
      cell > 0 ? std::clamp(static_cast<int>(std::ceil(length / cell)) + 1, 2, 4096) : 2;
  p.distance.reserve(points);
  p.height.reserve(points);
  for (int k = 0; k < points; ++k) {
    // There are always at least two points, so points - 1 is never zero, and f is exactly 0 and 1
    // at the ends.
    const double f = static_cast<double>(k) / (points - 1);
    const std::optional<SurfacePoint> s =
        sampleAt(grid, scene, from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
    p.distance.push_back(length * f);
    p.height.push_back(s ? s->z : std::numeric_limits<double>::quiet_NaN());
  }
  return p;
}

}  // namespace qv
