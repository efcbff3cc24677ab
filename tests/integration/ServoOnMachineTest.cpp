// The servo controller driving the simulated machine in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "RecordingPriority.h"
#include "ScriptedEventPump.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "servo/AxisTable.h"
#include "servo/CardLibrary.h"
#include "servo/Servo.h"
#include "sim/Machine.h"

namespace qv::test {
namespace {

const std::string kCommError =
    "Error communicating with the servo controller\r\nMake sure the controller power is turned on. ";
const std::string kReenable = "Re-enable the controller?";
const std::string kNotEnabled =
    "Controller not enabled.  Enable the controller now?\r\n"
    "The enable input is off: the emergency stop may be pressed or the drive power is off.";

// One machine, its servo, and the operator at it. Every test ends by
// checking that the chips saw no protocol misuse.
class ServoOnMachine : public ::testing::Test {
 protected:
  void build(sim::MachineSettings settings = {}) {
    settings.time = sim::TimeMode::Virtual;
    machine = std::make_unique<sim::Machine>(settings);
    axes = AxisTable{};
    for (int n = 0; n < kAxisCount; ++n) setscale(axes, n, settings.axes[n].countsPerInch);
    events = std::make_unique<ScriptedEventPump>(machine->clock());
    servo = std::make_unique<Servo>(machine->card(), axes, op, *events, machine->clock(),
                                    priority, 0, folder.path());
    ASSERT_EQ(machine->card().setupPCISERVO(), 0);
  }
  void initialise() {
    servo->controller.initcontroller();
    ASSERT_EQ(machine->outputRegister(), 0x06);
  }
  void TearDown() override {
    if (machine) {
      EXPECT_EQ(machine->protocolMisuse(), "");
    }
  }

