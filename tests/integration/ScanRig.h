#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordedPorts.h"
#include "RecordingPriority.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "data/HeightGrid.h"
#include "jog/ZeroReference.h"
#include "platform/AppFlags.h"
#include "platform/EventPump.h"
#include "platform/StatusStrip.h"
#include "preview/PreviewCanvas.h"
#include "preview/ViewState.h"
#include "probe/Probe.h"
#include "scan/LatencyCalibration.h"
#include "scan/RasterScan.h"
#include "scan/ScanPlan.h"
#include "scan/ScanState.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"
#include "sim/Machine.h"

namespace qv::test {

// A simulated machine in virtual time with the program around it, started as
// the program starts, ready to scan from where the machine stands. The
// application folder holds the default scan.cfg and control.cfg.
class ScanRig {
 public:
  explicit ScanRig(const sim::MachineSettings& machineSettings = virtualMachine());
  ~ScanRig();

  static sim::MachineSettings virtualMachine();

  // Start-up: the configuration, the probe and the controller.
  void start();
  // Zero ALL with the probe's present reading as the Z reference.
  void zeroAll();
  // runscan over the area of the settings into data.dat.
  void scan();
  // What a scan of this rig reads, moves and shows.
  ScanContext context();
  ScanArea area() const;
  std::filesystem::path dataFile() const { return folder / "data.dat"; }

  // The timing calibration with the probe over the middle of the relief,
  // where its engraving crosses the stroke.
  CalibrationResult calibrateOverRelief(int pairs = 8);

  // The sample positions of each row, taken as the scan hands the row over.
  void recordBursts();

  TempFolder folder;
  sim::Machine machine;
  ScriptedOperator op;
  HookedEvents events;
  RecordingPriority priority;
  StatusRecord status;
  PlotCount canvas;
  AxisTable axes;
  ControlSettings control;
  ScanSettings settings;
  AppFlags flags;
  ScanState state;
  HeightGrid grid;
  ViewState view;
  ZeroReference zero;
  Probe probe;
  std::unique_ptr<Servo> servo;
  std::map<int, std::vector<sim::BurstTruth>> bursts;  // by row
  std::map<int, std::vector<MeasurementRecord>> burstRecords;
};

}  // namespace qv::test
