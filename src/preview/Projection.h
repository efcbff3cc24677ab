#pragma once

#include "preview/ViewState.h"

namespace qv {

// Projects the grid point (x, y, z) onto the view. A height above 8000 marks a
// sample without a valid reading: false is returned with sx, sy untouched.
// The height is taken by value: drawing never changes the grid, so that what
// Save As writes does not depend on whether the preview drew first.
bool projectpoint(const ViewState& view, double y, double x, float z, double& sx, double& sy);

// Fits the view rectangle to the projected scan area (heights ignored) with a
// 20 % margin, by width, keeping the rectangle's height-to-width ratio. The
// caller clears the window afterwards.
void fitpreview(ViewState& view, double yLength, double xLength);

}  // namespace qv
