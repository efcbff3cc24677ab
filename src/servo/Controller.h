#pragma once

#include <string>

namespace qv {

class Clock;
class Faults;
class Lm628Bus;
class Motion;
class Operator;
struct AxisTable;
struct ServoState;

// Brings the card to axes that hold position under closed-loop control, and
// drives the output register (reset, enable, all off). Lets no events run:
// every pause is a plain timed wait.
class Controller {
 public:
  // Fixed values of the set-up.
  static constexpr int kPositionErrorLimit = 2000;
  static constexpr int kDefaultKp = 100, kDefaultKi = 15, kDefaultKd = 1000, kDefaultIl = 15;
  // The ready wait at the start of reinitaxis.
  static constexpr double kReinitReadyLimit = 3.0;

  Controller(Lm628Bus& bus, AxisTable& axes, ServoState& state, Motion& motion, Faults& faults,
             Operator& op, Clock& clock);

  // Every present axis reset (or, with `keepposition`, re-initialised keeping
  // its position; axis 3 is always reset), gains and error limit loaded, then
  // the enable line on. A failing axis stops it with the enable line off.
  void initcontroller();
  // Full reset of one axis; Retry/Cancel while the chip does not answer.
  bool initaxis(int n);
  // Re-initialisation that keeps the actual position.
  bool reinitaxis(int n);
  // The gains text, when not empty, overrides the four numbers.
  void setgains(int n, double kp, double ki, double kd, double il, const std::string& text);
  void setposerror(int n, int counts);
  void motoroff(int n);

  void enableamps();
  void disableamps();
  void outputsoff();
  void resetpulse();

 private:
  // Waits until a chip whose motor was switched off reports a settled status.
  bool settle(int n);
  bool timeout();

  Lm628Bus& bus_;
  AxisTable& axes_;
  ServoState& state_;
  Motion& motion_;
  Faults& faults_;
  Operator& op_;
  Clock& clock_;
};

}  // namespace qv
