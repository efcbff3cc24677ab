#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// PLY (".ply", binary little-endian): one vertex per valid point (row
// position, column position, height as floats, rows in order), then the
// ASCII solid's triangles in its order as indices into those vertices. A
// comment line gives the scan's sizes and resolutions.
void writePly(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

// Whether every vertex index fits the 32-bit indices.
bool plyFits(const HeightGrid& grid);

}  // namespace qv
