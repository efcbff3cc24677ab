// Jog speed and step size: notches, typed values, held buttons, limits.
#include <gtest/gtest.h>

#include <optional>

#include "JogFixture.h"

namespace qv::test {
namespace {

class JogRatesTest : public JogFixture {};

// Scale 2000 makes one count 0.0005. F1 grows the step by 5% (1 → 1.05 → 1.1025) and F3 raises the
// speed by 10% (100 → 110). Repeated notches clamp the step to 25.0000 and 0.0005 and the speed to
// 600.00 and 0.10.
TEST_F(JogRatesTest, SpeedAndStepNotchesStopAtTheirLimits) {
  open([](std::string& cfg) { replace(cfg, "M1 Scale=20320", "M1 Scale=2000"); });
  auto& op = jog->rig.op;
  op.expectInput("Enter Jogging Step-Size in units", "1");
  controller->rates().askStep();
  controller->keys().keyDown(Key::F1);
  EXPECT_EQ(controller->rates().stepText(), "1.0500");
  controller->keys().keyDown(Key::F1);
  EXPECT_EQ(controller->rates().stepText(), "1.1025");
  op.expectInput("Enter Speed in units/minute", "100");
  controller->rates().askSpeed();
  controller->keys().keyDown(Key::F3);
  EXPECT_EQ(controller->rates().speedText(), "110.00");

  // The larger() notch stops at 25 even though a typed step may reach 150, as the next test shows.
  for (int i = 0; i < 300; ++i) controller->rates().larger();
  EXPECT_EQ(controller->rates().stepText(), "25.0000");
  for (int i = 0; i < 400; ++i) controller->keys().keyDown(Key::F2);
  EXPECT_EQ(controller->rates().stepText(), "0.0005");
  for (int i = 0; i < 100; ++i) controller->keys().keyDown(Key::F3);
  EXPECT_EQ(controller->rates().speedText(), "600.00");
  for (int i = 0; i < 200; ++i) controller->keys().keyDown(Key::F4);
  EXPECT_EQ(controller->rates().speedText(), "0.10");
}

TEST_F(JogRatesTest, TypedSpeedAndStepSizeAreBroughtIntoRange) {
  open([](std::string& cfg) { replace(cfg, "M1 Scale=20320", "M1 Scale=2000"); });
  struct Case {
    bool speed;
    std::optional<std::string> answer;
    const char* shown;
  };
  // Cases run in order on one controller, so an empty or cancelled answer keeps the previous
  // case's value. 1000 in at 2000 counts is capped at 300000 counts, which is 150. The speed clamp
  // is 0.10 to 600, and -300 is shown as 300.
  const Case cases[] = {
      {false, "1000", "150.0000"},  // 300000 counts of axis 0
      {false, "-5", "0.0005"},      // one count
      {false, "abc", "0.0005"},     // not a number: 0, raised to the minimum
      {false, "2.5mm", "2.5000"},   // the number at the start
      {false, "", "2.5000"},        // empty: unchanged
      {false, std::nullopt, "2.5000"},
      {true, "1000", "600.00"},
      {true, "-300", "300.00"},
      {true, "0", "0.10"},
      {true, "", "0.10"},
  };
  for (const auto& c : cases) {
    // A cancelled prompt (nullopt) is traced as "(cancelled)" and leaves the step as it was.
    SCOPED_TRACE(c.answer.value_or("(cancelled)"));
    if (c.speed) {
      jog->rig.op.expectInput("Enter Speed in units/minute", c.answer);
      controller->rates().askSpeed();
      EXPECT_EQ(controller->rates().speedText(), c.shown);
    } else {
      jog->rig.op.expectInput("Enter Jogging Step-Size in units", c.answer);
      controller->rates().askStep();
      EXPECT_EQ(controller->rates().stepText(), c.shown);
    }
  }
}

// With axis 0's Scale at 0, axis 1's 4000 counts per unit set the limits. The minimum is 1/4000,
// and the 300000-count cap becomes 75.0000.
TEST_F(JogRatesTest, StepLimitsCountInTheFirstPresentAxisWhenAxis0IsAbsent) {
  open([](std::string& cfg) {
    replace(cfg, "M1 Scale=20320", "M1 Scale=0");
    replace(cfg, "M2 Scale=20320", "M2 Scale=4000");
  });
  for (int i = 0; i < 400; ++i) controller->rates().smaller();
  EXPECT_FLOAT_EQ(controller->rates().currentstep(), 1.0f / 4000);
  jog->rig.op.expectInput("Enter Jogging Step-Size in units", "1000");
  controller->rates().askStep();
  EXPECT_EQ(controller->rates().stepText(), "75.0000");
}

// Starting from 250, a 0.1 s left press gives one 10% notch, which is 275. A press with another
// button leaves the speed alone, beeps more than once and returns about 0.3 s later.
TEST_F(JogRatesTest, SpeedButtonsRepeatWhileHeldAndOtherButtonsOnlyBeep) {
  struct Case {
    bool left;
    double hold;
    const char* speed;  // from 250
  };
  const Case cases[] = {
      {true, 0.1, "275.00"},  // a click: one notch
      {false, 0.1, "250.00"},
  };
  for (const auto& c : cases) {
    view = FakeView{};
    open();
    jog->after(c.hold, [&] { controller->rates().adjustRelease(); });
    const double start = jog->now();
    controller->rates().adjustPress(true, 1, c.left);
    EXPECT_EQ(controller->rates().speedText(), c.speed);
    if (!c.left) {
      EXPECT_GT(jog->rig.op.beeps, 1);
      EXPECT_NEAR(jog->now() - start, 0.3, 0.02);
    }
  }
  // Held: once, then again and again after 0.25 s until the limit.
  view = FakeView{};
  open();
  jog->after(0.4, [&] { controller->rates().adjustRelease(); });
  controller->rates().adjustPress(true, 1, true);
  EXPECT_EQ(controller->rates().speedText(), "600.00");
}

// The speed counts in units per minute: 6 a minute is a tenth of a unit a
// second, so a step of a tenth takes a second of machine time.
TEST_F(JogRatesTest, TheJogSpeedCountsInUnitsPerMinute) {
  // At 6 units/min (0.1 per second) a 0.1 step should take about one second of virtual time.
  open();
  controller->keys().setContinuous(false);
  jog->rig.op.expectInput("Enter Speed in units/minute", "6");
  controller->rates().askSpeed();
  ASSERT_EQ(controller->rates().speedText(), "6.00");
  const double start = jog->now();
  controller->moves().press(3);
  EXPECT_NEAR(jog->work(1), 0.1, 1e-6);
  EXPECT_NEAR(jog->now() - start, 1.0, 0.1);
}

}  // namespace
}  // namespace qv::test
