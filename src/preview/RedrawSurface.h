#pragma once

namespace qv {

// What a full redraw draws on: the preview's persistent image. Drawing on it
// never opens a closed window; a closed window's redraw simply ends.
class RedrawSurface {
 public:
  virtual ~RedrawSurface() = default;
  // Everything black.
  virtual void erase() = 0;
  // A yellow dot where the projected point (sx, sy) falls.
  virtual void dot(double sx, double sy) = 0;
  // Shows what was drawn so far (a repaint, not a redraw).
  virtual void present() = 0;
};

}  // namespace qv
