/*
 * Checks the byte-level bus to the per-axis chips against the recording card's trace. Axis n polls
 * and takes commands on port 2n and moves data on port 2n+1, the home switches are read on port 12
 * and the outputs written on port 14, all as offsets from a base address. Values are split
 * big-endian from their two's complement, each byte waits for the busy bit to clear, and register
 * values are rounded half to even or refused. A chip that stays busy is either written after a
 * three-second timeout or marks the bus stuck until clearstuck.
 */
#include "servo/Lm628Bus.h"

#include <gtest/gtest.h>

#include "ServoRig.h"

namespace qv::test {
namespace {

using namespace trace;

// One value with its four expected bytes, most significant first.
struct SplitCase {
  std::int32_t value;
  std::array<std::uint8_t, 4> bytes;
};

TEST(Lm628Bus, Dec2hexGivesTheBigEndianBytesOfTheTwosComplement) {
  const SplitCase cases[] = {
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},       {2000, {0x00, 0x00, 0x07, 0xD0}},
      {70000, {0x00, 0x01, 0x11, 0x70}},    {-2, {0xFF, 0xFF, 0xFF, 0xFE}},
      {INT32_MIN, {0x80, 0x00, 0x00, 0x00}}, {INT32_MAX, {0x7F, 0xFF, 0xFF, 0xFF}},
  };
  // -1 and -2 show the two's complement; INT32_MIN and INT32_MAX show the sign bit alone and every
  // bit except it.
  for (const auto& c : cases) EXPECT_EQ(Lm628Bus::dec2hex(c.value), c.bytes) << c.value;
}

TEST(Lm628Bus, WordsGoOutHighByteFirstEachAfterItsOwnReadyPoll) {
  struct Case {
    std::int32_t value;
    bool wide;
    std::string expected;
  };
  // send16 keeps only the low 16 bits: 70000 is 0x11170, so 0x1170 goes out, and 65536 sends two
  // zero bytes. Each dat() is a ready poll of port 2 followed by the write to port 3.
  const Case cases[] = {
      {2000, false, join({dat(1, 0x07), dat(1, 0xD0)})},
      {70000, false, join({dat(1, 0x11), dat(1, 0x70)})},  // its low 16 bits
      {65536, false, join({dat(1, 0x00), dat(1, 0x00)})},
      {-2, false, join({dat(1, 0xFF), dat(1, 0xFE)})},
      {-1, true, join({dat(1, 0xFF), dat(1, 0xFF), dat(1, 0xFF), dat(1, 0xFF)})},
      {2000, true, join({dat(1, 0x00), dat(1, 0x00), dat(1, 0x07), dat(1, 0xD0)})},
  };
  for (const auto& c : cases) {
    ServoRig rig;
    if (c.wide)
      rig.servo.bus.send32(1, c.value);
    else
      rig.servo.bus.send16(1, c.value);
    EXPECT_EQ(rig.card.trace(), c.expected) << c.value;
  }
}

TEST(Lm628Bus, Read32SendsTheCommandThenReadsFourBytes) {
  struct Case {
    std::vector<int> bytes;
    std::int32_t value;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFE}, -2},
      {{0x00, 0x00, 0x01, 0x00}, 256},
      {{0x80, 0x00, 0x00, 0x00}, INT32_MIN},
      {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
  };
  for (const auto& c : cases) {
    ServoRig rig;
    // Port 5 is axis 2's data port; the four bytes are joined most significant first.
    rig.card.queue(5, c.bytes);
    EXPECT_EQ(rig.servo.bus.read32(2, 0x08), c.value);
    EXPECT_EQ(rig.card.trace(), join({cmd(2, 0x08), rd(2), rd(2), rd(2), rd(2)}));
  }
}

