/*
 * Drives the homing sequence and the crash recovery file through a ServoRig. Each test scripts
 * status, home switch and position bytes on the recording card, then compares the exact port
 * trace, the operator messages, the priority calls and the axis table afterwards. A homing run
 * reads the switches and approaches until the switch opens. It then creeps back until the switch
 * closes, makes a back-off move and reads the position twice. A fault, an early end of trajectory
 * or an open switch stops the run and leaves the axis unhomed. The recovery tests write the file
 * with writerecovery, then check its bytes and when readrecovery accepts it.
 */
#include "servo/Homing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ServoRig.h"

namespace qv::test {
namespace {

using namespace trace;

// One pass of waitmotion as the card sees it: the status of each present axis (0 to 2, since axis
// 3 has no scale) is read for faults, then the waited axis's own status is read again.
std::string waitOnce(int n) { return join({status(0), status(1), status(2), status(n)}); }

// Gives two upper-case hex digits per byte, separated by spaces, so file contents compare as
// readable text.
std::string hex(const std::string& bytes) {
  std::string out;
  // Three characters and the NUL that snprintf always writes fill the four bytes exactly.
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  // Drops the trailing space; an empty input stays an empty string.
  if (!out.empty()) out.pop_back();
  return out;
}

// Axis 1 at home speed 0.5 units/s and acceleration 10: the switch is closed
// at the start, opens on the approach and closes again on the creep back.
TEST(Homing, TheBackoffSignSetsEveryDirection) {
  struct Case {
    double backoff;
    int approachWord, creepWord;
    long long distance;
  };
  // A positive back-off approaches with word 0x08 and creeps with 0x18, the backward and forward
  // words runvelocity uses on a positive scale; a zero back-off takes the same directions as a
  // negative one. The final distance is the back-off in counts: 0.1 × 20320 = 2032.
  const Case cases[] = {
      {0.1, 0x08, 0x18, 2032},
      {-0.1, 0x18, 0x08, -2032},
      {0.0, 0x18, 0x08, 0},
  };
  for (const auto& c : cases) {
    ServoRig rig;
    // Port 2 is axis 1's status; a steady 0x04 lets each wait end at its first own read.
    rig.card.steady(2, 0x04);
    // Port 12 holds the home switches, bit 1 for axis 1; one read happens before the approach, one
    // during it and one during the creep.
    rig.card.queue(12, {0x02, 0x00, 0x02});
    rig.card.queue(3, {0x00, 0x00, 0x4F, 0x60, 0x00, 0x00, 0x4F, 0x60});  // at 1.0
    EXPECT_EQ(rig.servo.homing.homeaxis(1, 10, 0.5, c.backoff), 0) << c.backoff;
    // 227053 is the home speed 0.5 × 454106.8 in velocity counts, 1549 the acceleration 10 ×
    // 154.85; the creep uses its own smaller velocity.
    EXPECT_EQ(rig.card.trace(),
              join({"<12",  // switch closed
                    rsti(1), ltrj(1, c.approachWord, 0x28), word32(1, 1549), word32(1, 227053),
                    cmd(1, 0x01), status(1), "<12",  // opens
                    ltrj(1, 0x04, 0x00), cmd(1, 0x01), waitOnce(1),
                    rsti(1), ltrj(1, c.creepWord, 0x28), word32(1, 1549), word32(1, 30445),
                    cmd(1, 0x01), status(1), "<12",  // closes
                    ltrj(1, 0x04, 0x00), cmd(1, 0x01), waitOnce(1),
                    rsti(1), ltrj(1, 0x00, 0x2B), word32(1, 1549), word32(1, 227053),
                    word32(1, c.distance), cmd(1, 0x01), waitOnce(1),
                    position(1), position(1)}))
        << c.backoff;
    // Priority is raised for the run and lowered after it, and exactly one 0.1 s pause is taken
    // whatever the back-off.
    EXPECT_EQ(rig.priority.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.clock.pauses, std::vector<double>{0.1});
    EXPECT_TRUE(rig.axes.homed[1]);
    // With no earlier zero, the zero is set to the homed position.
    EXPECT_DOUBLE_EQ(rig.axes.homepos[1], 1.0);
    EXPECT_DOUBLE_EQ(rig.axes.zeropos[1], 1.0);
    // No recovery file, because axes 0 and 2 are not homed.
    EXPECT_FALSE(std::filesystem::exists(rig.folder / "recovery.dat"));
  }
}

TEST(Homing, AZeroSetBeforeHomingSurvivesIt) {
  ServoRig rig;
  rig.card.steady(0, 0x04);
  rig.card.queue(12, {0x01, 0x00, 0x01});
  // Axis 0's switch is bit 0 of port 12; its data port 1 gives 40640 / 20320 = 2.0.
  rig.card.queue(1, {0x00, 0x00, 0x9E, 0xC0});  // 40640 counts: 2.0
  rig.axes.zeroed[0] = true;
  rig.axes.zeropos[0] = 0.25;
  rig.axes.workpos[0] = 3;
  EXPECT_EQ(rig.servo.homing.homeaxis(0, 10, 0.5, 0.1), 0);
  // An axis already zeroed keeps its zero and work position; only homepos takes the new reading.
  EXPECT_DOUBLE_EQ(rig.axes.zeropos[0], 0.25);
  EXPECT_DOUBLE_EQ(rig.axes.workpos[0], 3);
  EXPECT_DOUBLE_EQ(rig.axes.homepos[0], 2.0);
}

TEST(Homing, AnAbsentAxisIsHomedAtOnceAndAnOpenSwitchMovesNothing) {
  ServoRig rig;
  // Axis 3 has scale 0, so homing it returns 0 at once with no bus traffic.
  EXPECT_EQ(rig.servo.homing.homeaxis(3, 10, 0.5, 0.1), 0);
  EXPECT_EQ(rig.card.trace(), "");
  rig.card.steady(12, 0x05);  // axis 1's switch open
  // Messages number axes from 1, so axis index 1 is named Axis 2.
  rig.op.expect("Axis 2(X-axis) home switch is open.");
  EXPECT_EQ(rig.servo.homing.homeaxis(1, 10, 0.5, 0.1), 1);
  EXPECT_EQ(rig.card.trace(), "<12");
  // With the switch already open, priority is never raised and nothing moves.
  EXPECT_TRUE(rig.priority.calls.empty());
  EXPECT_FALSE(rig.axes.homed[1]);
}

TEST(Homing, TheEndOfTheTrajectoryBeforeTheSwitchChangesFailsTheHoming) {
  {
    ServoRig rig;
    // Axis 2's status port 4 reads trajectory complete at once, so the approach ends before any
    // switch change.
    rig.card.steady(4, 0x04);
    rig.card.steady(12, 0x04);  // never opens
    rig.op.expect("Error: Axis 3, end of trajectory during homeswitch approach.");
    EXPECT_EQ(rig.servo.homing.homeaxis(2, 10, 0.5, 0.1), 1);
    EXPECT_FALSE(rig.axes.homed[2]);
    EXPECT_EQ(rig.priority.calls, (std::vector<bool>{true, false}));
  }
  {
    ServoRig rig;
    rig.card.steady(4, 0x04);
    // Bit 2 is axis 2's switch: closed at the first read, then open, and no later read shows it
    // closed.
    rig.card.queue(12, {0x04, 0x00});  // opens, never closes again
    rig.op.expect("Error: Axis 3, end of trajectory during homeswitch backoff.");
    EXPECT_EQ(rig.servo.homing.homeaxis(2, 10, 0.5, 0.1), 1);
    EXPECT_FALSE(rig.axes.homed[2]);
  }
}

TEST(Homing, AFaultDuringTheApproachIsReportedTwiceAndFailsTheHoming) {
  ServoRig rig;
  // Axis 0's status reads zero until the queued 0xA2 (162), which arrives during the approach
  // wait.
  rig.card.queue(0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA2});
  rig.card.steady(0, 0x00);
  rig.card.steady(12, 0x01);
  // The fault handler reports the position error and asks to re-enable; the answer No sets
  // abortflag, and homing then adds its own message with the raw status.
  rig.op.expect("Position error on axis #1  (Y-axis)")
      .expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No)
      .expect("Error: Axis 1, status 162 during homeswitch approach.");
  EXPECT_EQ(rig.servo.homing.homeaxis(0, 10, 0.5, 0.1), 1);
  EXPECT_TRUE(rig.servo.state.abortflag);
  EXPECT_FALSE(rig.axes.homed[0]);
  EXPECT_EQ(rig.priority.calls, (std::vector<bool>{true, false}));
}

