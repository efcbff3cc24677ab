#pragma once

#include <string>

namespace qv {

struct SurfaceScene;

// The texts of the surface view's legend: the lowest and highest heights in
// inches at the grid's four decimals ("-0.0123 in"), and the exaggeration
// ("Z x 20"). With no valid height the range reads "-".
struct SurfaceLegend {
  std::string low;
  std::string high;
  std::string exaggeration;

  static SurfaceLegend of(const SurfaceScene& scene);
};

// A length or height in inches at four decimals, with its unit.
std::string inches(double value);

}  // namespace qv
