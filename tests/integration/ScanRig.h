#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordingPriority.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "shell/AppFlags.h"
#include "shell/StatusStrip.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "data/HeightGrid.h"
#include "jog/ZeroReference.h"
#include "platform/EventPump.h"
#include "preview/PreviewCanvas.h"
#include "preview/ViewState.h"
#include "probe/Probe.h"
#include "scan/ScanPlan.h"
#include "scan/ScanState.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"
#include "sim/Machine.h"

namespace qv::test {

// The status strip as a record of what it was told.
class StatusRecord final : public StatusStrip {
 public:
  void showstatus(const std::string& text) override { texts.push_back(text); }
  void showprogress(float fraction) override { progress.push_back(fraction); }
  std::vector<std::string> texts;
  std::vector<float> progress;
};

class PlotCount final : public PreviewCanvas {
 public:
  void clear() override { ++clears; }
  void plot(double, double) override { ++plots; }
  int clears = 0;
  long plots = 0;
};

// Runs the test's hook each time events are let run; the scan lets them run
// inside its waits and once after each line.
class HookedEvents final : public EventPump {
 public:
  void runPending() override {
    for (auto& h : hooks) h();
  }
  std::vector<std::function<void()>> hooks;
};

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
  ScanArea area() const;
  std::filesystem::path dataFile() const { return folder / "data.dat"; }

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
};

}  // namespace qv::test
