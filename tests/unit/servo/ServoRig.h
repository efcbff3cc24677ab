#pragma once

#include "RecordingCard.h"
#include "RecordingPriority.h"
#include "ScriptedEventPump.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "VirtualClock.h"
#include "servo/AxisTable.h"
#include "servo/Servo.h"

namespace qv::test {

// A servo over the recording card with the default scales (axes 0 to 2
// present, axis 2 reversed, axis 3 absent), in virtual time.
struct ServoRig {
  ServoRig() {
    setscale(axes, 0, 20320);
    setscale(axes, 1, 20320);
    setscale(axes, 2, -20320);
    setscale(axes, 3, 0);
  }
  VirtualClock clock;
  RecordingCard card{&clock};
  AxisTable axes;
  ScriptedOperator op;
  ScriptedEventPump events{clock};
  RecordingPriority priority;
  TempFolder folder;
  Servo servo{card, axes, op, events, clock, priority, 0, folder.path()};
};

}  // namespace qv::test
