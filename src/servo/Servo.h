#pragma once

#include <cstdint>
#include <filesystem>

#include "servo/Controller.h"
#include "servo/Faults.h"
#include "servo/Homing.h"
#include "servo/Lm628Bus.h"
#include "servo/Motion.h"
#include "servo/PositionCheck.h"
#include "servo/ServoState.h"

namespace qv {

class CardLibrary;
class Clock;
class EventPump;
class Operator;
class Priority;
struct AxisTable;

// The whole servo side of one machine: its flags and the five parts that
// share them. Build it once; the shell, the scan and the jog dialog use its
// members (servo.motion.movexyzwait(...), servo.state.abortflag ...).
class Servo {
 public:
  Servo(CardLibrary& card, AxisTable& axes, Operator& op, EventPump& events, Clock& clock,
        Priority& priority, std::int16_t baseAddress, std::filesystem::path appFolder);
  Servo(const Servo&) = delete;
  Servo& operator=(const Servo&) = delete;

  ServoState state;
  Lm628Bus bus;
  Controller controller;
  Motion motion;
  Faults faults;
  Homing homing;
  PositionCheck positions;
};

}  // namespace qv
