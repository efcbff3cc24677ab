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
  probe.setLibrary(&machine.probe(true));
}

ScanRig::~ScanRig() = default;

void ScanRig::start() {
  NoStartupProgress progress;
  Startup startup(folder.path(), op, events, progress);
  startup.readConfiguration(axes, control, settings);
  startup.startProbe(probe, settings);
  servo = std::make_unique<Servo>(machine.card(), axes, op, events, machine.clock(), priority,
                                  control.controllerAddress, folder.path());
  startup.startController(machine.card(), *servo, control);
}

void ScanRig::zeroAll() {
  MeasurementRecord r{};
  const bool ok = probe.FifoReadMeasurement(r) != 0;
  ZeroCommands(servo->homing, zero).zeroall(probeReadout(ok, r, probe.lensmin, probe.lensmax));
}

ScanArea ScanRig::area() const {
  return scanAreaOf(settings);
}

void ScanRig::scan() {
  RasterScan scan({settings, flags, state, grid, zero, axes, *servo, probe, view, canvas, status,
                   op, events, priority});
  scan.runscan(dataFile(), area());
}

void ScanRig::recordBursts() {
  events.hooks.push_back([this, seen = -2]() mutable {
    if (flags.scanning && state.lastrow != seen && state.lastrow >= 0) {
      seen = state.lastrow;
      bursts[seen] = machine.burstTruth();
    }
  });
}

}  // namespace qv::test
