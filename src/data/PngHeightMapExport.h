#pragma once

#include <cstdint>

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// The 16-bit grey PNG height map (".png"): one pixel per grid point, row 0 at
// the bottom as in the bitmap, 1 to 65535 spanning zmin to zmax and 0 where
// nothing was measured; text chunks give zmin, zmax, the resolutions and the
// units, so that the heights can be recovered. The rows are filtered on
// `lanes` threads into one block (2 bytes a point), which is then deflated at
// once (libdeflate, level 1) into a block about as large; the file is the
// same whatever the lanes.
void writePngHeightMap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                       int lanes = exportLanes());

// Whether the grid has a pixel at all (a PNG needs at least one row and column).
bool pngHeightMapFits(const HeightGrid& grid);

// The pixel value of a height: 1 + roundhalfup(65534 (z - zmin) / (zmax - zmin)),
// clamped to 1 ... 65535; 1 for every valid point of a grid whose zmax is not
// above its zmin; 0 for an invalid point.
std::uint16_t heightLevel(float z, float zmin, float zmax);

// Rows first ... first + count - 1 of the picture (row 0 at the top: the
// grid's last row) as they go to the deflater, one after the other at
// `lines`: each the filter type Sub (1), then each sample's two bytes
// (big-endian) less those of the pixel on its left, which flattens a smooth
// relief; 1 + 2 x columns bytes a row.
void filterPngRows(const HeightGrid& grid, int first, int count, unsigned char* lines);

}  // namespace qv
