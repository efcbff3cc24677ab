#pragma once

namespace qv {

// The windows the File, Setup and Jog commands open, as those commands need
// them: the desktop program's forms, or a script in the tests.
class ShellWindows {
 public:
  virtual ~ShellWindows() = default;
  // The jog dialog, modal. False when the servo layer closed it (abortall
  // after a fault), true when the operator closed it.
  virtual bool showjog() = 0;
  // The Scan Settings dialog, modal.
  virtual void showsettings() = 0;
  // The preview window, shown (not modal) and repainted; created again when
  // it was closed.
  virtual void showpreview() = 0;
  // A redraw that first fits the view to the grid (a file was read).
  virtual void requestrefit() = 0;
};

}  // namespace qv
