/*
 * Checks Faults, the fault handler. On a fault it reads the enable input, switches the drives off
 * through the output register, reports the axis and status, and asks whether to re-enable; the
 * answer decides between re-initialising with the positions kept, staying aborted, or also closing
 * the jog dialog and dropping the priority. checkenabled is a separate path that asks while the
 * enable input reads off and remembers a No until the input reads on or askagain is called. Most
 * tests use ServoRig; the first one builds the parts itself so it can hook the operator before the
 * first message.
 */
#include "servo/Faults.h"

#include <gtest/gtest.h>

#include <functional>

#include "ServoRig.h"

namespace qv::test {
namespace {

const std::string kReenable = "Re-enable the controller?";
const std::string kNotEnabled =
    "Controller not enabled.  Enable the controller now?\r\n"
    "The enable input is off: the emergency stop may be pressed or the drive power is off.";

// Statuses carrying 0x20 are worded as a position error, others as the decimal status. A zero
// status gives no report but still asks the re-enable question.
TEST(Faults, ServofaultSwitchesTheDrivesOffBeforeItSaysWhichAxisFailed) {
  struct Case {
    int axis;
    std::uint8_t status;
    std::string report;
  };
  const Case cases[] = {
      {1, 0xA0, "Position error on axis #2  (X-axis)"},
      {0, 0x82, "Error 130 on axis #1  (Y-axis)"},
      {2, 0x80, "Error 128 on axis #3  (Z-axis)"},
      {3, 0x20, "Position error on axis #4  (-axis)"},
      {0, 0x00, ""},
  };
  for (const auto& c : cases) {
    VirtualClock clock;
    RecordingCard card(&clock);
    AxisTable axes;
    ScriptedOperator op;
    std::string writesAtFirstMessage;
    // Snapshots the card's writes when the first message appears, which proves that the drive-off
    // writes come before any report.
    op.beforeMessage(1, [&] { writesAtFirstMessage = card.writes(); });
    ScriptedEventPump events(clock);
    RecordingPriority priority;
    TempFolder folder;
    Servo servo(card, axes, op, events, clock, priority, 0, folder.path());
    servo.state.outlatch = 0x06;
    servo.state.drivesenabled = true;
    // Plain boxes: no icon, the first button the default.
    if (!c.report.empty()) op.expectBox({c.report, Buttons::Ok, Icon::None, 0}, Answer::Ok);
    op.expectBox({kReenable, Buttons::YesNoCancel, Icon::None, 0}, Answer::No);
    servo.faults.servofault(c.axis, c.status);
    EXPECT_EQ(writesAtFirstMessage, ">14:02 >14:00") << c.report;
    EXPECT_TRUE(servo.state.abortflag);
    EXPECT_FALSE(servo.state.drivesenabled) << "declined: nothing may move";
  }
}

// The enable input is read while the enable line is still on: read after it
// (the drives off), it would say "not enabled" after every fault.
TEST(Faults, AFaultSeenWhileTheEnableInputIsOffNamesItAsTheCause) {
  const std::string cause =
      "\r\nThe enable input is off: the emergency stop may be pressed or the drive power is off.";
  const std::string missed =
      "The X axis did not reach its target: it stands at 0.0500 in, 0.1000 in was commanded.";
  struct Case {
    const char* name;
    bool inputOff;
    std::function<void(Faults&)> fault;
    std::string report;
  };
  const Case cases[] = {
      {"servo fault, input on", false, [](Faults& f) { f.servofault(1, 0xA0); },
       "Position error on axis #2  (X-axis)"},
      {"servo fault, input off", true, [](Faults& f) { f.servofault(1, 0xA0); },
       "Position error on axis #2  (X-axis)" + cause},
      {"other status, input off", true, [](Faults& f) { f.servofault(0, 0x82); },
       "Error 130 on axis #1  (Y-axis)" + cause},
      {"missed position, input on", false, [&](Faults& f) { f.missedposition(missed); }, missed},
      {"missed position, input off", true, [&](Faults& f) { f.missedposition(missed); },
       missed + cause},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServoRig rig;
    // Reads at address 14 are the enable input, and 1 means off.
    rig.card.steady(14, c.inputOff ? 1 : 0);
    rig.servo.state.outlatch = 0x06;
    rig.op.expect(c.report).expect(kReenable, Buttons::YesNoCancel, Answer::No);
    c.fault(rig.servo.faults);
    rig.op.verifyDone();
    // The trace must begin with the input read and only then the two drive-off writes.
    EXPECT_EQ(rig.card.trace().rfind("<14 >14:02 >14:00", 0), 0u) << rig.card.trace();
  }
}

TEST(Faults, YesReinitialisesKeepingThePositions) {
  ServoRig rig;
  // Steady 0x80 lets each axis's motor-off wait settle at once during re-initialisation.
  for (int n = 0; n < 3; ++n) rig.card.steady(2 * n, 0x80);  // settled after motor off
  rig.op.expect("Error 128 on axis #3  (Z-axis)")
      .expect(kReenable, Buttons::YesNoCancel, Answer::Yes);
  rig.servo.state.outlatch = 0x06;
  rig.servo.state.drivesenabled = true;
  rig.servo.faults.servofault(2, 0x80);
  const std::string w = rig.card.writes();
  // Motor off on axis 0 (no RESET anywhere), then the enable line again.
  EXPECT_EQ(w.rfind(">14:03 >14:02 >14:06"), w.size() - std::string(">14:03 >14:02 >14:06").size());
  EXPECT_NE(w.find(">0:1F >1:01 >1:00 >0:01"), std::string::npos);
  EXPECT_EQ(w.find(">0:00"), std::string::npos);
  // keepposition only lasts for the re-initialisation; afterwards it is false again.
  EXPECT_FALSE(rig.servo.state.keepposition);
  EXPECT_FALSE(rig.servo.state.abortflag);
  EXPECT_EQ(rig.servo.state.outlatch, 0x06);
  EXPECT_TRUE(rig.servo.state.drivesenabled);
}

TEST(Faults, CancelAlsoClosesTheJogDialogAndDropsThePriority) {
  ServoRig rig;
  int closed = 0;
  // The closer is a plain callback; an empty one stands for no open dialog.
  rig.servo.faults.setjogcloser([&] { ++closed; });
  rig.op.expect("Error 130 on axis #1  (Y-axis)")
      .expect(kReenable, Buttons::YesNoCancel, Answer::Cancel);
  rig.servo.faults.servofault(0, 0x82);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(rig.servo.state.abortflag);
  EXPECT_FALSE(rig.servo.state.drivesenabled);
  EXPECT_EQ(rig.priority.calls, std::vector<bool>{false});
  // Cancel leaves the output register at 0 and the drives off.
  EXPECT_EQ(rig.card.writes(), ">14:00 >14:00 >14:00 >14:00");

  // Once the dialog has gone, abortall closes nothing.
  rig.servo.faults.setjogcloser({});
  // abortall with an empty closer must not call the earlier one.
  rig.servo.faults.abortall();
  EXPECT_EQ(closed, 1);
}

// Four scenarios, each on a fresh rig. An enabled input returns nullopt after a single read. No
// writes nothing. Yes re-initialises, writes 06, and asks again while the input still reads off. A
// single off read followed by Yes ends enabled.
TEST(Faults, CheckenabledAsksOnlyWhileTheInputSaysNotEnabled) {
  const MessageBox question{kNotEnabled, Buttons::YesNo, Icon::Exclamation};
  {
    ServoRig rig;  // enabled
    EXPECT_EQ(rig.servo.faults.checkenabled(), std::nullopt);
    EXPECT_EQ(rig.card.trace(), "<14");
  }
  {
    ServoRig rig;
    rig.card.steady(14, 0x01);
    rig.op.expectBox(question, Answer::No);
    EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
    EXPECT_EQ(rig.card.writes(), "");
  }
  {
    ServoRig rig;
    for (int n = 0; n < 3; ++n) rig.card.steady(2 * n, 0x80);
    rig.card.steady(14, 0x01);  // stays "not enabled" after the first re-initialisation
    rig.op.expectBox(question, Answer::Yes).expectBox(question, Answer::No);
    EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
    EXPECT_FALSE(rig.servo.state.keepposition);
    EXPECT_NE(rig.card.writes().find(">14:06"), std::string::npos);
  }
  {
    ServoRig rig;
    for (int n = 0; n < 3; ++n) rig.card.steady(2 * n, 0x80);
    // Only one off read is queued, so after the re-initialisation the input reads on and the
    // question is not repeated.
    rig.card.queue(14, {0x01});
    rig.op.expectBox(question, Answer::Yes);
    EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::Yes);
    EXPECT_EQ(rig.servo.state.outlatch, 0x06);
    EXPECT_TRUE(rig.servo.state.drivesenabled);
  }
}

// After a No the question is not put again on every key while the input stays
// off: once more only when the input has read on meanwhile, or the operator
// acted (askagain).
TEST(Faults, AfterANoCheckenabledAsksAgainOnlyWhenTheInputChangedOrTheOperatorActed) {
  const MessageBox question{kNotEnabled, Buttons::YesNo, Icon::Exclamation};
  ServoRig rig;
  rig.card.steady(14, 0x01);
  rig.op.expectBox(question, Answer::No);
  EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
  // Further keys: No at once, a beep, no question.
  EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
  EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
  EXPECT_EQ(rig.op.beeps, 2);

  // askagain allows exactly one more question; the check after it beeps again.
  rig.servo.faults.askagain();
  rig.op.expectBox(question, Answer::No);
  EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
  EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
  EXPECT_EQ(rig.op.beeps, 3);

  // The input reads on once, then off again: asked again.
  rig.card.queue(14, {0x00});
  // An on reading clears the remembered No without a beep, so the next off reading asks again.
  EXPECT_EQ(rig.servo.faults.checkenabled(), std::nullopt);
  rig.op.expectBox(question, Answer::No);
  EXPECT_EQ(rig.servo.faults.checkenabled(), Answer::No);
  EXPECT_EQ(rig.op.beeps, 3);
  rig.op.verifyDone();
}

}  // namespace
}  // namespace qv::test
