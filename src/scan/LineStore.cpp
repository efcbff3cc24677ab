/*
 * Turns one row of probe records into heights measured down from the reference, and widens the
 * grid's z range only with valid samples. Each height lands in the grid cell, the file and the
 * preview canvas, the canvas only when the projection succeeds. state_.lastcol follows the last
 * column stored, and endRow decides the result.
 */
#include "scan/LineStore.h"

#include "data/HeightGrid.h"
#include "data/ScanFileWriter.h"
#include "preview/PreviewCanvas.h"
#include "preview/Projector.h"
#include "scan/ScanState.h"

namespace qv {

LineStore::LineStore(HeightGrid& grid, ScanFileWriter& out, const ViewState& view,
                     PreviewCanvas& canvas, ScanState& state, double reference)
    : grid_(grid), out_(out), view_(view), canvas_(canvas), state_(state), reference_(reference) {}

bool LineStore::store(int row, const MeasurementRecord* columns) {
  const int cols = grid_.columns();
  const double rowY = row * grid_.gridyres;
  const Projector projector(view_);
  for (int j = 0; j < cols; ++j) {
    const MeasurementRecord& r = columns[j];
    // Distances are divided by 25.4 to give inches, matching the reference; for example, 50.8
    // becomes 2.
    const double distance = r.distance / 25.4;
    double h;
    if (r.status == 0) {
      h = reference_ - distance;
      if (h < grid_.zmin) grid_.zmin = static_cast<float>(h);
      if (h > grid_.zmax) grid_.zmax = static_cast<float>(h);
    } else {
      // Kept in the file, offset so that every reader knows it for invalid.
      h = reference_ + 10000 - distance;
    }
    const float cell = static_cast<float>(h);
    grid_.at(j, row) = cell;
    out_.value(h);
    double sx = 0, sy = 0;
    // The row gives Y and the column gives X; a cell the projection rejects is still stored but
    // not plotted.
    if (projector.project(rowY, j * grid_.gridxres, cell, sx, sy)) canvas_.plot(sx, sy);
    state_.lastcol = j;
  }
  return out_.endRow();
}

}  // namespace qv
