#pragma once

namespace qv {

class EventPump;
class RedrawSurface;
class RedrawTimer;
struct AppFlags;
struct HeightGrid;
struct ScanState;
struct ViewState;

// The full redraw of the preview and the bookkeeping around it. A pass draws
// the grid row by row and lets events run after each row; everything that
// happens meanwhile (keys, resizes, closing the window, the scan's own
// requests) only sets flags that the pass reads at its next row boundary, so
// at most one pass runs at a time.
class RedrawScheduler {
 public:
  // The delay between the first request and the pass, in milliseconds:
  // requests within it merge into one redraw.
  static constexpr int kDelayMs = 200;

  RedrawScheduler(const HeightGrid& grid, ViewState& view, const ScanState& scan, AppFlags& flags,
                  RedrawSurface& surface, EventPump& events, RedrawTimer& timer);

  // A redraw without a refit (after pans, zooms and turns).
  void requestredraw();
  // A redraw that first fits the view to the scan area (resize, Zoom Fit,
  // a scan file opened).
  void requestrefit();
  // The timer fired: one shot, then the full redraw.
  void tick();

  bool redrawbusy() const { return redrawbusy_; }
  bool redrawpending() const { return redrawpending_; }
  bool redrawrestart() const { return redrawrestart_; }

 private:
  enum class Next { Go, Restart, End };
  // The full redraw.
  void presize();
  // The fit of a refit; false when there is nothing to draw.
  bool refit();
  // The requests that arrived while events ran, in their order of precedence.
  Next afterEvents();
  // One row of the grid, as dots.
  void drawRow(int row, int columns);

  const HeightGrid& grid_;
  ViewState& view_;
  const ScanState& scan_;
  AppFlags& flags_;
  RedrawSurface& surface_;
  EventPump& events_;
  RedrawTimer& timer_;
  bool redrawbusy_ = false;     // a pass (or the fit that starts it) is running
  bool redrawpending_ = false;  // the next or running pass must fit the view first
  bool redrawrestart_ = false;  // the running pass must start again from row 0
};

}  // namespace qv
