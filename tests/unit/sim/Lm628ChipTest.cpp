// The chip against the datasheet facts, driven through the card's ports.

#include <cmath>

#include "SimFixture.h"

namespace qv::test {
namespace {

// Exercises the simulated motion chip only through the card's byte ports: axis a's command and
// status port is 2a and its data port is 2a+1, as the raw out() calls show. A machine built from
// quietSettings runs in virtual time, so each port access or pause advances m.now(), and the tests
// time busy periods and profiles by reading it around host calls. The tests check status bits,
// register reads by their read-command codes, data-byte counts, and the misuse text that the
// machine records. clearProtocolMisuse empties that text between cases, so each case is judged on
// its own.
class ChipTest : public ::testing::Test {
 protected:
  explicit ChipTest(sim::MachineSettings s = quietSettings()) : m(s), host(m.card()) {}
  void initAndEnable(int axis) {
    host.initAxis(axis);
    host.enable();
  }
  // Declared before host because members are built in declaration order and host's constructor
  // takes m.card(); swapping the two would hand host a card from a machine not yet built.
  sim::Machine m;
  Lm628Host host;
};

TEST_F(ChipTest, ResetHoldsBusyThenReportsMotorOffAndComplete) {
  ASSERT_TRUE(host.waitReady(0));
  // Writes 0x00, the RESET code in the count table below, straight to axis 0's command port.
  host.out(0, 0x00);
  EXPECT_EQ(host.status(0), 0x01) << "only busy shows during RESET";
  const double start = m.now();
  ASSERT_TRUE(host.waitReady(0));
  const double busy = m.now() - start;
  // With polls costing virtual time, busy lands between 1 ms and just over 1.5 ms; the small
  // margin above 1.5 ms allows for the last poll.
  EXPECT_GT(busy, 1.0e-3);
  EXPECT_LE(busy, 1.51e-3);
  EXPECT_EQ(host.status(0), 0x84);
  // Clearing the interrupts drops the complete bit 0x04 and leaves only motor off, 0x80.
  host.resetInterrupts(0);
  ASSERT_TRUE(host.waitReady(0));
  EXPECT_EQ(host.status(0), 0x80);
  // Register 0x0A is RDRP, the real position.
  EXPECT_EQ(host.read32(0, 0x0A), 0) << "RESET makes the current position 0";
}

TEST(ChipResetStatus, C4SettingReportsBreakpointToo) {
  auto s = quietSettings();
  s.resetStatus = 0xC4;
  sim::Machine m(s);
  Lm628Host host(m.card());
  ASSERT_TRUE(host.waitReady(1));
  // Port 2 is axis 1's command port, so this is RESET on axis 1.
  host.out(2, 0x00);
  ASSERT_TRUE(host.waitReady(1));
  EXPECT_EQ(host.status(1), 0xC4);
  host.resetInterrupts(1);
  ASSERT_TRUE(host.waitReady(1));
  const std::uint8_t after = host.status(1);
  // Either form is accepted after the interrupts are reset.
  EXPECT_TRUE(after == 0x80 || after == 0xC0) << int(after);
}

TEST_F(ChipTest, BusyFollowsCommandBytesAndSecondDataBytesOnly) {
  ASSERT_TRUE(host.waitReady(2));
  // Port 4 is axis 2's command port; RSTI takes one data word, written to port 5.
  host.out(4, 0x1D);  // RSTI
  EXPECT_TRUE(host.status(2) & 1) << "busy after a command byte";
  ASSERT_TRUE(host.waitReady(2));
  host.out(5, 0x00);
  // Only the second byte of a word starts a busy period, so the high byte can follow the command's
  // busy period at once.
  EXPECT_FALSE(host.status(2) & 1) << "not busy between the two bytes of a word";
  host.out(5, 0x00);
  const double start = m.now();
  EXPECT_TRUE(host.status(2) & 1) << "busy after the second byte";
  ASSERT_TRUE(host.waitReady(2));
  const double busy = m.now() - start;
  // A data word's busy period, about 15 to 25 µs, is far shorter than RESET's.
  EXPECT_GT(busy, 15e-6);
  EXPECT_LT(busy, 25e-6);
  EXPECT_EQ(m.protocolMisuse(), "");
}

// Each act drives axis 0 into one wrong sequence. reported is a fragment that the misuse text must
// contain, and commandError says whether status bit 0x02 must come on.
struct MisuseCase {
  const char* name;
  void (*act)(Lm628Host&);
  const char* reported;
  bool commandError;
};

const MisuseCase kMisuse[] = {
    {"write while busy",
     [](Lm628Host& h) {
       h.command(0, 0x1D);
       h.out(1, 0x00);
     },
     "written while busy", false},
    {"read where a write was expected",
     [](Lm628Host& h) {
       // LPES (0x1A) expects a word written, so reading its data port goes the wrong way.
       h.command(0, 0x1A);
       h.waitReady(0);
       h.in(1);
     },
     "expects data to be written", true},
    {"write where a read was expected",
     [](Lm628Host& h) {
       // RDDP (0x08) has four bytes to read, so writing to its data port goes the wrong way.
       h.command(0, 0x08);
       h.data(0, 0x00);
     },
     "has data to be read", true},
    {"data words cut short",
     [](Lm628Host& h) {
       // LTRJ with control 0x002A takes 14 data bytes; the 2 control bytes plus the 4 of send32
       // make 6 before a new command arrives, hence "6 of 14".
       h.command(0, 0x1F);
       h.send16(0, 0x002A);
       h.send32(0, 100);
       h.command(0, 0x01);
     },
     "cut short after 6 of 14 data bytes", false},
    {"data without a command",
     [](Lm628Host& h) {
       // resetInterrupts completes RSTI's word, so the extra byte has no command to belong to.
       h.resetInterrupts(0);
       h.data(0, 0x00);
     },
     "without a command", false},
};

TEST_F(ChipTest, MisuseIsRecordedAndWrongDirectionSetsCommandError) {
  for (const auto& c : kMisuse) {
    SCOPED_TRACE(c.name);
    // Each case re-initialises axis 0 so the previous case's half-sent command or error bit does
    // not carry over.
    host.initAxis(0);
    m.clearProtocolMisuse();
    c.act(host);
    // Waits out any busy period so the status reflects the finished sequence.
    host.waitReady(0);
    EXPECT_NE(m.protocolMisuse().find(c.reported), std::string::npos) << m.protocolMisuse();
    EXPECT_EQ((host.status(0) & 0x02) != 0, c.commandError);
  }
}

// code is the command byte, and read makes the test read that many bytes instead of writing them.
struct CountCase {
  const char* name;
  std::uint8_t code;
  std::uint16_t control;  // first word written (LFIL/LTRJ control word, else 0)
  int bytes;              // data bytes the command takes
  bool read;
};

TEST_F(ChipTest, EveryCommandTakesItsDataCount) {
  const CountCase cases[] = {
      {"RESET", 0x00, 0, 0, false},
      {"STT", 0x01, 0, 0, false},
      {"DFH", 0x02, 0, 0, false},
      {"SIP", 0x03, 0, 0, false},
      {"UDF", 0x04, 0, 0, false},
      {"PORT8", 0x05, 0, 0, false},
      {"PORT12", 0x06, 0, 0, false},
      {"LPES", 0x1A, 0, 2, false},
      {"LPEI", 0x1B, 0, 2, false},
      {"MSKI", 0x1C, 0, 2, false},
      {"RSTI", 0x1D, 0, 2, false},
      {"SBPA", 0x20, 0, 4, false},
      {"SBPR", 0x21, 0, 4, false},
      {"LFIL all", 0x1E, 0x000F, 10, false},
      {"LFIL kp", 0x1E, 0x0008, 4, false},
      {"LTRJ a v p", 0x1F, 0x002A, 14, false},
      {"LTRJ v p", 0x1F, 0x000A, 10, false},
      {"LTRJ stop", 0x1F, 0x0400, 2, false},
      {"RDDV", 0x07, 0, 4, true},
      {"RDDP", 0x08, 0, 4, true},
      {"RDIP", 0x09, 0, 4, true},
      {"RDRP", 0x0A, 0, 4, true},
      {"RDRV", 0x0B, 0, 2, true},
      {"RDSIGS", 0x0C, 0, 2, true},
      {"RDSUM", 0x0D, 0, 2, true},
  };
  // The cases run back to back on axis 3 with no re-initialisation, so a wrong count in one case
  // would also spill into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m.clearProtocolMisuse();
    host.command(3, c.code);
    // The control word goes high byte first in bytes 0 and 1, and the rest are zero. For example,
    // LTRJ 0x002A sends 0x00, 0x2A and then 12 zeros.
    for (int i = 0; i < c.bytes; ++i) {
      if (c.read)
        host.readByte(3);
      else
        host.data(3, i == 0 ? c.control >> 8 : i == 1 ? c.control & 0xFF : 0);
    }
    EXPECT_EQ(m.protocolMisuse(), "");
    // One byte more has no command to go to.
    if (c.read)
      host.readByte(3);
    else
      host.data(3, 0);
    // The misuse text must contain "without a", whether the extra byte was read or written.
    EXPECT_NE(m.protocolMisuse().find("without a"), std::string::npos) << m.protocolMisuse();
  }
}

TEST_F(ChipTest, BreakpointHomeAndIndexRegisters) {
  initAndEnable(0);
  host.command(0, 0x20);  // SBPA 1000
  host.send32(0, 1000);
  host.command(0, 0x03);  // SIP: the next index pulse (every 4064 counts)
  // The arguments are axis, acceleration, velocity and the absolute target in counts.
  host.loadPosition(0, 20000, 2000000, 5000);
  host.start(0);
  const std::uint8_t s = host.waitDone(0);
  EXPECT_EQ(s & 0x48, 0x48) << "breakpoint and index";
  // Register 0x09 (RDIP) holds the captured index: the move to 5000 passes the first pulse at
  // 4064.
  EXPECT_EQ(host.read32(0, 0x09), 4064);
  m.pause(0.05);
  // After DFH both the real position (0x0A) and the desired position (0x08) read 0 at the current
  // place.
  host.command(0, 0x02);  // DFH: here is 0
  EXPECT_EQ(host.read32(0, 0x0A), 0);
  EXPECT_EQ(host.read32(0, 0x08), 0);
  host.loadPosition(0, 20000, 2000000, -100);
  host.start(0);
  host.waitDone(0);
  m.pause(0.05);
  // The machine still counts from power-up: home was set at 5000 raw counts, so -100 in the new
  // frame is 4900.
  EXPECT_NEAR(m.axisCounts(0), 4900, 0.5);
}

TEST_F(ChipTest, CarefulHostCommitsNoMisuse) {
  initAndEnable(1);
  host.loadPosition(1, 3000, 300000, 5000);
  host.start(1);
  host.waitDone(1);
  // Reads only after waitDone, each through its proper read command, so no misuse is recorded.
  host.read32(1, 0x08);
  host.read16(1, 0x0C);
  EXPECT_EQ(m.protocolMisuse(), "");
}

// velocity and acceleration are scaled by 65536 when loaded, and samples is the profile length
// that the move is expected to take.
struct MoveCase {
  const char* shape;
  std::int32_t distance;
  double velocity;      // counts per sample
  double acceleration;  // counts per sample squared
  double samples;       // the profile's duration
};

// Worked values: the trapezoid takes 20000/50 + 50/0.5 = 500 samples, and the triangle takes
// 2·sqrt(4000) ≈ 126.5.
const MoveCase kMoves[] = {
    // Trapezoid: distance / v + v / a.
    {"trapezoid", 20000, 50, 0.5, 20000 / 50.0 + 50 / 0.5},
    {"trapezoid backwards", -12000, 40, 2, 12000 / 40.0 + 40 / 2.0},
    // Triangle: the top speed is never reached, 2 sqrt(d / a).
    {"triangle", 2000, 50, 0.5, 2 * std::sqrt(2000 / 0.5)},
    {"zero length", 0, 50, 0.5, 0},
};

TEST_F(ChipTest, PositionMoveTakesTheProfilesTimeAndLandsOnTarget) {
  initAndEnable(1);
  for (const auto& c : kMoves) {
    SCOPED_TRACE(c.shape);
    // Starts from the current desired position, so the cases chain one after another on the same
    // axis.
    const std::int32_t from = host.read32(1, 0x08);
    const std::int32_t to = from + c.distance;
    // Fixed point with 16 fraction bits: for example, 0.5 counts/sample² becomes 32768 and 50
    // counts/sample becomes 3,276,800.
    host.loadPosition(1, static_cast<std::uint32_t>(c.acceleration * 65536),
                      static_cast<std::uint32_t>(c.velocity * 65536), to);
    const double start = m.now();
    host.start(1);
    const std::uint8_t s = host.waitDone(1);
    // Under mask 0xB6 only trajectory complete may be set, so any other bit in the mask fails the
    // move.
    EXPECT_EQ(s & 0xB6, 0x04);
    EXPECT_NEAR(samplesSince(m, start), c.samples, 3.0);
    EXPECT_EQ(host.read32(1, 0x08), to);
    m.pause(0.05);  // the motor settles behind the profile
    EXPECT_EQ(host.read32(1, 0x0A), to);
    EXPECT_NEAR(m.axisCounts(1), to, 0.5);
  }
  EXPECT_EQ(m.protocolMisuse(), "");
}

TEST_F(ChipTest, RelativeMoveAddsToTheLastTarget) {
  initAndEnable(0);
  host.loadPosition(0, 20000, 2000000, 1000);
  host.start(0);
  host.waitDone(0);
  // The final true makes the target relative to the last target, 1000, so the new target is 700.
  host.loadPosition(0, 20000, 2000000, -300, true);
  host.start(0);
  host.waitDone(0);
  EXPECT_EQ(host.read32(0, 0x08), 700);
}

TEST_F(ChipTest, RealPositionLagsTheProfileDuringAMove) {
  initAndEnable(1);
  // The acceleration 32768 is 0.5 counts/sample², and the velocity is 40 counts/sample.
  host.loadPosition(1, 32768, 40 * 65536, 30000);
  host.start(1);
  std::int32_t lastDesired = 0;
  for (int i = 0; i < 6; ++i) {
    m.pause(0.02);
    const std::int32_t desired = host.read32(1, 0x08);
    const std::int32_t real = host.read32(1, 0x0A);
    EXPECT_GT(desired, lastDesired);
    EXPECT_GT(desired, real) << "the motor follows the profile";
    // The lag must stay positive but under 200 counts at each of the six 20 ms checks.
    EXPECT_LT(desired - real, 200);
    lastDesired = desired;
  }
}

struct VelocityCase {
  bool forward;
  int sign;
};

TEST_F(ChipTest, VelocityModeRunsEitherWayAndStopsSmoothlyOrAbruptly) {
  initAndEnable(1);
  const std::uint32_t vel = 30 * 65536, acc = 65536 / 2;  // 30 counts/sample, 0.5 /sample^2
  // sign folds both directions into one set of checks by turning reverse distances and velocities
  // positive.
  for (const VelocityCase c : {VelocityCase{true, 1}, VelocityCase{false, -1}}) {
    SCOPED_TRACE(c.forward ? "forward" : "reverse");
    host.loadVelocity(1, acc, vel, c.forward);
    std::int32_t p0 = host.read32(1, 0x08);
    host.start(1);
    m.pause(0.1);
    // Register 0x07 (RDDV) returns the signed velocity in the same fixed-point scale that was
    // loaded.
    EXPECT_EQ(host.read32(1, 0x07), c.sign * static_cast<std::int32_t>(vel));
    EXPECT_GT(c.sign * (host.read32(1, 0x08) - p0), 0);
    EXPECT_FALSE(host.status(1) & 0x04) << "velocity mode runs until stopped";

    // Smooth: brakes at the acceleration, about v^2 / 2a further.
    p0 = host.read32(1, 0x08);
    host.trajectoryWord(1, 0x0400);
    EXPECT_EQ(host.waitDone(1) & 0xB6, 0x04);
    // At 30 counts/sample and 0.5 counts/sample², braking covers 30²/(2·0.5) = 900 counts, with 90
    // counts of tolerance.
    EXPECT_NEAR(c.sign * (host.read32(1, 0x08) - p0), 30.0 * 30.0 / (2 * 0.5), 3 * 30.0);
    EXPECT_EQ(host.read32(1, 0x07), 0);

    // Abrupt: the profile freezes at once.
    host.loadVelocity(1, acc, vel, c.forward);
    host.start(1);
    m.pause(0.1);
    p0 = host.read32(1, 0x08);
    host.trajectoryWord(1, 0x0200);
    EXPECT_EQ(host.waitDone(1) & 0xB6, 0x04);
    // An abrupt stop may still travel up to two samples at 30 counts each.
    EXPECT_LE(std::abs(host.read32(1, 0x08) - p0), 2 * 30);
    EXPECT_EQ(host.read32(1, 0x07), 0);
  }
}

TEST_F(ChipTest, MotorOffSetsBitsSevenAndTwoUntilTheNextStart) {
  initAndEnable(2);
  host.resetInterrupts(2);
  // Control word 0x0100 turns the motor off, which sets status bits 0x80 and 0x04.
  host.trajectoryWord(2, 0x0100);
  EXPECT_EQ(host.waitDone(2) & 0x84, 0x84);
  host.loadPosition(2, 20000, 2000000, -2000);
  host.start(2);
  EXPECT_TRUE(host.status(2) & 0x80) << "until the start acts on the next sample";
  // One millisecond spans about three samples of 2048/6 MHz ≈ 341 µs each, so the start has taken
  // effect.
  m.pause(0.001);
  const std::uint8_t s = host.waitDone(2);
  EXPECT_EQ(s & 0xB6, 0x04) << "the start closed the loop again";
  m.pause(0.05);
  EXPECT_NEAR(m.axisCounts(2), -2000, 0.5);
}

TEST_F(ChipTest, EncoderKeepsCountingWhenTheMotorGoesOffInMotion) {
  initAndEnable(1);
  // The acceleration 65536 is 1 count/sample², reaching 40 counts/sample.
  host.loadVelocity(1, 65536, 40 * 65536, true);
  host.start(1);
  m.pause(0.05);
  host.trajectoryWord(1, 0x0100);
  m.pause(0.001);
  EXPECT_EQ(host.status(1) & 0x84, 0x84);
  const std::int32_t off = host.read32(1, 0x0A);
  m.pause(0.01);
  const std::int32_t coasting = host.read32(1, 0x0A);
  EXPECT_GT(coasting, off) << "the slide runs on";
  // While the motor is off, the desired position tracks the encoder.
  EXPECT_EQ(host.read32(1, 0x08), coasting) << "the profile follows the encoder";
  m.pause(0.5);
  const std::int32_t rest = host.read32(1, 0x0A);
  m.pause(0.1);
  EXPECT_EQ(host.read32(1, 0x0A), rest) << "and comes to rest";
}

TEST_F(ChipTest, ChangedAccelerationDuringMotionIsACommandErrorAndIgnored) {
  initAndEnable(0);
  host.loadVelocity(0, 32768, 20 * 65536, true);
  host.start(0);
  m.pause(0.05);
  // This doubles the acceleration while the axis is still moving.
  host.loadVelocity(0, 65536, 40 * 65536, true);
  host.start(0);
  m.pause(0.05);
  EXPECT_TRUE(host.status(0) & 0x02);
  EXPECT_EQ(host.read32(0, 0x07), 20 * 65536) << "the start was ignored";
  // The same acceleration with a new velocity is allowed on the fly.
  host.loadVelocity(0, 32768, 40 * 65536, true);
  host.start(0);
  m.pause(0.05);
  EXPECT_FALSE(host.status(0) & 0x02);
  EXPECT_EQ(host.read32(0, 0x07), 40 * 65536);
}

TEST_F(ChipTest, StalledAxisTripsLpesAndTurnsTheMotorOff) {
  m.setObstacle(1, 0.05);
  initAndEnable(1);
  // The target is 0.2 inch at 20320 counts per inch, 4064 counts, which lies past the obstacle at
  // 0.05 inch.
  host.loadPosition(1, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320),
                    static_cast<std::int32_t>(0.2 * 20320));
  host.start(1);
  const std::uint8_t s = host.waitDone(1);
  EXPECT_EQ(s & 0xA4, 0xA4) << "position error, motor off, trajectory complete";
  EXPECT_NEAR(m.axisInches(1), 0.05, 1e-4);
  const std::int32_t stalledAt = host.read32(1, 0x0A);
  m.pause(0.2);
  EXPECT_EQ(host.read32(1, 0x0A), stalledAt) << "nothing drives the motor any more";
  EXPECT_EQ(host.read32(1, 0x08), stalledAt) << "the profile stands where the motor does";

