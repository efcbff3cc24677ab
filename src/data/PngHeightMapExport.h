#pragma once

#include <cstdint>

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// The 16-bit grey PNG height map (".png"): one pixel per grid point, row 0 at
// the bottom as in the bitmap, 1 to 65535 spanning zmin to zmax and 0 where
// nothing was measured; text chunks give zmin, zmax, the resolutions and the
// units, so that the heights can be recovered.
void writePngHeightMap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

// Whether the grid has a pixel at all (a PNG needs at least one row and column).
bool pngHeightMapFits(const HeightGrid& grid);

// The pixel value of a height: 1 + roundhalfup(65534 (z - zmin) / (zmax - zmin)),
// clamped to 1 ... 65535; 1 for every valid point of a grid whose zmax is not
// above its zmin; 0 for an invalid point.
std::uint16_t heightLevel(float z, float zmin, float zmax);

// One scan line of the picture as it goes to the deflater: the filter type
// Sub (1), then each sample's two bytes (big-endian) less those of the pixel
// on its left, which flattens a smooth relief; 1 + 2 x `cols` bytes at `line`.
void filterPngRow(const float* z, int cols, float zmin, float zmax, unsigned char* line);

}  // namespace qv
