#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// Binary STL (".stlb"): the ASCII solid's triangles in the same order with
// the same single-precision coordinates and zero normals, 50 bytes each,
// little-endian, after an 80-byte header and the triangle count.
void writeBinaryStl(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

// Whether the triangle count can fit the 32-bit count field.
bool binaryStlFits(const HeightGrid& grid);

}  // namespace qv
