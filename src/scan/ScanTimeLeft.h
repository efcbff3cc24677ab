#pragma once

#include <optional>
#include <string>

namespace qv {

// The time a running scan has left, told in the status strip after each
// stroke: the strokes still to come at the average pace of those done. The
// strokes are counted from the warm-up stroke on, so that the moves to the
// scan's start are not taken as a stroke's time.
class ScanTimeLeft {
 public:
  // The strokes `firstStroke` (the warm-up stroke's row, -1 for a new scan)
  // to `rows` - 1 start at `now` (seconds of the program's clock).
  ScanTimeLeft(double now, int firstStroke, int rows);

  // Seconds left once the stroke of `row` is done at `now`; nothing before a
  // stroke is done or when the clock went back.
  std::optional<double> after(int row, double now) const;

 private:
  double start_;
  int firstStroke_;
  int rows_;
};

// "12 s left", "4 min 05 s left", "2 h 10 min left": whole seconds, rounded up.
std::string timeLeftText(double seconds);

}  // namespace qv
