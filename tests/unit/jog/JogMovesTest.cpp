// Jogging on the simulated machine: steps, continuous jogs, stops, faults
// and the refusal while the drives are off.
#include <gtest/gtest.h>

#include <cmath>

#include "FaultSwitch.h"
#include "JogFixture.h"

namespace qv::test {
namespace {

class JogMovesTest : public JogFixture {};

// A step key runs one 0.1 step on axis 1 and blocks until it ends. The hook fires 0.05 s into that
// move, sees the panel in kMoving with command 3 off and Stop on, and sends three more Right
// key-downs. repeats reaching 3 after the call shows they arrived mid-move, and the single 0.1 of
// travel shows they were dropped.
TEST_F(JogMovesTest, AStepMovesOneStepAndDropsRepeatsThatArriveDuringIt) {
  open();
  controller->keys().setContinuous(false);
  int repeats = 0;
  // after() runs the lambda from the event hooks once virtual time passes 0.05 s, which is while
  // the keyDown below is still running the move.
  jog->after(0.05, [&] {
    EXPECT_EQ(controller->panel().status(), JogMoves::kMoving);
    EXPECT_FALSE(controller->panel().commandEnabled(3));
    EXPECT_TRUE(controller->panel().commandEnabled(JogPanel::kStop));
    for (int i = 0; i < 3; ++i) controller->keys().keyDown(Key::Right), ++repeats;
  });
  controller->keys().keyDown(Key::Right);
  EXPECT_EQ(repeats, 3);
  // Three repeats plus the first press still give only one 0.1 step.
  EXPECT_NEAR(jog->work(1), 0.1, 1e-6);
  EXPECT_EQ(controller->panel().status(), "");
  EXPECT_TRUE(controller->panel().commandEnabled(3));
  // A key-down right after the step is a repeat left over.
  controller->keys().keyDown(Key::Right);
  EXPECT_NEAR(jog->work(1), 0.1, 1e-6);
  // After later(), key-downs count as new steps again. Up gives -0.1 on axis 0, and Minus gives
  // -0.1 on axis 2.
  later();
  controller->keys().keyDown(Key::Up);  // Y+ moves axis 0 towards minus
  EXPECT_NEAR(jog->work(0), -0.1, 1e-6);
  later();
  controller->keys().keyDown(Key::Minus);
  EXPECT_NEAR(jog->work(2), -0.1, 1e-6);
}

// The stop button halts the axes and lets them settle for 0.1 s before the
// jog base is read back.
TEST_F(JogMovesTest, AStopSettlesForATenthBeforeTheBaseFollows) {
  open();
  controller->keys().setContinuous(false);
  const double start = jog->now();
  controller->moves().press(JogPanel::kStop);
  // The 1e-9 slack absorbs rounding in the virtual clock's sum. The settle has to cover the full
  // tenth.
  EXPECT_GE(jog->now() - start, 0.1 - 1e-9);
  EXPECT_TRUE(controller->panel().commandEnabled(3));
}

TEST_F(JogMovesTest, EscapeHaltsAStepMove) {
  open();
  controller->keys().setContinuous(false);
  jog->rig.op.expectInput("Enter Jogging Step-Size in units", "2");
  controller->rates().askStep();
  jog->after(0.1, [&] { controller->keys().keyDown(Key::Escape); });
  controller->keys().keyDown(Key::Right);
  EXPECT_GT(jog->work(1), 0.01);
  EXPECT_LT(jog->work(1), 1.0);
  // The jog base is read back from the axis, so the next step counts from where Escape left it,
  // not from the 2.0 target.
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1)) << "the next step starts from here";
  EXPECT_TRUE(controller->panel().commandEnabled(3));
}

