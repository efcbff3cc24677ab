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

// Projects the first `columns` samples of a grid row in column order and
// hands each one that is drawn to plot(sx, sy).
template <class Plot>
void projectRow(const HeightGrid& grid, const Projector& projector, int row, int columns,
                Plot&& plot) {
  const double y = row * grid.gridyres;
  // Down the row the heights lie a column apart.
  const float* z = grid.z.data() + row;
  const size_t stride = static_cast<size_t>(grid.gridrows);
  // Each height a column apart lies on a page of its own: asking for the ones
  // a few columns ahead lets their page lookups overlap with the work.
  constexpr int kAhead = 16;
  for (int j = 0; j < columns; ++j, z += stride) {
    if (j + kAhead < columns) __builtin_prefetch(z + kAhead * stride);
    double sx = 0, sy = 0;
    if (projector.project(y, j * grid.gridxres, *z, sx, sy)) plot(sx, sy);
  }
}

}  // namespace qv
