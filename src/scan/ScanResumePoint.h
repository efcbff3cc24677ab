#pragma once

#include <cstdint>

#include "data/HeightGrid.h"

namespace qv {

// Where an interrupted scan continues: the rows its data file holds complete
// stay as they are, on disk and in the grid, and the raster goes on with the
// first row the file lacks.
struct ScanResumePoint {
  int firstRow = 0;
  // The rows the file's header announces.
  int rows = 0;
  // The file's header and rows 0 ... firstRow - 1, line ends included.
  std::uint64_t keptBytes = 0;
  // The file's complete rows as they were read; only those before
  // firstRow count.
  HeightGrid kept;

  // Puts the kept rows into the scan's grid (made for the same rows and
  // columns) and sets zmin, zmax from their valid heights.
  void restore(HeightGrid& grid) const;
};

}  // namespace qv
