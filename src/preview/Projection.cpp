#include "preview/Projection.h"

#include <algorithm>
#include <cmath>

#include "preview/Projector.h"

namespace qv {

bool projectpoint(const ViewState& view, double y, double x, float z, double& sx, double& sy) {
  return Projector(view).project(y, x, z, sx, sy);
}

void fitpreview(ViewState& view, double yLength, double xLength, HeightRange heights) {
  const double corners[4][2] = {{0, 0}, {xLength, yLength}, {0, yLength}, {xLength, 0}};
  double minx = 99999, miny = 99999, maxx = -99999, maxy = -99999;
  // Vertically with the heights as well (a height moves a point up or down only).
  double lowy = 99999, highy = -99999;
  const bool withHeights = heights.low <= heights.high;
  const Projector projector(view);
  for (const auto& c : corners) {
    double sx = 0, sy = 0;
    projector.project(c[1], c[0], 0.0f, sx, sy);
    minx = std::min(minx, sx);
    maxx = std::max(maxx, sx);
    miny = std::min(miny, sy);
    maxy = std::max(maxy, sy);
    lowy = std::min(lowy, sy);
    highy = std::max(highy, sy);
    for (const float z : {heights.low, heights.high}) {
      if (!withHeights) break;
      projector.project(c[1], c[0], z, sx, sy);
      lowy = std::min(lowy, sy);
      highy = std::max(highy, sy);
    }
  }
  const double cx = (minx + maxx) / 2, hx = (maxx - cx) * 1.2;
  const double cy = (miny + maxy) / 2, hy = (maxy - cy) * 1.2;
  double newWidth = 2 * hx / view.zoomfactor;
  // An area without width has nothing to fit, and a zero width would make
  // every later fit divide by zero: the view stays as it was.
  if (!(newWidth > 0) || !std::isfinite(newWidth)) return;
  // Without a window yet there is no ratio to keep: equal scales.
  const double ratio = view.width > 0 ? view.height / static_cast<double>(view.width) : 1.0;
  double newHeight = newWidth * ratio;
  double left = view.panx + cx - hx;
  double top = view.pany + cy - hy;
  // What must show from top to bottom, with the same margin.
  const double cv = (lowy + highy) / 2, hv = (highy - cv) * 1.2 / view.zoomfactor;
  const double from = view.pany + cv - hv, to = view.pany + cv + hv;
  if (to - from > newHeight && ratio > 0) {
    // A window too wide for the area: the rectangle grows about its centre.
    newHeight = to - from;
    newWidth = newHeight / ratio;
    left = view.panx + cx - newWidth / 2;
    top = from;
  } else if (from < top) {
    top = from;
  } else if (to > top + newHeight) {
    top = to - newHeight;
  }
  view.height = static_cast<float>(newHeight);
  view.width = static_cast<float>(newWidth);
  view.left = static_cast<float>(left);
  view.top = static_cast<float>(top);
}

}  // namespace qv
