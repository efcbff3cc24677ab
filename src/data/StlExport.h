#pragma once

#include "data/ExportWriter.h"
#include "data/HeightGrid.h"
#include "data/RowHooks.h"

namespace qv {

// ASCII STL (".stl"): solid OBJECT, two facets with a zero normal per valid
// cell, vertices as row position, column position, height in single precision.
void writeStl(const HeightGrid& grid, ExportWriter& out, const RowHooks& hooks);

}  // namespace qv
