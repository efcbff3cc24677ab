#pragma once

#include <string>

namespace qv {

struct HeightGrid;

// The heights in memory in one line for the status strip: the area, the rows
// and columns, and the lowest and highest valid height, in inches
// ("X 0.3 x Y 0.3 in, 30 rows x 31 columns, z 0.0012 to 0.1000 in").
std::string gridSummary(const HeightGrid& grid);

}  // namespace qv