TEST(Homing, AFaultInTheFinalBackoffLeavesTheAxisUnhomed) {
  ServoRig rig;
  rig.card.steady(2, 0x04);
  rig.card.queue(12, {0x02, 0x00, 0x02});
  // From the wait after the creep on (the switch waits let no events run),
  // axis 1 reports a position error: the back-off's wait sees it.
  rig.events.atRun(2, [&] { rig.card.steady(2, 0xA4); });
  rig.op.expect("Position error on axis #2  (X-axis)")
      .expect("Re-enable the controller?", Buttons::YesNoCancel, Answer::No);
  EXPECT_EQ(rig.servo.homing.homeaxis(1, 10, 0.5, 0.1), 1);
  EXPECT_FALSE(rig.axes.homed[1]);
  // The failed back-off leaves no zero either.
  EXPECT_FALSE(rig.axes.zeroed[1]);
}

TEST(Homing, ZeroAllAfterHomingWritesTheRecoveryFile) {
  ServoRig rig;
  for (int n = 0; n < 3; ++n) rig.axes.homed[n] = true;
  // Every offset is zero here, so both offset records are zero bytes.
  for (int n = 0; n < 3; ++n) rig.servo.homing.setzero(n);
  ASSERT_TRUE(rig.servo.homing.allhomed() && rig.servo.homing.allzeroed());
  rig.servo.homing.writerecovery();
  // 40 bytes: a 16-byte record, four bytes, the record again, and four bytes ending in 80 BF, the
  // layout the in-place test also shows.
  EXPECT_EQ(hex(rig.folder.read("recovery.dat")),
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 BF");
}

// What a resume takes its zero from: only a whole file that Zero ALL wrote.
// A pipe planted in its place is never waited on.
TEST(Homing, TheRecoveryFileIsReadOnlyWhenItIsAWholePlainFile) {
  // Each case plants something at the file's path after a good write; only the untouched 40-byte
  // file is accepted.
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> plant;
    bool read;
  } cases[] = {
      {"as written", [](const std::filesystem::path&) {}, true},
      {"cut short", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 39); },
       false},
      {"a named pipe",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         // Opening a FIFO for reading blocks until a writer appears, so a blocking open in
         // readrecovery would hang this case.
         ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
       },
       false},
      {"a folder",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ServoRig rig;
    for (int n = 0; n < 3; ++n) {
      rig.axes.homed[n] = true;
      // Home positions -0.25, -0.5 and -0.75 make the offsets nonzero and different per axis.
      rig.axes.homepos[n] = -0.25 * (n + 1);
      rig.servo.homing.setzero(n);
    }
    rig.servo.homing.writerecovery();
    c.plant(rig.folder / "recovery.dat");
    const auto offsets = rig.servo.homing.readrecovery();
    ASSERT_EQ(offsets.has_value(), c.read);
    // Offsets are stored as float, so they are compared with the float of zeropos minus homepos,
    // not the double.
    for (int n = 0; offsets && n < 3; ++n)
      EXPECT_EQ((*offsets)[n], static_cast<float>(rig.axes.zeropos[n] - rig.axes.homepos[n])) << n;
  }
}

