/*
 * Finds measured samples by position. sampleAt rounds a plane position to the nearest sample of
 * the drawn rows. pickSurface clips a view ray to the scene box padded by half a cell, then steps
 * along it and returns the first sample whose exaggerated height the ray has reached.
 */
#include "surface/SurfacePick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/HeightGrid.h"
#include "surface/SurfaceScene.h"

namespace qv {
namespace {

// Clips the ray's parameter range to lo <= o + d * s <= hi along one axis.
bool clip(double o, double d, double lo, double hi, double& s0, double& s1) {
  // A ray parallel to this axis keeps its coordinate, so it is either inside the slab at every
  // parameter or never.
  if (std::abs(d) < 1e-15) return o >= lo && o <= hi;
  // The parameters where the ray crosses the slab's two faces narrow the shared range [s0, s1].
  double a = (lo - o) / d, b = (hi - o) / d;
  if (a > b) std::swap(a, b);
  s0 = std::max(s0, a);
  s1 = std::min(s1, b);
  return s0 <= s1;
}

}  // namespace

std::optional<SurfacePoint> sampleAt(const HeightGrid& grid, const SurfaceScene& scene, double x,
                                     double y) {
  if (scene.empty()) return std::nullopt;
  // Positions beyond the drawn area clamp to the edge sample before rounding, so they still find a
  // sample.
  const int col = static_cast<int>(std::lround(std::clamp(x / scene.xres, 0.0, scene.columns - 1.0)));
  const int row = static_cast<int>(std::lround(std::clamp(y / scene.yres, 0.0, scene.rows - 1.0)));
  const float h = grid.at(col, row);
  // Gaps are stored as heights above kInvalidHeight.
  if (h > kInvalidHeight) return std::nullopt;
  return SurfacePoint{col, row, col * scene.xres, row * scene.yres, h};
}

std::optional<SurfacePoint> pickSurface(const HeightGrid& grid, const SurfaceScene& scene,
                                        const Ray& ray) {
  if (scene.empty()) return std::nullopt;
  const Vec3 top = scene.boxMax();
  const double cell = std::min(scene.xres, scene.yres);
  const Vec3 o = ray.origin, d = ray.direction;
  double s0 = -std::numeric_limits<double>::infinity();
  double s1 = std::numeric_limits<double>::infinity();
  // Half a cell of slack: the nearest sample of an edge reaches that far.
  const double pad = cell / 2;
  if (!clip(o.x, d.x, -pad, top.x + pad, s0, s1) || !clip(o.y, d.y, -pad, top.y + pad, s0, s1) ||
      !clip(o.z, d.z, -pad, top.z + pad, s0, s1))
    return std::nullopt;
  s0 = std::max(s0, 0.0);  // nothing behind the ray's start
  if (s0 > s1) return std::nullopt;
  const double across = std::hypot(d.x, d.y);
  double step = std::numeric_limits<double>::infinity();
  if (across > 1e-12) step = cell / 2 / across;
  // Steps are half a cell across the plane and, vertically, 1/256 of the box's height (or of a
  // cell, if that is larger), so a steep ray cannot pass over a thin layer.
  if (std::abs(d.z) > 1e-12) step = std::min(step, std::max(top.z, cell) / 256 / std::abs(d.z));
  if (!std::isfinite(step)) return std::nullopt;
  // The +2 covers both ends, and the cap bounds the work on a long ray. min(…, s1) below keeps the
  // last steps at the exit point.
  const int steps = static_cast<int>(std::min((s1 - s0) / step + 2, 400000.0));
  for (int k = 0; k < steps; ++k) {
    const double s = std::min(s0 + k * step, s1);
    const Vec3 p = o + d * s;
    const std::optional<SurfacePoint> at = sampleAt(grid, scene, p.x, p.y);
    // The ray's z is compared with the sample's world height, (z - zmin) * exaggeration, as
    // SurfaceScene::world places it.
    if (at && p.z <= (at->z - scene.zmin) * scene.exaggeration) return at;
  }
  return std::nullopt;
}

}  // namespace qv