TEST(Lm628Bus, RegisterValuesRoundHalvesToEvenAndRefuseWhatDoesNotFit) {
  struct Case {
    double x;
    std::optional<std::int32_t> value;
  };
  // Ties go to the even neighbour: 2.5 → 2, 3.5 → 4, -2.5 → -2. 2147483647.6 rounds to 2^31, one
  // past INT32_MAX, so it is refused like NaN and infinity.
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {2.4999, 2},
      {2147483647.0, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {2147483647.6, std::nullopt},
      {-2147483649.0, std::nullopt},
      {1e12, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Lm628Bus::registervalue(c.x), c.value) << c.x;
}

TEST(Lm628Bus, InterruptWordsAndStartMotion) {
  ServoRig rig;
  rig.servo.bus.resetinterrupts(0);
  rig.servo.bus.maskinterrupts(1);
  rig.servo.bus.startmotion(2);
  rig.servo.bus.startmotion(3);  // absent: nothing
  // Each interrupt word is a command followed by two zero data bytes; axis 3 has scale 0, so
  // startmotion sends nothing.
  EXPECT_EQ(rig.card.trace(), join({cmd(0, 0x1D), dat(0, 0), dat(0, 0), cmd(1, 0x1C), dat(1, 0),
                                    dat(1, 0), cmd(2, 0x01)}));
}

TEST(Lm628Bus, TheReadyWaitPollsUntilTheBusyBitClears) {
  ServoRig rig;
  // Bit 0 is busy: the two 0x81 reads keep the wait going, and 0x80 ends it even though bit 7 is
  // set.
  rig.card.queue(2, {0x81, 0x81, 0x80});
  rig.servo.bus.writecommand(1, 0x04);
  EXPECT_EQ(rig.card.trace(), "<2 <2 <2 >2:04");
}

TEST(Lm628Bus, PortsAreOffsetsFromTheBaseAddressInSixteenBits) {
  ServoRig rig;
  // Axis 1's status is base+2 and its data base+3, the outputs are base+14 and the switches
  // base+12, shown as signed values.
  rig.servo.state.base = -10240;  // "d800"
  rig.servo.bus.writedata(1, 0x2A);
  rig.servo.bus.writeoutputs(0x06);
  rig.servo.bus.readhomeswitches();
  EXPECT_EQ(rig.card.trace(), "<-10238 >-10237:2A >-10226:06 <-10228");
}

TEST(Lm628Bus, WithReadytimeoutAStuckChipIsWrittenAfterThreeSeconds) {
  ServoRig rig;
  rig.card.steady(0, 0x01);
  rig.servo.state.readytimeout = true;
  // With readytimeout set, the wait gives up after three virtual seconds and writes the command
  // anyway, without marking a stuck axis.
  rig.servo.bus.writecommand(0, 0x00);
  EXPECT_GT(rig.clock.monotonicSeconds(), 3.0);
  EXPECT_LT(rig.clock.monotonicSeconds(), 3.01);
  EXPECT_EQ(rig.card.writes(), ">0:00");
  EXPECT_EQ(rig.servo.bus.stuckaxis(), -1);
}

TEST(Lm628Bus, WithoutReadytimeoutAStuckChipStopsTheBusAfterTheBound) {
  ServoRig rig;
  rig.card.steady(2, 0x01);
  // send32 to axis 1 waits on port 2 until kReadyBound and then records axis 1 as stuck; the later
  // command and read for axis 0 are dropped, and readdata returns 0.
  rig.servo.bus.send32(1, 1234);
  rig.servo.bus.writecommand(0, 0x01);
  EXPECT_EQ(rig.servo.bus.readdata(0), 0);
  EXPECT_EQ(rig.servo.bus.stuckaxis(), 1);
  // One bounded wait, then no further traffic to any chip and nothing written.
  EXPECT_GT(rig.clock.monotonicSeconds(), Lm628Bus::kReadyBound);
  EXPECT_LT(rig.clock.monotonicSeconds(), Lm628Bus::kReadyBound + 0.01);
  EXPECT_EQ(rig.card.writes(), "");
  // An unchanged size shows writedata touched no port at all while the bus is stuck.
  const auto reads = rig.card.size();
  rig.servo.bus.writedata(2, 0x10);
  EXPECT_EQ(rig.card.size(), reads);

  // clearstuck reopens the bus; with port 2 ready, the data write goes to port 3.
  rig.servo.bus.clearstuck();
  rig.card.steady(2, 0x00);
  rig.servo.bus.writedata(1, 0x10);
  EXPECT_EQ(rig.card.writes(), ">3:10");
}

}  // namespace
}  // namespace qv::test
