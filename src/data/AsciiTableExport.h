#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowChunks.h"
#include "data/RowHooks.h"

namespace qv {

// The ASCII table (".doc"): one line "Y X z" per valid point, no header.
// Its text is made on `lanes` threads (see writeRowChunks); the file is the
// same.
void writeAsciiTable(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks,
                     int lanes = exportLanes());

}  // namespace qv
