// The card around the chips: switches, enable input, faults, world
// coordinates and time.

#include <cmath>

#include "SimFixture.h"

namespace qv::test {
namespace {

// start places the axis in inches, and closed is the expected switch state.
struct SwitchCase {
  int axis;
  double start;  // axis inches
  bool closed;
};

TEST(Machine, HomeSwitchIsClosedOnTheWorkingSideAndOpenPastHome) {
  // Defaults: axes 0 and 1 home at -2 and open below it, Z at 1.5 and open above.
  const SwitchCase cases[] = {{0, 0.0, true},   {0, -2.1, false}, {1, 3.0, true},
                              {1, -2.2, false}, {2, -1.0, true},  {2, 1.6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "axis " << c.axis << " at " << c.start);
    auto s = quietSettings();
    s.axes[c.axis].start = c.start;
    sim::Machine m(s);
    Lm628Host host(m.card());
    // homeSwitches gives one bit per axis, and 1 means closed.
    EXPECT_EQ((host.homeSwitches() >> c.axis) & 1, c.closed ? 1 : 0);
  }
}

TEST(Machine, ApproachingHomeOpensTheSwitchAtTheHomePosition) {
  sim::Machine m(quietSettings());
  Lm628Host host(m.card());
  host.initAxis(1);
  host.enable();
  ASSERT_EQ(host.homeSwitches() & 2, 2);
  // Drives axis 1 in reverse toward home.
  host.loadVelocity(1, Lm628Host::acceleration(30, 20320), Lm628Host::velocity(100 / 60.0, 20320),
                    false);
  host.start(1);
  // Each poll advances virtual time; the 50 million cap ends the loop if the switch never opens.
  long polls = 0;
  while ((host.homeSwitches() & 2) && polls < 50'000'000) ++polls;
  EXPECT_NEAR(m.axisInches(1), -2.0, 1e-3);
  // World x follows axis 1.
  EXPECT_NEAR(m.position().x, -2.0, 1e-3);
}

TEST(Machine, EnableInputReadsNotEnabledUntilTheEnableLineIsSet) {
  sim::Machine m(quietSettings());
  Lm628Host host(m.card());
  EXPECT_TRUE(host.notEnabled());
  // Writes 0x03 to port 14, the output register, which sets the reset line and bit 1 but not the
  // enable line.
  host.out(14, 0x03);
  EXPECT_TRUE(host.notEnabled()) << "reset line and bit 1 do not enable";
  host.enable();
  EXPECT_FALSE(host.notEnabled());
  EXPECT_EQ(m.outputRegister(), 0x06);
  m.setEmergencyStop(true);
  EXPECT_TRUE(host.notEnabled());
  m.setEmergencyStop(false);
  EXPECT_FALSE(host.notEnabled());
}

TEST(Machine, DrivesWithoutEnableDoNotMoveAndTheErrorTrips) {
  for (bool emergency : {false, true}) {
    SCOPED_TRACE(emergency ? "emergency stop" : "enable line off");
    sim::Machine m(quietSettings());
    Lm628Host host(m.card());
    host.initAxis(0);
    if (emergency) {
      host.enable();
      m.setEmergencyStop(true);
    }
    host.loadPosition(0, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320), 8000);
    host.start(0);
    EXPECT_EQ(host.waitDone(0) & 0xA4, 0xA4);
    // With no enable, the motor never moves, so the growing error trips LPES and turns the motor
    // off.
    EXPECT_EQ(m.axisCounts(0), 0);
  }
}

TEST(Machine, TravelLimitStallsTheMotor) {
  auto s = quietSettings();
  s.axes[1].maxTravel = 0.1;
  sim::Machine m(s);
  Lm628Host host(m.card());
  host.initAxis(1);
  host.enable();
  host.loadPosition(1, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320),
                    static_cast<std::int32_t>(0.5 * 20320));
  host.start(1);
  EXPECT_EQ(host.waitDone(1) & 0xA4, 0xA4);
  // The slide stops at the 0.1 inch travel limit even though the target is 0.5 inch.
  EXPECT_NEAR(m.axisInches(1), 0.1, 1e-6);
}

TEST(Machine, PowerOffAnswersNothingUntilPowerReturns) {
  auto s = quietSettings();
  s.faults.powerOff = true;
  sim::Machine m(s);
  Lm628Host host(m.card());
  // With the controller unpowered, every port reads the dead value 0xFF.
  EXPECT_EQ(host.status(0), 0xFF);
  host.out(0, 0x00);
  m.pause(0.01);
  EXPECT_NE(host.status(0), 0x84) << "RESET never answers";
  m.setControllerPower(true);
  // Once power is back, initAxis works and returns the status 0x84.
  EXPECT_EQ(host.initAxis(0), 0x84);
  m.setControllerPower(false);
  EXPECT_EQ(host.status(0), 0xFF);
}

