#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "config/ScanSettings.h"
#include "jog/JogContext.h"
#include "jog/JogView.h"
#include "jog/ProbeReadout.h"

namespace qv {

// The keys the dialog's form-level key handling acts on.
enum class JogKey { Escape, Left, Up, Right, Down, Plus, Minus, F1, F2, F3, F4, F9, F10, Other };

// What one tick of the probe readout shows.
struct ProbeDisplay {
  ProbeReadout readout;
  // Where the marker stands on the bar: 0 at the top (lens minimum), 1 at the
  // bottom (lens maximum); nothing when it cannot be computed (the marker
  // stays where it was).
  std::optional<double> marker;
  std::string quality;   // "Signal quality: 57%"
  bool warning = false;  // "You must Zero the Z axis", in bold red
};

// The rules of the jog dialog: jogging in steps or continuously, speed and
// step size, the keyboard, the readouts, the laser power, the Home, Zero and
// Goto commands, coordinate entry and the exits. The form maps its controls
// to these calls and shows what the getters give when the view is told the
// state changed. Button indices are those of the `Command1` array: 0 to 5,
// 11 and 12 jog, 6 stops, 7, 8 and 9 open the Home, Zero and Goto menus.
class JogController {
 public:
  static constexpr int kButtons = 13;
  static constexpr int kStop = 6;
  static constexpr int kHome = 7;
  static constexpr int kZero = 8;
  static constexpr int kGoto = 9;
  // The work positions a continuous jog heads for.
  static constexpr double kJogLimit = 9999.99;
  // How often the form refreshes the position boxes (Timer1) and the probe
  // readout (Timer2), in milliseconds.
  static constexpr int kPositionTickMs = 100;
  static constexpr int kProbeTickMs = 50;

  static constexpr const char* kCaption =
      "Position to the lower left corner for the scan (minimum X and Y position)";
  static constexpr const char* kMoving = "Moving axes.";
  static constexpr const char* kHalting = "Halting motion.  Wait.";
  static constexpr const char* kZeroWarning = "You must Zero the Z axis";
  static constexpr const char* kNoReference =
      "The probe shows no valid reading: the Z reference was not taken.";
  static constexpr const char* kBlocked =
      "The servo controller is not initialised: nothing can be moved until it has been "
      "initialised again.";

  JogController(const JogContext& context, JogView& view);
  ~JogController();
  JogController(const JogController&) = delete;
  JogController& operator=(const JogController&) = delete;

  // The dialog's life: loading (reads scan.cfg), becoming active, losing the
  // focus to another window, unloading.
  void load();
  void activate();
  void deactivate();
  void unload();

  // A press of a `Command1` button with any mouse button (also made by the
  // keys); returns when the action has finished.
  void press(int index);
  // A mouse release on a jog button or a key release: ends a continuous jog.
  void release();
  // A click on Home, Zero or Goto (also the keys "H", "Z", "G").
  void click(int index);
  // Speed and step size, one notch.
  void faster();
  void slower();
  void larger();
  void smaller();
  // A mouse press on a speed (`Command2`, `speed` true) or step-size button:
  // index 1 "+", 0 "-". Left presses change the value once, then, held,
  // again and again after 0.25 s; others only beep.
  void adjustPress(bool speed, int index, bool leftButton);
  void adjustRelease();
  // The input boxes of a double-click on the speed and step-size boxes.
  void askSpeed();
  void askStep();

  // Form-level keyboard; true when the key was taken.
  bool keyDown(JogKey key);
  bool keyPress(char c);
  void keyUp(bool autoRepeat);

  // The mode option buttons; false (nothing changed) while a command runs.
  bool setContinuous(bool on);
  // OK (`exitjog_click`), Cancel (`Command5`).
  void exitjog();
  void cancel();
  // The servo layer's abortall: the dialog closes without writing jog.pos.
  void abortClose();
  // `Command4`: 0 coarse "+", 1 coarse "-", 2 fine "+", 3 fine "-".
  void powerButton(int index);

