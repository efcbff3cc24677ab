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

}  // namespace
}  // namespace qv::test
