/*
 * Exercises the motion layer over the recording card: how user units become trajectory words and
 * 32-bit registers, how coordinated moves split speed among axes, and how waitmotion polls status
 * and handles faults, stalls and stuck chips. Positions convert with the axis scale (20320 counts
 * per unit, axis 2 reversed, axis 3 absent). Each trajectory load is rsti, an ltrj word and its
 * data words, usually followed by the start command 0x01. Values that overflow 32 bits are refused
 * before anything is sent. A fault or stall ends a wait with a message and the drives off.
 */
#include "servo/Motion.h"

#include <gtest/gtest.h>

#include <functional>

#include "ServoRig.h"
#include "servo/StallWatch.h"

namespace qv::test {
namespace {

using namespace trace;

// The ltrj low byte read off these cases: 0x20 adds an acceleration word, 0x08 a velocity word and
// 0x02 a position word, and startrelmove adds 0x01. loadmove(0, 10, 1, 1) sends 10 × 154.85 →
// 1549, 454106.8 → 454107 and 1 × 20320. A negative scale flips the position sign and the
// runvelocity direction word (0x18 forward, 0x08 backward) but not the velocity. In the high byte,
// 0x04 stops smoothly, 0x02 abruptly and 0x01 turns the motor off.
TEST(Motion, EveryTrajectoryWordWithItsValues) {
  struct Case {
    const char* what;
    std::function<void(Servo&)> run;
    std::string expected;
  };
  // Factors of scale 20320: velocity 454106.80832, acceleration 154.85042163712 per unit.
  const Case cases[] = {
      {"loadmove", [](Servo& s) { s.motion.loadmove(0, 10, 1, 1); },
       join({rsti(0), ltrj(0, 0x00, 0x2A), word32(0, 1549), word32(0, 454107), word32(0, 20320)})},
      {"loadmove without acceleration", [](Servo& s) { s.motion.loadmove(0, 0, 1, 1); },
       join({rsti(0), ltrj(0, 0x00, 0x0A), word32(0, 454107), word32(0, 20320)})},
      {"loadmove on the reversed axis", [](Servo& s) { s.motion.loadmove(2, 10, 1, 1); },
       join({rsti(2), ltrj(2, 0x00, 0x2A), word32(2, 1549), word32(2, 454107), word32(2, -20320)})},
      {"startrelmove sends a zero acceleration",
       [](Servo& s) { s.motion.startrelmove(1, 0, 1, -1); },
       join({rsti(1), ltrj(1, 0x00, 0x2B), word32(1, 0), word32(1, 454107), word32(1, -20320),
             cmd(1, 0x01)})},
      {"runvelocity forward", [](Servo& s) { s.motion.runvelocity(0, 10, 1); },
       join({rsti(0), ltrj(0, 0x18, 0x28), word32(0, 1549), word32(0, 454107), cmd(0, 0x01)})},
      {"runvelocity backward", [](Servo& s) { s.motion.runvelocity(0, 10, -1); },
       join({rsti(0), ltrj(0, 0x08, 0x28), word32(0, 1549), word32(0, 454107), cmd(0, 0x01)})},
      {"runvelocity +1 on a negative scale", [](Servo& s) { s.motion.runvelocity(2, 10, 1); },
       join({rsti(2), ltrj(2, 0x08, 0x28), word32(2, 1549), word32(2, 454107), cmd(2, 0x01)})},
      {"stopaxis smoothly", [](Servo& s) { s.motion.stopaxis(1, 0); },
       join({ltrj(1, 0x04, 0x00), cmd(1, 0x01)})},
      {"stopaxis abruptly", [](Servo& s) { s.motion.stopaxis(1, 1); },
       join({ltrj(1, 0x02, 0x00), cmd(1, 0x01)})},
      {"stopaxis on an absent axis writes the word only", [](Servo& s) { s.motion.stopaxis(3, 0); },
       ltrj(3, 0x04, 0x00)},
      {"motoroff", [](Servo& s) { s.controller.motoroff(3); },
       join({ltrj(3, 0x01, 0x00), cmd(3, 0x01)})},
      {"startmove", [](Servo& s) { s.motion.startmove(1, 0, 0, -0.5); },
       join({rsti(1), ltrj(1, 0x00, 0x0A), word32(1, 0), word32(1, -10160), cmd(1, 0x01)})},
      {"absent axis", [](Servo& s) {
         // On an absent axis these move calls send nothing at all, unlike stopaxis, which still
         // writes its word.
         s.motion.startmove(3, 1, 1, 1);
         s.motion.runvelocity(3, 1, 1);
         s.motion.startrelmove(3, 1, 1, 1);
       }, ""},
  };
  // A fresh rig per case keeps each trace to that call alone.
  for (const auto& c : cases) {
    ServoRig rig;
    c.run(rig.servo);
    EXPECT_EQ(rig.card.trace(), c.expected) << c.what;
  }
}

// Axis 3 is given a scale here, yet stopxyz stops only axes 0 to 2 and reads no status afterwards.
TEST(Motion, StopxyzLeavesAxisThreeRunningAndDoesNotWait) {
  ServoRig rig;
  setscale(rig.axes, 3, 20320);
  rig.servo.motion.stopxyz();
  EXPECT_EQ(rig.card.trace(), join({ltrj(0, 0x04, 0), cmd(0, 0x01), ltrj(1, 0x04, 0), cmd(1, 0x01),
                                    ltrj(2, 0x04, 0), cmd(2, 0x01)}));
}

TEST(Motion, StopallStopsEveryPresentAxisThenWaitsForEach) {
  ServoRig rig;
  // With axis 1 absent and axis 3 present, all stops go out first, then one waitmotion pass per
  // stopped axis reads axes 0, 2 and 3 and then that axis.
  setscale(rig.axes, 1, 0);
  setscale(rig.axes, 3, 20320);
  // Status ports 0, 2, 4 and 6 report complete, so each wait ends in one pass.
  for (int n = 0; n < 4; ++n) rig.card.steady(2 * n, 0x04);
  rig.servo.motion.stopall();
  std::string waits;
  for (int n : {0, 2, 3}) waits = join({waits, status(0), status(2), status(3), status(n)});
  EXPECT_EQ(rig.card.trace(), join({ltrj(0, 0x04, 0), cmd(0, 0x01), ltrj(2, 0x04, 0),
                                    cmd(2, 0x01), ltrj(3, 0x04, 0), cmd(3, 0x01), waits}));
}

TEST(Motion, MovexyzSharesThePathSpeedByTravel) {
  ServoRig rig;
  // From 0 to (3, 4, 0): shares 6 and 8 of the velocity 10 and the acceleration 10.
  EXPECT_EQ(rig.servo.motion.movexyz(10, 10, 3, 4, 0), 1);
  // Travels 3 and 4 make a path of 5, so 6 × 154.85 → 929, 8 × 454106.8 → 3632854 and 3 × 20320 =
  // 60960. Axis 2 has no travel, so it loads velocity and position 0 with no acceleration. The
  // start commands all follow the loads, and the call returns the dominant axis 1.
  EXPECT_EQ(rig.card.trace(),
            join({position(0), position(1), position(2),
                  rsti(0), ltrj(0, 0x00, 0x2A), word32(0, 929), word32(0, 2724641), word32(0, 60960),
                  rsti(1), ltrj(1, 0x00, 0x2A), word32(1, 1239), word32(1, 3632854), word32(1, 81280),
                  rsti(2), ltrj(2, 0x00, 0x0A), word32(2, 0), word32(2, 0),
                  cmd(0, 0x01), cmd(1, 0x01), cmd(2, 0x01)}));
}

TEST(Motion, MovexyzRaisesTinySharesAndLoadsNoAccelerationWhenItIsZero) {
  ServoRig rig;
  // Axis 1's share of 1 unit/s is 0.0004: raised to 0.005; axis 2's stays 0.
  EXPECT_EQ(rig.servo.motion.movexyz(0, 1, 1000, 0.4, 0), 0);
  // Axis 0 keeps nearly the whole speed (454107); axis 1's raised share gives 0.005 × 454106.8 →
  // 2271 and its position 0.4 × 20320 = 8128. With acceleration 0, no ltrj carries 0x20.
  const std::string w = rig.card.trace();
  EXPECT_EQ(w, join({position(0), position(1), position(2),
                     rsti(0), ltrj(0, 0x00, 0x0A), word32(0, 454107), word32(0, 20320000),
                     rsti(1), ltrj(1, 0x00, 0x0A), word32(1, 2271), word32(1, 8128),
                     rsti(2), ltrj(2, 0x00, 0x0A), word32(2, 0), word32(2, 0),
                     cmd(0, 0x01), cmd(1, 0x01), cmd(2, 0x01)}));
}

TEST(Motion, MovexyzRaisesTinyAccelerationSharesToo) {
  ServoRig rig;
  // Axis 1's share of 1 unit/s^2 is 0.0004: raised to 0.005 (register 1, not 0).
  EXPECT_EQ(rig.servo.motion.movexyz(1, 1, 1000, 0.4, 0), 0);
  // 0.005 × 154.85 ≈ 0.77 rounds to 1, and axis 0's full acceleration 154.85 rounds to 155; axis
  // 2, with no travel, still gets none.
  EXPECT_EQ(rig.card.trace(),
            join({position(0), position(1), position(2),
                  rsti(0), ltrj(0, 0x00, 0x2A), word32(0, 155), word32(0, 454107),
                  word32(0, 20320000),
                  rsti(1), ltrj(1, 0x00, 0x2A), word32(1, 1), word32(1, 2271), word32(1, 8128),
                  rsti(2), ltrj(2, 0x00, 0x0A), word32(2, 0), word32(2, 0),
                  cmd(0, 0x01), cmd(1, 0x01), cmd(2, 0x01)}));
}

TEST(Motion, TheDominantAxisIsTheLongestTravelAndTiesGoUp) {
  struct Case {
    double x, y, z;
    int dominant;
  };
  // The longest absolute travel wins, -5 counting as 5. On ties the higher axis index wins ({2, 2,
  // 0} → 1, {4, 3, 4} → 2), and no travel at all gives -1.
  const Case cases[] = {
      {3, 4, 0, 1}, {4, 3, 0, 0}, {2, 2, 2, 2}, {2, 2, 0, 1}, {4, 3, 4, 2},
      {-5, 1, 0, 0}, {0, 0, -1, 2}, {1, 0, 0, 0}, {0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    ServoRig rig;
    EXPECT_EQ(rig.servo.motion.movexyz(1, 1, c.x, c.y, c.z), c.dominant)
        << c.x << "," << c.y << "," << c.z;
  }
}

TEST(Motion, MovexyzwaitToWhereTheAxesStandMakesOneFaultCheckPass) {
  ServoRig rig;
  // A move of zero length reads the three positions, makes one fault check pass over axes 0 to 2
  // with one event run, and returns false.
  EXPECT_FALSE(rig.servo.motion.movexyzwait(1, 1, 0, 0, 0));
  EXPECT_EQ(rig.card.trace(),
            join({position(0), position(1), position(2), status(0), status(1), status(2)}));
  EXPECT_EQ(rig.events.runs, 1);
}

TEST(Motion, PositionsAreReadInUserUnitsAndAbsentAxesAreNotTouched) {
  ServoRig rig;
  rig.card.queue(5, {0x00, 0x00, 0x4F, 0x60});  // axis 2: 20320 counts, scale -20320
  rig.card.queue(3, {0xFF, 0xFF, 0xD8, 0x50});  // axis 1: -10160 counts
  // 20320 counts over axis 2's scale -20320 is -1.0; getactual on axis 1 sends command 0x0A and
  // reads port 3, -10160 / 20320 = -0.5.
  EXPECT_DOUBLE_EQ(rig.servo.motion.getposition(2), -1.0);
  EXPECT_DOUBLE_EQ(rig.servo.motion.getactual(1), -0.5);
  EXPECT_EQ(rig.card.trace(), join({position(2), cmd(1, 0x0A), rd(1), rd(1), rd(1), rd(1)}));
  rig.card.clear();
  // Axis 3 has no scale: both reads return 0 with no bus access.
  EXPECT_EQ(rig.servo.motion.getposition(3), 0.0);
  EXPECT_EQ(rig.servo.motion.getactual(3), 0.0);
  EXPECT_EQ(rig.card.trace(), "");
}

TEST(Motion, AValueBeyondThirtyTwoBitsIsRefusedWithoutSendingAnything) {
  ServoRig rig;
  const std::string refused =
      "A value for axis #2  (X-axis) is too large for the servo controller; the command was not "
      "sent.";
  rig.op.expect(refused).expect(refused);
  // 200000 × 20320 = 4.064e9 exceeds INT32_MAX, so loadmove tells the operator and returns false;
  // runvelocity's 1e6 speed overflows the velocity register the same way.
  EXPECT_FALSE(rig.servo.motion.loadmove(1, 1, 1, 200000));  // 4.06e9 counts
  rig.servo.motion.runvelocity(1, 1, 1e6);
  EXPECT_EQ(rig.card.trace(), "");
  // A coordinated move loads none of its axes when one value does not fit.
  rig.op.expect(refused);
  EXPECT_EQ(rig.servo.motion.movexyz(1, 1, 1, 200000, 1), Motion::kMoveRefused);
  // The only writes are the command 0x08 of the three position reads on ports 0, 2 and 4; no axis
  // is loaded or started.
  EXPECT_EQ(rig.card.writes(), join({">0:08", ">2:08", ">4:08"}));
  // Refused moves never pass for finished ones.
  rig.op.expect(refused).expect(refused);
  EXPECT_FALSE(rig.servo.motion.startmove(1, 1, 1, 200000));
  // startmove's refusal returns false, while movexyzwait returns true, the value it also gives
  // when its wait fails.
  EXPECT_TRUE(rig.servo.motion.movexyzwait(1, 1, 1, 200000, 1));
}

TEST(Motion, WaitmotionChecksEveryPresentAxisThenItsOwn) {
  ServoRig rig;
  // Port 2 reads 0 three times, then 0x04. The first pass finds axis 1 still running, and the
  // second pass's own read ends the wait, with one event run per pass.
  rig.card.queue(2, {0x00, 0x00, 0x00});
  rig.card.steady(2, 0x04);
  EXPECT_EQ(rig.servo.motion.waitmotion(1), 0);
  EXPECT_EQ(rig.card.trace(), join({status(0), status(1), status(2), status(1), status(0),
                                    status(1), status(2), status(1)}));
  EXPECT_EQ(rig.events.runs, 2);
}

TEST(Motion, DuringTheStrokeWaitmotionLetsNoEventsRun) {
  ServoRig rig;
  rig.card.queue(0, {0x00, 0x00, 0x00, 0x00});
  rig.card.steady(0, 0x04);
  // instroke keeps the events from running between passes, here across several passes of axis 0.
  rig.servo.state.instroke = true;
  EXPECT_EQ(rig.servo.motion.waitmotion(0), 0);
  EXPECT_EQ(rig.events.runs, 0);
}

TEST(Motion, AFaultSeenByTheWaitGoesToTheFaultHandlerAndEndsTheWait) {
  ServoRig rig;
  rig.card.queue(2, {0xA0});  // axis 1: motor off and position error
  rig.op.expect("Position error on axis #2  (X-axis)")
      .expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
  rig.servo.state.outlatch = 0x06;
  EXPECT_EQ(rig.servo.motion.waitmotion(0), 1);
  // The enable input read for the cause, drives and outputs off; No sets
  // abortflag, so axis 2 is not looked at.
  EXPECT_EQ(rig.card.trace(), join({status(0), status(1), "<14 >14:02 >14:00", status(0)}));
  EXPECT_TRUE(rig.servo.state.abortflag);
}

TEST(Motion, EveryFaultBitOfTheStatusEndsTheWait) {
  struct Case {
    int status;
    const char* message;
  };
  const Case cases[] = {
      {0x20, "Position error on axis #2  (X-axis)"},
      {0x10, "Error 16 on axis #2  (X-axis)"},  // the position counter wrapped around
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ServoRig rig;
    // A single fault bit, without the motor-off bit, is enough to end the wait with 1.
    rig.card.queue(2, {c.status});
    rig.op.expect(c.message).expect("Re-enable the controller?", Buttons::YesNoCancel,
                                    Answer::No);
    EXPECT_EQ(rig.servo.motion.waitmotion(0), 1);
    rig.op.verifyDone();
  }
}

TEST(Motion, ATripBetweenTheFaultChecksAndTheOwnReadIsNotTakenForTheEnd) {
  ServoRig rig;
  // Axis 0 trips on its position error just after its fault check: its own
  // read shows motor off, position error and trajectory complete together.
  rig.card.queue(0, {0x00, 0xA4});
  rig.op.expect("Position error on axis #1  (Y-axis)")
      .expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
  EXPECT_EQ(rig.servo.motion.waitmotion(0), 1);
  // With outlatch left at 0, both writes to port 14 are 0x00, where 0x06 gave 0x02 and then 0x00.
  EXPECT_EQ(rig.card.trace(),
            join({status(0), status(1), status(2), status(0), "<14 >14:00 >14:00"}));
}

TEST(Motion, WithAbortflagSetTheWaitLooksOnlyForItsOwnAxis) {
  ServoRig rig;
  rig.servo.state.abortflag = true;
  rig.card.steady(0, 0xA0);
  rig.card.queue(4, {0xB0});
  rig.card.steady(4, 0xB4);
  // Axis 0's fault bits and axis 2's 0xB0 go unhandled, because with abortflag set only the own
  // status is read. The completion bit of 0xB4 then ends the wait with 0.
  EXPECT_EQ(rig.servo.motion.waitmotion(2), 0);
  EXPECT_EQ(rig.card.trace(), join({status(2), status(2)}));
}

TEST(Motion, AWaitWithNothingRunningEndsWithAMessageInsteadOfHanging) {
  ServoRig rig;  // every status reads 0: the trajectory never reports its end
  // Each card access advances the virtual clock by 0.1 ms, so polling alone moves time toward the
  // stall limit.
  rig.card.accessTime(1e-4);
  rig.servo.state.outlatch = 0x06;
  rig.op.expect(
      "The servo controller reports no end of the move on axis #3  (Z-axis), and nothing moves."
      "\r\nCheck the controller power and cable, then enable the controller again.");
  // With no position change, the stall watch ends the wait just past kStallSeconds, sets outlatch
  // to 0 and returns 1.
  EXPECT_EQ(rig.servo.motion.waitmotion(2), 1);
  EXPECT_EQ(rig.servo.state.outlatch, 0x00);
  EXPECT_GT(rig.clock.monotonicSeconds(), StallWatch::kStallSeconds);
  EXPECT_LT(rig.clock.monotonicSeconds(), StallWatch::kStallSeconds + 2.1);
}

TEST(Motion, ALongMoveIsNotCutShort) {
  ServoRig rig;
  // The trajectory of axis 0 completes only after 20 s; meanwhile each read
  // of its commanded position gives a new value.
  rig.card.accessTime(1e-4);
  rig.events.at(20.0, [&] { rig.card.steady(0, 0x04); });
  for (std::int32_t counts = 1000; counts <= 30000; counts += 1000) {
    // dec2hex gives the four bytes in the order read32 reads them.
    const auto b = Lm628Bus::dec2hex(counts);
    rig.card.queue(1, {b[0], b[1], b[2], b[3]});
  }
  // Because the commanded position keeps changing, the wait lasts until completion at 20 virtual
  // seconds and returns 0.
  EXPECT_EQ(rig.servo.motion.waitmotion(0), 0);
  EXPECT_GT(rig.clock.monotonicSeconds(), 20.0);
}

TEST(Motion, AChipThatStopsAnsweringEndsTheWaitWithAMessage) {
  ServoRig rig;
  rig.card.steady(0, 0x01);  // axis 0 stays busy
  rig.servo.state.outlatch = 0x06;
  rig.op.expect(
      "The servo controller does not answer on axis #1  (Y-axis): its chip stays busy.\r\n"
      "Check the controller power and cable, then enable the controller again.");
  // The busy chip makes the position read fail, so movexyzwait returns true and only writes
  // outlatch 0x02, then 0x00. The stuck mark is cleared once the operator has been told.
  EXPECT_TRUE(rig.servo.motion.movexyzwait(1, 1, 0, 0, 0));
  EXPECT_EQ(rig.card.writes(), ">14:02 >14:00");
  EXPECT_EQ(rig.servo.bus.stuckaxis(), -1);
}

}  // namespace
}  // namespace qv::test
