// The position and probe readouts.
#include <gtest/gtest.h>

#include "JogFixture.h"

namespace qv::test {
namespace {

class JogReadoutsTest : public JogFixture {};

// The form's readout timers run at these periods.
TEST(JogReadoutTimers, PositionsTickEveryTenthAndTheProbeEveryTwentieth) {
  EXPECT_EQ(JogReadouts::kPositionTickMs, 100);
  EXPECT_EQ(JogReadouts::kProbeTickMs, 50);
}

TEST_F(JogReadoutsTest, TheWarningLineBelongsToNewScanOnly) {
  open();
  EXPECT_FALSE(controller->readouts().probeDisplay().warning);
  jog->newscan.newscanjog = true;
  EXPECT_TRUE(controller->readouts().probeDisplay().warning);
  view.choices = {JogMenuItem::ZeroAll};
  controller->readouts().probeDisplay();
  controller->commands().click(JogPanel::kZero);
  EXPECT_FALSE(controller->readouts().probeDisplay().warning);
}

// The reading says its unit when it is a distance; a status code has none.
TEST_F(JogReadoutsTest, TheReadingSaysItsUnitOnlyWhenItIsADistance) {
  open();
  const ProbeDisplay d = controller->readouts().probeDisplay();
  ASSERT_TRUE(d.readout.valid) << d.readout.text;
  EXPECT_EQ(d.label, d.readout.text + " in");
  jog->rig.probe.probeok = false;
  EXPECT_EQ(controller->readouts().probeDisplay().label, "???");
}

// X is axis 1, Y is axis 0 shown reversed, Z is axis 2, A is axis 3; each
// box shows the work position, machine position less the axis's zero.
TEST_F(JogReadoutsTest, TheBoxesShowTheWorkPositionsOfTheirAxes) {
  open(scaleA, machineWithA());
  const std::array<double, 4> spot{0.25, -0.5, 0.125, 1.5};
  for (int n = 0; n < 4; ++n) jog->moveTo(n, spot[n]);
  EXPECT_EQ(controller->readouts().positionTexts(),
            (std::array<std::string, 4>{"-0.5000", "-0.2500", "0.1250", "1.5000"}));
  jog->rig.axes.zeropos[1] = 0.5;
  EXPECT_EQ(controller->readouts().positionTexts()[0], "-1.0000");
}

}  // namespace
}  // namespace qv::test
