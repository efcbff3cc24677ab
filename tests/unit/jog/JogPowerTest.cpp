// The laser power buttons: their ranges, the probe's channels, what they
// leave for the scan.
#include <gtest/gtest.h>

#include "JogFixture.h"

namespace qv::test {
namespace {

class JogPowerTest : public JogFixture {};

TEST_F(JogPowerTest, PowerButtonsKeepTheirRangesAndLeaveTheChoice) {
  open();
  ASSERT_TRUE(jog->rig.probe.probeok);
  controller->power().button(0);
  EXPECT_EQ(controller->power().coarseText(), "11");
  EXPECT_EQ(jog->newscan.jogpower, 11);
  EXPECT_EQ(jog->newscan.finepowerlevel, 5);
  for (int i = 0; i < 70; ++i) controller->power().button(0);
  EXPECT_EQ(controller->power().coarseText(), "63");
  for (int i = 0; i < 70; ++i) controller->power().button(1);
  EXPECT_EQ(controller->power().coarseText(), "1");
  for (int i = 0; i < 10; ++i) controller->power().button(3);
  EXPECT_EQ(controller->power().fineText(), "0");
  EXPECT_EQ(jog->newscan.finepowerlevel, 0);
  jog->rig.probe.probeok = false;
  controller->power().button(2);
  EXPECT_EQ(controller->power().fineText(), "1");
  EXPECT_EQ(jog->newscan.finepowerlevel, 0) << "without a probe only the box changes";
}

// The quality counts in 1024ths of the probe's full signal; the coarse
// buttons set the probe's coarse channel, which the signal follows, and the
// fine buttons leave it alone.
TEST_F(JogPowerTest, SignalQualityIsAShareOf1024AndFollowsTheCoarsePower) {
  sim::MachineSettings quiet = ScanRig::virtualMachine();
  quiet.probe.noiseMm = 0;
  open({}, quiet);
  // Z to where the probe reads the middle of its lens range: the full signal.
  const double mid = (jog->rig.probe.lensmin + jog->rig.probe.lensmax) / 2.0;
  const double z0 = jog->rig.servo->motion.getposition(2);
  const ProbeReadout r0 = controller->readouts().probeDisplay().readout;
  jog->moveTo(2, z0 + 0.1);
  const ProbeReadout r1 = controller->readouts().probeDisplay().readout;
  ASSERT_TRUE(r0.valid && r1.valid) << r0.text << " " << r1.text;
  const double perInch = (r1.distance - r0.distance) / 0.1;
  jog->moveTo(2, z0 + (mid - r0.distance) / perInch);
  ASSERT_NEAR(controller->readouts().probeDisplay().readout.distance, mid, 0.01);
  EXPECT_EQ(controller->readouts().probeDisplay().quality, "Signal quality: 100%");

  for (int i = 0; i < 5; ++i) controller->power().button(1);
  ASSERT_EQ(controller->power().coarseText(), "5");
  EXPECT_EQ(controller->readouts().probeDisplay().quality, "Signal quality: 50%");
  controller->power().button(3);
  EXPECT_EQ(controller->readouts().probeDisplay().quality, "Signal quality: 50%") << "fine is not coarse";
}

}  // namespace
}  // namespace qv::test
