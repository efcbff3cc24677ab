/*
 * Drives Controller through a ServoRig (recording card, virtual clock, scripted operator) and
 * compares the exact sequence of register reads and writes it produces. The helper builders
 * compose expected traces: gains, poserror and holdMove are the pieces that initaxisDone joins
 * into one successful axis initialisation, so the tests can string them together in the order
 * initcontroller must issue them. answersReset queues the reads an axis gives back during its
 * RESET. The tests cover start-up of the whole controller, per-axis failure and retry,
 * re-initialisation that keeps positions, settling timeouts, gain text parsing, bit operations on
 * the output register, and scale factors.
 */
#include "servo/Controller.h"

#include <gtest/gtest.h>

#include "ServoRig.h"

namespace qv::test {
namespace {

using namespace trace;

const std::string kCommError =
    "Error communicating with the servo controller\r\nMake sure the controller power is turned on. ";
const std::string kTimeout =
    "Timeout error communicating with the servo controller\r\nTry using another address.";

// Each of the four gains goes out as two bytes, high first, so only the low 16 bits survive: 70000
// is sent as 0x1170 and -5 as 0xFFFB.
std::string gains(int n, int kp, int ki, int kd, int il) {
  return join({cmd(n, 0x1E), dat(n, 0x00), dat(n, 0x0F), dat(n, (kp >> 8) & 0xFF),
               dat(n, kp & 0xFF), dat(n, (ki >> 8) & 0xFF), dat(n, ki & 0xFF),
               dat(n, (kd >> 8) & 0xFF), dat(n, kd & 0xFF), dat(n, (il >> 8) & 0xFF),
               dat(n, il & 0xFF), cmd(n, 0x04)});
}
// These are the fallback gains that setgains is given in the gain tests.
std::string defaultGains(int n) { return gains(n, 100, 15, 1000, 15); }
std::string poserror(int n) { return join({cmd(n, 0x1A), dat(n, 0x07), dat(n, 0xD0), status(n)}); }
// startmove (n, 1000, 1000, counts) on a scale of +-20320.
std::string holdMove(int n, long long counts) {
  // The two fixed words are the move's acceleration and speed of 1000 times the factors setscale
  // derives for 20320: 1000 x 154.85042 truncates to 154850 and 1000 x 454106.80832 to 454106808.
  // They are followed by the 32-bit target.
  return join({rsti(n), ltrj(n, 0x00, 0x2A), word32(n, 154850), word32(n, 454106808),
               word32(n, counts), cmd(n, 0x01)});
}
// A RESET answered by `answer`.
std::string reset(int n) { return join({status(n), cmd(n, 0x00), status(n)}); }
// The full trace of an axis initialisation that succeeds on the first try, ending with a hold move
// to 0 counts.
std::string initaxisDone(int n) {
  return join({reset(n), status(n), cmd(n, 0x1C), dat(n, 0), dat(n, 0), cmd(n, 0x1D), dat(n, 0),
               dat(n, 0), status(n), poserror(n), defaultGains(n), holdMove(n, 0)});
}
void answersReset(RecordingCard& card, int n, int status) {
  // Reads at address 2n answer the axis's status polls in order; the third read, the one after
  // RESET, carries `status`.
  card.queue(2 * n, {0x00, 0x00, status});
}

// Both 0x84 and 0xC4 are accepted as RESET answers. Axis 3 is absent because its scale is left at
// 0; the keepposition test gives it a scale to bring it in.
TEST(Controller, InitcontrollerResetsEveryPresentAxisThenEnables) {
  ServoRig rig;
  for (int n = 0; n < 3; ++n) answersReset(rig.card, n, n == 1 ? 0xC4 : 0x84);
  EXPECT_FALSE(rig.servo.state.drivesenabled) << "off until the controller is initialised";
  rig.servo.controller.initcontroller();
  std::string expected = ">14:00 >14:00";
  for (int n = 0; n < 3; ++n)
    expected = join({expected, initaxisDone(n), defaultGains(n), poserror(n)});
  // After the axes, the output register is written 03, 02, then 06, leaving the enable bit set in
  // outlatch.
  expected = join({expected, ">14:03 >14:02 >14:06"});
  EXPECT_EQ(rig.card.trace(), expected);
  EXPECT_EQ(rig.servo.state.outlatch, 0x06);
  EXPECT_TRUE(rig.servo.state.drivesenabled);
  EXPECT_EQ(rig.clock.pauses,
            (std::vector<double>{0.1, 0.1, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.17, 0.05}));
}

TEST(Controller, WithNoAxisPresentOnlyTheOutputRegisterIsDriven) {
  ServoRig rig;
  // A zero scale marks an axis as absent, so initcontroller skips all four and only the output
  // register writes remain.
  for (int n = 0; n < 4; ++n) setscale(rig.axes, n, 0);
  rig.servo.controller.initcontroller();
  EXPECT_EQ(rig.card.trace(), ">14:00 >14:00 >14:03 >14:02 >14:06");
}

TEST(Controller, AFailingSecondAxisLeavesTheFirstSetUpAndTheEnableLineOff) {
  ServoRig rig;
  answersReset(rig.card, 0, 0x84);
  rig.card.queue(2, {0x00, 0x00, 0x80});  // axis 1 answers its RESET wrongly
  rig.op.expectBox({kCommError, Buttons::RetryCancel, Icon::None, 0}, Answer::Cancel);
  // Starting from 0x06, the first write clears only bit 0x04, giving 02. The direct write of 00
  // that follows leaves outlatch unchanged.
  rig.servo.state.outlatch = 0x06;
  rig.servo.controller.initcontroller();
  EXPECT_EQ(rig.card.trace(), join({">14:02 >14:00", initaxisDone(0), defaultGains(0), poserror(0),
                                    reset(1)}));
  EXPECT_EQ(rig.servo.state.outlatch, 0x02);  // the direct write of 0 leaves it alone
  EXPECT_FALSE(rig.servo.state.drivesenabled);
}

TEST(Controller, RetryRepeatsTheWholeAxisInitialisation) {
  ServoRig rig;
  setscale(rig.axes, 1, 0);
  setscale(rig.axes, 2, 0);
  // The first RESET attempt reads 0xFF in third place and is refused; the second attempt reads
  // 0x84.
  rig.card.queue(0, {0x00, 0x00, 0xFF, 0x00, 0x00, 0x84});
  rig.op.expect(kCommError, Buttons::RetryCancel, Answer::Retry);
  EXPECT_TRUE(rig.servo.controller.initaxis(0));
  // A retry starts again from RESET; the failed attempt stays in the trace.
  EXPECT_EQ(rig.card.trace(), join({reset(0), initaxisDone(0)}));
}

TEST(Controller, KeeppositionReinitialisesAxesZeroToTwoAndResetsAxisThree) {
  ServoRig rig;
  setscale(rig.axes, 3, 20320);
  // Steady 0x80 reads let the motor-off wait settle at once for axes 0 to 2.
  for (int n = 0; n < 3; ++n) rig.card.steady(2 * n, 0x80);
  answersReset(rig.card, 3, 0x84);
  rig.servo.state.keepposition = true;
  rig.servo.controller.initcontroller();
  const std::string w = rig.card.writes();
  EXPECT_NE(w.find(">6:00"), std::string::npos) << "axis 3 reset";
  // Kept positions mean axes 0 to 2 get no RESET write at all.
  for (const char* p : {">0:00", ">2:00", ">4:00"}) EXPECT_EQ(w.find(p), std::string::npos) << p;
  EXPECT_EQ(rig.servo.state.outlatch, 0x06);
}

TEST(Controller, ReinitaxisHoldsTheActualPosition) {
  ServoRig rig;
  rig.card.steady(2, 0x80);  // motor off, settled
  rig.card.queue(3, {0x00, 0x00, 0x4F, 0x60});  // actual position: 20320 counts
  EXPECT_TRUE(rig.servo.controller.reinitaxis(1));
  EXPECT_EQ(rig.card.trace(),
            join({status(1), cmd(1, 0x1F), dat(1, 0x01), dat(1, 0x00), cmd(1, 0x01),  // motor off
                  status(1), cmd(1, 0x1C), dat(1, 0), dat(1, 0), cmd(1, 0x1D), dat(1, 0),
                  dat(1, 0), status(1),  // settled
                  poserror(1), defaultGains(1), cmd(1, 0x0A), rd(1), rd(1), rd(1), rd(1),
                  holdMove(1, 20320), status(1)}));
  EXPECT_EQ(rig.clock.pauses, (std::vector<double>{0.1, 0.04}));
}

// At 10 ms per read, 250 busy reads take 2.5 s, inside the 3 s limit. A chip that never becomes
// ready gets the timeout box, no writes at all, and no axis left marked stuck.
TEST(Controller, ReinitaxisWaitsThreeSecondsForAReadyChip) {
  struct Case {
    const char* name;
    int busyReads;  // 10 ms each; then the chip is ready (-1: never)
    bool succeeds;
  };
  const Case cases[] = {{"ready after 2.5 s", 250, true}, {"never ready", -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServoRig rig;
    rig.card.accessTime(0.01);
    if (c.busyReads < 0) {
      rig.card.steady(0, 0x01);
      rig.op.expect(kTimeout);
    } else {
      rig.card.queue(0, std::vector<int>(static_cast<size_t>(c.busyReads), 0x01));
      rig.card.steady(0, 0x80);
      rig.card.queue(1, {0, 0, 0, 0});
    }
    EXPECT_EQ(rig.servo.controller.reinitaxis(0), c.succeeds);
    rig.op.verifyDone();
    EXPECT_EQ(rig.servo.bus.stuckaxis(), -1);
    if (!c.succeeds) {
      EXPECT_EQ(rig.card.writes(), "");
      EXPECT_NEAR(rig.clock.monotonicSeconds(), 3.0, 0.02) << "the timeout came after 3 s";
    }
  }
}

// The status never settles, so each round of waiting ends in the question; Retry starts one more
// round and Cancel makes reinitaxis fail. The 60 pauses span both rounds.
TEST(Controller, ASettlingLoopThatNeverSettlesAsksTheOperator) {
  ServoRig rig;
  rig.card.steady(0, 0x84);
  const std::string question =
      "The servo controller of axis #1  (Y-axis) does not settle: status 132.\r\n"
      "Retry to wait again, Cancel to stop.";
  rig.op.expect(question, Buttons::RetryCancel, Answer::Retry)
      .expect(question, Buttons::RetryCancel, Answer::Cancel);
  EXPECT_FALSE(rig.servo.controller.reinitaxis(0));
  EXPECT_EQ(rig.clock.pauses.size(), 60u);
}

// The text, when it parses, replaces the numeric gains. Blank text keeps all four defaults, spaces
// are ignored, extra values are dropped, and a field that is not a number sends 0. Fewer than four
// values are reported and the missing ones keep their defaults.
TEST(Controller, GainsTextsOverrideTheNumbers) {
  struct Case {
    std::string text;
    std::array<int, 4> sent;
    std::string message;
  };
  const std::string incomplete = "\".\r\nThe missing ones keep their defaults.";
  const Case cases[] = {
      {"150, 15, 600, 15", {150, 15, 600, 15}, ""},
      {"", {100, 15, 1000, 15}, ""},
      {"70000, 0, 65536, 1", {0x1170, 0, 0, 1}, ""},
      {"  -5 ,15,600,15 ,9", {0xFFFB, 15, 600, 15}, ""},
      {"150, x, 600, 15", {150, 0, 600, 15}, ""},
      {"150, 15", {150, 15, 1000, 15},
       "M2 GAINS in control.cfg has fewer than four values: \"150, 15" + incomplete},
      {"7", {7, 15, 1000, 15}, "M2 GAINS in control.cfg has fewer than four values: \"7" + incomplete},
  };
  for (const auto& c : cases) {
    ServoRig rig;
    if (!c.message.empty()) rig.op.expect(c.message);
    rig.servo.controller.setgains(2, 100, 15, 1000, 15, c.text);
    EXPECT_EQ(rig.card.trace(), gains(2, c.sent[0], c.sent[1], c.sent[2], c.sent[3])) << c.text;
  }
}

TEST(Controller, AGainBeyondThirtyTwoBitsSendsNothing) {
  ServoRig rig;
  rig.op.expect(
      "A value for axis #3  (Z-axis) is too large for the servo controller; the command was not "
      "sent.");
  // 1e12 does not fit in 32 bits, so the whole command is held back, including the three valid
  // gains.
  rig.servo.controller.setgains(2, 100, 15, 1000, 15, "1e12, 1, 1, 1");
  EXPECT_EQ(rig.card.trace(), "");
}

// Each operation updates outlatch and writes it to address 14, so only its own bits change.
// disableamps clears 0x04, enableamps sets it, outputsoff writes 0, and resetpulse sets 0x03 and
// then clears 0x01.
TEST(Controller, OutputRegisterOperationsKeepTheOtherBits) {
  struct Case {
    void (Controller::*op)();
    std::uint8_t before;
    std::string writes;
    std::uint8_t after;
    std::vector<double> pauses;
  };
  const Case cases[] = {
      {&Controller::disableamps, 0x07, ">14:03", 0x03, {0.1}},
      {&Controller::enableamps, 0x02, ">14:06", 0x06, {0.05}},
      {&Controller::outputsoff, 0x06, ">14:00", 0x00, {0.2}},
      {&Controller::resetpulse, 0x04, ">14:07 >14:06", 0x06, {0.17}},
  };
  for (const auto& c : cases) {
    ServoRig rig;
    rig.servo.state.outlatch = c.before;
    (rig.servo.controller.*c.op)();
    EXPECT_EQ(rig.card.trace(), c.writes);
    EXPECT_EQ(rig.servo.state.outlatch, c.after);
    EXPECT_EQ(rig.clock.pauses, c.pauses);
  }
}

// The velocity factor follows the sign of the scale; these figures are the ones behind the fixed
// words in holdMove.
TEST(Controller, SetscaleDerivesTheRegisterFactors) {
  AxisTable axes;
  setscale(axes, 0, 20320);
  EXPECT_NEAR(axes.velfactor[0], 454106.80832, 1e-6);
  EXPECT_NEAR(axes.accfactor[0], 154.85042163712, 1e-9);
  setscale(axes, 2, -20320);
  EXPECT_NEAR(axes.velfactor[2], -454106.80832, 1e-6);
}

}  // namespace
}  // namespace qv::test
