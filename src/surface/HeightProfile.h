#pragma once

#include <vector>

#include "surface/SurfacePick.h"

namespace qv {

// The heights along the straight line between two measured points, as the
// profile plot shows them: `distance[k]` inches from `from`, `height[k]` the
// nearest sample's height there, NaN where that sample has no measurement.
struct HeightProfile {
  SurfacePoint from;
  SurfacePoint to;
  std::vector<double> distance;
  std::vector<double> height;

  double length() const;  // between the two points, in the plane
  double rise() const { return to.z - from.z; }
};

// Samples the line about one point per grid cell along it (at least the two
// ends, at most 4096 points).
HeightProfile heightProfile(const HeightGrid& grid, const SurfaceScene& scene,
                            const SurfacePoint& from, const SurfacePoint& to);

}  // namespace qv
