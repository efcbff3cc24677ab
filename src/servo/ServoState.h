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
  // Whether the drives are enabled: the one rule for whether anything may move
  // the machine (jog moves, Home, Goto, scans, the command line). Set only by
  // a successful initcontroller (start-up or a re-enable); cleared whenever
  // the enable line goes off (a failed initialisation, a servo fault whose
  // re-enable the operator declined, a chip that stopped answering, the end
  // of the program). Unlike `abortflag`, which only tells the waits to stop
  // looking for faults, nothing but a re-initialisation sets it again.
  bool drivesenabled = false;
};

}  // namespace qv
