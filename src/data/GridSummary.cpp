#include "data/GridSummary.h"

#include "data/HeightGrid.h"
#include "text/NumberText.h"

namespace qv {

std::string gridSummary(const HeightGrid& grid) {
  // The sizes are the settings' single-precision values: 0.3, not 0.30000001.
  std::string s = "X " + shortestNumber(static_cast<float>(grid.gridxsize)) + " x Y " +
                  shortestNumber(static_cast<float>(grid.gridysize)) + " in, " +
                  std::to_string(grid.gridrows) + (grid.gridrows == 1 ? " row x " : " rows x ") +
                  std::to_string(grid.columns()) + (grid.columns() == 1 ? " column, " : " columns, ");
  // zmin and zmax move only for valid heights.
  if (grid.zmax < grid.zmin) return s + "no valid heights";
  return s + "z " + formatNumber(grid.zmin, patterns::kFixed4) + " to " +
         formatNumber(grid.zmax, patterns::kFixed4) + " in";
}

}  // namespace qv
