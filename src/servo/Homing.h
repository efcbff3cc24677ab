#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "servo/AxisTable.h"

namespace qv {

class Clock;
class EventPump;
class Faults;
class Lm628Bus;
class Motion;
class Operator;
class Priority;
struct ServoState;

// Homing on the home switches, work zeros, and the crash recovery file.
class Homing {
 public:
  // 0.003 x 22.347776: the creep back onto the switch, units per second.
  static constexpr double kCreepSpeed = 0.067043328;

  Homing(Lm628Bus& bus, AxisTable& axes, ServoState& state, Motion& motion, Faults& faults,
         Operator& op, EventPump& events, Clock& clock, Priority& priority,
         std::filesystem::path appFolder);

  // 0 when homed (or absent), 1 when it failed or was abandoned.
  int homeaxis(int n, double a, double v, double b);
  // Home ALL: axis 2 first (Z, clear of whatever is clamped), then 1, then 0,
  // each with its own back-off b[n] and only after the previous one was
  // homed. `goOn` runs after each axis, homed or not, and may end the
  // sequence there. True when all three were homed.
  bool homeall(double a, double v, const std::array<double, 3>& b,
               const std::function<bool()>& goOn = {});
  bool homeswitch(int n);
  // phase > 0: the approach (ends when the switch opens); 0: the creep back
  // (ends when it closes again).
  int waitswitch(int n, int phase);
  // Makes the axis's present position its work zero. False, with the zero
  // left as it was, when the position could not be read (a chip that stopped
  // answering: reported, drives and outputs off).
  bool setzero(int n);
  bool allhomed() const;
  bool allzeroed() const;
  // recovery.dat in the application folder: two 20-byte records, in place.
  // False (told) when the file could not be written.
  bool writerecovery();
  // What writerecovery puts there: zeropos - homepos of each present axis.
  std::array<float, kAxisCount> recoveryOffsets() const;
  // The four offsets zeropos - homepos of recovery.dat's first record;
  // nothing when the file is missing or shorter than the two records
  // writerecovery puts there.
  std::optional<std::array<float, kAxisCount>> readrecovery() const;
  std::filesystem::path recoveryFile() const { return appFolder_ / "recovery.dat"; }
  // Why writerecovery could not write the file (a link in its place, a file
  // or folder not the user's to write); nothing when it can.
  std::optional<std::string> recoveryUnwritable() const;
  static constexpr int kRecoveryBytes = 40;

 private:
  // The flag is set for every present axis.
  bool everypresent(const std::array<bool, kAxisCount>& flags) const;

  Lm628Bus& bus_;
  AxisTable& axes_;
  ServoState& state_;
  Motion& motion_;
  Faults& faults_;
  Operator& op_;
  EventPump& events_;
  Clock& clock_;
  Priority& priority_;
  std::filesystem::path appFolder_;
};

}  // namespace qv
