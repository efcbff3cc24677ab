/*
 * Builds the one-line geometry text that exports describe the scan with, from the grid's four
 * sizes and resolutions and its two counts.
 */
#include "data/ScanDescription.h"

#include "text/NumberText.h"

namespace qv {

std::string scanGeometryText(const HeightGrid& grid) {
  // The counts are whole numbers, so std::to_string writes them; only the four doubles go through
  // exactNumber.
  return "Quorvane scan: Y Size " + exactNumber(grid.gridysize) + ", X Size " +
         exactNumber(grid.gridxsize) + ", Y Resolution " + exactNumber(grid.gridyres) +
         ", X Resolution " + exactNumber(grid.gridxres) + ", rows " +
         std::to_string(grid.gridrows) + ", columns " + std::to_string(grid.columns());
}

}  // namespace qv
