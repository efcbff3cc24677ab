#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// Wavefront OBJ (".obj"): the PLY's mesh as text. Two comment lines (the
// scan, the counts), then a line "v Y X z" per valid point (row position,
// column position, height, rows in order, each number at the data file's
// four decimals at most, "0.0###"), then the ASCII solid's triangles in its
// order as lines "f a b c" of vertex numbers counted from 1. CR LF line ends.
// Its text is made on `lanes` threads (see writeRowChunks); the file is the
// same.
void writeObj(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
              int lanes = exportLanes());

}  // namespace qv
