#pragma once

#include <string>

#include "data/HeightGrid.h"

namespace qv {

// The scan's geometry as the exports describe it to their readers:
// "Quorvane scan: Y Size 0.45, X Size 1.287, Y Resolution 0.005, X Resolution
// 0.0099, rows 90, columns 130", each number exactly as the grid holds it.
std::string scanGeometryText(const HeightGrid& grid);

}  // namespace qv
