/*
 * Builds a simulated machine in virtual time together with the program objects that run against
 * it, and brings them up the way the program starts. The fields are shared: context() passes them
 * by reference into each scan or calibration, so changes made by a scan stay visible on the rig
 * afterwards. start() must run before zeroAll, scan, context or calibrateOverRelief, because only
 * start() creates the servo that these calls dereference.
 */
#include "ScanRig.h"

#include "shell/Startup.h"
#include "shell/StartupProgress.h"
#include "config/DefaultFiles.h"
#include "jog/ProbeReadout.h"
#include "jog/ZeroCommands.h"
#include "scan/RasterScan.h"

namespace qv::test {

sim::MachineSettings ScanRig::virtualMachine() {
  sim::MachineSettings s;
  s.time = sim::TimeMode::Virtual;
  return s;
}

ScanRig::ScanRig(const sim::MachineSettings& machineSettings) : machine(machineSettings) {
  folder.write("scan.cfg", defaultScanCfg("1"));
  folder.write("control.cfg", defaultControlCfg());
  // The probe takes its readings from the simulated machine's probe library.
  probe.setLibrary(&machine.probe(true));
}

ScanRig::~ScanRig() = default;

void ScanRig::start() {
  NoStartupProgress progress;
  Startup startup(folder.path(), op, events, progress);
  startup.readConfiguration(axes, control, settings);
  startup.startProbe(probe, settings);
  // The servo is built only after readConfiguration has filled axes and control, because it takes
  // control.controllerAddress, and startController needs it.
  servo = std::make_unique<Servo>(machine.card(), axes, op, events, machine.clock(), priority,
                                  control.controllerAddress, folder.path());
  startup.startController(machine.card(), *servo, control);
}

void ScanRig::zeroAll() {
  MeasurementRecord r{};
  // If the FIFO read fails, the zero-initialised record is still passed on, with ok set to false.
  const bool ok = probe.FifoReadMeasurement(r) != 0;
  ZeroCommands(servo->homing, zero).zeroall(probeReadout(ok, r, probe.lensmin, probe.lensmax));
}

ScanArea ScanRig::area() const {
  return scanAreaOf(settings);
}

ScanContext ScanRig::context() {
  return {settings, flags, state, grid, zero, axes, *servo, probe, view, canvas, status,
          op, events, priority, machine.clock(), control.scanOptions};
}

void ScanRig::scan() { RasterScan(context()).runscan(dataFile(), area()); }

CalibrationResult ScanRig::calibrateOverRelief(int pairs) {
  Motion& motion = servo->motion;
  // Axis 0 runs against world Y.
  motion.moveto(0, settings.rapidAccel, settings.rapidSpeed / 60, motion.getposition(0) - 0.15);
  return LatencyCalibration(context()).run(area(), pairs);
}

void ScanRig::recordBursts() {
  // This hook runs on every event pass. seen starts at -2 so that row 0 is also recorded. Each row
  // is copied once, when lastrow first changes to it, and only while scanning with a non-negative
  // row.
  events.hooks.push_back([this, seen = -2]() mutable {
    if (flags.scanning && state.lastrow != seen && state.lastrow >= 0) {
      seen = state.lastrow;
      bursts[seen] = machine.burstTruth();
      burstRecords[seen] = machine.burstRecords();
    }
  });
}

}  // namespace qv::test
