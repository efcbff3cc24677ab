#pragma once

#include <numbers>

namespace qv {

// A point in projected units (the view's coordinates).
struct ViewPoint {
  double x = 0;
  double y = 0;
};

// How the preview looks at the scan: the viewing angles, the fit parameters
// and the view rectangle (projected units mapped onto the whole window).
struct ViewState {
  double viewturn = -3 * std::numbers::pi / 16;  // rotation of the scan plane about the vertical
  double viewtilt = 3 * std::numbers::pi / 16;   // pi/2 looks straight down
  double zoomfactor = 1;
  double panx = 0;
  double pany = 0;
  // Before the first fit: the window's client area in pixels.
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

}  // namespace qv
