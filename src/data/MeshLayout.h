#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/HeightGrid.h"

namespace qv {

// What the mesh exports (PLY, OBJ) share: one vertex per valid point, rows in
// order, and the same line about the scan.

// What a mesh export says of the scan it holds, in its comment line: the
// sizes, resolutions, rows and columns, the units and which axis is which
// ("Quorvane scan: Y Size 0.45, ..., inch; x = Y (row position), ...").
std::string meshDescription(const HeightGrid& grid);

// The index (from 0) of each row's first vertex, and as the last entry the
// number of vertices.
std::vector<std::uint64_t> rowVertexStarts(const HeightGrid& grid);

}  // namespace qv
