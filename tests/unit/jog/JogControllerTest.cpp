// The jog dialog put together: loading, becoming active, and the exits
// (OK, Cancel, F10, abortall) with the jog.pos they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "JogFixture.h"
#include "text/NumberText.h"

namespace qv::test {
namespace {

class JogControllerTest : public JogFixture {};

TEST_F(JogControllerTest, LoadShowsTheConfiguredValues) {
  open();
  EXPECT_EQ(controller->rates().speedText(), "250.00");
  EXPECT_EQ(controller->rates().stepText(), "0.1000");
  EXPECT_TRUE(controller->panel().continuous());  // control.cfg: JOG CONTINUOUS DEFAULT=Y
  EXPECT_EQ(controller->power().coarseText(), "10");
  EXPECT_EQ(controller->power().fineText(), "5");
  EXPECT_EQ(jog->rig.axes.axisnames[0], "Y");
  for (int i = 0; i < JogPanel::kButtons; ++i) EXPECT_TRUE(controller->panel().commandEnabled(i));
  EXPECT_TRUE(controller->panel().exitEnabled());
  EXPECT_FALSE(jog->rig.op.busy) << "the hourglass goes when the dialog becomes active";
  // Lens 3 of the simulated probe: 40 to 80 mm.
  EXPECT_EQ(controller->readouts().lensMinText(), "1.575 in (40 mm)");
  EXPECT_EQ(controller->readouts().lensMaxText(), "3.150 in (80 mm)");

  // A fine level chosen earlier in the run wins over scan.cfg's.
  jog->newscan.finepowerlevel = 7;
  JogController again(jog->context(), view);
  again.load();
  EXPECT_EQ(again.power().fineText(), "7");
}

TEST_F(JogControllerTest, OkWritesTheWorkPositionsToJogPos) {
  open();
  jog->rig.zeroAll();
  jog->moveTo(1, 1.5);
  jog->moveTo(0, -2);
  controller->exitjog();
  EXPECT_EQ(view.closes, 1);
  EXPECT_EQ(jog->rig.folder.read("jog.pos"), "-2\r\n 1.5\r\n 0\r\n");
  EXPECT_FALSE(jog->newscan.newscancancel);
}

TEST_F(JogControllerTest, CancelSetsNewScanCancelAndClearsNewScanJog) {
  open();
  jog->newscan.newscanjog = true;
  controller->cancel();
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(jog->newscan.newscancancel);
  EXPECT_FALSE(jog->newscan.newscanjog);
  EXPECT_TRUE(std::filesystem::exists(jog->rig.folder / "jog.pos"));
}

// Coming back to the dialog: the step base is where the machine stands
// (something else may have moved it), and a continuous jog that a message
// box interrupted ends.
TEST_F(JogControllerTest, ActivatingTheDialogBringsTheBaseToTheMachineAndEndsAJog) {
  open();
  controller->keys().setContinuous(false);
  jog->moveTo(1, 0.5);
  controller->activate();
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
  later();
  controller->moves().press(3);
  EXPECT_NEAR(jog->work(1), 0.6, 1e-6);

  controller->keys().setContinuous(true);
  jog->after(0.3, [&] { controller->activate(); });
  jog->after(3, [&] { controller->moves().release(); });  // only if the jog ran on
  const double start = jog->now();
  controller->moves().press(3);
  EXPECT_LT(jog->now() - start, 1);
  EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
}

TEST_F(JogControllerTest, AJogIntoATravelLimitReportsTheFaultAndAsksToReEnable) {
  struct Case {
    Answer answer;
    bool closed;
  };
  for (const Case c :
       {Case{Answer::Yes, false}, Case{Answer::No, false}, Case{Answer::Cancel, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    view = FakeView{};
    open();
    jog->moveTo(1, 11.8);  // X stops at 12
    jog->rig.op.expect("Position error on axis #2  (X-axis)");
    jog->rig.op.expect("Re-enable the controller?", Buttons::YesNoCancel, c.answer);
    controller->moves().press(3);
    jog->rig.op.verifyDone();
    EXPECT_NEAR(jog->rig.machine.axisInches(1), 12, 0.05);
    EXPECT_EQ(controller->closedByAbort(), c.closed);
    EXPECT_EQ(view.closes, c.closed ? 1 : 0);
    EXPECT_FALSE(jog->newscan.newscancancel);
    EXPECT_FALSE(std::filesystem::exists(jog->rig.folder / "jog.pos"));
    EXPECT_DOUBLE_EQ(jog->rig.axes.workpos[1], jog->work(1));
    EXPECT_EQ(jog->rig.machine.outputRegister() == 0x06, c.answer == Answer::Yes);
  }
}

// The emergency stop pressed and the question answered No: further keys only
// beep, nothing moves, until the dialog is opened again.
TEST_F(JogControllerTest, AfterANoToEnablingKeysBeepUntilTheDialogOpensAgainOrTheInputIsOn) {
  const std::string question =
      "Controller not enabled.  Enable the controller now?\r\n"
      "The enable input is off: the emergency stop may be pressed or the drive power is off.";
  open();
  controller->keys().setContinuous(false);
  auto& machine = jog->rig.machine;
  const double x = machine.axisInches(1);
  const int beeps = jog->rig.op.beeps;
  machine.setEmergencyStop(true);
  jog->rig.op.expect(question, Buttons::YesNo, Answer::No);
  controller->moves().press(3);
  controller->moves().press(3);
  controller->moves().press(4);
  jog->rig.op.verifyDone();
  EXPECT_EQ(jog->rig.op.beeps, beeps + 2);

  controller.reset();
  controller = std::make_unique<JogController>(jog->context(), view);
  controller->load();
  controller->activate();
  jog->rig.op.expect(question, Buttons::YesNo, Answer::No);
  controller->moves().press(3);
  jog->rig.op.verifyDone();
  EXPECT_NEAR(machine.axisInches(1), x, 0.0005);
  EXPECT_EQ(jog->rig.op.beeps, beeps + 2);
}

TEST_F(JogControllerTest, OkDuringAContinuousJogStopsTheAxesThenCloses) {
  open();
  jog->after(0.4, [&] { controller->keys().keyDown(Key::F10); });
  controller->moves().press(3);
  EXPECT_EQ(view.closes, 1);
  const double x = jog->work(1);
  EXPECT_GT(x, 0.1);
  jog->rig.machine.pause(0.5);
  EXPECT_DOUBLE_EQ(jog->work(1), x) << "at rest when the dialog closed";
  EXPECT_EQ(jog->rig.folder.read("jog.pos"), " 0\r\n" + plainNumber(x) + "\r\n 0\r\n");
  EXPECT_TRUE(controller->keys().keyDown(Key::F10)) << "F10 is always taken";
  EXPECT_EQ(view.closes, 1);
}

}  // namespace
}  // namespace qv::test
