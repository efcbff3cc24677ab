#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// ASCII STL (".stl"): solid OBJECT, two facets with a zero normal per valid
// cell, vertices as row position, column position, height in single precision.
// Its text is made on `lanes` threads (see writeRowChunks); the file is the
// same.
void writeStl(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
              int lanes = exportLanes());

}  // namespace qv
