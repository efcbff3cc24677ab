#pragma once

#include <optional>
#include <string>

namespace qv {

class Clock;
class Faults;
class Motion;
struct AxisTable;

// Where a move's end is relied on (a scan row, a jog step, a Goto), the
// encoder is asked whether the axis got there: the chip's "trajectory
// complete" only says that its profile ended, and a slide held by an
// obstacle ends its profile too.
class PositionCheck {
 public:
  // The least tolerance, in encoder counts: a servo at rest may sit a few
  // counts beside its target.
  static constexpr double kLeastCounts = 8;
  // How long the axis may take to come to its target after its profile ended.
  static constexpr double kSettleSeconds = 0.1;

  PositionCheck(Motion& motion, Faults& faults, const AxisTable& axes, Clock& clock);

  // How near a move of the machine (a jog, a step, a Goto, the way to a
  // scan's corner) must come to where it was sent: a thousandth, what the
  // readouts' last decimal but one shows.
  static constexpr double kMoveTolerance = 0.001;

  // Each of axes first to last stands where its chip was sent (after a stop
  // too: that is where the stop left it), within kMoveTolerance and at least
  // kLeastCounts; the first miss is handled as by reached, with `goal`.
  bool atCommanded(int first, int last, const std::string& goal);

  // True when axis n came within `tolerance` of `commanded` (or is absent).
  // Otherwise the miss is handled as a servo fault, with the text "The Y
  // axis did not reach " + `goal` + ": it stands at 0.0551 in, 0.0700 in was
  // commanded." + `then` (work positions), and the answer is false.
  bool reached(int n, double commanded, double tolerance, const std::string& goal,
               const std::string& then);

  // The actual position of axis n (user units) when it stays farther than
  // `tolerance` from `commanded` for the whole settle; nothing when it came
  // within it, or when the axis is absent.
  std::optional<double> missed(int n, double commanded, double tolerance);
  // A quarter of `spacing`, but at least kLeastCounts of axis n.
  double tolerance(int n, double spacing) const;

 private:
  Motion& motion_;
  Faults& faults_;
  const AxisTable& axes_;
  Clock& clock_;
};

}  // namespace qv
