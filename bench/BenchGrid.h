#pragma once

#include "data/HeightGrid.h"

// The grid the benchmarks work on: 4000 x 4000 samples of a relief like a
// scanned part (heights within half an inch, kept to the four decimals a data
// file holds, one sample in a thousand without a measurement). Made once.
const qv::HeightGrid& benchGrid();
