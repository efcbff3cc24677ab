// Zero ALL as the jog dialog makes it, on the simulated machine.
#include <gtest/gtest.h>

#include "ScanRig.h"
#include "jog/ProbeReadout.h"
#include "jog/ZeroCommands.h"

namespace qv::test {
namespace {

// Both cases move the axes to (-0.25, 0.5, 0.125). zeroall must leave those positions as the zero
// positions with work position 0. Only the case with every axis homed writes recovery.dat, and
// axis 3 is never zeroed.
TEST(ZeroCommands, ZeroAllMakesXYZWorkZeroAndTakesTheReference) {
  struct Case {
    const char* name;
    bool homedFirst;  // every present axis already homed
    bool recovery;    // recovery.dat written
  };
  const Case cases[] = {{"not homed", false, false}, {"homed", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRig rig;
    rig.start();
    rig.servo->motion.moveto(0, 20, 5, -0.25);
    rig.servo->motion.moveto(1, 20, 5, 0.5);
    rig.servo->motion.moveto(2, 20, 5, 0.125);
    // Only the homed flags are set here, without any homing moves, so the positions are left
    // exactly where the moves put them.
    rig.axes.homed = {c.homedFirst, c.homedFirst, c.homedFirst, c.homedFirst};
    ZeroCommands(rig.servo->homing, rig.zero).zeroall({true, "1.234", 0});
    EXPECT_TRUE(rig.zero.zaxiszeroed);
    EXPECT_DOUBLE_EQ(rig.zero.zeroreading, 1.234);
    const double expected[] = {-0.25, 0.5, 0.125};
    for (int n = 0; n < 3; ++n) {
      EXPECT_NEAR(rig.axes.zeropos[n], expected[n], 1e-4) << n;
      EXPECT_EQ(rig.axes.workpos[n], 0) << n;
      EXPECT_TRUE(rig.axes.zeroed[n]) << n;
    }
    EXPECT_FALSE(rig.axes.zeroed[3]);
    EXPECT_EQ(std::filesystem::exists(rig.folder / "recovery.dat"), c.recovery);
  }
}

// zerox zeroes only axis 1, which shows here as zeroed[1] while zeroed[0] stays false. zeroz
// always zeroes axis 2, but it sets the Z reference only from a readout marked valid.
TEST(ZeroCommands, ZeroZTakesTheReferenceOnlyFromAValidReading) {
  struct Case {
    ProbeReadout readout;
    bool zaxiszeroed;
    double zeroreading;
  };
  const Case cases[] = {
      {{true, "1.234", 0}, true, 1.234},
      {{false, "???", 0}, false, 9},
      {{false, "5", 0}, false, 9},  // a status code is no distance
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readout.text);
    ScanRig rig;
    rig.start();
    ZeroCommands zero(rig.servo->homing, rig.zero);
    zero.zerox();
    EXPECT_FALSE(rig.zero.zaxiszeroed);
    // Presetting 9 means an unchanged 9 proves that an invalid readout left the reference
    // untouched.
    rig.zero.zeroreading = 9;
    zero.zeroz(c.readout);
    EXPECT_EQ(rig.zero.zaxiszeroed, c.zaxiszeroed);
    EXPECT_EQ(rig.zero.zeroreading, c.zeroreading);
    EXPECT_TRUE(rig.axes.zeroed[1]);
    EXPECT_TRUE(rig.axes.zeroed[2]) << "the axis is zeroed all the same";
    EXPECT_FALSE(rig.axes.zeroed[0]);
  }
}

TEST(ZeroCommands, AControllerThatStopsAnsweringLeavesTheZerosAndTheReferenceAlone) {
  ScanRig rig;
  rig.start();
  // With the Z chip stuck busy, zeroall raises the no-answer message. zeroed[2] and zaxiszeroed
  // stay false, and zeroreading keeps its starting value of 0.
  rig.machine.setStuckBusy(2, true);
  rig.op.expect(
      "The servo controller does not answer on axis #3  (Z-axis): its chip stays busy.\r\n"
      "Check the controller power and cable, then enable the controller again.");
  ZeroCommands(rig.servo->homing, rig.zero).zeroall({true, "1.234", 0});
  EXPECT_FALSE(rig.axes.zeroed[2]);
  EXPECT_FALSE(rig.zero.zaxiszeroed) << "no scan may take this as its reference";
  EXPECT_EQ(rig.zero.zeroreading, 0);
}

}  // namespace
}  // namespace qv::test
