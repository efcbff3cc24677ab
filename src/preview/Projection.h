#pragma once

#include "preview/ViewState.h"

namespace qv {

// Projects the grid point (x, y, z) onto the view. A height above 8000 marks a
// sample without a valid reading: false is returned with sx, sy untouched.
// The height is taken by value: drawing never changes the grid, so that what
// Save As writes does not depend on whether the preview drew first.
bool projectpoint(const ViewState& view, double y, double x, float z, double& sx, double& sy);

// The heights a fit keeps in view; low above high: none known.
struct HeightRange {
  float low = 1;
  float high = 0;
};

// Fits the view rectangle to the projected scan area with a 20 % margin, by
// width, keeping the rectangle's height-to-width ratio. Where the window's
// proportions would cut the area (with its margin and, when given, the
// points at the lowest and highest heights) at the top or bottom, the
// rectangle moves or grows just enough to show all of it; otherwise the fit
// is by width alone. The caller clears the window afterwards.
void fitpreview(ViewState& view, double yLength, double xLength, HeightRange heights = {});

}  // namespace qv