  // The work positions of X, Y, Z and A as the boxes show them ("#0.0000").
  std::array<std::string, 4> positionTexts();
  // One probe measurement, as the readout shows it.
  ProbeDisplay probeDisplay();

  // What the form shows.
  bool commandEnabled(int index) const { return enabled_[index]; }
  bool exitEnabled() const { return exitEnabled_; }
  bool continuous() const { return continuous_; }
  bool inEntry() const { return entry_; }
  bool frameWhite() const { return frameWhite_; }
  const std::string& status() const { return status_; }
  bool statusBold() const { return statusBold_; }
  std::string speedText() const;
  std::string stepText() const;
  const std::string& coarseText() const { return coarse_; }
  const std::string& fineText() const { return fine_; }
  // The lens range in inches, "0.000", for the labels above and below the bar.
  std::string lensMinText() const;
  std::string lensMaxText() const;
  std::string caption() const { return kCaption; }

  float currentspeed() const { return currentspeed_; }
  float currentstep() const { return currentstep_; }
  // The dialog was closed by abortall after a controller fault.
  bool closedByAbort() const { return closedByAbort_; }
  bool running() const { return running_ > 0; }

 private:
  // Step-mode and continuous-mode handling of a press.
  void stepPress(int index);
  void continuousPress(int index);
  // stopall, the 0.1 s settle, the jog base back on the machine.
  void halt();
  // Every axis's `workpos` becomes its present work position.
  void followMachine();
  // The axis a jog button moves and its direction (+1 or -1).
  static int axisOf(int index);
  static int signOf(int index);
  bool moveButton(int index) const;
  // Machine positions of the jog base of axes 0 to 2. These moves, Goto's
  // legs included, give true for a fault, a refused move or an axis that did
  // not arrive.
  bool moveToWorkpos();
  bool moveA();
  bool movexyzwait(double x, double y, double z);
  // PositionCheck::atCommanded for axes first to last.
  bool arrived(int first, int last);
  // The scale the step-size limits count in: axis 0's, else the first present
  // axis's; 0 when no axis is present.
  double stepScale() const;
  void setEnabled(bool on, int keep1 = -1, int keep2 = -1);
  void showStatus(const std::string& text);
  void changed();
  // Time since the last jog action ended, across midnight.
  double sinceLastJog();
  // Runs events until `stop` or `seconds` have passed.
  void waitEvents(double seconds, const std::function<bool()>& stop);

  void runMenuItem(JogMenuItem item);
  void home(int n);
  void homeall();
  void zero(JogMenuItem item);
  void gotozero();
  void enterPosition();
  // Writes jog.pos; the operator is told when it cannot be written.
  void writeJogPos();

  JogContext c_;
  JogView& view_;
  ScanSettings settings_;

  float currentspeed_ = 0;
  float currentstep_ = 0;
  float jogaccel_ = 0;
  float homespeed_ = 0;
  float homeaccel_ = 0;
  std::array<double, 3> homebackoff_{};
  std::array<double, 4> jogmin_{};
  std::array<double, 4> jogmax_{};
  bool jogbusy_ = false;
  bool jogstop_ = false;
  bool buttonrepeat_ = false;
  int gotostate_ = 0;
  double lastjogtime_ = -1;

  std::array<bool, kButtons> enabled_{};
  bool exitEnabled_ = false;
  bool continuous_ = false;
  bool entry_ = false;
  bool frameWhite_ = false;
  std::string status_;
  bool statusBold_ = true;
  std::string coarse_ = "0";
  std::string fine_ = "0";
  ProbeReadout lastReadout_;

  // Commands running (nested presses count too); a stop or a fault seen
  // during the present command ends its remaining legs.
  int running_ = 0;
  bool stopped_ = false;
  bool closing_ = false;
  bool closedByAbort_ = false;
};

}  // namespace qv
