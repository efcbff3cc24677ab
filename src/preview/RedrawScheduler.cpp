/*
 * Runs the preview's full redraws: requests set flags and start the one-shot timer, and tick runs
 * a pass that erases, then draws rows with events pumped before the first and after each. Requests
 * made while events run only set flags, which afterEvents reads at each row boundary to go on,
 * restart after a refit, or end.
 */
#include "preview/RedrawScheduler.h"

#include <algorithm>

#include "data/HeightGrid.h"
#include "platform/AppFlags.h"
#include "platform/EventPump.h"
#include "preview/Projection.h"
#include "preview/Projector.h"
#include "preview/RedrawSurface.h"
#include "preview/RedrawTimer.h"
#include "scan/ScanState.h"

namespace qv {

RedrawScheduler::RedrawScheduler(const HeightGrid& grid, ViewState& view, const ScanState& scan,
                                 AppFlags& flags, RedrawSurface& surface, EventPump& events,
                                 RedrawTimer& timer)
    : grid_(grid),
      view_(view),
      scan_(scan),
      flags_(flags),
      surface_(surface),
      events_(events),
      timer_(timer) {}

void RedrawScheduler::requestredraw() {
  // Inside a pass the timer stays off; the next row boundary picks the restart up.
  if (redrawbusy_) {
    redrawrestart_ = true;
    return;
  }
  redrawpending_ = false;
  timer_.start();
}

void RedrawScheduler::requestrefit() {
  redrawpending_ = true;
  if (!redrawbusy_) timer_.start();
}

void RedrawScheduler::tick() {
  timer_.stop();
  presize();
}

void RedrawScheduler::presize() {
  // A stop set before this pass does not end it.
  flags_.stopredraw = false;
  if (redrawpending_ && !refit()) return;
  for (;;) {
    // Busy before events run, so requests from them only set flags.
    redrawbusy_ = true;
    surface_.erase();
    surface_.present();
    // What this pass draws: while scanning, as far as the scan has come.
    int rows = 0, columns = 0;
    if (flags_.scanning) {
      // Indices become counts: lastrow 4 draws rows 0 to 4.
      rows = scan_.lastrow + 1;
      columns = scan_.lastcol + 1;
    } else if (flags_.havedata) {
      rows = grid_.gridrows;
      columns = grid_.columns();
    }
    events_.runPending();
    Next next = afterEvents();
    for (int row = 0; next == Next::Go && row < rows; ++row) {
      // Commands that ran between rows may have replaced the grid: never read
      // past the one there is now.
      const bool inGrid = row < grid_.gridrows && columns <= grid_.columns() &&
                          grid_.z.size() == static_cast<size_t>(grid_.gridrows) *
                                                static_cast<size_t>(std::max(grid_.columns(), 0));
      // next stays Go, so the pass ends as if finished.
      if (!inGrid) break;
      drawRow(row, columns);
      surface_.present();
      events_.runPending();
      next = afterEvents();
    }
    if (next == Next::Restart) continue;
    // The paths to End have already cleared busy.
    if (next == Next::Go) redrawbusy_ = false;
    return;
  }
}

bool RedrawScheduler::refit() {
  redrawpending_ = false;
  // Busy is cleared so that later requests start the timer again.
  if (!flags_.scanning && !flags_.havedata) {
    redrawbusy_ = false;
    return false;
  }
  redrawbusy_ = true;
  // The heights measured so far stay in view as well.
  fitpreview(view_, grid_.gridysize, grid_.gridxsize, {grid_.zmin, grid_.zmax});
  // The old dots sit where the old view put them.
  surface_.erase();
  return true;
}

RedrawScheduler::Next RedrawScheduler::afterEvents() {
  // A refit outranks a restart, which outranks a stop.
  if (redrawpending_) return refit() ? Next::Restart : Next::End;
  if (redrawrestart_) {
    redrawrestart_ = false;
    return Next::Restart;
  }
  if (flags_.stopredraw) {
    flags_.stopredraw = false;
    redrawbusy_ = false;
    return Next::End;
  }
  return Next::Go;
}

void RedrawScheduler::drawRow(int row, int columns) {
  // The angles stay put within a row: events run only between rows.
  surface_.row(grid_, Projector(view_), row, columns);
}

}  // namespace qv