  AxisTable axes;
  ScriptedOperator op;
  RecordingPriority priority;
  TempFolder folder;
  std::unique_ptr<sim::Machine> machine;
  std::unique_ptr<ScriptedEventPump> events;
  std::unique_ptr<Servo> servo;
};

TEST_F(ServoOnMachine, InitialisesWithEitherStatusAfterReset) {
  for (int status : {0x84, 0xC4}) {
    sim::MachineSettings s;
    s.resetStatus = status;
    build(s);
    initialise();
    EXPECT_TRUE(servo->state.drivesenabled);
    EXPECT_EQ(servo->state.outlatch, 0x06);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(servo->motion.getposition(n), 0.0) << n;
    EXPECT_EQ(machine->protocolMisuse(), "") << status;
  }
}

TEST_F(ServoOnMachine, MovesArriveWhereCommanded) {
  build();
  initialise();
  struct Case {
    int axis;
    double target;
  };
  for (const Case c : {Case{0, 0.5}, Case{1, -1.25}, Case{2, -0.4}, Case{0, 0.0}, Case{1, 3.0}}) {
    servo->motion.moveto(c.axis, 10, 2, c.target);
    EXPECT_NEAR(servo->motion.getposition(c.axis), c.target, 1e-9) << c.axis;
    EXPECT_NEAR(machine->axisInches(c.axis), c.target, 0.001) << c.axis;
  }
  EXPECT_EQ(servo->motion.relmove(0, 10, 2, -0.125), 0);
  EXPECT_NEAR(machine->axisInches(0), -0.125, 0.001);
}

TEST_F(ServoOnMachine, ACoordinatedMoveKeepsTheAxesOnOneLine) {
  build();
  initialise();
  const std::array<double, 3> to{0.3, 0.8, -0.4};
  // At every event run during the wait, each axis has covered the same share
  // of its travel.
  double worst = 0;
  int samples = 0;
  std::function<void()> sample = [&] {
    std::array<double, 3> f{};
    for (int k = 0; k < 3; ++k) f[k] = machine->axisInches(k) / to[k];
    worst = std::max({worst, std::fabs(f[0] - f[1]), std::fabs(f[1] - f[2])});
    ++samples;
    events->at(machine->clock().monotonicSeconds() + 0.01, sample);
  };
  events->at(0, sample);
  EXPECT_FALSE(servo->motion.movexyzwait(20, 1, to[0], to[1], to[2]));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(servo->motion.getposition(k), to[k], 1e-9);
    EXPECT_NEAR(machine->axisInches(k), to[k], 0.001);
  }
  EXPECT_GT(samples, 50);
  EXPECT_LT(worst, 0.01);
}

// Goto origin as the jog dialog makes it: X and Y under a raised Z, then all
// three to zero, twice, each leg started the moment the one before returned.
// From starts whose shorter travel ends a sample or two after the longer one,
// a leg that began before that axis had ended would load a new acceleration
// into a moving chip, which the chip refuses with a command error.
TEST_F(ServoOnMachine, GotoLegsStartOnlyWhenEveryAxisHasEnded) {
  build();
  initialise();
  const double acc = 20, v = 250.0 / 60;
  for (int i = 1; i <= 40; ++i) {
    const double x = 0.0137 * i, y = -0.0291 * i + 0.0005 * (i % 7), z = 0.05 + 0.003 * i;
    ASSERT_FALSE(servo->motion.movexyzwait(acc, v, y, x, z)) << i;
    ASSERT_FALSE(servo->motion.movexyzwait(acc, v, 0, 0, servo->motion.getposition(2))) << i;
    for (int leg = 0; leg < 2; ++leg) ASSERT_FALSE(servo->motion.movexyzwait(acc, v, 0, 0, 0)) << i;
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(machine->axisInches(k), 0, 0.001) << i << " " << k;
  }
  EXPECT_EQ(op.seen, std::vector<std::string>{});
}

TEST_F(ServoOnMachine, HomingEndsAtTheSwitchPlusTheBackoff) {
  struct Case {
    double backoff;
    bool opensBelow;
    double switchAt;
  };
  for (const Case c : {Case{0.1, true, -2.0}, Case{-0.1, false, 2.0}, Case{0.0, false, 2.0}}) {
    sim::MachineSettings s;
    s.axes[1].homeOpensBelow = c.opensBelow;
    s.axes[1].homeSwitch = c.switchAt;
    build(s);
    initialise();
    priority.calls.clear();
    EXPECT_EQ(servo->homing.homeaxis(1, 10, 30.0 / 60, c.backoff), 0) << c.backoff;
    EXPECT_NEAR(machine->axisInches(1), c.switchAt + c.backoff, 0.002) << c.backoff;
    EXPECT_TRUE(axes.homed[1]);
    EXPECT_EQ(axes.homepos[1], servo->motion.getposition(1));
    EXPECT_EQ(axes.zeropos[1], axes.homepos[1]);
    EXPECT_EQ(axes.workpos[1], 0.0);
    EXPECT_EQ(priority.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(machine->protocolMisuse(), "") << c.backoff;
  }
}

// Every event run takes 50 ms (a busy preview, a loaded computer). The home
// search must still stop the slide within one back-off past its switch: with
// the default settings the travel limit of X and Y lies only 0.25 in beyond.
TEST_F(ServoOnMachine, SlowEventRunsDoNotLetHomingOverrunTheSwitch) {
  // Starts a fifth of a run's travel apart: the switch opens early and late
  // in a run.
  for (int n : {0, 1})
  for (double start : {0.0, 0.017, 0.033, 0.05, 0.067}) {
    SCOPED_TRACE(testing::Message() << "axis " << n << " from " << start);
    sim::MachineSettings s;
    s.axes[n].start = start;
    build(s);
    initialise();
    events->runSeconds = 0.05;
    double farthest = machine->axisInches(n);
    events->everyRun = [&] { farthest = std::min(farthest, machine->axisInches(n)); };
    const double backoff = 0.1, switchAt = -2.0;
    EXPECT_EQ(servo->homing.homeaxis(n, 30, 100.0 / 60, backoff), 0);
    EXPECT_GT(farthest, switchAt - backoff);
    EXPECT_NEAR(machine->axisInches(n), switchAt + backoff, 0.002);
    EXPECT_TRUE(axes.homed[n]);
  }
}

std::string singles(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    float f;
    std::memcpy(&f, bytes.data() + i, 4);  // the test machine is little-endian
    out += std::to_string(f) + " ";
  }
  return out;
}

TEST_F(ServoOnMachine, ZeroAllAfterHomingWritesTheRecoveryFile) {
  build();
  initialise();
  for (int n : {2, 1, 0}) ASSERT_EQ(servo->homing.homeaxis(n, 10, 0.5, n == 2 ? -0.1 : 0.1), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "recovery.dat"));
  for (int n : {0, 1, 2}) servo->homing.setzero(n);
  ASSERT_TRUE(servo->homing.allhomed() && servo->homing.allzeroed());
  servo->homing.writerecovery();
  EXPECT_EQ(op.seen, std::vector<std::string>{});
  const std::string zero(16, '\0');
  EXPECT_EQ(folder.read("recovery.dat"),
            zero + std::string(4, '\0') + zero + std::string("\x00\x00\x80\xBF", 4));

