#pragma once

namespace qv::sim {

// A point in world inches: X is axis 1, Y is axis 0 reversed, Z is axis 2
// (up positive).
struct WorldPoint {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Where and when one sample of a probe burst was really taken.
struct BurstTruth {
  double time = 0;     // machine seconds
  WorldPoint probe;    // the head's real position
  double surface = 0;  // surface height below it (inches)
  bool hole = false;
};

}  // namespace qv::sim
