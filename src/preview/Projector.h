#pragma once

#include "data/HeightGrid.h"
#include "preview/ViewState.h"

namespace qv {

// The view's projection with its angles' sines and cosines worked out once,
// for the many points of a line.
class Projector {
 public:
  explicit Projector(const ViewState& view);

  // As projectpoint; inline, since a redraw calls it for every sample.
  bool project(double y, double x, float z, double& sx, double& sy) const {
    if (z > kInvalidHeight) return false;
    sx = x * ct_ - y * st_;
    sy = -sp_ * (x * st_ + y * ct_) - z * cp_;
    return true;
  }

 private:
  double st_, ct_, sp_, cp_;
};

}  // namespace qv
