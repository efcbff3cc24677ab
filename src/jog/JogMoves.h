#pragma once

#include <array>

namespace qv {

class JogPanel;
class JogRates;
struct JogContext;

// Jogging: a press of a `Command1` jog or stop button moves the axis one step
// or, in continuous mode, on towards its jog limit until released; the stop
// button halts every axis. Moves are made relative to each axis's `workpos`,
// the last commanded work position, which follows the machine after every
// halt, fault and homing. Nothing moves while the drives are off.
class JogMoves {
 public:
  static constexpr const char* kMoving = "Moving axes.";
  static constexpr const char* kHalting = "Halting motion.  Wait.";
  static constexpr const char* kBlocked =
      "The servo controller is not initialised: nothing can be moved until it has been "
      "initialised again.";
  // The work positions a continuous jog heads for.
  static constexpr double kJogLimit = 9999.99;

  JogMoves(const JogContext& context, JogPanel& panel, const JogRates& rates);

  // At each opening of the dialog.
  void load();
  // The dialog became active: a continuous jog ends, and unless a command
  // runs, the jog base is where the machine stands.
  void activate();
  // The keyboard went to another window: a release there must not leave an
  // axis running.
  void endJog() { jogstop_ = true; }

  // A press of a `Command1` button with any mouse button (also made by the
  // keys); returns when the action has finished.
  void press(int index);
  // A mouse release on a jog button or a key release: ends a continuous jog.
  void release();

  // The refusal of every move while the drives are off: true (and the
  // operator told) when nothing may move.
  bool refused();
  // Every axis's `workpos` becomes its present work position.
  void followMachine();
  // Axes 0 to 2 to these machine positions at the jog speed, waiting; true
  // for a fault, a refused move or an axis that did not arrive.
  bool movexyzwait(double x, double y, double z);
  // Axes 0 to 2 to the machine positions of their `workpos`, likewise.
  bool moveToWorkpos();

  // The axis a jog button moves and its direction (+1 or -1); -1 and 0 for
  // the other buttons.
  static int axisOf(int index);
  static int signOf(int index);

 private:
  static bool moveButton(int index) { return axisOf(index) >= 0; }
  void stepPress(int index);
  void continuousPress(int index);
  // Runs the continuous jog of a move button until released, a fault or
  // the dialog closing.
  void continuousJog(int index);
  // stopall, the 0.1 s settle, the jog base back on the machine.
  void halt();
  // Disables the buttons and says what runs; a move button keeps the stop
  // button (and `keep`) enabled.
  void beginPress(int index, int keep);
  void endPress();
  bool moveA();
  // PositionCheck::atCommanded for axes first to last.
  bool arrived(int first, int last);
  // Time since the last jog action ended, across midnight.
  double sinceLastJog();

  const JogContext& c_;
  JogPanel& panel_;
  const JogRates& rates_;
  std::array<double, 4> jogmin_{};
  std::array<double, 4> jogmax_{};
  bool jogbusy_ = false;
  bool jogstop_ = false;
  double lastjogtime_ = -1;
};

}  // namespace qv
