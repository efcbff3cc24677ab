#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// ISO 25178-72 X3P (".x3p"): a zip of `main.xml` (the description),
// `bindata/data.bin` (the heights) and `md5checksum.hex` (the description's
// MD5). The grid is a surface (feature type SUR): X along the columns, Y
// along the rows, their increments X and Y Resolution in metres as the
// format requires, both from 0 at the scan's first point; Z heights in
// metres as little-endian doubles (data type D), X fastest, row 0 first.
// Doubles because the grid's single-precision inches, times 0.0254, need more
// than a float to come back exactly. A point without a measurement holds NaN,
// which is how the format marks an invalid point of a floating-point surface.
// The heights are gone over twice: once for their checksums, which the
// description and the zip directory give before them, once to write them.
void writeX3p(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

// Whether the grid has a point at all and its heights fit a zip of 32-bit
// offsets.
bool x3pFits(const HeightGrid& grid);

}  // namespace qv
