#include "preview/Projector.h"

#include <cmath>

#include "data/HeightGrid.h"

namespace qv {

Projector::Projector(const ViewState& view)
    : st_(std::sin(view.viewturn)),
      ct_(std::cos(view.viewturn)),
      sp_(std::sin(view.viewtilt)),
      cp_(std::cos(view.viewtilt)) {}

bool Projector::project(double y, double x, float z, double& sx, double& sy) const {
  if (z > kInvalidHeight) return false;
  sx = x * ct_ - y * st_;
  sy = -sp_ * (x * st_ + y * ct_) - z * cp_;
  return true;
}

}  // namespace qv