  // Zeroing somewhere else stores the offsets from home.
  ASSERT_FALSE(servo->motion.movexyzwait(10, 2, axes.homepos[0] + 0.5, axes.homepos[1] - 0.25,
                                         axes.homepos[2] - 1));
  for (int n : {0, 1, 2}) servo->homing.setzero(n);
  servo->homing.writerecovery();
  EXPECT_EQ(singles(folder.read("recovery.dat")),
            "0.500000 -0.250000 -1.000000 0.000000 0.000000 "
            "0.500000 -0.250000 -1.000000 0.000000 -1.000000 ");
}

sim::MachineSettings withAxisThree() {
  sim::MachineSettings s;
  s.axes[3] = {20320, 0, -5, 5, -4, true};
  return s;
}

TEST_F(ServoOnMachine, AnObstacleGivesThePositionErrorAndYesKeepsThePositions) {
  build(withAxisThree());
  initialise();
  servo->motion.moveto(3, 10, 2, 1.5);
  ASSERT_NEAR(machine->axisInches(3), 1.5, 0.001);
  machine->setObstacle(0, 0.6);
  op.expect("Position error on axis #1  (Y-axis)")
      .expect(kReenable, Buttons::YesNoCancel, Answer::Yes);
  EXPECT_TRUE(servo->motion.movexyzwait(10, 1, 1.0, 0.5, -0.2));
  op.verifyDone();
  EXPECT_EQ(machine->outputRegister(), 0x06);
  EXPECT_FALSE(servo->state.abortflag);
  // Axes 0 to 2 are commanded where they really are; axis 3 starts again at 0.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(servo->motion.getposition(k), machine->axisInches(k), 0.001) << k;
  EXPECT_NEAR(machine->axisInches(0), 0.6, 0.002);
  EXPECT_EQ(servo->motion.getposition(3), 0.0);
  EXPECT_NEAR(machine->axisInches(3), 1.5, 0.001);
  // The machine works on.
  machine->clearObstacle(0);
  EXPECT_FALSE(servo->motion.movexyzwait(10, 1, 1.0, 0.5, -0.2));
  EXPECT_NEAR(machine->axisInches(0), 1.0, 0.001);
}

TEST_F(ServoOnMachine, AnObstacleAnsweredNoLeavesTheDrivesOffAndStopsTheFaultChecks) {
  build();
  initialise();
  machine->setObstacle(1, 0.3);
  op.expect("Position error on axis #2  (X-axis)")
      .expect(kReenable, Buttons::YesNoCancel, Answer::No);
  EXPECT_TRUE(servo->motion.movexyzwait(10, 1, 0, 1, 0));
  op.verifyDone();
  EXPECT_TRUE(servo->state.abortflag);
  EXPECT_EQ(machine->outputRegister(), 0x00);
  // The chip still reports its fault, but later waits no longer look.
  EXPECT_EQ(servo->motion.waitmotion(1), 0);
  EXPECT_FALSE(servo->motion.movexyzwait(10, 1, 0, 0, 0));
}

