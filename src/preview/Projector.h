#pragma once

#include "preview/ViewState.h"

namespace qv {

// The view's projection with its angles' sines and cosines worked out once,
// for the many points of a line.
class Projector {
 public:
  explicit Projector(const ViewState& view);

  // As projectpoint.
  bool project(double y, double x, float z, double& sx, double& sy) const;

 private:
  double st_, ct_, sp_, cp_;
};

}  // namespace qv
