#pragma once

#include <string>

#include "RecordingProbeLibrary.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "config/ControlSettings.h"
#include "config/DefaultFiles.h"
#include "config/ScanSettings.h"
#include "config/ScanSettingsEditor.h"
#include "config/SettingsFile.h"
#include "platform/AppFlags.h"
#include "probe/Probe.h"
#include "scan/NewScanFlags.h"
#include "sim/Machine.h"

namespace qv::test {

// What the Scan Settings dialog works on: an application folder with a
// scan.cfg, the simulated machine's probe (not started until asked), the
// shell's flags and the settings as the start-up left them. The caption the
// dialog hands back is kept. Tests that use it link quorvane_sim.
struct ScanSettingsRig {
  explicit ScanSettingsRig(const std::string& scanCfg = defaultScanCfg("1"),
                           const sim::MachineSettings& machineSettings = {})
      : machine(machineSettings) {
    folder.write("scan.cfg", scanCfg);
    folder.write("control.cfg", defaultControlCfg());
  }

  // The probe as the start-up leaves it when the probe answers.
  void startProbe() {
    probe.probeok = true;
    probe.FifoInit(1);
  }

  ScanSettingsContext context() {
    return {folder.path(), settings, probe, flags, newScan, op, control,
            [this](const std::string& text) { caption = text; }, calibrate};
  }

  std::string scanCfg() const { return folder.read("scan.cfg"); }
  // The value scan.cfg now gives a key ("" when no line has it).
  std::string written(const std::string& key) const {
    std::string value;
    findsetting(scanCfg(), key, value);
    return value;
  }

  TempFolder folder;
  sim::Machine machine;
  RecordingProbeLibrary library{machine.probe(true)};
  Probe probe{&library};
  ScriptedOperator op;
  AppFlags flags;
  NewScanFlags newScan;
  ScanSettings settings = defaultScanSettings();
  ControlSettings control;
  // What Calibrate... does; none unless a test gives it.
  std::function<std::optional<double>()> calibrate;
  std::string caption;
};

// The file OK writes from a freshly made scan.cfg when no lens was chosen.
inline const std::string kFreshScanCfgAfterOk =
    "X size=0.3\r\n"
    "Y Size=0.3\r\n"
    "X Resolution=0.01\r\n"
    "Y Resolution=0.01\r\n"
    "Scan Speed(max)=650\r\n"
    "Scan Hz(max)=700\r\n"
    "M1 Scale=20320\r\n"
    "M2 Scale=20320\r\n"
    "M3 Scale=-20320\r\n"
    "Scan Accel=20\r\n"
    "Rapid Accel=20\r\n"
    "Home Speed=100\r\n"
    "M1 Home Backoff=0.1\r\n"
    "M2 Home Backoff=0.1\r\n"
    "M3 Home Backoff=-0.1\r\n"
    "Home Accel=30\r\n"
    "Rapid Speed=650\r\n"
    "Jog Speed=250\r\n"
    "Power Level=10.5\r\n"
    "M4 Home Backoff=0.1\r\n"
    "M4 Scale=0\r\n"
    "Scan Axis 1=X\r\n"
    "Scan Axis 2=Y\r\n"
    "M0 Backlash Comp=\r\n"
    "M1 Backlash Comp=0\r\n"
    "Lens=f = 250\r\n"
    "Lens Number=3\r\n"
    "Controller Address=0\r\n"
    "Scan in both directions = True\r\n"
    "scanport=1\r\n";

// The text with one line (CR LF included) taken out.
inline std::string withoutLine(std::string text, const std::string& line) {
  const size_t at = text.find(line + "\r\n");
  if (at != std::string::npos) text.erase(at, line.size() + 2);
  return text;
}

}  // namespace qv::test
