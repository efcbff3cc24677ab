#pragma once

#include <functional>
#include <string>

#include "ScanRig.h"
#include "jog/JogContext.h"
#include "scan/NewScanFlags.h"

namespace qv::test {

// The jog dialog's world: the simulated machine in virtual time, started as
// the program starts, with the New Scan flags beside it.
class JogRig {
 public:
  // `scanCfgEdit` changes the default scan.cfg text before start-up.
  explicit JogRig(const std::function<void(std::string&)>& scanCfgEdit = {},
                  const sim::MachineSettings& machine = ScanRig::virtualMachine())
      : rig(machine) {
    if (scanCfgEdit) {
      std::string text = rig.folder.read("scan.cfg");
      scanCfgEdit(text);
      rig.folder.write("scan.cfg", text);
    }
    rig.start();
  }

  JogContext context() {
    return {*rig.servo,       rig.axes,     rig.probe, rig.zero,   newscan,
            rig.control,      rig.settings, rig.op,    rig.events, rig.machine.clock(),
            rig.folder.path()};
  }

  double now() { return rig.machine.now(); }
  // Runs `action` once, at the first event run at or after `seconds` from now.
  void after(double seconds, std::function<void()> action) {
    rig.events.hooks.push_back(
        [this, at = now() + seconds, action = std::move(action), done = false]() mutable {
          if (!done && now() >= at) {
            done = true;
            action();
          }
        });
  }
  // Work position of machine axis n.
  double work(int n) { return rig.servo->motion.getposition(n) - rig.axes.zeropos[n]; }
  void moveTo(int n, double machinePosition) {
    rig.servo->motion.moveto(n, 20, 5, machinePosition);
  }

  ScanRig rig;
  NewScanFlags newscan;
};

}  // namespace qv::test
