/*
 * Builds one machine's servo stack: the shared state takes the controller address, and each part
 * is handed references to the bus, the state and its sibling parts.
 */
#include "servo/Servo.h"

namespace qv {

// Members are built in their declaration order in Servo.h, so `state` already holds the base
// address when `bus` takes it.
Servo::Servo(CardLibrary& card, AxisTable& axes, Operator& op, EventPump& events, Clock& clock,
             Priority& priority, std::int16_t baseAddress, std::filesystem::path appFolder)
    : state{.base = baseAddress},
      bus(card, axes, state, clock),
      controller(bus, axes, state, motion, faults, op, clock),
      motion(bus, axes, state, faults, events, clock),
      faults(bus, axes, state, controller, op, priority),
      homing(bus, axes, state, motion, faults, op, events, clock, priority, std::move(appFolder)),
      positions(motion, faults, axes, clock) {}

}  // namespace qv
