#pragma once

namespace qv {

// What the running scan publishes: where it started, and how far the grid is
// filled (the preview draws rows 0 to lastrow, columns 0 to lastcol).
struct ScanState {
  double scanhome1 = 0;  // position of scan axis 1 at the start (the operator's corner)
  double scanhome2 = 0;  // position of scan axis 2 at the start
  int lastrow = -1;
  int lastcol = -1;
};

}  // namespace qv
