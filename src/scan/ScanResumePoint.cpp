/*
 * Copies the kept rows of an interrupted scan into the new scan's grid and widens the grid's zmin
 * and zmax with them.
 */
#include "scan/ScanResumePoint.h"

#include <algorithm>

namespace qv {

void ScanResumePoint::restore(HeightGrid& grid) const {
  const int cols = std::min(grid.columns(), kept.columns());
  // Only rows before firstRow are copied: with firstRow 5 and both grids 100 rows high, rows 0 to
  // 4 are copied.
  const int rows = std::min({firstRow, grid.gridrows, kept.gridrows});
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i) {
      const float h = kept.at(j, i);
      grid.at(j, i) = h;
      if (h > kInvalidHeight) continue;
      grid.zmin = std::min(grid.zmin, h);
      grid.zmax = std::max(grid.zmax, h);
    }
}

}  // namespace qv
