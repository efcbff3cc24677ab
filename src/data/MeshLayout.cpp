/*
 * Builds what the PLY and OBJ exports share: the scan line for their comment, and each row's first
 * vertex index, found by counting the valid points of every row.
 */
#include "data/MeshLayout.h"

#include "data/ScanDescription.h"

namespace qv {

std::string meshDescription(const HeightGrid& grid) {
  return scanGeometryText(grid) + ", inch; x = Y (row position), y = X (column position), z = height";
}

std::vector<std::uint64_t> rowVertexStarts(const HeightGrid& grid) {
  const int rows = grid.gridrows;
  std::vector<std::uint64_t> start(static_cast<size_t>(rows) + 1, 0);
  for (int j = 0; j < grid.columns(); ++j)  // down each column: the heights lie that way
    for (int i = 0; i < rows; ++i)
      start[static_cast<size_t>(i) + 1] += grid.at(j, i) > kInvalidHeight ? 0 : 1;
  // The counts per row become a running sum: rows of 2, 0 and 3 valid points give 0, 2, 0, 3, then
  // 0, 2, 2, 5.
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  return start;
}

}  // namespace qv