TEST(Machine, StuckBusyNeverClears) {
  auto s = quietSettings();
  s.faults.stuckBusyAxis = 2;
  sim::Machine m(s);
  Lm628Host host(m.card());
  m.pause(1.0);
  // The second argument caps the number of polls; only axis 2 is stuck, so axis 1 still becomes
  // ready.
  EXPECT_FALSE(host.waitReady(2, 100000));
  EXPECT_TRUE(host.waitReady(1, 100000));
  m.setStuckBusy(2, false);
  EXPECT_TRUE(host.waitReady(2, 100000));
}

TEST(Machine, PortsOutsideTheCardReadTheDeadValue) {
  auto s = quietSettings();
  s.cardAddress = 0x300;
  sim::Machine m(s);
  m.pause(0.01);
  EXPECT_EQ(m.in(0), 0xFF);
  // 0x300 is axis 0's status, which reads 0x84 after reset; 0x310 and 0 lie outside the card.
  EXPECT_EQ(m.in(0x300), 0x84);
  EXPECT_EQ(m.in(0x310), 0xFF);
}

TEST(Machine, WorldCoordinatesFollowTheAxes) {
  auto s = quietSettings();
  s.axes[0].start = 0.5;
  s.axes[1].start = 1.25;
  s.axes[2].start = -0.75;
  sim::Machine m(s);
  const sim::WorldPoint p = m.position();
  // Worked mapping: x is axis 1 (1.25), y is minus axis 0 (-0.5) and z is axis 2 (-0.75), which is
  // -0.75 × -20320 = 15240 counts.
  EXPECT_DOUBLE_EQ(p.x, 1.25);
  EXPECT_DOUBLE_EQ(p.y, -0.5);
  EXPECT_DOUBLE_EQ(p.z, -0.75);
  EXPECT_DOUBLE_EQ(m.axisCounts(2), -0.75 * -20320);
  Lm628Host host(m.card());
  host.initAxis(2);
  host.enable();
  EXPECT_EQ(host.read32(2, 0x0A), 0) << "the chip counts from where it was reset";
  // -2032 counts at -20320 counts per inch is +0.1 inch, so z goes from -0.75 to -0.65.
  host.loadPosition(2, 20000, 2000000, -2032);  // counts down on Z: up in user units
  host.start(2);
  host.waitDone(2);
  m.pause(0.05);
  EXPECT_NEAR(m.position().z, -0.75 + 0.1, 1e-9);
}

TEST(Machine, TimeRunsOnlyWithAccessesAndPauses) {
  sim::Machine m;  // made directly: virtual time
  EXPECT_TRUE(m.virtualTime());
  const double t0 = m.now();
  for (int i = 0; i < 1000; ++i) m.in(0);
  // Each port access costs 1 µs, so 1000 reads advance the clock 1 ms; with the 2.5 s pause that
  // makes 2.501 s.
  EXPECT_NEAR(m.now() - t0, 1000e-6, 1e-9);
  m.clock().pause(2.5);
  EXPECT_NEAR(m.now() - t0, 2.501, 1e-9);
  EXPECT_NEAR(m.clock().monotonicSeconds(), m.now(), 1e-12);
}

TEST(Machine, RealTimeFollowsTheWallClock) {
  auto s = quietSettings();
  s.time = sim::TimeMode::Real;
  sim::Machine m(s);
  EXPECT_FALSE(m.virtualTime());
  const double t0 = m.now();
  SystemClock().pause(0.02);
  EXPECT_GE(m.now() - t0, 0.02);
  m.setVirtualTime(true);
  EXPECT_TRUE(m.virtualTime());
  const double t1 = m.now();
  // Switching to virtual time keeps the current time, after which only accesses and pauses move
  // it.
  EXPECT_GE(t1, t0 + 0.02) << "time goes on from where it stood";
  SystemClock().pause(0.02);
  EXPECT_EQ(m.now(), t1);
}

TEST(Machine, LongIdleAndLongRunsStepEveryWholeSample) {
  sim::Machine m(quietSettings());
  Lm628Host host(m.card());
  host.initAxis(1);
  host.enable();
  m.pause(3600);
  // An hour of idling leaves the desired position at 0, with no drift.
  EXPECT_EQ(host.read32(1, 0x08), 0);
  // 2 counts/sample^2 up to 40 counts/sample: 20 samples of ramp covering
  // 2 + 4 + ... + 40 = 420 counts, then 40 counts each sample.
  host.loadVelocity(1, 2 * 65536, 40 * 65536, true);
  const double start = m.now();
  host.start(1);
  m.pause(1.0);
  host.waitReady(1);
  // The start acts on the first sample after it; each later sample adds.
  const double firstTick = std::ceil(start / kSample) * kSample;
  const long samples = static_cast<long>(std::floor((m.now() - firstTick) / kSample)) + 1;
  const std::int32_t desired = host.read32(1, 0x08);
  // One second is about 2930 samples, so desired is about 420 + 40 × 2910 ≈ 116,800, within one
  // sample's 40 counts.
  EXPECT_NEAR(desired, 420 + 40.0 * (samples - 20), 40.0);
}

}  // namespace
}  // namespace qv::test
