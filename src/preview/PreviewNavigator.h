#pragma once

#include <array>
#include <optional>

#include "platform/Key.h"
#include "preview/ViewState.h"

namespace qv {

class RedrawScheduler;
struct HeightGrid;

// A key press with the character it types. Plus and minus go by that
// character: whatever a keyboard needs to type "+" (Shift+= on most of them,
// the keypad's plus) zooms in, unless Ctrl or Alt is held.
struct PreviewKeyPress {
  Key key;
  bool shift = false;
  bool ctrlOrAlt = false;
  char typed = 0;  // 0 when the key types no plain character
};

// The outline of the scan area at height 0 as it flashes during a drag: the
// corners (0, 0), (0, Y), (X, Y), (X, 0) projected, joined in that order and
// back to the first.
using Outline = std::array<ViewPoint, 4>;

// A window size in pixels.
struct WindowSize {
  int width;
  int height;
};

// What the mouse, the keys and the View menu do to the preview: each changes
// the view rectangle or the angles, then asks for a redraw (or a refit).
class PreviewNavigator {
 public:
  PreviewNavigator(ViewState& view, const HeightGrid& grid, RedrawScheduler& redraw);

  // Pointer positions are in view units; buttons as bits: 1 left, 2 right,
  // 4 middle.
  void press(float x, float y, int button);
  // The outline to flash while the pointer moves with `buttons` held: only
  // for a drag with the pressed button alone.
  std::optional<Outline> move(float x, float y, int buttons) const;
  void release(float x, float y, int button);

  // The arrows turn and tilt, or pan with `modifier` (Shift, Ctrl or Alt)
  // held; F, I, plus and minus run Zoom Fit, Isometric, Zoom In and Zoom Out
  // when no modifier is held. Other keys do nothing.
  void key(Key key, bool modifier);
  void key(const PreviewKeyPress& press);

  // The mouse wheel: each notch away from the user zooms in by 1.1, each
  // towards the user out, about the point (x, y) in view units, which stays
  // under the pointer. Parts of a notch (touch pads) zoom by that part.
  void wheel(float x, float y, double notches);

  void zoomIn();
  void zoomOut();
  void zoomFit();
  void isometric();

  // The resize rule: a window in its normal state is at least 2000 twips each
  // way. Returns the size the window is to take, and asks for a refit.
  WindowSize resized(WindowSize size, bool normalState);

  float dragx() const { return dragx_; }
  float dragy() const { return dragy_; }
  int dragbutton() const { return dragbutton_; }

 private:
  Outline outline(const ViewState& view, double dx, double dy) const;
  // Grows or shrinks the view rectangle by 1.1 about its centre.
  void zoom(bool out);

  ViewState& view_;
  const HeightGrid& grid_;
  RedrawScheduler& redraw_;
  // The last press, in view units; (0, 0) counts as no press.
  float dragx_ = 0;
  float dragy_ = 0;
  int dragbutton_ = 0;
};

}  // namespace qv
