#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// DXF (".dxf"): an ENTITIES section with a POINT per valid point; group 10
// carries the row position, group 20 the column position.
// Its text is made on `lanes` threads (see writeRowChunks); the file is the
// same.
void writeDxf(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
              int lanes = exportLanes());

}  // namespace qv
