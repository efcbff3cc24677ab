#pragma once

#include <cstdint>
#include <optional>

namespace qv {

class Clock;
class EventPump;
class Faults;
class Lm628Bus;
struct AxisTable;
struct ServoState;

// Every movement of the machine and the read-back of positions, in user units
// (inches, units per second, units per second squared). Operations on an
// absent axis send nothing (stopaxis still writes its trajectory word).
class Motion {
 public:
  static constexpr std::uint8_t kFaultMask = 0xB2;
  static constexpr std::uint8_t kTrajectoryComplete = 0x04;

  Motion(Lm628Bus& bus, const AxisTable& axes, ServoState& state, Faults& faults,
         EventPump& events, Clock& clock);

  // Absolute trajectory, not started. False (nothing sent, operator told)
  // when a value does not fit a 32-bit register.
  bool loadmove(int n, double a, double v, double p);
  // False when the move was refused (nothing was sent, the operator was told).
  bool startmove(int n, double a, double v, double p);
  // startmove, then waitmotion on that axis; the fault flag is dropped.
  void moveto(int n, double a, double v, double p);
  bool loadrelmove(int n, double a, double v, double d);
  void startrelmove(int n, double a, double v, double d);
  // Fault flag of the wait.
  int relmove(int n, double a, double v, double d);
  // Velocity mode; a positive v moves towards increasing positions.
  void runvelocity(int n, double a, double v);
  void stopaxis(int n, int abrupt);
  void stopall();
  void stopxyz();

  // Waits for trajectory complete on axis n (n < 0: one pass), checking all
  // present axes for servo faults while `abortflag` is clear. Fault flag:
  // 0, or 1 when a fault was handled.
  int waitmotion(int n);

  // Starts the straight-line move of axes 0 to 2; the dominant axis, -1 when
  // there is nothing to move, kMoveRefused when a value did not fit.
  static constexpr int kMoveRefused = -2;
  int movexyz(double a, double v, double x, double y, double z);
  // movexyz, the wait on the dominant axis, then on each other axis until it
  // has ended too; true when a fault was handled.
  bool movexyzwait(double a, double v, double x, double y, double z);

  // Commanded position; 0 for an absent axis (the card is not touched).
  double getposition(int n);
  // Actual (encoder) position; 0 for an absent axis.
  double getactual(int n);

 private:
  struct Registers {
    std::int32_t acc, vel, pos;
  };
  // The register values of a, v and p on axis n; nothing (operator told)
  // when one does not fit.
  std::optional<Registers> registers(int n, double a, double v, double p);
  // RSTI and LTRJ with `word`: the acceleration when the word says one
  // follows, then velocity and position.
  bool loadtrajectory(int n, std::uint8_t word, double a, double v, double p);

  Lm628Bus& bus_;
  const AxisTable& axes_;
  ServoState& state_;
  Faults& faults_;
  EventPump& events_;
  Clock& clock_;
};

}  // namespace qv
