#include "scan/RasterScan.h"

#include "config/ScanOptions.h"
#include "config/ScanSettings.h"
#include "data/GridSummary.h"
#include "data/HeightGrid.h"
#include "data/ResumeRecord.h"
#include "data/ScanFileWriter.h"
#include "jog/ZeroReference.h"
#include "platform/AppFlags.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Operator.h"
#include "platform/Priority.h"
#include "platform/StatusStrip.h"
#include "platform/SystemMemory.h"
#include "preview/PreviewCanvas.h"
#include "preview/Projection.h"
#include "probe/Probe.h"
#include "probe/ProbeStatus.h"
#include "scan/LineStore.h"
#include "scan/SamplePlacement.h"
#include "scan/ScanResumePoint.h"
#include "scan/ScanState.h"
#include "scan/ScanTimeLeft.h"
#include "scan/StrokeRunner.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"

namespace qv {

namespace {

constexpr char kNothingMeasured[] =
    "No point of this scan was measured: the probe had no valid reading anywhere along it.\r\n"
    "Likely causes: the surface lies outside the lens range, the laser power is too low, or "
    "there is no surface under the probe.";

constexpr char kTooSlow[] =
    "The max scanning speed you specified is too slow for this scan.  Try increasing the "
    "resolution.";

}  // namespace

RasterScan::RasterScan(const ScanContext& context) : c_(context), moves_(context) {}

void RasterScan::runscan(const std::filesystem::path& file, const ScanArea& area) {
  AppFlags& flags = c_.flags;
  const ScanSettings& s = c_.settings;
  flags.abortscan = false;
  if (c_.probe.probeok) {
    LensRecord lens{};
    if (c_.probe.FifoGetLens(static_cast<std::uint8_t>(s.lensNumber), lens)) {
      c_.probe.lensmin = lens.minDistance();
      c_.probe.lensmax = lens.maxDistance();
    } else {
      c_.op.tell("'getlens' failed.");
    }
  }
  if (!c_.probe.probeok) {
    c_.op.tell("Measurement failed");
    flags.havedata = true;
    flags.scanning = false;
    return;
  }
  // Refused before the numbers are made: they would divide by zero.
  if (auto why = refuseScan(area, s)) {
    c_.op.tell(*why);
    return;
  }
  MeasurementRecord warmup{};
  const bool warmupRead = c_.probe.FifoReadMeasurement(warmup) != 0;
  Motion& motion = c_.servo.motion;
  c_.state.scanhome2 = motion.getposition(s.scanaxis2);
  c_.state.scanhome1 = motion.getposition(s.scanaxis1);

  const ScanPlan plan = planScan(area, s, c_.options.serpentine, c_.options.machineEstimate);
  if (plan.tooSlow) {
    c_.op.tell(kTooSlow);
    flags.abortscan = true;
    windUp(nullptr, false);
    return;
  }
  c_.probe.FifoSetPower(2, plan.power);
  c_.grid.gridxsize = area.xSize;
  c_.grid.gridysize = area.ySize;
  fitpreview(c_.view, area.ySize, area.xSize);
  c_.canvas.clear();

  if (!c_.zero.zaxiszeroed) {
    c_.op.tell("The Z axis must be zeroed before scanning.");
    return;
  }
  // A grid the memory cannot hold is refused before the operator confirms.
  if (auto why = refuseGrid(plan, physicalMemoryBytes())) {
    c_.op.tell(*why);
    return;
  }
  // A resume is confirmed with the time its missing rows take.
  const ScanPlan told = resume_ ? resumedFrom(plan, resume_->firstRow) : plan;
  if (c_.op.message({scanInfoText(told), Buttons::OkCancel, Icon::Information, 0, {}}) !=
      Answer::Ok)
    return;
  // The corner's reading: a scan that starts out of the probe's range is
  // most likely a scan that measures nothing.
  const std::string why = readingFault(warmupRead, warmup, c_.probe.lensmin, c_.probe.lensmax);
  if (!why.empty() &&
      c_.op.message({"The probe has no valid reading at the start corner (" + why +
                         "). Scan anyway?",
                     Buttons::YesNo, Icon::Exclamation}) != Answer::Yes)
    return;
  raster(file, area, plan);
}

void RasterScan::resumescan(const std::filesystem::path& file, const ScanArea& area,
                            const ScanResumePoint& from) {
  resume_ = &from;
  runscan(file, area);
  resume_ = nullptr;
}

void RasterScan::raster(const std::filesystem::path& file, const ScanArea& area,
                        const ScanPlan& plan) {
  AppFlags& flags = c_.flags;
  const ScanSettings& s = c_.settings;
  HeightGrid& grid = c_.grid;
  ScanState& state = c_.state;
  Motion& motion = c_.servo.motion;

  // A file that cannot be created stops the scan before anything moves.
  ScanFileWriter out;
  const bool opened = resume_ ? out.resume(file, resume_->keptBytes)
                              : out.open(file, {area.ySize, area.xSize, area.yResolution,
                                                area.xResolution, plan.rows, plan.cols});
  if (!opened) {
    c_.op.tell(out.error());
    return;
  }
  if (record_)
    record_->header = {area.ySize,       area.xSize, area.yResolution,
                       area.xResolution, plan.rows,  plan.cols};
  grid.zmax = -5000;
  grid.zmin = 5000;
  flags.scanning = true;
  flags.havedata = false;

  // The grid's counts change together with its array, so that a redraw never
  // reads an array of another size.
  grid.gridrows = plan.rows;
  grid.gridsamples = plan.gridsamples;
  grid.gridskip = plan.gridskip;
  grid.gridyres = area.yResolution;
  grid.gridxres = area.xResolution;
  grid.allocate();
  // A resumed scan starts with the rows its file keeps; its first stroke,
  // on the row before them, is the warm-up stroke.
  const int first = resume_ ? resume_->firstRow : 0;
  if (resume_) resume_->restore(grid);
  state.lastrow = first - 1;
  state.lastcol = first > 0 ? grid.columns() - 1 : -1;

  LineStore line(grid, out, c_.view, c_.canvas, state, c_.zero.zeroreading + c_.axes.workpos[2]);
  const int axis1 = s.scanaxis1, axis2 = s.scanaxis2;
  const double x0 = state.scanhome1 - plan.d;
  const double xEnd = x0 + plan.strokeLength(area);
  // A servo fault stops the scan: the strokes after it would measure a
  // machine that no longer follows its trajectory.
  bool faulted = moves_.rapidTo(axis1, x0) || moves_.rapidTo(axis2, state.scanhome2);
  c_.status.showstatus("Scanning...");
  const ScanTimeLeft timeLeft(c_.clock.monotonicSeconds(), first - 1, plan.rows);

  const bool placing = c_.options.placesSamples();
  for (int i = first - 1; i < plan.rows && !faulted; ++i) {
    const double y = state.scanhome2 - i * static_cast<double>(area.yResolution);
    // Serpentine: the strokes alternate, the first one (i = -1) forward.
    const bool back = c_.options.serpentine && (i + 1) % 2 == 1;
    // A row measured where its Y step did not arrive would pass as a
    // further row of the surface.
    const std::string row = i >= 0 ? "row " + std::to_string(i) : "the warm-up row";
    if (moves_.rapidTo(axis2, y) || !arrived(axis2, y, area.yResolution, row) ||
        moves_.rapidTo(axis1, back ? xEnd : x0)) {
      faulted = true;
      break;
    }
    c_.status.showprogress(plan.rows > 0 ? static_cast<float>(i + 1) / plan.rows : 1.0f);
    records_.assign(static_cast<size_t>(plan.gridsamples), MeasurementRecord{});

    const StrokeTimes times = moves_.stroke(area, plan, back ? x0 : xEnd, placing);
    if (!times.measuring) {
      probeLost(row);
      break;
    }
    // A fault, or a stroke that ended short: the samples of this stroke do
    // not lie where the plan says.
    if (times.fault ||
        !arrived(axis1, back ? x0 : xEnd, area.xResolution, "the end of " + row)) {
      faulted = true;
      break;
    }

    if (c_.options.serpentine) {
      // No return move: the next stroke starts at this one's end.
      if (i + 1 < plan.rows) moves_.startRapid(axis2, y - static_cast<double>(area.yResolution));
    } else {
      moves_.startRapid(axis2, y);
      moves_.startRapid(axis1, x0);
    }
    // Records the probe did not fill would pass for heights at its zero.
    const bool measured = c_.probe.FifoGetMeasurements(records_.data(), plan.gridsamples) != 0;
    if (!measured) {
      probeLost(row);
    } else if (i >= first && !line.store(i, columnsOf(area, plan, back, times.burstToStroke))) {
      // A file that stops taking rows ends the scan after this line.
      c_.op.tell(out.error());
      flags.abortscan = true;
    } else if (i >= first && record_ && !keepRecord(file, out, i + 1)) {
      flags.abortscan = true;
    }
    if (measured) state.lastrow = i;
    faulted = motion.waitmotion(axis2) != 0;
    faulted = motion.waitmotion(axis1) != 0 || faulted;
    if (const auto left = timeLeft.after(i, c_.clock.monotonicSeconds()))
      c_.status.shownote(timeLeftText(*left));
    c_.events.runPending();
    if (flags.abortscan) break;
  }
  if (faulted) flags.abortscan = true;
  // After a fault the operator declined to clear, the drives are off: the
  // machine stays where it stopped.
  windUp(&out, faulted && c_.servo.state.abortflag);
}

bool RasterScan::keepRecord(const std::filesystem::path& file, const ScanFileWriter& out,
                            int rows) {
  record_->rows = rows;
  record_->bytes = out.written();
  record_->check = out.check();
  std::string error;
  if (writeResumeRecord(resumeRecordFile(file), *record_, error)) return true;
  c_.op.tell("Could not write " + error + "; the scan stopped, as it could no longer be resumed.");
  return false;
}

const MeasurementRecord* RasterScan::columnsOf(const ScanArea& area, const ScanPlan& plan,
                                               bool back, double burstToStroke) {
  if (!c_.options.placesSamples()) return records_.data() + plan.gridskip;
  const BurstTiming timing{burstToStroke, plan.period * 1e-6, c_.options.latencyMs * 1e-3};
  const SamplePlacement placement = strokePlacement(area, plan, timing, back, area.xResolution);
  placed_.resize(static_cast<size_t>(plan.cols));
  placement.place(records_.data(), plan.gridsamples, placed_.data(), plan.cols);
  return placed_.data();
}

void RasterScan::probeLost(const std::string& row) {
  c_.op.tell("The probe stopped answering during " + row +
             ": none of its measurements arrived. Check the probe's power and cable. The scan was "
             "stopped; the rows before it are kept.");
  c_.flags.abortscan = true;
}

bool RasterScan::arrived(int axis, double target, double spacing, const std::string& goal) {
  PositionCheck& check = c_.servo.positions;
  return check.reached(axis, target, check.tolerance(axis, spacing), goal,
                       " The scan was stopped; the rows before it are kept.");
}

void RasterScan::windUp(ScanFileWriter* out, bool controllerOff) {
  AppFlags& flags = c_.flags;
  if (out && out->isOpen() && !out->close()) c_.op.tell(out->error());
  if (!controllerOff) {
    moves_.rapidTo(c_.settings.scanaxis1, c_.state.scanhome1);
    moves_.rapidTo(c_.settings.scanaxis2, c_.state.scanhome2);
  }
  c_.status.showprogress(0);
  if (flags.abortscan) {
    c_.status.showstatus("Scan Interrupted");
  } else {
    c_.status.showstatus("Scan Completed");
    c_.status.shownote(gridSummary(c_.grid));
    flags.havedata = true;
    // zmin and zmax move only for valid samples.
    if (out && c_.grid.zmax < c_.grid.zmin) c_.op.tell(kNothingMeasured);
  }
  flags.scanning = false;
  c_.probe.FifoTerminate();
}

}  // namespace qv