TEST_F(ServoOnMachine, PowerOffGivesRetryAndCancel) {
  build();
  machine->setControllerPower(false);
  op.expect(kCommError, Buttons::RetryCancel, Answer::Retry)
      .expect(kCommError, Buttons::RetryCancel, Answer::Cancel);
  servo->controller.initcontroller();
  op.verifyDone();
  EXPECT_FALSE(servo->state.drivesenabled);
  EXPECT_EQ(machine->outputRegister(), 0x00);

  // Switched on before the next Retry, the set-up goes through.
  op.beforeMessage(3, [&] { machine->setControllerPower(true); });
  op.expect(kCommError, Buttons::RetryCancel, Answer::Retry);
  servo->controller.initcontroller();
  op.verifyDone();
  EXPECT_TRUE(servo->state.drivesenabled);
  EXPECT_EQ(machine->outputRegister(), 0x06);
}

TEST_F(ServoOnMachine, TheEmergencyStopMakesCheckenabledAsk) {
  build();
  initialise();
  EXPECT_EQ(servo->faults.checkenabled(), std::nullopt);
  machine->setEmergencyStop(true);
  op.expect(kNotEnabled, Buttons::YesNo, Answer::Yes)
      .expect(kNotEnabled, Buttons::YesNo, Answer::No);
  EXPECT_EQ(servo->faults.checkenabled(), Answer::No);
  op.verifyDone();
  machine->setEmergencyStop(false);
  EXPECT_EQ(servo->faults.checkenabled(), std::nullopt);
}

TEST_F(ServoOnMachine, AStuckBusyBitEndsWithAMessageInsteadOfAHang) {
  build();
  initialise();
  machine->setStuckBusy(1, true);
  op.expect(
      "The servo controller does not answer on axis #2  (X-axis): its chip stays busy.\r\n"
      "Check the controller power and cable, then enable the controller again.");
  EXPECT_TRUE(servo->motion.movexyzwait(10, 1, 0.5, 0.5, 0));
  op.verifyDone();
  EXPECT_EQ(machine->outputRegister(), 0x00);
  EXPECT_LT(machine->clock().monotonicSeconds(), 30.0);

  // Once the chip answers again, the operator's next jog press re-enables.
  machine->setStuckBusy(1, false);
  op.expect(kNotEnabled, Buttons::YesNo, Answer::Yes);
  EXPECT_EQ(servo->faults.checkenabled(), Answer::Yes);
  EXPECT_EQ(machine->outputRegister(), 0x06);
  EXPECT_FALSE(servo->motion.movexyzwait(10, 1, 0.5, 0.5, 0));
  EXPECT_NEAR(machine->axisInches(1), 0.5, 0.001);
}

TEST_F(ServoOnMachine, AChipStuckBusyAtStartGivesTheCommunicationMessage) {
  build();
  machine->setStuckBusy(0, true);
  op.expect(kCommError, Buttons::RetryCancel, Answer::Cancel);
  servo->controller.initcontroller();
  op.verifyDone();
  EXPECT_FALSE(servo->state.drivesenabled);
  EXPECT_GT(machine->clock().monotonicSeconds(), 3.0);
  EXPECT_LT(machine->clock().monotonicSeconds(), 3.5);
  // The RESET goes out once the limited wait has run out, as that wait is
  // meant to; the stuck chip ignores it. Nothing else reached a busy chip.
  const std::string misuse = machine->protocolMisuse();
  EXPECT_NE(misuse.find("axis 0: command 0x00 written while busy (ignored)\n"), std::string::npos);
  EXPECT_EQ(misuse.find('\n'), misuse.size() - 1) << misuse;
  machine->clearProtocolMisuse();
}

}  // namespace
}  // namespace qv::test
