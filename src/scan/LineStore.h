#pragma once

#include "probe/ProbeRecords.h"

namespace qv {

class PreviewCanvas;
class ScanFileWriter;
struct HeightGrid;
struct ScanState;
struct ViewState;

// Turns the samples of one measured stroke into heights: each goes into the
// grid, the data file and the preview, in that order.
class LineStore {
 public:
  // `reference`: the Z reference plus the work position of Z, inches.
  LineStore(HeightGrid& grid, ScanFileWriter& out, const ViewState& view, PreviewCanvas& canvas,
            ScanState& state, double reference);

  // `columns`: the row's samples, column 0 first. False when the file did not
  // take the row.
  bool store(int row, const MeasurementRecord* columns);

 private:
  HeightGrid& grid_;
  ScanFileWriter& out_;
  const ViewState& view_;
  PreviewCanvas& canvas_;
  ScanState& state_;
  double reference_;
};

}  // namespace qv
