#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// The ASCII table (".doc"): one line "Y X z" per valid point, no header.
void writeAsciiTable(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

}  // namespace qv
