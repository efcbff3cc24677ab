#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// The grey-scale bitmap (".bmp"): 24 bits per pixel, row 0 at the bottom,
// zmin black and zmax white. Its bytes are made on `lanes` threads (see
// writeRowChunks); the file is the same.
void writeBitmap(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                 int lanes = exportLanes());

// Whether the bitmap's sizes fit the 32-bit fields of its header.
bool bitmapFits(const HeightGrid& grid);

// The grey level of a height: 0 to 255 by roundhalfup between zmin and zmax,
// clamped; an invalid point, and every point of a grid whose zmax is not
// above its zmin, is black.
unsigned char greyLevel(float z, float zmin, float zmax);

}  // namespace qv
