#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// DXF (".dxf"): an ENTITIES section with a POINT per valid point; group 10
// carries the row position, group 20 the column position.
void writeDxf(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

}  // namespace qv
