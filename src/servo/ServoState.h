#pragma once

#include <cstdint>

namespace qv {

// The controller flags shared by the protocol, the set-up, the motion layer,
// homing and the fault handling. One per machine; the scan and the jog dialog
// reach it through the Servo that owns it.
struct ServoState {
  // Copy of the output register (B + 14); the register cannot be read back.
  std::uint8_t outlatch = 0;
  // The next ready wait gives up after 3 s (only the RESET of initaxis).
  bool readytimeout = false;
  // initcontroller re-initialises axes 0 to 2 keeping their positions.
  bool keepposition = false;
  // The operator declined to re-enable: waits stop looking for faults.
  bool abortflag = false;
  // The scan's measuring stroke runs: waitmotion lets no events run.
  bool instroke = false;
  // "Controller Address": added to every port number.
  std::int16_t base = 0;
  // Cleared by a failed initcontroller and set again by a successful one; the
  // shell and the jog dialog refuse to jog while it is false.
  bool jogallowed = true;
};

}  // namespace qv
