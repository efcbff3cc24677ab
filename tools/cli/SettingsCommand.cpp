// quorvane-cli settings: what the program holds after reading its two files.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/ConsoleOperator.h"
#include "text/NumberText.h"
#include "servo/AxisTable.h"

namespace qv::cli {

namespace {

// Takes the name as a std::string so that the per-axis labels can be built by concatenation.
void line(const std::string& name, const std::string& value) {
  std::printf("%s = %s\n", name.c_str(), value.c_str());
}

}  // namespace

// Any arguments are ignored and the result is 0 on every path; problems met while loading go to
// the console operator, not to the exit code.
int settingsCommand(const Invocation& inv) {
  ConsoleOperator op;
  AxisTable axes;
  ControlSettings control;
  ScanSettings s;
  // The control file is read first, filling both the axis table and the control settings. The scan
  // file is read second, and its return value is the caption printed at the end.
  loadcontrolsettings(inv.appFolder, op, axes, control);
  const std::string caption = loadscansettings(inv.appFolder, op, s);

  // Numbers print in their shortest form and flags as "True" or "False". The labels are the
  // settings' own names, so the output reads like the files themselves.
  line("Power Level", shortestNumber(s.powerLevel));
  line("Scan speed(max)", shortestNumber(s.scanSpeedMax));
  line("scan accel", shortestNumber(s.scanAccel));
  line("Scan hz(max)", shortestNumber(s.scanHzMax));
  line("Lens Number", shortestNumber(s.lensNumber));
  line("M1 Scale", shortestNumber(s.m1Scale));
  line("M2 Scale", shortestNumber(s.m2Scale));
  line("M3 Scale", shortestNumber(s.m3Scale));
  line("M4 Scale", shortestNumber(s.m4Scale));
  line("axisLayout", shortestNumber(s.axisLayout));
  line("Rapid speed", shortestNumber(s.rapidSpeed));
  line("Rapid accel", shortestNumber(s.rapidAccel));
  line("Jog speed", shortestNumber(s.jogSpeed));
  line("X Size", shortestNumber(s.xSize));
  line("Y Size", shortestNumber(s.ySize));
  line("X Resolution", shortestNumber(s.xResolution));
  line("Y Resolution", shortestNumber(s.yResolution));
  line("home speed", shortestNumber(s.homeSpeed));
  line("home accel", shortestNumber(s.homeAccel));
  line("M1 Home Backoff", shortestNumber(s.m1HomeBackoff));
  line("M2 Home Backoff", shortestNumber(s.m2HomeBackoff));
  line("M3 Home Backoff", shortestNumber(s.m3HomeBackoff));
  line("M4 Home Backoff", shortestNumber(s.m4HomeBackoff));
  line("M1 Backlash Comp", shortestNumber(s.m1BacklashComp));
  line("M2 Backlash Comp", shortestNumber(s.m2BacklashComp));
  line("Scan in both directions", s.bothDirections ? "True" : "False");
  line("scanport", shortestNumber(s.scanport));
  line("scanaxis1", shortestNumber(s.scanaxis1));
  line("scanaxis2", shortestNumber(s.scanaxis2));
  line("controllerAddress", shortestNumber(control.controllerAddress));
  line("jogDefaultStepSize", shortestNumber(control.jogDefaultStepSize));
  line("jogContinuousDefault", control.jogContinuousDefault ? "True" : "False");
  line("maxSpeed", shortestNumber(control.maxSpeed));
  line("minSpeed", shortestNumber(control.minSpeed));
  // One group per axis from 0 to kAxisCount - 1, labelled like "axis0.scale", "axis0.velfactor"
  // and so on.
  for (int n = 0; n < kAxisCount; ++n) {
    const std::string a = "axis" + std::to_string(n) + ".";
    line(a + "scale", shortestNumber(axes.scale[n]));
    line(a + "velfactor", shortestNumber(axes.velfactor[n]));
    line(a + "accfactor", shortestNumber(axes.accfactor[n]));
    // Gains are text, so they are quoted; an empty or spaced value stays visible as "" or with its
    // spaces.
    line(a + "gains", "\"" + axes.gains[n] + "\"");
  }
  // The caption is quoted for the same reason as the gains.
  line("caption", "\"" + caption + "\"");
  return 0;
}

}  // namespace qv::cli