// Continuous mode is left as open() sets it, which the continuous() check after the jog confirms.
// Each case ends the jog at 0.5 s in its own way, and the jog must last between 0.5 and 1.5 s of
// machine time.
TEST_F(JogMovesTest, AContinuousJogRunsUntilTheKeyIsReleased) {
  struct Case {
    const char* name;
    std::function<void(JogController&)> end;
  };
  const Case cases[] = {
      {"key release", [](JogController& c) { c.keys().keyUp(false); }},
      {"mouse release", [](JogController& c) { c.moves().release(); }},
      {"another window", [](JogController& c) { c.deactivate(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view per case, so the empty-menus check sees only this case's key presses.
    view = FakeView{};
    open();
    bool during = false;
    jog->after(0.2, [&] {
      // Held key repeats, the auto-repeat's own releases, Esc and a mode
      // change: none of them ends or disturbs the jog.
      controller->keys().keyDown(Key::Right);
      controller->keys().keyUp(true);
      controller->keys().keyDown(Key::Escape);
      // Switching mode is refused mid-jog. The continuous() check after the loop shows the mode
      // never changed.
      EXPECT_FALSE(controller->keys().setContinuous(false));
      EXPECT_TRUE(controller->keys().keyPress('h')) << "taken, and ignored";
      EXPECT_TRUE(controller->panel().commandEnabled(3));
      // Command 2 is disabled only for the jog's length; it is enabled again once the jog ends.
      EXPECT_FALSE(controller->panel().commandEnabled(2));
      EXPECT_TRUE(controller->panel().commandEnabled(JogPanel::kStop));
      during = true;
    });
    const double x0 = jog->work(1);
    jog->after(0.5, [&] { c.end(*controller); });
    const double start = jog->now();
    controller->keys().keyDown(Key::Right);
    EXPECT_TRUE(during);
    EXPECT_GT(jog->now() - start, 0.5);
    EXPECT_LT(jog->now() - start, 1.5);
    // The axis travels more than 0.5 units, so it moved for the whole half second, not just once.
    EXPECT_GT(jog->work(1), x0 + 0.5);
    EXPECT_TRUE(view.menus.empty()) << "H during a jog opens no menu";
    EXPECT_TRUE(controller->panel().continuous());
    EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
    EXPECT_TRUE(controller->panel().commandEnabled(2));
    EXPECT_EQ(controller->panel().status(), "");
    // After a 0.2 s pause the position still matches the base exactly, so the axes came to rest.
    jog->rig.machine.pause(0.2);
    EXPECT_DOUBLE_EQ(jog->work(1), jog->rig.axes.workpos[1]) << "standing";
  }
}

// A slide held short of its target by less than the chip's error limit: the
// chip reports the end of the move as usual. The step and the Goto say where
// the axis stands and handle it as a fault.
TEST_F(JogMovesTest, AMoveHeldShortSaysWhereTheAxisStands) {
  // Each case hits an obstacle at 0.05 in on axis 1. The two texts differ only in the commanded
  // target: 0.1 for a step from 0, and 0 for Goto after a move to 0.1.
  struct Case {
    const char* name;
    bool gotoZero;
    const char* text;
  };
  const Case cases[] = {
      {"step", false,
       "The X axis did not reach its target: it stands at 0.0500 in, 0.1000 in was commanded."},
      {"Goto origin", true,
       "The X axis did not reach its target: it stands at 0.0500 in, 0.0000 in was commanded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    controller->keys().setContinuous(false);
    if (c.gotoZero) {
      // The axis is moved to 0.1 first so that Goto origin has somewhere to travel back to.
      jog->moveTo(1, 0.1);
      view.choices = {JogMenuItem::GotoZero};
    }
    jog->rig.machine.setObstacle(1, 0.05);
    // The operator sees the position message first, then the re-enable question, which is answered
    // No. verifyDone checks that both appeared.
    jog->rig.op.expect(c.text);
    jog->rig.op.expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
    if (c.gotoZero)
      controller->commands().click(JogPanel::kGoto);
    else
      controller->moves().press(3);
    jog->rig.op.verifyDone();
    EXPECT_NEAR(jog->rig.machine.axisInches(1), 0.05, 0.001);
    // Answering No leaves the output register at 0.
    EXPECT_EQ(jog->rig.machine.outputRegister(), 0) << "drives and outputs off";
    EXPECT_TRUE(controller->panel().commandEnabled(3));
  }
}

// With drivesenabled cleared, both a step and Home All are refused with kBlocked. Axis 1 never
// leaves 0, and command 3 stays enabled afterwards.
TEST_F(JogMovesTest, NothingMovesWhileTheControllerIsNotInitialised) {
  open();
  jog->rig.servo->state.drivesenabled = false;
  jog->rig.op.expect(JogMoves::kBlocked);
  controller->moves().press(3);
  jog->rig.op.expect(JogMoves::kBlocked);
  view.choices = {JogMenuItem::HomeAll};
  controller->commands().click(JogPanel::kHome);
  EXPECT_EQ(jog->work(1), 0);
  EXPECT_TRUE(controller->panel().commandEnabled(3));
}

TEST_F(JogMovesTest, TheJogBaseFollowsTheMachineAfterHoming) {
  open();
  jog->moveTo(1, 1);
  // The two choices serve the Zero click and then the Home click, in that order.
  view.choices = {JogMenuItem::ZeroAll, JogMenuItem::HomeX};
  controller->readouts().probeDisplay();
  controller->commands().click(JogPanel::kZero);
  controller->commands().click(JogPanel::kHome);
  const double homeX = jog->work(1);
  // Homing must carry X more than half a unit below the zeroed origin; otherwise the check below
  // could not tell the two bases apart.
  ASSERT_LT(homeX, -0.5);
  controller->keys().setContinuous(false);
  later();
  controller->moves().press(0);  // a Y step
  EXPECT_NEAR(jog->work(1), homeX, 1e-6) << "X stays where homing left it";
  EXPECT_NEAR(jog->work(0), -0.1, 1e-6);
  EXPECT_NEAR(jog->work(2), 0, 1e-6);
}

// The emergency stop pressed while the machine moves (switched as sim.cfg's
// fault line is): the fault is told with its cause, the drives go off and
// the slide stays where it stopped.
TEST_F(JogMovesTest, AnEmergencyStopDuringAMoveIsToldWithItsCause) {
  // Each case arms the emergency stop once its condition first holds. It then expects a fixed
  // series of operator messages, drives and outputs off, and a slide that stays put for 0.5 s.
  const std::string inputOff =
      "\r\nThe enable input is off: the emergency stop may be pressed or the drive power is off.";
  const std::string reenable = "Re-enable the controller?";
  struct Case {
    const char* name;
    bool continuous;
    // Pressed at the first look while this holds (start: X where it began).
    std::function<bool(double start)> when;
    std::function<void()> move;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"continuous jog", true,
       [this](double start) { return jog->rig.machine.axisInches(1) > start + 0.3; },
       [this] {
         jog->after(2, [this] { controller->keys().keyUp(false); });
         controller->keys().keyDown(Key::Right);
       },
       {"Position error on axis #2  (X-axis)" + inputOff, reenable}},
      {"step", false,
       [this](double start) { return jog->rig.machine.axisInches(1) > start + 0.03; },
       [this] { controller->moves().press(3); },
       {"The X axis did not reach its target: it stands at 0.0382 in, 0.1000 in was commanded." +
            inputOff,
        reenable}},
      {"Home ALL, in X's search for its switch", false,
       [this](double start) {
         // The trigger waits until Z (axis 2) is homed and X has travelled 0.3 below its start, so
         // the stop lands in X's switch search.
         return jog->rig.axes.homed[2] && jog->rig.machine.axisInches(1) < start - 0.3;
       },
       [this] {
         view.choices = {JogMenuItem::HomeAll};
         controller->commands().click(JogPanel::kHome);
       },
       {"Position error on axis #2  (X-axis)" + inputOff, reenable,
        "Error: Axis 2, status 164 during homeswitch approach."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView{};
    open();
    controller->keys().setContinuous(c.continuous);
    auto& machine = jog->rig.machine;
    const double start = machine.axisInches(1);
    // The fault setting is switched when c.when first returns true for this case's starting X.
    switchFaultsWhen(machine, [&] { return c.when(start); },
                     [](sim::FaultSettings& f) { f.emergencyStop = true; });
    // Only the re-enable question gets Yes/No/Cancel, answered No. Every other message gets OK.
    for (const auto& text : c.told)
      jog->rig.op.expect(text, text == reenable ? Buttons::YesNoCancel : Buttons::Ok,
                         text == reenable ? Answer::No : Answer::Ok);
    c.move();
    jog->rig.op.verifyDone();
    EXPECT_TRUE(machine.faults().emergencyStop);
    EXPECT_EQ(machine.outputRegister(), 0) << "drives and outputs off";
    const double stopped = machine.axisInches(1);
    machine.pause(0.5);
    // Exact equality: after the drives go off, not even a rounding step of motion is allowed.
    EXPECT_EQ(machine.axisInches(1), stopped) << "nothing moves";
    EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1)) << "the next jog starts from here";
  }
}

}  // namespace
}  // namespace qv::test