TEST(Homing, AZeroIsNotTakenFromAChipThatStoppedAnswering) {
  ServoRig rig;
  rig.axes.zeropos[0] = 0.75;
  rig.axes.zeroed[0] = true;
  // Bit 0 of a status is the busy bit; held set, the position read for the zero cannot finish.
  rig.card.steady(0, 0x01);  // axis 0 stays busy: its position cannot be read
  rig.servo.state.outlatch = 0x06;
  rig.op.expect(
      "The servo controller does not answer on axis #1  (Y-axis): its chip stays busy.\r\n"
      "Check the controller power and cable, then enable the controller again.");
  EXPECT_FALSE(rig.servo.homing.setzero(0));
  EXPECT_EQ(rig.axes.zeropos[0], 0.75) << "the old zero stays";
  EXPECT_EQ(rig.servo.state.outlatch, 0x00) << "drives and outputs off";
  // Axis 1 still answers after the report, so axis 0's stuck chip does not block the other axes.
  EXPECT_TRUE(rig.servo.homing.setzero(1));
}

TEST(Homing, TheRecoveryFileIsWrittenInPlace) {
  ServoRig rig;
  // Offsets are zeropos − homepos as little-endian floats: 1.0, −0.25 and −2.0, with 0 for the
  // absent axis, give the record below.
  rig.axes.zeropos = {1.5, -0.25, 0, 7};
  rig.axes.homepos = {0.5, 0, 2, 1};  // axis 3 absent: stores 0
  // A longer file beforehand shows the write does not truncate: its last four 'x' bytes (78)
  // remain.
  rig.folder.write("recovery.dat", std::string(44, 'x'));
  rig.servo.homing.writerecovery();
  const std::string record = "00 00 80 3F 00 00 80 BE 00 00 00 C0 00 00 00 00 ";
  EXPECT_EQ(hex(rig.folder.read("recovery.dat")),
            record + "00 00 00 00 " + record + "00 00 80 BF 78 78 78 78");
}

TEST(Homing, HomingTheLastAxisWhenAllAreZeroedWritesTheRecoveryFile) {
  ServoRig rig;
  // Axis 3 is absent, so its false homed and zeroed flags do not hold the file back once axis 1 is
  // homed.
  rig.axes.homed = {true, false, true, false};
  rig.axes.zeroed = {true, true, true, false};
  rig.card.steady(2, 0x04);
  rig.card.queue(12, {0x02, 0x00, 0x02});
  EXPECT_EQ(rig.servo.homing.homeaxis(1, 10, 0.5, 0.1), 0);
  EXPECT_EQ(rig.folder.read("recovery.dat").size(), 40u);
}

TEST(Homing, ARecoveryFileThatCannotBeWrittenIsReported) {
  ServoRig rig;
  rig.folder.write("recovery.dat", "");
  std::filesystem::remove(rig.folder / "recovery.dat");
  // With a folder at the path, opening it as a file fails and writerecovery reports the full path
  // to the operator.
  std::filesystem::create_directory(rig.folder / "recovery.dat");  // a folder in its way
  rig.op.expect("Could not write the crash recovery file " +
                (rig.folder / "recovery.dat").string() + ".");
  rig.servo.homing.writerecovery();
}

}  // namespace
}  // namespace qv::test
