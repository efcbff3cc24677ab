#pragma once

#include <optional>

#include "surface/SurfaceCamera.h"

namespace qv {

struct HeightGrid;
struct SurfaceScene;

// A measured sample of the grid, where it lies in inches.
struct SurfacePoint {
  int col = 0;
  int row = 0;
  double x = 0;  // col * gridxres
  double y = 0;  // row * gridyres
  double z = 0;  // the height as measured (not exaggerated)
};

// The sample the ray meets first: the ray walks the scene in steps of half a
// cell and stops where it is at or below the nearest sample's height. Gaps
// let it through; nothing met (or an empty scene) gives nothing.
std::optional<SurfacePoint> pickSurface(const HeightGrid& grid, const SurfaceScene& scene,
                                        const Ray& ray);

// The sample of the drawn rows nearest to (x, y) in inches, if it holds a height.
std::optional<SurfacePoint> sampleAt(const HeightGrid& grid, const SurfaceScene& scene, double x,
                                     double y);

}  // namespace qv
