#include "servo/PositionCheck.h"

#include <gtest/gtest.h>

#include "ServoRig.h"

namespace qv::test {
namespace {

// Axis 1's actual position is read from port 3: -10160 counts is -0.5 in.
const std::vector<int> kHalfInchBack = {0xFF, 0xFF, 0xD8, 0x50};

TEST(PositionCheck, AnAxisThatComesToItsTargetWithinTheSettleIsNoMiss) {
  ServoRig rig;
  rig.card.queue(3, kHalfInchBack);  // still on its way at the first reading, then at 0
  EXPECT_TRUE(rig.servo.positions.reached(1, 0.0, 0.001, "row 3", ""));
  EXPECT_TRUE(rig.op.seen.empty());
}

TEST(PositionCheck, AnAxisThatStaysAwayIsToldWithBothPositionsAfterTheSettle) {
  ServoRig rig;
  rig.card.queue(3, kHalfInchBack);
  rig.op
      .expect("The X axis did not reach row 3: it stands at 0.0000 in, 1.0000 in was commanded. "
              "Stopped.")
      .expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
  EXPECT_FALSE(rig.servo.positions.reached(1, 1.0, 0.001, "row 3", " Stopped."));
  EXPECT_GE(rig.clock.monotonicSeconds(), PositionCheck::kSettleSeconds);
}

}  // namespace
}  // namespace qv::test
