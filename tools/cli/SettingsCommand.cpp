// quorvane-cli settings: what the program holds after reading its two files.
#include <charconv>
#include <cstdio>
#include <string>

#include "Commands.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/ConsoleOperator.h"
#include "servo/AxisTable.h"

namespace qv::cli {

namespace {

// Shortest text that reads back to the same value.
template <typename T>
std::string exact(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void line(const std::string& name, const std::string& value) {
  std::printf("%s = %s\n", name.c_str(), value.c_str());
}

}  // namespace

int settingsCommand(const Invocation& inv) {
  ConsoleOperator op;
  AxisTable axes;
  ControlSettings control;
  ScanSettings s;
  loadcontrolsettings(inv.appFolder, op, axes, control);
  const std::string caption = loadscansettings(inv.appFolder, op, s);

  line("Power Level", exact(s.powerLevel));
  line("Scan speed(max)", exact(s.scanSpeedMax));
  line("scan accel", exact(s.scanAccel));
  line("Scan hz(max)", exact(s.scanHzMax));
  line("Lens Number", exact(s.lensNumber));
  line("M1 Scale", exact(s.m1Scale));
  line("M2 Scale", exact(s.m2Scale));
  line("M3 Scale", exact(s.m3Scale));
  line("M4 Scale", exact(s.m4Scale));
  line("axisLayout", exact(s.axisLayout));
  line("Rapid speed", exact(s.rapidSpeed));
  line("Rapid accel", exact(s.rapidAccel));
  line("Jog speed", exact(s.jogSpeed));
  line("X Size", exact(s.xSize));
  line("Y Size", exact(s.ySize));
  line("X Resolution", exact(s.xResolution));
  line("Y Resolution", exact(s.yResolution));
  line("home speed", exact(s.homeSpeed));
  line("home accel", exact(s.homeAccel));
  line("M1 Home Backoff", exact(s.m1HomeBackoff));
  line("M2 Home Backoff", exact(s.m2HomeBackoff));
  line("M3 Home Backoff", exact(s.m3HomeBackoff));
  line("M4 Home Backoff", exact(s.m4HomeBackoff));
  line("M1 Backlash Comp", exact(s.m1BacklashComp));
  line("M2 Backlash Comp", exact(s.m2BacklashComp));
  line("Scan in both directions", s.bothDirections ? "True" : "False");
  line("scanport", exact(s.scanport));
  line("scanaxis1", exact(s.scanaxis1));
  line("scanaxis2", exact(s.scanaxis2));
  line("controllerAddress", exact(control.controllerAddress));
  line("jogDefaultStepSize", exact(control.jogDefaultStepSize));
  line("jogContinuousDefault", control.jogContinuousDefault ? "True" : "False");
  line("maxSpeed", exact(control.maxSpeed));
  line("minSpeed", exact(control.minSpeed));
  for (int n = 0; n < kAxisCount; ++n) {
    const std::string a = "axis" + std::to_string(n) + ".";
    line(a + "scale", exact(axes.scale[n]));
    line(a + "velfactor", exact(axes.velfactor[n]));
    line(a + "accfactor", exact(axes.accfactor[n]));
    line(a + "gains", "\"" + axes.gains[n] + "\"");
  }
  line("caption", "\"" + caption + "\"");
  return 0;
}

}  // namespace qv::cli
