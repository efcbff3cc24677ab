#pragma once

#include "preview/Projector.h"

namespace qv {

struct HeightGrid;

// What a full redraw draws on: the preview's persistent image. Drawing on it
// never opens a closed window; a closed window's redraw simply ends.
class RedrawSurface {
 public:
  virtual ~RedrawSurface() = default;
  // Everything black.
  virtual void erase() = 0;
  // A yellow dot where the projected point (sx, sy) falls.
  virtual void dot(double sx, double sy) = 0;
  // A dot for each sample of the first `columns` of the grid's row that
  // projects. A surface that draws millions of dots overrides it with its
  // own dot inlined: one call per row instead of one per sample.
  virtual void row(const HeightGrid& grid, const Projector& projector, int row, int columns) {
    projectRow(grid, projector, row, columns, [this](double sx, double sy) { dot(sx, sy); });
  }
  // Shows what was drawn so far (a repaint, not a redraw).
  virtual void present() = 0;
};

}  // namespace qv
