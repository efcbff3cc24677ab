#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Operator.h"

namespace qv {

class Controller;
class Lm628Bus;
class Priority;
struct AxisTable;
struct ServoState;

// Controller faults: the enable input, servo faults seen by the waits, a chip
// that stopped answering, and the shut-down after Cancel.
class Faults {
 public:
  Faults(Lm628Bus& bus, const AxisTable& axes, ServoState& state, Controller& controller,
         Operator& op, Priority& priority);

  // Nothing when the controller is enabled; otherwise the operator's last
  // answer to "Controller not enabled.  Enable the controller now?" (with
  // the cause). After a No it is not asked again, only a beep and No, until
  // the input has read on or askagain() is called.
  std::optional<Answer> checkenabled();
  // The operator acted (opened the jog dialog): the next checkenabled asks.
  void askagain();
  // Drives and outputs off, the report (with the cause when the enable
  // input was off), then "Re-enable the controller?".
  void servofault(int n, std::uint8_t status);
  // An axis that did not reach where it was sent (`text` says which and
  // where): handled as a servo fault, the drives off before `text` (and the
  // cause, as above) is shown.
  void missedposition(const std::string& text);
  // Closes the jog dialog (when one registered), drives and outputs off,
  // normal priority.
  void abortall();
  // The jog dialog registers how it is closed; an empty function unregisters.
  void setjogcloser(std::function<void()> close);
  // Enable line off, then every output (after a fault, and at the end of
  // the program).
  void drivesoff();

  // When a ready wait ran past its bound: drives and outputs off, the
  // operator told which chip, the bus released. True when there was one.
  bool busfault();

  // Axis n's trajectory has stopped without reporting its end: drives off,
  // the operator told.
  void stalled(int n);
  // A value for axis n did not fit a register; nothing was sent.
  void refused(int n);

  // The letter of axis n as the operator knows it; axis 3 has none.
  std::string letter(int n) const;
  // "axis #2  (X-axis)", the way the fault messages name an axis.
  std::string axislabel(int n) const;

 private:
  // A line naming the enable input when it reads off; empty otherwise.
  std::string cause();
  // initcontroller keeping the positions of the axes.
  void reenable();
  // "Re-enable the controller?" after a fault, and what its answer does.
  void offerreenable();

  Lm628Bus& bus_;
  const AxisTable& axes_;
  ServoState& state_;
  Controller& controller_;
  Operator& op_;
  Priority& priority_;
  std::function<void()> closejog_;
  // Answered No while the enable input was off.
  bool declined_ = false;
};

}  // namespace qv
