#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "probe/ProbeRecords.h"
#include "scan/ScanContext.h"
#include "scan/ScanPlan.h"
#include "scan/StrokeRunner.h"

namespace qv {

class ScanFileWriter;
struct ResumeRecord;
struct ScanResumePoint;

// A scan: the settings turned into a plan that the operator confirms, then
// the raster. Every stroke runs from the low end of scan axis 1 to its high
// end while the probe takes a burst of samples; axis 1 returns at rapid speed
// while the samples become heights in the grid, the data file and the preview.
// The options can place the samples where they were taken and make every
// second stroke run back instead of the return move.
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
  // Makes the scans resumable: after each row its data file keeps, `record`
  // (holding the scan's zero) is written beside the file with the scan's
  // header and where the kept rows end. A record that cannot be written
  // stops the scan after that row.
  void keepResumable(ResumeRecord& record) { record_ = &record; }

 private:
  bool keepRecord(const std::filesystem::path& file, const ScanFileWriter& out, int rows);
  void raster(const std::filesystem::path& file, const ScanArea& area, const ScanPlan& plan);
  // Whether `axis` stands at `target` within a quarter of `spacing`; a miss
  // (`goal` names where it was sent) is handled as a servo fault.
  bool arrived(int axis, double target, double spacing, const std::string& goal);
  // A probe that took no burst or gave none back: the operator is told and
  // the scan stops; the machine is fine and goes back to the corner.
  void probeLost(const std::string& row);
  // Back to the corner, the closing status and the probe's end of measuring.
  void windUp(ScanFileWriter* out, bool controllerOff);

  // The row's column records from the stroke's burst: the plan's share of
  // the burst, or the samples placed where they were taken.
  const MeasurementRecord* columnsOf(const ScanArea& area, const ScanPlan& plan, bool back,
                                     double burstToStroke);

  ScanContext c_;
  StrokeRunner moves_;
  std::vector<MeasurementRecord> records_;
  std::vector<MeasurementRecord> placed_;
  const ScanResumePoint* resume_ = nullptr;  // set while resumescan runs
  ResumeRecord* record_ = nullptr;
};

}  // namespace qv
