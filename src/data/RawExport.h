#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// RAW triangles (".raw"): "Object1", then two triangles per valid cell, each
// a line of three X Y z vertices, the diagonal alternating from cell to cell.
// Its text is made on `lanes` threads (see writeRowChunks); the file is the
// same.
void writeRaw(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
              int lanes = exportLanes());

}  // namespace qv
