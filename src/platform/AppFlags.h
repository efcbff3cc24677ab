#pragma once

namespace qv {

// The application-wide state flags of the shell; the scan, the file commands,
// the jog dialog and the preview read and set them. (`probeok` lives with the
// probe whose calls it guards: Probe::probeok.)
struct AppFlags {
  bool scanning = false;    // a scan is running
  bool havedata = false;    // the height grid holds a finished scan or a file that was read
  bool abortscan = false;   // the operator asked the running scan to stop after its line
  bool stopredraw = false;  // a preview redraw in progress is to stop
};

}  // namespace qv
