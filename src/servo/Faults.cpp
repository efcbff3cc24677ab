/*
 * Reports controller faults to the operator and turns the drives off or brings them back.
 * servofault and missedposition read the enable input's cause first, turn the drives and outputs
 * off through the Controller, tell the operator, then offer to re-enable. The declined_ flag,
 * shared by checkenabled and askagain, keeps the enable question from repeating after a No.
 * Re-enabling runs initcontroller with keepposition set, so the axes keep their positions.
 */
#include "servo/Faults.h"

#include "platform/Priority.h"
#include "servo/AxisTable.h"
#include "servo/Controller.h"
#include "servo/Lm628Bus.h"
#include "servo/ServoState.h"

namespace qv {

namespace {
constexpr std::uint8_t kPositionError = 0x20;
constexpr std::uint8_t kNotEnabled = 0x01;
constexpr char kInputOff[] =
    "The enable input is off: the emergency stop may be pressed or the drive power is off.";
}  // namespace

Faults::Faults(Lm628Bus& bus, const AxisTable& axes, ServoState& state, Controller& controller,
               Operator& op, Priority& priority)
    : bus_(bus),
      axes_(axes),
      state_(state),
      controller_(controller),
      op_(op),
      priority_(priority) {}

std::string Faults::letter(int n) const {
  // Axis 3, and any index outside the three names, gets an empty letter.
  return n >= 0 && n < static_cast<int>(axes_.axisnames.size()) ? axes_.axisnames[n] : "";
}

std::string Faults::axislabel(int n) const {
  return "axis #" + std::to_string(n + 1) + "  (" + letter(n) + "-axis)";
}

std::optional<Answer> Faults::checkenabled() {
  // A set bit 0 means not enabled; reading it clear resets declined_, so the next time the input
  // is off the question is asked again.
  if (!(bus_.readinputs() & kNotEnabled)) {
    declined_ = false;
    return std::nullopt;
  }
  // Already answered No while the input stayed off: a key only beeps.
  if (declined_) {
    op_.beep();
    return Answer::No;
  }
  Answer answer;
  // Each Yes re-initialises the controller and rereads the input; the question repeats until the
  // input reads on or the answer is No.
  do {
    answer = op_.message({std::string("Controller not enabled.  Enable the controller now?\r\n") +
                              kInputOff,
                          Buttons::YesNo, Icon::Exclamation});
    if (answer != Answer::Yes) break;
    reenable();
  } while (bus_.readinputs() & kNotEnabled);
  // Only a No sets declined_; the beep path then answers until the input reads on or askagain
  // clears it.
  declined_ = answer == Answer::No;
  return answer;
}

void Faults::askagain() { declined_ = false; }

std::string Faults::cause() {
  return bus_.readinputs() & kNotEnabled ? std::string("\r\n") + kInputOff : std::string();
}

void Faults::servofault(int n, std::uint8_t status) {
  // The input is read while the enable output is still on: once the drives
  // are off it reads "not enabled" whatever the cause.
  const std::string why = cause();
  // The drives go off before anything is shown.
  drivesoff();
  if (status & kPositionError)
    op_.tell("Position error on " + axislabel(n) + why);
  else if (status != 0)
    op_.tell("Error " + std::to_string(status) + " on " + axislabel(n) + why);
  offerreenable();
}

void Faults::missedposition(const std::string& text) {
  const std::string why = cause();
  drivesoff();
  op_.tell(text + why);
  offerreenable();
}

void Faults::offerreenable() {
  const Answer a = op_.message({"Re-enable the controller?", Buttons::YesNoCancel});
  if (a == Answer::Yes) {
    reenable();
  } else {
    // No and Cancel both set abortflag; only Cancel also closes the jog dialog, turns the drives
    // off and lowers the priority.
    state_.abortflag = true;
    if (a == Answer::Cancel) abortall();
  }
}

void Faults::drivesoff() {
  controller_.disableamps();
  controller_.outputsoff();
}

void Faults::reenable() {
  // With keepposition set, initcontroller re-initialises axes 0 to 2 at their actual positions
  // instead of resetting them; clearing it afterwards keeps later set-ups full resets.
  state_.keepposition = true;
  controller_.initcontroller();
  state_.keepposition = false;
}

void Faults::abortall() {
  if (closejog_) closejog_();
  drivesoff();
  priority_.setRealtime(false);
}

void Faults::setjogcloser(std::function<void()> close) { closejog_ = std::move(close); }

bool Faults::busfault() {
  // A negative axis means no chip stayed busy.
  const int n = bus_.stuckaxis();
  if (n < 0) return false;
  bus_.clearstuck();
  drivesoff();
  op_.tell("The servo controller does not answer on " + axislabel(n) +
           ": its chip stays busy.\r\nCheck the controller power and cable, then enable the "
           "controller again.");
  return true;
}

void Faults::stalled(int n) {
  drivesoff();
  op_.tell("The servo controller reports no end of the move on " + axislabel(n) +
           ", and nothing moves.\r\nCheck the controller power and cable, then enable the "
           "controller again.");
}

void Faults::refused(int n) {
  op_.tell("A value for " + axislabel(n) +
           " is too large for the servo controller; the command was not sent.");
}

}  // namespace qv
