#pragma once

namespace qv {

// What the steps of New Scan leave each other: the jog dialog and the Scan
// Settings dialog say whether they were cancelled, and the jog dialog's last
// laser power choices are offered by the Scan Settings dialog.
struct NewScanFlags {
  bool newscancancel = false;  // Cancel in the jog dialog or the Scan Settings dialog
  bool newscanjog = false;     // the jog dialog is open as a step of New Scan
  double jogpower = -1;        // coarse power last chosen in the jog dialog; -1: none
  int finepowerlevel = 0;      // fine power last chosen in the jog dialog; 0: none
};

}  // namespace qv
