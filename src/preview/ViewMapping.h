#pragma once

#include <cmath>

#include "preview/ViewState.h"

namespace qv {

// The view rectangle laid over a client area of width x height pixels: x
// grows to the right, y downwards, the rectangle always covering the whole
// area (a resize stretches the picture until the next fit).
class ViewMapping {
 public:
  struct Pixel {
    long x;
    long y;
  };

  ViewMapping() = default;  // maps nothing
  ViewMapping(const ViewState& view, int width, int height)
      : left_(view.left),
        top_(view.top),
        kx_(width / static_cast<double>(view.width)),
        ky_(height / static_cast<double>(view.height)),
        width_(width),
        height_(height) {}

  // False while there is no rectangle to map (no area, or a view without extent).
  bool usable() const {
    return width_ > 0 && height_ > 0 && std::isfinite(kx_) && std::isfinite(ky_) && kx_ > 0 &&
           ky_ > 0;
  }

  // The pixel that the projected point (sx, sy) falls on, halves to even; it
  // may lie outside the area.
  Pixel pixel(double sx, double sy) const {
    return {std::lrint((sx - left_) * kx_), std::lrint((sy - top_) * ky_)};
  }
  bool inside(Pixel p) const { return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_; }

  // As pixel and inside together, fast enough for every sample of a grid:
  // false for a point outside the area, and for every point while the
  // mapping is not usable.
  bool pixelInside(double sx, double sy, int& x, int& y) const {
    const double fx = (sx - left_) * kx_, fy = (sy - top_) * ky_;
    // Far-off points (and NaN) first, so that the rounding below stays exact.
    if (!(fx > -1 && fx < width_ && fy > -1 && fy < height_)) return false;
    // Adding and taking away 1.5 * 2^52 rounds to a whole number, halves to
    // even, in the default rounding mode.
    constexpr double kRound = 6755399441055744.0;
    const double rx = (fx + kRound) - kRound, ry = (fy + kRound) - kRound;
    if (rx < 0 || ry < 0 || rx >= width_ || ry >= height_) return false;
    x = static_cast<int>(rx);
    y = static_cast<int>(ry);
    return true;
  }

  // A pointer position in pixels, in view units (as the mouse reports it).
  ViewPoint point(double px, double py) const { return {left_ + px / kx_, top_ + py / ky_}; }

 private:
  double left_ = 0, top_ = 0, kx_ = 0, ky_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace qv