  // The obstacle stops the slide going through, not coming back from it.
  host.command(1, 0x1D);  // RSTI
  host.send16(1, 0);
  host.loadPosition(1, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320), 0);
  host.start(1);
  m.pause(0.5);
  EXPECT_EQ(host.status(1) & 0xA4, 0x04) << "no position error, motor on, move done";
  EXPECT_NEAR(m.axisInches(1), 0.0, 1e-4);
}

TEST_F(ChipTest, LpeiReportsTheErrorButKeepsMoving) {
  m.setObstacle(1, 0.05);
  initAndEnable(1);
  host.command(1, 0x1B);  // LPEI
  // LPEI with 500 only flags a position error, so the motor stays on while the obstacle holds it.
  host.send16(1, 500);
  host.loadPosition(1, Lm628Host::acceleration(20, 20320), Lm628Host::velocity(5, 20320),
                    static_cast<std::int32_t>(0.2 * 20320));
  host.start(1);
  m.pause(0.3);
  const std::uint8_t s = host.status(1);
  EXPECT_TRUE(s & 0x20);
  EXPECT_FALSE(s & 0x80);
  m.clearObstacle(1);
  // Once the obstacle is cleared, the move completes with the motor on.
  EXPECT_EQ(host.waitDone(1) & 0x84, 0x04);
  m.pause(0.05);
  EXPECT_NEAR(m.axisInches(1), 0.2, 1e-4);
}

}  // namespace
}  // namespace qv::test
