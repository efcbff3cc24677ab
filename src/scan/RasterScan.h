#pragma once

#include <filesystem>
#include <vector>

#include "probe/ProbeRecords.h"
#include "scan/ScanPlan.h"

namespace qv {

class EventPump;
class Operator;
class PreviewCanvas;
class Priority;
class Probe;
class ScanFileWriter;
class Servo;
struct ScanResumePoint;
class StatusStrip;
struct AppFlags;
struct AxisTable;
struct HeightGrid;
struct ScanSettings;
struct ScanState;
struct ViewState;
struct ZeroReference;

// Everything a scan reads, moves, measures, stores and shows.
struct ScanContext {
  const ScanSettings& settings;
  AppFlags& flags;
  ScanState& state;
  HeightGrid& grid;
  const ZeroReference& zero;
  const AxisTable& axes;
  Servo& servo;
  Probe& probe;
  ViewState& view;
  PreviewCanvas& canvas;
  StatusStrip& status;
  Operator& op;
  EventPump& events;
  Priority& priority;
};

// A scan: the settings turned into a plan that the operator confirms, then
// the raster. Every stroke runs from the low end of scan axis 1 to its high
// end while the probe takes a burst of samples; axis 1 returns at rapid speed
// while the samples become heights in the grid, the data file and the preview.
class RasterScan {
 public:
  explicit RasterScan(const ScanContext& context);

  // Scans `area` from the present position (its lower-left corner) into the
  // data file `file`.
  void runscan(const std::filesystem::path& file, const ScanArea& area);
  // runscan for an interrupted scan of `file`, with the machine back at its
  // corner and the scan's zero and Z reference taken again: the file keeps
  // its header and the rows before `from.firstRow`, byte for byte, and the
  // raster goes on from that row.
  void resumescan(const std::filesystem::path& file, const ScanArea& area,
                  const ScanResumePoint& from);

 private:
  void raster(const std::filesystem::path& file, const ScanArea& area, const ScanPlan& plan);
  // Back to the corner, the closing status and the probe's end of measuring.
  void windUp(ScanFileWriter* out, bool controllerOff);
  // A rapid move that waits for its end; true when a servo fault was handled.
  bool rapidTo(int axis, double position);
  bool startRapid(int axis, double position);

  ScanContext c_;
  std::vector<MeasurementRecord> records_;
  const ScanResumePoint* resume_ = nullptr;  // set while resumescan runs
};

}  // namespace qv
