/*
 * Works out which part of the grid the surface view draws and where it lies in the world. It also
 * chooses the default height exaggeration and how many samples apart the view's vertices are,
 * while it moves and at rest.
 */
#include "surface/SurfaceScene.h"

#include <algorithm>
#include <cmath>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "scan/ScanState.h"

namespace qv {

SurfaceScene SurfaceScene::of(const HeightGrid& grid, const AppFlags& flags, const ScanState& scan) {
  SurfaceScene s;
  s.columns = grid.columns();
  if (flags.scanning)
    s.rows = scan.lastrow + (scan.lastcol >= s.columns - 1 ? 1 : 0);
  else if (flags.havedata)
    s.rows = grid.gridrows;
  // Never past the grid there is (a command may be replacing it).
  if (s.columns < 0 ||
      grid.z.size() != static_cast<size_t>(std::max(s.columns, 0)) * static_cast<size_t>(std::max(grid.gridrows, 0)))
    s.columns = 0;
  s.gridRows = s.columns > 0 ? std::max(grid.gridrows, 0) : 0;
  s.rows = std::clamp(s.rows, 0, s.gridRows);
  s.xres = grid.gridxres;
  s.yres = grid.gridyres;
  // zmin above zmax means there is no valid height, so the range stays 0 to 0 and ranged stays
  // false.
  if (grid.zmin <= grid.zmax) {
    s.zmin = grid.zmin;
    s.zmax = grid.zmax;
    s.ranged = true;
  }
  return s;
}

Vec3 SurfaceScene::boxMax() const {
  return {std::max(columns - 1, 0) * xres, std::max(rows - 1, 0) * yres,
          (static_cast<double>(zmax) - zmin) * exaggeration};
}

Vec3 SurfaceScene::frameMax() const {
  Vec3 v = boxMax();
  v.y = std::max(gridRows - 1, 0) * yres;
  return v;
}

Vec3 SurfaceScene::world(int col, int row, float h) const {
  return {col * xres, row * yres, (static_cast<double>(h) - zmin) * exaggeration};
}

double SurfaceScene::height(double z) const { return zmin + z / exaggeration; }

double defaultExaggeration(const SurfaceScene& scene) {
  const double side = std::max((scene.columns - 1) * scene.xres, (scene.rows - 1) * scene.yres);
  const double range = static_cast<double>(scene.zmax) - scene.zmin;
  if (!(range > 0) || !(side > 0)) return 1;
  // A hair over, so that a range held as a float still meets its round number.
  const double wanted = side / 2 / range * (1 + 1e-6);
  if (wanted <= 1) return 1;
  // wanted 37.4 has decade 10; 50 is too much and 20 fits, so the result is 20. wanted 7 gives 5.
  const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double m : {5.0, 2.0})
    if (wanted >= m * decade) return m * decade;
  return decade;
}

int detailStep(int columns, int rows, bool moving) {
  if (!moving) return 1;
  const double samples = static_cast<double>(columns) * rows;
  // A 4000 x 4000 grid has 16e6 samples; 16e6 / 200000 = 80, whose square root 8.94 rounds up to
  // 9.
  return std::max(1, static_cast<int>(std::ceil(std::sqrt(samples / kMovingSamples))));
}

}  // namespace qv

namespace qv {

int pixelStep(double pixelsPerSample) {
  if (!(pixelsPerSample > 0) || pixelsPerSample >= 1) return 1;
  // At 0.3 pixels per sample, 1 / 0.3 = 3.33, which floors to 3. The 1e-9 lets 0.25 give exactly 4
  // despite rounding.
  return std::max(1, static_cast<int>(std::floor(1 / pixelsPerSample + 1e-9)));
}

}  // namespace qv
